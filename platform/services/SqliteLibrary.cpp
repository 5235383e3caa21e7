/*
 * Fills a table of SQLite function pointers, either from a shared library loaded at run time or,
 * in the browser build, from the functions linked in. Get() then hands out that one table, or the
 * reason there is none.
 */
#include "platform/services/SqliteLibrary.h"

#include <string>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace tsuzuri {

namespace {

struct Loaded {
    SqliteLibrary library;
    std::string error;
    bool ok = false;
};

#if defined(__EMSCRIPTEN__)
// The browser build links SQLite into the program.
Loaded open() {
    Loaded loaded;
#define TSUZURI_SQLITE_BIND(name) loaded.library.name = &::name;
    TSUZURI_SQLITE_FUNCTIONS(TSUZURI_SQLITE_BIND)
#undef TSUZURI_SQLITE_BIND
    loaded.ok = true;
    return loaded;
}
#else
Loaded open() {
    Loaded loaded;
    const char* soname = "libsqlite3.so.0";
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        loaded.error = std::string(soname) + " cannot be loaded: " + (why ? why : "?");
        return loaded;
    }
    loaded.ok = true;
// The first missing function is the one reported. `ok` has to be true before the list is walked,
// since the macro records an error only while it is.
#define TSUZURI_SQLITE_RESOLVE(name)                                                               \
    loaded.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));               \
    if (!loaded.library.name && loaded.ok) {                                                       \
        loaded.ok = false;                                                                         \
        loaded.error = std::string(soname) + " lacks " #name;                                      \
    }
    TSUZURI_SQLITE_FUNCTIONS(TSUZURI_SQLITE_RESOLVE)
#undef TSUZURI_SQLITE_RESOLVE
    return loaded;
}
#endif

} // namespace

Result<const SqliteLibrary*> SqliteLibrary::Get() {
    // Threads that call together still run open() once, as the language guards a static's
    // initialisation. A failure is kept and not retried.
    static const Loaded loaded = open();
    if (!loaded.ok) return Fail(loaded.error);
    return &loaded.library;
}

} // namespace tsuzuri
