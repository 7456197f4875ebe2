#pragma once

// The frames our test layer recorded (MonadoRuntime::CaptureFrames): what the application handed the
// compositor, read back from frames.jsonl and the eye images beside it.

#include <openxr/openxr.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <stb_image.h>
#include <nlohmann/json.hpp>

namespace roomevac::testing {

/// An eye image as stored: 8-bit RGBA, top row first.
struct EyeImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    [[nodiscard]] const std::uint8_t* At(int x, int y) const {
        return pixels.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                   4;
    }
    /// Mean brightness of a pixel's colour, 0..255.
    [[nodiscard]] float Brightness(int x, int y) const {
        const std::uint8_t* p = At(x, y);
        return (static_cast<float>(p[0]) + static_cast<float>(p[1]) + static_cast<float>(p[2])) / 3.0F;
    }
};

/// The depth chained to a projection view (XR_KHR_composition_layer_depth).
struct CapturedDepth {
    std::int64_t format = 0;
    float minDepth = 0.0F;
    float maxDepth = 0.0F;
    float nearZ = 0.0F;
    float farZ = 0.0F;
    float covered = -1.0F;  ///< Share of the depth image nearer than far; -1 when not read back.
};

struct CapturedView {
    XrPosef pose{};
    XrFovf fov{};
    std::int64_t format = 0;
    std::string image;  ///< File name in the capture folder; empty when this frame kept no image.
    std::optional<CapturedDepth> depth;
};

struct CapturedLayer {
    std::string type;  ///< "projection", "passthroughFB", "quad" or "other".
    std::int64_t typeValue = 0;
    std::uint64_t flags = 0;
    std::vector<CapturedView> views;
};

struct CapturedFrame {
    long frame = 0;
    bool shouldRender = false;        ///< What the frame's xrWaitFrame told the application.
    XrTime predictedDisplayTime = 0;  ///< The time the frame's xrWaitFrame predicted.
    XrTime displayTime = 0;           ///< The time xrEndFrame was given.
    XrEnvironmentBlendMode blendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;  ///< As xrEndFrame was given it.
    std::vector<CapturedLayer> layers;

    [[nodiscard]] const CapturedLayer* Projection() const {
        for (const CapturedLayer& layer : layers) {
            if (layer.type == "projection") {
                return &layer;
            }
        }
        return nullptr;
    }
};

class CapturedFrames {
public:
    explicit CapturedFrames(std::filesystem::path captureFolder) : folder(std::move(captureFolder)) {
        std::ifstream in(folder / "frames.jsonl");
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json entry = nlohmann::json::parse(line);
            CapturedFrame frame;
            frame.frame = entry.at("frame").get<long>();
            frame.shouldRender = entry.value("shouldRender", false);
            frame.predictedDisplayTime = entry.value("predictedDisplayTime", XrTime{0});
            frame.displayTime = entry.value("displayTime", XrTime{0});
            frame.blendMode = static_cast<XrEnvironmentBlendMode>(entry.value("blendMode", 1));
            for (const nlohmann::json& layer : entry.at("layers")) {
                CapturedLayer out;
                out.type = layer.at("type").get<std::string>();
                out.typeValue = layer.at("typeValue").get<std::int64_t>();
                out.flags = layer.at("flags").get<std::uint64_t>();
                for (const nlohmann::json& view : layer.value("views", nlohmann::json::array())) {
                    CapturedView v;
                    const auto& p = view.at("pose").at("position");
                    const auto& q = view.at("pose").at("orientation");
                    v.pose = {{q[0], q[1], q[2], q[3]}, {p[0], p[1], p[2]}};
                    const auto& f = view.at("fov");
                    v.fov = {f[0], f[1], f[2], f[3]};
                    v.format = view.value("format", std::int64_t{0});
                    v.image = view.value("image", std::string());
                    if (view.contains("depth")) {
                        const nlohmann::json& d = view.at("depth");
                        v.depth =
                            CapturedDepth{d.value("format", std::int64_t{0}), d.at("minDepth").get<float>(),
                                          d.at("maxDepth").get<float>(),      d.at("nearZ").get<float>(),
                                          d.at("farZ").get<float>(),          d.value("covered", -1.0F)};
                    }
                    out.views.push_back(v);
                }
                frame.layers.push_back(out);
            }
            frames.push_back(frame);
        }
    }

    [[nodiscard]] const std::vector<CapturedFrame>& Frames() const { return frames; }
    /// The frames the application was to draw.
    [[nodiscard]] std::vector<const CapturedFrame*> Drawn() const {
        std::vector<const CapturedFrame*> drawn;
        for (const CapturedFrame& frame : frames) {
            if (frame.shouldRender) {
                drawn.push_back(&frame);
            }
        }
        return drawn;
    }

    [[nodiscard]] EyeImage Load(const CapturedView& view) const {
        EyeImage image;
        int channels = 0;
        stbi_uc* data = stbi_load((folder / view.image).c_str(), &image.width, &image.height, &channels, 4);
        if (data != nullptr) {
            image.pixels.assign(data, data + static_cast<std::size_t>(image.width) *
                                                 static_cast<std::size_t>(image.height) * 4);
            stbi_image_free(data);
        }
        return image;
    }

    /// How far right a view looks, radians (OpenXR: -z forward, +x right).
    static float Yaw(const XrPosef& pose) {
        const XrQuaternionf& q = pose.orientation;
        // The view's forward axis, -z turned by q.
        const float x = -2.0F * (q.x * q.z + q.w * q.y);
        const float z = -(1.0F - 2.0F * (q.x * q.x + q.y * q.y));
        return std::atan2(x, -z);
    }

private:
    std::filesystem::path folder;
    std::vector<CapturedFrame> frames;
};

/// The horizontal shift, pixels, that best lays `b` over `a` (b(x + shift) ≈ a(x)) over the rows
/// `top`..`bottom` and columns `left`..`right` of `a`, trying every shift within ±`reach`.
inline int BestShift(const EyeImage& a, const EyeImage& b, int top, int bottom, int left, int right,
                     int reach) {
    int best = 0;
    double bestCost = -1.0;
    for (int shift = -reach; shift <= reach; ++shift) {
        double cost = 0.0;
        long count = 0;
        for (int y = top; y < bottom; y += 2) {
            for (int x = left; x < right; ++x) {
                const int xb = x + shift;
                if (xb < 0 || xb >= b.width) {
                    continue;
                }
                const double d = a.Brightness(x, y) - b.Brightness(xb, y);
                cost += d * d;
                ++count;
            }
        }
        if (count == 0) {
            continue;
        }
        cost /= static_cast<double>(count);
        if (bestCost < 0.0 || cost < bestCost) {
            bestCost = cost;
            best = shift;
        }
    }
    return best;
}

}  // namespace roomevac::testing
