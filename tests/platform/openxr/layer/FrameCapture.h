#pragma once

// What the test layer records of the frames an application hands over: every xrEndFrame (its layers in
// order, their flags, each projection view's pose, angles and image) as one JSON line of frames.jsonl,
// and the swapchain images the application released, read back as it left them, as PNG files.
// ROOMEVAC_XR_CAPTURE=FOLDER turns it on; ROOMEVAC_XR_CAPTURE_IMAGES=N keeps the images of every N-th
// frame only (default 1, 0 none).

#include <openxr/openxr.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace fblayer {

class FrameCapture {
public:
    /// Reads the environment; records nothing unless asked.
    void Start();
    void Clear();
    [[nodiscard]] bool IsOn() const { return on; }

    /// Keeps what the frame's xrWaitFrame said: whether the application should draw it.
    void OnWaitFrame(const XrFrameState& frameState) {
        shouldRender = frameState.shouldRender == XR_TRUE;
        predictedDisplayTime = frameState.predictedDisplayTime;
    }
    void OnSwapchainCreated(XrSwapchain swapchain, const XrSwapchainCreateInfo& info);
    void OnImagesEnumerated(XrSwapchain swapchain, const XrSwapchainImageBaseHeader* images, uint32_t count);
    void OnAcquired(XrSwapchain swapchain, uint32_t index);
    /// Reads back the image being released, in the application's GL context (current on this thread).
    void OnReleasing(XrSwapchain swapchain);
    void OnSwapchainDestroyed(XrSwapchain swapchain);
    /// Writes the frame's line, and its images when this frame keeps them.
    void OnEndFrame(const XrFrameEndInfo& info);

private:
    struct Swapchain {
        int id = 0;
        int64_t format = 0;
        int width = 0;
        int height = 0;
        std::vector<uint32_t> textures;
        uint32_t acquired = 0;
        std::vector<uint8_t> released;  ///< RGBA, top row first: the last image released.
        float covered = -1.0F;          ///< Depth images: the share of the last one nearer than far.
    };

    bool on = false;
    std::filesystem::path folder;
    long imageEvery = 1;
    long frame = 0;
    bool shouldRender = false;
    XrTime predictedDisplayTime = 0;
    int nextId = 0;
    std::ofstream frames;
    std::map<XrSwapchain, Swapchain> swapchains;
};

}  // namespace fblayer
