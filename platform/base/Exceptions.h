// The platform's error hierarchy. Everything the platform raises derives from Exception, so the
// application object can catch one type around each click and show its message.
#pragma once

#include <stdexcept>
#include <string>

// Base of every platform error; what() is a sentence a user can read.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A format text and its arguments do not fit together.
class EConvertError : public Exception {
    using Exception::Exception;
};

// Picture data that cannot be read: not a BMP, a kind we do not read, or damaged.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

// A picture operation asked for something outside the picture (a row out of range, say).
class EInvalidGraphicOperation : public Exception {
    using Exception::Exception;
};

// Storage that could not be had; the operation that asked for it changed nothing.
class EOutOfResources : public Exception {
    using Exception::Exception;
};

// An operation a control cannot do with the values it was given.
class EInvalidOperation : public Exception {
    using Exception::Exception;
};

// A list was asked for an item it does not have.
class EListError : public Exception {
    using Exception::Exception;
};

// No stored resource of that name was compiled into the program.
class EResNotFound : public Exception {
    using Exception::Exception;
};

// A file the user asked for could not be opened or read (missing, a folder, no permission).
class EFOpenError : public Exception {
    using Exception::Exception;
};

// A file the user asked for could not be created in its folder, or may not be replaced (no such
// folder, no permission for the folder or the file, a link to nothing); nothing was changed.
class EFCreateError : public Exception {
    using Exception::Exception;
};

// Writing a file failed part of the way (a full disk); nothing of it was left behind.
class EWriteError : public Exception {
    using Exception::Exception;
};

// The stored window description is malformed or names something that does not exist.
// The message starts with "source:line:column:".
class EParserError : public Exception {
public:
    EParserError(const std::string& source, int line, int column, const std::string& what)
        : Exception(source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what), line_(line),
          column_(column)
    {
    }
    int Line() const { return line_; }
    int Column() const { return column_; }

private:
    int line_;
    int column_;
};
