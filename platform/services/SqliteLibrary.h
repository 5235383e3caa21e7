// SQLite, opened at its first use rather than at program start: a run that
// keeps its preferences in memory (headless runs, `check`, `explore`, the
// author tools) never maps the library nor resolves its symbols. Every call
// of the preference store goes through `SqliteLibrary::Get()`.
#pragma once

#include "platform/base/Result.h"

#include <sqlite3.h>

namespace tsuzuri {

// The SQLite functions the preference store uses.
#define TSUZURI_SQLITE_FUNCTIONS(X)                                                                \
    X(sqlite3_open_v2)                                                                             \
    X(sqlite3_close)                                                                               \
    X(sqlite3_busy_timeout)                                                                        \
    X(sqlite3_db_readonly)                                                                         \
    X(sqlite3_exec)                                                                                \
    X(sqlite3_prepare_v2)                                                                          \
    X(sqlite3_step)                                                                                \
    X(sqlite3_reset)                                                                               \
    X(sqlite3_finalize)                                                                            \
    X(sqlite3_clear_bindings)                                                                      \
    X(sqlite3_bind_int64)                                                                          \
    X(sqlite3_bind_text)                                                                           \
    X(sqlite3_column_type)                                                                         \
    X(sqlite3_column_int)                                                                          \
    X(sqlite3_column_int64)                                                                        \
    X(sqlite3_column_text)                                                                         \
    X(sqlite3_column_bytes)                                                                        \
    X(sqlite3_errcode)                                                                             \
    X(sqlite3_errmsg)                                                                              \
    X(sqlite3_errstr)                                                                              \
    X(sqlite3_system_errno)

struct SqliteLibrary {
#define TSUZURI_SQLITE_POINTER(name) decltype(&::name) name = nullptr;
    TSUZURI_SQLITE_FUNCTIONS(TSUZURI_SQLITE_POINTER)
#undef TSUZURI_SQLITE_POINTER

    // The library, opened on the first call, or why it cannot be (each call
    // says it again).
    static Result<const SqliteLibrary*> Get();
};

} // namespace tsuzuri
