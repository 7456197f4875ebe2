// The anchor store is a file of the data directory; whatever it holds is refused with our own error or
// read into anchors that write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/anchors/AnchorStoreFile.h"
#include "platform/storage/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::AnchorStoreFile;
    if (size > AnchorStoreFile::MAX_FILE_BYTES) {
        return 0;  // refused by the reader before it reads
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::StoredAnchor> read;
    try {
        read = AnchorStoreFile::Parse(text, "anchors.json");
    } catch (const platform::JsonError&) {
        return 0;
    }
    const std::string written = AnchorStoreFile::Write(read);
    if (AnchorStoreFile::Parse(written, "written.json") != read) {
        __builtin_trap();
    }
    return 0;
}
