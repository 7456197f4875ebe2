#pragma once

#include <openxr/openxr.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class XrInput;

/// Drives the head and controllers of Monado's "remote" driver (P_OVERRIDE_ACTIVE_CONFIG=remote) over
/// TCP on this machine: a scripted check sends what its script holds, and the application reads it
/// back through OpenXR as from a headset. The runtime keeps only the latest message.
class MonadoRemote {
public:
    /// Monado's port unless its config_v0.json says otherwise.
    static constexpr std::uint16_t DEFAULT_PORT = 4242;

    /// Connects to 127.0.0.1:`port`, trying for up to `timeoutSeconds` while the runtime starts its
    /// driver. Throws std::runtime_error naming the port when it cannot connect.
    explicit MonadoRemote(std::uint16_t port = DEFAULT_PORT, float timeoutSeconds = 3.0F);
    ~MonadoRemote();
    MonadoRemote(const MonadoRemote&) = delete;
    MonadoRemote& operator=(const MonadoRemote&) = delete;

    /// Sends the state `input` reports now (world poses, taken as the runtime's stage). Returns false,
    /// logging why once, when the runtime has gone away.
    bool Send(const XrInput& input);

    /// One eye as the driver is to report it: its angles and its pose relative to the head.
    struct EyeView {
        XrFovf fov{};
        XrPosef inHead{{0.0F, 0.0F, 0.0F, 1.0F}, {0.0F, 0.0F, 0.0F}};
    };
    /// From the next Send on, the driver reports these two eyes (left, right) instead of its own
    /// symmetric ones; nothing goes back to its own.
    void SetEyes(std::optional<std::array<EyeView, 2>> eyes);

private:
    int socket = -1;
    std::optional<std::array<EyeView, 2>> eyeViews;
    bool failureLogged = false;
};

}  // namespace platform
