// Session files are written by hand; every text is a session or a SessionFileError with a line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/session/SessionFileError.h"
#include "platform/session/SessionFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        (void)platform::SessionFileReader::Parse(text, "session.json");
    } catch (const platform::SessionFileError&) {
    }
    return 0;
}
