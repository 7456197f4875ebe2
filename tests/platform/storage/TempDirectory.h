/*
 * Creates a uniquely named directory on construction and deletes the whole tree on destruction, so
 * files in it last as long as the object.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace platform {

/// A fresh directory below the system's temporary directory, removed with everything in it.
class TempDirectory {
public:
    TempDirectory() : TempDirectory(std::filesystem::temp_directory_path()) {}
    /// Below `parent` instead.
    explicit TempDirectory(const std::filesystem::path& parent) {
        std::string pattern = (parent / "roomevac-test-XXXXXX").string();
        // mkdtemp fills in the six X's in place, so the string must be writable and afterwards
        // holds the real name. The parent has to exist.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("Cannot create a temporary directory from " + pattern);
        }
        path = pattern;
    }
    ~TempDirectory() {
        // Taking an error code keeps a failed removal from throwing out of the destructor, which
        // would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would delete the directory while the other object still uses it.
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

}  // namespace platform
