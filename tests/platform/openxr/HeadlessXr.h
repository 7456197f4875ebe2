#pragma once

#include <fcntl.h>
#include <openxr/openxr.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/openxr/OpenXrContext.h"
#include "platform/openxr_fb/OpenXrFbFunctions.h"
#include "platform/scene/Scene.h"
#include "platform/storage/TempDirectory.h"

#include "platform/openxr/EglContext.h"

#define XR_USE_TIMESPEC
#define XR_USE_PLATFORM_EGL
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

namespace platform::testing {

/// The Monado runtime the set-up script builds into the user's cache.
inline std::filesystem::path MonadoRuntimeJson() {
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "") /
           ".cache/roomevac/monado-ebc3f65/build/openxr_monado-dev.json";
}

/// Skips the test, saying why, when no runtime has been built.
#define ROOMEVAC_REQUIRE_OPENXR_RUNTIME()                                                 \
    if (!std::filesystem::exists(::platform::testing::MonadoRuntimeJson())) {             \
        GTEST_SKIP() << "No OpenXR runtime: " << ::platform::testing::MonadoRuntimeJson() \
                     << " is missing (scripts/setup builds it from the Monado tarball)";  \
    }

/// Every Meta extension the test layer adds.
inline const std::vector<std::string> FB_EXTENSIONS(FB_EXTENSION_NAMES.begin(), FB_EXTENSION_NAMES.end());

/// An instance with none of the layer's extensions.
inline const std::vector<std::string> NO_EXTENSIONS;

/// Where the layer keeps its files and takes its failures from, for one test.
struct LayerFiles {
    TempDirectory directory;
    std::filesystem::path anchors = directory.Path() / "fb-anchors.json";
    std::filesystem::path failures = directory.Path() / "fb-failures.txt";

    LayerFiles() {
        ::setenv("ROOMEVAC_FB_LAYER_ANCHORS", anchors.c_str(), 1);
        ::setenv("ROOMEVAC_FB_LAYER_FAILURES_FILE", failures.c_str(), 1);
        ::setenv("ROOMEVAC_FB_LAYER_SCENE", ROOMEVAC_FB_TEST_ROOM, 1);
        Fail("");
    }
    /// The layer's failures from now on, as "save=fail query=refuse".
    void Fail(const std::string& entries) const { std::ofstream(failures) << entries; }
};

/// Which session the fixture makes: headless (no frame loop) or on a surfaceless EGL context.
enum class XrGraphics { none, egl };

/// One start of the application against the runtime: an instance with the requested extensions (the
/// test layer enabled), a session in the stage space (headless through XR_MND_headless, or through
/// XR_MNDX_egl_enable), and a scene whose frames pump the runtime's events into the context.
class HeadlessXr {
public:
    explicit HeadlessXr(const std::vector<std::string>& extensions = FB_EXTENSIONS,
                        XrGraphics graphics = XrGraphics::none)
        : graphics(graphics) {
        KeepStandardInputOpen();
        ::setenv("XR_RUNTIME_JSON", MonadoRuntimeJson().c_str(), 1);
        ::setenv("XRT_COMPOSITOR_NULL", "1", 1);
        ::setenv("XR_API_LAYER_PATH", ROOMEVAC_FB_LAYER_DIR, 1);
        ::setenv("XR_ENABLE_API_LAYERS", "XR_APILAYER_ROOMEVAC_fb_extensions", 1);
        CreateInstance(extensions);
        CreateSession();
    }
    ~HeadlessXr() {
        if (context.session != XR_NULL_HANDLE)
            xrDestroySession(context.session);
        if (context.instance != XR_NULL_HANDLE)
            xrDestroyInstance(context.instance);
    }
    HeadlessXr(const HeadlessXr&) = delete;
    HeadlessXr& operator=(const HeadlessXr&) = delete;

    [[nodiscard]] bool IsReady() const { return context.session != XR_NULL_HANDLE; }

    /// One frame: the time of now, the runtime's events to the context's listeners, the scene's step.
    void Frame() {
        PumpEvents();
        scene.Tick(1.0F / 72.0F);
    }
    /// The time of now and the runtime's events to the context's listeners, as a session loop does.
    void PumpEvents() {
        context.predictedDisplayTime = Now();
        XrEventDataBuffer event{};
        event.type = XR_TYPE_EVENT_DATA_BUFFER;
        while (xrPollEvent(context.instance, &event) == XR_SUCCESS) {
            if (event.type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED) {
                state = reinterpret_cast<const XrEventDataSessionStateChanged*>(&event)->state;
            }
            context.DispatchEvent(event);
            event = {};
            event.type = XR_TYPE_EVENT_DATA_BUFFER;
        }
    }
    /// Runs frames, in real time, until `done` holds or two seconds have passed; false on time-out.
    bool FramesUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Frame();
        }
        return true;
    }

    /// Graphics sessions: waits for the session to be ready and begins it; false on time-out.
    bool Begin() {
        if (!FramesUntil([&] { return state == XR_SESSION_STATE_READY; }))
            return false;
        const XrSessionBeginInfo info{XR_TYPE_SESSION_BEGIN_INFO, nullptr,
                                      XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO};
        return xrBeginSession(context.session, &info) == XR_SUCCESS;
    }
    /// Graphics sessions: one paced frame handing `layers` to xrEndFrame; its result.
    XrResult SubmitFrame(const std::vector<const XrCompositionLayerBaseHeader*>& layers) {
        XrFrameState frame{XR_TYPE_FRAME_STATE, nullptr, 0, 0, XR_FALSE};
        const XrFrameWaitInfo wait{XR_TYPE_FRAME_WAIT_INFO, nullptr};
        if (const XrResult result = xrWaitFrame(context.session, &wait, &frame); XR_FAILED(result))
            return result;
        const XrFrameBeginInfo begin{XR_TYPE_FRAME_BEGIN_INFO, nullptr};
        if (const XrResult result = xrBeginFrame(context.session, &begin); XR_FAILED(result))
            return result;
        const XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO,
                                 nullptr,
                                 frame.predictedDisplayTime,
                                 XR_ENVIRONMENT_BLEND_MODE_OPAQUE,
                                 static_cast<uint32_t>(layers.size()),
                                 layers.data()};
        return xrEndFrame(context.session, &end);
    }

    OpenXrContext context;
    Scene scene;

