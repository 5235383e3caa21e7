// Invariants: a programming error stops the program at once with the file,
// line and condition, in every build type, since a run that went on past a
// broken invariant could write a wrong trace or a damaged store.
//
//   TSUZURI_ASSERT(channel >= 0 && channel < size());
#pragma once

namespace tsuzuri {

[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line);

} // namespace tsuzuri

#define TSUZURI_ASSERT(condition)                                                                  \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::tsuzuri::AssertionFailed(#condition, __FILE__, __LINE__))
