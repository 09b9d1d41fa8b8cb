#pragma once
// Failures that end a handler and reach the application's error box. They
// carry a message meant for the user, in German, naming what failed.
#include <stdexcept>
#include <string>

namespace bildfang {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that should have been a number or colour was not.
class ConversionError : public Error {
public:
    using Error::Error;
};

// A file or folder could not be read, written or created.
class FileError : public Error {
public:
    using Error::Error;
};

} // namespace bildfang
