// Under node the program sees the environment of the process that runs it
// (its fonts, its data folders), as a native program would.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (ENVIRONMENT_IS_NODE) Object.assign(ENV, process.env);
});
