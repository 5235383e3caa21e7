// The outcome of an operation that can fail with a message: a value, or the
// one line that says what went wrong ("FILE:LINE: what" for content).
//
//   GameConfig config = TRY(GameConfig::Load(dir));
//   use(config);
//
// `TRY(expression)` hands a failure on to the caller unchanged and gives the
// value of a success; where the caller adds to the message, it tests the
// result itself. `Result<void>` carries no value. A function returns
// `Fail("...")` for an error; a value converts to a success.
//
// A success that came with something to report ("opened, with a warning")
// is a `WithWarning<T>`: the value, and a line for the log that may be empty.
#pragma once

#include "platform/base/Assert.h"

#include <string>
#include <utility>
#include <variant>

namespace tsuzuri {

// An error message on its way to a `Result`.
struct Failure {
    std::string message;
};

inline Failure Fail(std::string message) {
    return Failure{std::move(message)};
}

template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.message)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() {
        TSUZURI_ASSERT(ok());
        return std::get<0>(state_);
    }
    const T& value() const {
        TSUZURI_ASSERT(ok());
        return std::get<0>(state_);
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // Moves the value out, for TRY.
    T releaseValue() { return std::move(value()); }

    // The message of a failure; empty on success.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(state_);
    }

private:
    std::variant<T, std::string> state_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : error_(std::move(failure.message)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }
    void releaseValue() {}

private:
    std::string error_;
    bool ok_ = true;
};

// A value that was had, with the one line to report about how: a store
// opened in memory because its file could not serve, a silent audio device.
template <typename T> struct WithWarning {
    T value;
    std::string warning; // empty when there is nothing to report
};

// Evaluates a `Result`; on failure returns its message from the enclosing
// function (which returns a `Result` too), else yields the value.
#define TRY(expression)                                                                            \
    ({                                                                                             \
        auto _tsuzuri_result = (expression);                                                       \
        if (!_tsuzuri_result) return ::tsuzuri::Fail(_tsuzuri_result.error());                     \
        _tsuzuri_result.releaseValue();                                                            \
    })

} // namespace tsuzuri
