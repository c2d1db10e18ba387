#pragma once

// TRY(expression): evaluates an expression that yields a std::expected and, when it holds an
// error, returns that error from the enclosing function; otherwise it yields the value (nothing
// for std::expected<void, E>), moved out of the result.
//
//     auto image = TRY(held_image(call));      // image is the value itself
//     TRY(check_showing(resources, menu));     // only the error matters
//
// It is a macro because a return from the caller cannot be written as a function, and the
// standard library of g++ 12 lacks the monadic operations (and_then, transform) that would let
// a chain of calls carry the error on instead. It yields its value through a statement
// expression, a GNU extension that g++ and clang both accept; only -Wpedantic warns about it.
//
// The error is converted as a plain `return std::unexpected(error)` would convert it, so the
// enclosing function's error type must be constructible from the expression's. An lvalue
// expression is copied first; pass std::move(x) to move it.
//
// Any thread: it adds nothing beyond the expression it evaluates.

#include <expected>
#include <utility>

#define TRY(expression)                                                                                      \
    ({                                                                                                       \
        auto _try_result = (expression);                                                                     \
        if (!_try_result)                                                                                    \
            return std::unexpected(std::move(_try_result).error());                                          \
        *std::move(_try_result);                                                                             \
    })
