#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/xr/XrInput.h"

namespace platform {

/// The XR input back ends the application can choose at start-up.
enum class XrBackend {
    scripted,          ///< Driven by code or a session file; for tests and headless runs.
    desktopSimulator,  ///< Mouse and keyboard on the desktop.
    openXr,            ///< A headset through OpenXR.
};

/// Display name of a back end, for messages.
std::string_view XrBackendName(XrBackend backend);

/// Makes the XR input of the chosen back end. The scripted back end is always available; the
/// others are registered at start-up by the code that provides them.
class XrInputFactory {
public:
    using Creator = std::function<std::unique_ptr<XrInput>()>;

    XrInputFactory();

    /// Replaces any earlier creator of `backend`.
    void Register(XrBackend backend, Creator creator);
    [[nodiscard]] bool IsAvailable(XrBackend backend) const;
    /// Throws std::runtime_error naming the back end when it is not available or its creator fails.
    [[nodiscard]] std::unique_ptr<XrInput> Create(XrBackend backend) const;

private:
    static constexpr std::size_t BACKEND_COUNT = 3;
    std::array<Creator, BACKEND_COUNT> creators;
};

}  // namespace platform
