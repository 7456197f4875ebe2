#pragma once

#include <stdexcept>
#include <string>

namespace platform {

/// A session file that cannot be used; the message names the file, the line and what was expected.
class SessionFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
