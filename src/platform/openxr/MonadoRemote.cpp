/*
 * Connects to a driver on the loopback address and streams it one fixed-size binary message per
 * Send. Each Send starts from a zeroed message, fills the head, the optional per-eye views and
 * both controllers from the input, then writes the bytes until the whole struct has gone out. The
 * constructor either leaves a connected socket or throws, so Send has a connection to write to
 * from the start. Eye views set earlier are kept and go into each later message until they are
 * replaced.
 */
#include "platform/openxr/MonadoRemote.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <openxr/openxr.h>

#include "platform/openxr/OpenXrPose.h"
#include "platform/scene/Log.h"
#include "platform/xr/XrInput.h"

namespace platform {
namespace {

// The driver's wire format: plain structs of floats and bools in the runtime's own layout (x86-64),
// right-handed OpenXR axes.
struct WirePose {
    float qx, qy, qz, qw;
    float x, y, z;
};
struct WireController {
    WirePose pose;
    float linearVelocity[3];
    float angularVelocity[3];
    float handCurl[5];
    float trigger;
    float squeeze;
    float squeezeForce;
    float thumbstick[2];
    float trackpadForce;
    float trackpad[2];
    bool handTrackingActive;
    bool active;
    bool systemClick;
    bool systemTouch;
    bool aClick;
    bool aTouch;
    bool bClick;
    bool bTouch;
    bool triggerClick;
    bool triggerTouch;
    bool thumbstickClick;
    bool thumbstickTouch;
    bool trackpadTouch;
    bool pad[3];
};
struct WireView {
    float fov[4];
    WirePose pose;
    // Explicit filler: 16 bytes of angles, 28 of pose and these 4 make 48 per view, which the
    // head's 128 bytes count on.
    std::uint32_t pad;
};
struct WireHead {
    WireView views[2];
    WirePose center;
    bool perViewDataValid;
    bool pad[3];
};
struct WireMessage {
    std::uint64_t header;
    WireHead head;
    WireController left;
    WireController right;
};
// Guards the layout, since the structs are sent as raw bytes. A controller is 104 bytes of floats,
// 13 bools and 3 of padding, 120 in all; the message is 8 + 128 + 2 * 120 = 376. Adding or
// reordering fields shifts what the receiver reads, and a reorder can keep the sizes and pass this
// check.
static_assert(sizeof(WireController) == 120 && sizeof(WireHead) == 128 && sizeof(WireMessage) == 376,
              "the remote driver's message layout");

// Exactly eight bytes with the terminator, to fill the 64-bit header field.
constexpr char HEADER[8] = {'m', 'n', 'd', 'r', 'm', 't', '3', '\0'};

WirePose ToWire(const Pose& pose) {
    const XrPosef p = ToXr(pose);
    return {p.orientation.x, p.orientation.y, p.orientation.z, p.orientation.w,
            p.position.x,    p.position.y,    p.position.z};
}

WireController ToWire(const XrInput& input, XrSide side) {
    // Zeroed first, so velocities, finger curls, touch flags and trackpad values not set below go
    // out as zero or false.
    WireController c{};
    c.pose = ToWire(input.GetControllerPose(side));
    c.active = input.IsControllerInUse(side);
    c.trigger = input.GetTrigger(side);
    c.squeeze = input.GetGrip(side);
    const Vec2 stick = input.GetThumbstick(side);
    c.thumbstick[0] = stick.x;
    c.thumbstick[1] = stick.y;
    // The driver's controllers are Index controllers: A and B stand for X and Y on the left, and the
    // left system button for the menu button.
    const bool right = side == XrSide::right;
    c.aClick = input.IsButtonHeld(right ? XrButton::one : XrButton::three);
    c.bClick = input.IsButtonHeld(right ? XrButton::two : XrButton::four);
    c.systemClick = !right && input.IsButtonHeld(XrButton::start);
    c.thumbstickClick = input.IsButtonHeld(right ? XrButton::rightStickClick : XrButton::leftStickClick);
    // Derived from the analogue value read above: 0.95 counts as a click, 0.85 does not.
    c.triggerClick = c.trigger > 0.9F;
    // The driver makes up a hand around the controller while asked to track one.
    c.handTrackingActive = !input.GetHandBones(side).empty();
    return c;
}

}  // namespace

MonadoRemote::MonadoRemote(std::uint16_t port, float timeoutSeconds) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<float>(timeoutSeconds);
    int lastError = 0;
    // The body runs before the deadline is checked, so even a timeout of zero gets one attempt.
    do {
        socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket >= 0 &&
            connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            const int on = 1;
            // Sends small messages at once instead of holding them back to be merged.
            setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            return;
        }
        // Saved before close, which may overwrite errno; the exception text reports this value.
        lastError = errno;
        if (socket >= 0) {
            // Each attempt uses a fresh socket. A constructor that throws does not run the
            // destructor, so a failed one has to be closed here.
            close(socket);
            socket = -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    throw std::runtime_error("cannot reach the OpenXR runtime's remote driver on 127.0.0.1:" +
                             std::to_string(port) + ": " + std::strerror(lastError));
}

MonadoRemote::~MonadoRemote() {
    if (socket >= 0) {
        close(socket);
    }
}

void MonadoRemote::SetEyes(std::optional<std::array<EyeView, 2>> eyes) {
    eyeViews = eyes;
}

bool MonadoRemote::Send(const XrInput& input) {
    WireMessage message{};
    // Copied as bytes, so the characters keep their order whatever the integer's byte order.
    std::memcpy(&message.header, HEADER, sizeof(message.header));
    message.head.center = ToWire(input.GetHeadPose());
    if (eyeViews.has_value()) {
        // Without eye views this stays false and both views stay zeroed.
        message.head.perViewDataValid = true;
        for (std::size_t i = 0; i < eyeViews->size(); ++i) {
            const EyeView& eye = (*eyeViews)[i];
            message.head.views[i].fov[0] = eye.fov.angleLeft;
            message.head.views[i].fov[1] = eye.fov.angleRight;
            message.head.views[i].fov[2] = eye.fov.angleUp;
            message.head.views[i].fov[3] = eye.fov.angleDown;
            // Already an OpenXR pose relative to the head, so it skips the conversion the head and
            // controller poses go through.
            const XrPosef& p = eye.inHead;
            message.head.views[i].pose = {p.orientation.x, p.orientation.y, p.orientation.z, p.orientation.w,
                                          p.position.x,    p.position.y,    p.position.z};
        }
    }
    message.left = ToWire(input, XrSide::left);
    message.right = ToWire(input, XrSide::right);
    const auto* bytes = reinterpret_cast<const char*>(&message);
    std::size_t sent = 0;
    // A stream socket may take only part of the message: if 200 of 376 bytes are accepted, the
    // next round sends the remaining 176 from offset 200.
    while (sent < sizeof(message)) {
        // MSG_NOSIGNAL makes a closed connection return an error here instead of raising SIGPIPE,
        // which by default ends the process.
        const ssize_t written = ::send(socket, bytes + sent, sizeof(message) - sent, MSG_NOSIGNAL);
        if (written <= 0) {
            if (!failureLogged) {
                Log::Error(std::string("OpenXR remote driver: the runtime went away: ") +
                           std::strerror(errno));
                failureLogged = true;
            }
            return false;
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace platform
