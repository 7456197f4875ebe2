#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

/// Line numbers of the values of a JSON text, by JSON pointer ("/steps/3/at"), so that errors found
/// after parsing can name the line. Object members are found at the line of their key.
class JsonLineIndex {
public:
    struct Duplicate {
        std::string pointer;  ///< The repeated member's second appearance.
        std::string key;
    };

    /// `text` must be JSON that has already parsed without error.
    explicit JsonLineIndex(std::string_view text);

    /// The line (from 1) of the value at `pointer`, or of its nearest enclosing value that is known.
    [[nodiscard]] int LineOf(const std::string& pointer) const { return Find(pointer).line; }
    /// Byte offset in the text, found as LineOf finds the line; orders members as written.
    [[nodiscard]] std::size_t OffsetOf(const std::string& pointer) const { return Find(pointer).offset; }
    /// Members that appear more than once in the same object, in text order.
    [[nodiscard]] const std::vector<Duplicate>& GetDuplicates() const { return duplicates; }

    /// The pointer of a member or element below `pointer`.
    static std::string Child(const std::string& pointer, std::string_view key);
    static std::string Child(const std::string& pointer, std::size_t index);

private:
    struct Place {
        int line = 1;
        std::size_t offset = 0;
    };

    std::string_view text;
    std::size_t pos = 0;
    int line = 1;
    std::unordered_map<std::string, Place> places;
    std::vector<Duplicate> duplicates;

    [[nodiscard]] Place Find(const std::string& pointer) const;
    void SkipSpace();
    void ScanValue(const std::string& pointer);
    void ScanObject(const std::string& pointer);
    void ScanArray(const std::string& pointer);
    std::string_view ScanString();
    void Advance();
};

}  // namespace platform
