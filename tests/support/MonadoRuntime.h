#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/storage/TempDirectory.h"

namespace roomevac::testing {

/// The Monado runtime that scripts/setup-monado builds, run inside the test process with its null
/// compositor (20 frames a second, in real time) and its remote driver, whose head and controllers a
/// test drives over TCP on 127.0.0.1. Each Start takes a free port of its own.
class MonadoRuntime {
public:
    /// The runtime's manifest: $ROOMEVAC_MONADO_JSON, else the build cache's; empty when not built.
    static std::string ManifestPath() {
        if (const char* set = std::getenv("ROOMEVAC_MONADO_JSON"); set != nullptr && *set != '\0') {
            return std::filesystem::exists(set) ? set : "";
        }
        const std::filesystem::path cached = ROOMEVAC_MONADO_MANIFEST;
        return std::filesystem::exists(cached) ? cached.string() : "";
    }

    /// Points the OpenXR loader at the runtime and sets it up; false when the runtime is not built.
    bool Start() {
        const std::string manifest = ManifestPath();
        if (manifest.empty()) {
            return false;
        }
        port = FreePort();
        std::filesystem::create_directories(config.Path() / "monado");
        std::ofstream(config.Path() / "monado" / "config_v0.json")
            << R"({"remote":{"version":0,"port":)" << port << R"(,"view_count":2}})";
        setenv("XR_RUNTIME_JSON", manifest.c_str(), 1);
        setenv("XRT_COMPOSITOR_NULL", "1", 1);
        setenv("P_OVERRIDE_ACTIVE_CONFIG", "remote", 1);
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        // The runtime alone, unless the test asks for our layer (UseTestLayer) after this.
        unsetenv("XR_ENABLE_API_LAYERS");
        unsetenv("ROOMEVAC_FB_LAYER_HEADSET");
        unsetenv("ROOMEVAC_XR_CAPTURE");
        unsetenv("ROOMEVAC_XR_CAPTURE_IMAGES");
        unsetenv("ROOMEVAC_FB_LAYER_RECENTRE");
        unsetenv("ROOMEVAC_FB_LAYER_BLEND");
        // The runtime closes descriptor 0 when a GL session goes: let that be /dev/null, never a file of
        // ours.
        const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null > 0) {
            dup2(null, 0);
            close(null);
        }
        return true;
    }

    /// Loads our test API layer (in `layerDirectory`) over the runtime, which plays `headsetScript` with
    /// the session: "on:0.3 off:0.5 on" keeps the headset on 0.3 s once focused, takes it off for 0.5 s,
    /// and puts it on again; "unfocused", "exit" and "lost" are the other steps.
    static void UseTestLayer(const std::string& layerDirectory, const std::string& headsetScript) {
        setenv("XR_API_LAYER_PATH", layerDirectory.c_str(), 1);
        setenv("XR_ENABLE_API_LAYERS", "XR_APILAYER_ROOMEVAC_fb_extensions", 1);
        setenv("ROOMEVAC_FB_LAYER_HEADSET", headsetScript.c_str(), 1);
    }

    /// Has our test layer record every frame the application hands over into `folder` (frames.jsonl,
    /// and the eye images of every `imageEvery`-th frame). Without UseTestLayer first, the layer only
    /// records: the runtime's own extensions, no passthrough.
    static void CaptureFrames(const std::string& layerDirectory, const std::filesystem::path& folder,
                              int imageEvery = 1) {
        setenv("XR_API_LAYER_PATH", layerDirectory.c_str(), 1);
        if (std::getenv("XR_ENABLE_API_LAYERS") == nullptr) {
            setenv("XR_ENABLE_API_LAYERS", "XR_APILAYER_ROOMEVAC_frame_capture", 1);
        }
        setenv("ROOMEVAC_XR_CAPTURE", folder.c_str(), 1);
        setenv("ROOMEVAC_XR_CAPTURE_IMAGES", std::to_string(imageEvery).c_str(), 1);
    }

    [[nodiscard]] std::uint16_t GetPort() const { return port; }

    static constexpr const char* SKIPPED =
        "no OpenXR runtime to test against: scripts/setup-monado builds Monado from "
        "../shared/third_party/monado-ebc3f65.tar.xz";

private:
    platform::TempDirectory config;
    std::uint16_t port = 0;

    static std::uint16_t FreePort() {
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        close(probe);
        return ntohs(address.sin_port);
    }
};

}  // namespace roomevac::testing
