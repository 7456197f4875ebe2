#pragma once

#include <stdexcept>
#include <string>

namespace platform {

/// A file or directory operation that failed; the message names the path and the reason.
class StorageError : public std::runtime_error {
public:
    explicit StorageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
