/*
 * Keeps one creator function per XR back end, in an array indexed by the enumerator's value, and
 * calls the chosen one to make the input.
 */
#include "platform/xr/XrInputFactory.h"

#include <stdexcept>
#include <string>

#include "platform/xr/ScriptedXrInput.h"

namespace platform {

std::string_view XrBackendName(XrBackend backend) {
    switch (backend) {
        case XrBackend::scripted:
            return "scripted";
        case XrBackend::desktopSimulator:
            return "desktop simulator";
        case XrBackend::openXr:
            return "OpenXR";
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return "unknown";
}

XrInputFactory::XrInputFactory() {
    Register(XrBackend::scripted, [] { return std::make_unique<ScriptedXrInput>(); });
}

void XrInputFactory::Register(XrBackend backend, Creator creator) {
    // The enumerator's value is the slot: openXr goes to slot 2. A value beyond the array makes
    // at() throw std::out_of_range.
    creators.at(static_cast<std::size_t>(backend)) = std::move(creator);
}

bool XrInputFactory::IsAvailable(XrBackend backend) const {
    return static_cast<bool>(creators.at(static_cast<std::size_t>(backend)));
}

std::unique_ptr<XrInput> XrInputFactory::Create(XrBackend backend) const {
    const std::string name(XrBackendName(backend));
    // Tested before the call below, because calling an empty std::function throws
    // std::bad_function_call, which would not name the back end.
    if (!IsAvailable(backend)) {
        throw std::runtime_error("XR input back end \"" + name + "\" is not available in this build");
    }
    std::unique_ptr<XrInput> input = creators.at(static_cast<std::size_t>(backend))();
    if (input == nullptr) {
        throw std::runtime_error("XR input back end \"" + name + "\" could not be started");
    }
    return input;
}

}  // namespace platform
