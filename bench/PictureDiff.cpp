// Compares the pictures of two folders, file by file (PNGs of the same name), as a change to drawing
// is checked against the pictures from before it: per picture the largest difference of a channel,
// the mean difference, and the share of pixels that differ by more than the tolerance in any channel.
//
//   bench_picture_diff BEFORE_DIR AFTER_DIR [--tolerance T] [--diffs DIR]
//   (T: 0..255, default 16; --diffs writes each picture's differing pixels in white on black)
//
// Exit code 0 when every picture of BEFORE_DIR is in AFTER_DIR with the same size, 1 otherwise.

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/RgbaImage.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

bool Load(const std::filesystem::path& path, Picture& picture) {
    int channels = 0;
    stbi_uc* data = stbi_load(path.string().c_str(), &picture.width, &picture.height, &channels, 4);
    if (data == nullptr) {
        return false;
    }
    picture.pixels.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 4);
    stbi_image_free(data);
    return true;
}

struct Difference {
    int largest = 0;
    double mean = 0.0;
    double shareOver = 0.0;
};

Difference Compare(const Picture& a, const Picture& b, int tolerance, gfx::RgbaImage* diff) {
    Difference result;
    const std::size_t pixels = a.pixels.size() / 4;
    std::size_t over = 0;
    double sum = 0.0;
    for (std::size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(a.pixels[p * 4 + c]) - int(b.pixels[p * 4 + c]));
            worst = std::max(worst, d);
            sum += d;
        }
        result.largest = std::max(result.largest, worst);
        over += worst > tolerance ? 1U : 0U;
        if (diff != nullptr) {
            const auto shade = static_cast<std::uint8_t>(worst > tolerance ? 255 : 0);
            diff->pixels.insert(diff->pixels.end(), {shade, shade, shade, 255});
        }
    }
    result.mean = pixels > 0 ? sum / static_cast<double>(pixels * 3) : 0.0;
    result.shareOver = pixels > 0 ? static_cast<double>(over) / static_cast<double>(pixels) : 0.0;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: bench_picture_diff BEFORE_DIR AFTER_DIR [--tolerance T] [--diffs DIR]\n");
        return 2;
    }
    const std::filesystem::path before = argv[1];
    const std::filesystem::path after = argv[2];
    int tolerance = 16;
    std::filesystem::path diffs;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--tolerance") {
            tolerance = std::clamp(std::atoi(argv[i + 1]), 0, 255);
        } else if (option == "--diffs") {
            diffs = argv[i + 1];
            std::filesystem::create_directories(diffs);
        }
    }
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(before)) {
        if (entry.path().extension() == ".png") {
            names.push_back(entry.path().filename());
        }
    }
    std::sort(names.begin(), names.end());
    bool complete = true;
    std::printf("picture: largest channel difference, mean difference, pixels differing by more than %d\n",
                tolerance);
    for (const auto& name : names) {
        Picture a;
        Picture b;
        if (!Load(before / name, a) || !Load(after / name, b) || a.width != b.width || a.height != b.height) {
            std::printf("%s: missing or of another size after\n", name.string().c_str());
            complete = false;
            continue;
        }
        gfx::RgbaImage diff{a.width, a.height, {}};
        const Difference d = Compare(a, b, tolerance, diffs.empty() ? nullptr : &diff);
        std::printf("%s: %d, %.3f, %.3f %%\n", name.string().c_str(), d.largest, d.mean, 100.0 * d.shareOver);
        if (!diffs.empty()) {
            diff.SavePng(diffs / name);
        }
    }
    return complete ? 0 : 1;
}
