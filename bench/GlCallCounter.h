#pragma once

#include <cstdint>

namespace bench {

/// Counts the draw calls and the bytes handed to the GL (buffer and texture data) in the current
/// context, by putting counting wrappers in front of the GL entry points everything else calls.
/// Install once with a context current; the counts cover every context from then on.
class GlCallCounter {
public:
    struct Counts {
        std::uint64_t drawCalls = 0;
        std::uint64_t bytesUploaded = 0;
    };

    /// Puts the wrappers in place; false when the GL's entry points cannot be looked up here.
    static bool Install();
    static Counts Get();
    static void Reset();
};

}  // namespace bench
