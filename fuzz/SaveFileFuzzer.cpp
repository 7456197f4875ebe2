// Save files come from the data directory, where anything can end up. Every text is either refused
// with our own error or read into records that write and read back to the same records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "persistence/SaveData.h"
#include "platform/storage/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using roomevac::SaveData;
    if (size > SaveData::MAX_FILE_BYTES) {
        return 0;  // refused by the reader before it reads
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SaveData read;
    try {
        read = SaveData::FromJson(platform::ParseJson(text, "fuzz.json", SaveData::MAX_DEPTH), "fuzz.json");
    } catch (const platform::JsonError&) {
        return 0;
    }
    const std::string written = platform::DumpCompact(read.ToJson());
    const SaveData again =
        SaveData::FromJson(platform::ParseJson(written, "written.json", SaveData::MAX_DEPTH), "written.json");
    if (!(again == read) || platform::DumpCompact(again.ToJson()) != written) {
        __builtin_trap();
    }
    return 0;
}
