#pragma once

namespace platform {

/// Failures an anchor service can be told to produce, for tests and scripted sessions. Every back end
/// honours them through AnchorService::faults; each stays in force until it is set back to none.
struct AnchorFaults {
    enum class Mode {
        none,
        fail,     ///< The request fails at once (in the next frame, as any completion).
        timeOut,  ///< The request fails after `timeOutSeconds`, as a platform whose time-out ran out.
    };

    Mode create = Mode::none;     ///< A new handle never becomes an anchor, so saving it fails.
    Mode save = Mode::none;       ///< Save completes with false.
    Mode erase = Mode::none;      ///< Erase completes with false.
    Mode load = Mode::none;       ///< fail: the load request is refused; timeOut: it finds nothing, late.
    Mode find = Mode::none;       ///< The load request completes with no anchors.
    Mode localize = Mode::none;   ///< Localise completes with false.
    float timeOutSeconds = 5.0F;  ///< Game seconds a timed-out request takes to fail. [Limit: >= 0]
};

}  // namespace platform