private:
    XrGraphics graphics;
    std::optional<EglContext> egl;  ///< Made for graphics sessions only.
    XrSessionState state = XR_SESSION_STATE_UNKNOWN;
    PFN_xrConvertTimespecTimeToTimeKHR convertTime = nullptr;

    /// The runtime closes descriptor 0 when an instance goes; it must stay /dev/null, not a test file.
    static void KeepStandardInputOpen() {
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0 && null != 0) {
            ::dup2(null, 0);
            ::close(null);
        }
    }

    void CreateInstance(const std::vector<std::string>& extensions) {
        std::vector<const char*> names{XR_KHR_CONVERT_TIMESPEC_TIME_EXTENSION_NAME};
        if (graphics == XrGraphics::egl) {
            names.push_back(XR_KHR_OPENGL_ENABLE_EXTENSION_NAME);
            names.push_back(XR_MNDX_EGL_ENABLE_EXTENSION_NAME);
        } else {
            names.push_back(XR_MND_HEADLESS_EXTENSION_NAME);
        }
        for (const auto& each : extensions)
            names.push_back(each.c_str());
        XrInstanceCreateInfo info{};
        info.type = XR_TYPE_INSTANCE_CREATE_INFO;
        std::snprintf(info.applicationInfo.applicationName, XR_MAX_APPLICATION_NAME_SIZE, "roomevac-tests");
        info.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 0);
        info.enabledExtensionCount = static_cast<uint32_t>(names.size());
        info.enabledExtensionNames = names.data();
        const XrResult result = xrCreateInstance(&info, &context.instance);
        ASSERT_EQ(result, XR_SUCCESS) << "xrCreateInstance";
        for (const char* each : names)
            context.enabledExtensions.emplace_back(each);
        PFN_xrVoidFunction function = nullptr;
        ASSERT_EQ(xrGetInstanceProcAddr(context.instance, "xrConvertTimespecTimeToTimeKHR", &function),
                  XR_SUCCESS);
        convertTime = reinterpret_cast<PFN_xrConvertTimespecTimeToTimeKHR>(function);
    }

    void CreateSession() {
        const XrSystemGetInfo system{XR_TYPE_SYSTEM_GET_INFO, nullptr, XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY};
        ASSERT_EQ(xrGetSystem(context.instance, &system, &context.systemId), XR_SUCCESS) << "xrGetSystem";
        XrGraphicsBindingEGLMNDX binding{
            XR_TYPE_GRAPHICS_BINDING_EGL_MNDX, nullptr, &eglGetProcAddress, nullptr, nullptr, nullptr};
        if (graphics == XrGraphics::egl) {
            egl.emplace();
            ASSERT_TRUE(egl->IsReady()) << "no surfaceless EGL context";
            binding.display = egl->display;
            binding.config = egl->config;
            binding.context = egl->context;
            PFN_xrVoidFunction function = nullptr;
            ASSERT_EQ(
                xrGetInstanceProcAddr(context.instance, "xrGetOpenGLGraphicsRequirementsKHR", &function),
                XR_SUCCESS);
            XrGraphicsRequirementsOpenGLKHR requirements{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR, nullptr, 0,
                                                         0};
            reinterpret_cast<PFN_xrGetOpenGLGraphicsRequirementsKHR>(function)(
                context.instance, context.systemId, &requirements);
        }
        const XrSessionCreateInfo info{XR_TYPE_SESSION_CREATE_INFO,
                                       graphics == XrGraphics::egl ? &binding : nullptr, 0, context.systemId};
        XrSession session = XR_NULL_HANDLE;
        ASSERT_EQ(xrCreateSession(context.instance, &info, &session), XR_SUCCESS) << "xrCreateSession";
        context.session = session;
        const XrReferenceSpaceCreateInfo stage{XR_TYPE_REFERENCE_SPACE_CREATE_INFO,
                                               nullptr,
                                               XR_REFERENCE_SPACE_TYPE_STAGE,
                                               {{0, 0, 0, 1}, {0, 0, 0}}};
        ASSERT_EQ(xrCreateReferenceSpace(session, &stage, &context.baseSpace), XR_SUCCESS);
        Frame();
    }

    XrTime Now() const {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        XrTime time = 0;
        convertTime(context.instance, &now, &time);
        return time;
    }
};

}  // namespace platform::testing
