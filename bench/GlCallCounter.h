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
        std::uint64_t vertices = 0;  ///< vertices drawn: per call its vertex count times its copies
        std::uint64_t bytesUploaded = 0;
    };

    /// Puts the wrappers in place; false when the GL's entry points cannot be looked up here.
    static bool Install();
    static Counts Get();
    static void Reset();
    /// With `run` false the draw calls are counted but not handed to the GL: what is left is the
    /// drawing's own CPU time, without the GL's (which a software GL spends on the same CPU).
    static void RunDraws(bool run);
};

}  // namespace bench
