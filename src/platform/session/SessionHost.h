#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/session/SessionCondition.h"

namespace platform {

/// What a session player needs from the application it drives.
class SessionHost {
public:
    SessionHost() = default;
    virtual ~SessionHost() = default;
    SessionHost(const SessionHost&) = delete;
    SessionHost& operator=(const SessionHost&) = delete;

    /// Whether the condition holds in this frame.
    virtual bool IsConditionMet(const SessionCondition& condition) = 0;
    /// Operates a menu control as a click would, with a value or none (a button). False when there is
    /// no such control or the value does not suit it.
    virtual bool OperateUi(const std::string& control, const std::optional<nlohmann::json>& value) = 0;
    /// Takes a screenshot of this frame into `file`, a plain file name. False when it cannot.
    virtual bool TakeScreenshot(const std::string& file) = 0;
    /// Tells a watcher what the session does from here on; hosts nobody watches ignore it.
    virtual void ShowCaption(const std::string& /*text*/) {}
};

}  // namespace platform
