#pragma once
// The layer's base exception: a message text, which the error box shows (any other exception
// shows an empty box).

#include <exception>
#include <string>
#include <utility>

namespace ui {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;  // UTF-8
};

// Raised when a named resource is missing from the executable.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// Raised for any fault in a form stream: its structure, its values or the names it uses.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace ui
