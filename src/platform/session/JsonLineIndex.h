#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

/// Line numbers of the values of a JSON text, by JSON pointer ("/steps/3/at"), so that errors found
/// after parsing can name the line. Object members are found at the line of their key. Values are
/// kept as a tree (each one its parent and its own key), so the index grows with the text, however
/// deep or long the keys; scanning recurses once per level, so the caller bounds the nesting.
class JsonLineIndex {
public:
    struct Duplicate {
        std::string pointer;  ///< The repeated member's second appearance.
        std::string key;
    };

    /// `text` must be JSON that has already parsed without error.
    explicit JsonLineIndex(std::string_view text);

    /// The line (from 1) of the value at `pointer`, or of its nearest enclosing value that is known (a
    /// number or literal on its array's line is found at the array).
    [[nodiscard]] int LineOf(const std::string& pointer) const { return Find(pointer).line; }
    /// Byte offset in the text, found as LineOf finds the line; orders members as written.
    [[nodiscard]] std::size_t OffsetOf(const std::string& pointer) const { return Find(pointer).offset; }
    /// The first member that appears more than once in its object, in text order.
    [[nodiscard]] const std::vector<Duplicate>& GetDuplicates() const { return duplicates; }

    /// The pointer of a member or element below `pointer`.
    static std::string Child(const std::string& pointer, std::string_view key);
    static std::string Child(const std::string& pointer, std::size_t index);

private:
    struct Place {
        int line = 1;
        std::size_t offset = 0;
    };
    struct Value {
        Place place;
        std::size_t parent = 0;  ///< The root is its own parent.
        std::string key;         ///< Member name or element index, as a pointer names it (unescaped).
    };

    std::string_view text;
    std::size_t pos = 0;
    int line = 1;
    std::vector<Value> values;                              ///< values[0] is the root.
    std::unordered_map<std::string, std::size_t> children;  ///< ChildKey(parent, key) -> value.
    std::vector<Duplicate> duplicates;

    [[nodiscard]] static std::string ChildKey(std::size_t parent, std::string_view key);
    [[nodiscard]] Place Find(const std::string& pointer) const;
    [[nodiscard]] std::string PointerOf(std::size_t value) const;
    /// Records a value below `parent` at the current place; its index.
    std::size_t AddValue(std::size_t parent, std::string key, Place place, bool& repeated);
    void SkipSpace();
    void ScanValue(std::size_t value);
    void ScanObject(std::size_t value);
    void ScanArray(std::size_t value);
    std::string_view ScanString();
    void Advance();
};

}  // namespace platform
