// camdb/result.hpp: what every call of the C++ layer returns, a value or a
// camdb::Error, and the exception that Result::value() throws on an error.
//
// One status rule for every error: Error::status, and Result::status() of a result
// holding it, is the library's status (or the host camera's, passed on) when the
// library refused, and StatusNotAvailable when the layer refused an argument or an
// answer; the C API too answers StatusNotAvailable for whatever it does not answer.
// A caller that looks at statuses alone thus sees every refusal as one; ErrorKind
// tells them apart. Result enforces the rule on every error it holds.
//
// Asking a result for what it does not hold is a bug of the caller, not a failure:
// value() on an error throws camdb::Failure with that error, error() on a value
// throws std::logic_error. Without exceptions both print the reason and abort.
#ifndef CAMDB_RESULT_HPP
#define CAMDB_RESULT_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#if defined(__cpp_exceptions)
#include <stdexcept>
#endif

#include "camdb/camdb.h"

namespace camdb {

enum class ErrorKind {
    Status,       // the library (or the host camera behind a live record) refused
    BadArgument,  // the layer refused an argument before calling the library
    BadAnswer,    // the library's answer, or bytes given to a decoder, do not hold together
};

struct Error {
    ErrorKind kind = ErrorKind::Status;
    int32_t status = StatusNotAvailable;  // see the status rule above
    std::string message;
    // For a BadAnswer about bytes: the offset in them where they stop holding together.
    std::optional<std::size_t> offset;
};

// "StatusOk", "StatusNotAvailable", "StatusNoMoreItems" or "host status N".
inline std::string statusName(int32_t status);

namespace detail {

// Joins message pieces by appending. (GCC 12 warns falsely, -Wrestrict at -O3, on
// "literal" + std::string, which a host building with -Werror would trip over.)
template <class... Pieces>
std::string concat(const Pieces&... pieces) {
    std::string out;
    (out.append(std::string_view(pieces)), ...);
    return out;
}

// "0x0001D00A"-style hex of a number with the given number of digits.
inline std::string hexNumber(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

inline Error statusError(int32_t status, std::string_view what) {
    Error e;
    e.kind = ErrorKind::Status;
    e.status = status;
    e.message = concat(what, ": ", statusName(status));
    return e;
}

inline Error badArgument(std::string what) {
    Error e;
    e.kind = ErrorKind::BadArgument;
    e.message = std::move(what);
    return e;
}

inline Error badAnswer(std::string what) {
    Error e;
    e.kind = ErrorKind::BadAnswer;
    e.message = std::move(what);
    return e;
}

// A BadAnswer about the byte at `offset`.
inline Error badAnswerAt(std::size_t offset, std::string what) {
    Error e = badAnswer(std::move(what));
    e.offset = offset;
    return e;
}

[[noreturn]] inline void misuse(const char* what) {
#if defined(__cpp_exceptions)
    throw std::logic_error(what);
#else
    std::fprintf(stderr, "camdb: %s\n", what);
    std::abort();
#endif
}

}  // namespace detail

inline std::string statusName(int32_t status) {
    switch (status) {
        case StatusOk: return "StatusOk";
        case StatusNotAvailable: return "StatusNotAvailable";
        case StatusNoMoreItems: return "StatusNoMoreItems";
        default: return detail::concat("host status ", std::to_string(status));
    }
}

#if defined(__cpp_exceptions)
// Thrown by Result::value() on an error.
class Failure : public std::runtime_error {
public:
    explicit Failure(Error error) : std::runtime_error(error.message), error_(std::move(error)) {}
    const Error& error() const noexcept { return error_; }

private:
    Error error_;
};
#endif

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {
        Error& e = std::get<1>(state_);
        if (e.kind != ErrorKind::Status) e.status = StatusNotAvailable;
    }

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // StatusOk for a value, else the error's status.
    int32_t status() const noexcept { return ok() ? StatusOk : std::get<1>(state_).status; }

    const Error& error() const {
        if (ok()) detail::misuse("camdb::Result::error() called on a result that holds a value");
        return std::get<1>(state_);
    }

    T& value() & {
        check();
        return std::get<0>(state_);
    }
    const T& value() const& {
        check();
        return std::get<0>(state_);
    }
    // A temporary result hands its value out, not a reference into itself, so that
    // `for (auto id : camdb::modelIds().value())` does not read a destroyed result.
    T value() && {
        check();
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    T valueOr(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }

private:
    void check() const {
        if (ok()) return;
#if defined(__cpp_exceptions)
        throw Failure(std::get<1>(state_));
#else
        std::fprintf(stderr, "camdb: %s\n", std::get<1>(state_).message.c_str());
        std::abort();
#endif
    }

    std::variant<T, Error> state_;
};

}  // namespace camdb

#endif  // CAMDB_RESULT_HPP
