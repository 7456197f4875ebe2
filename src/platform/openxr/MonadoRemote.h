#pragma once

#include <cstdint>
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

private:
    int socket = -1;
    bool failureLogged = false;
};

}  // namespace platform
