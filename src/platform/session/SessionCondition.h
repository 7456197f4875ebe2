#pragma once

#include <string>

namespace platform {

/// What an `until` step of a session waits for; the session's host decides whether it holds.
struct SessionCondition {
    enum class Kind {
        allArrived,  ///< Every character has arrived.
        status,      ///< The status panel shows `text`.
        timer,       ///< The elapsed-time panel is shown.
        egress,      ///< The elapsed-time panel shows its second page, the egress curve.
        message,     ///< A message showing `text` is up.
    };

    Kind kind = Kind::allArrived;
    std::string text;  ///< The awaited text for status and message; empty otherwise.

    /// "all characters to arrive", "status \"...\"", ... as in "waiting for ...".
    [[nodiscard]] std::string Describe() const;

    bool operator==(const SessionCondition&) const = default;
};

}  // namespace platform
