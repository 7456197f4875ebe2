#pragma once

#include <stdexcept>
#include <string>

namespace roomevac {

/// A scene setting override that cannot be applied; the message names the setting and what it takes.
class SettingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace roomevac
