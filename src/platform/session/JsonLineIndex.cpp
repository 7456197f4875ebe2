#include "platform/session/JsonLineIndex.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace platform {

JsonLineIndex::JsonLineIndex(std::string_view jsonText) : text(jsonText) {
    // The parser accepts a leading UTF-8 byte order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        pos = 3;
    }
    values.push_back({});
    SkipSpace();
    values[0].place = {line, pos};
    ScanValue(0);
}

std::string JsonLineIndex::ChildKey(std::size_t parent, std::string_view key) {
    std::string joined = std::to_string(parent);
    joined += '/';
    joined += key;
    return joined;
}

JsonLineIndex::Place JsonLineIndex::Find(const std::string& pointer) const {
    // Walks the pointer's keys from the root; the deepest value found is the nearest enclosing one.
    std::size_t current = 0;
    std::size_t at = 0;
    while (at < pointer.size() && pointer[at] == '/') {
        const std::size_t next = std::min(pointer.find('/', at + 1), pointer.size());
        std::string key;
        for (std::size_t i = at + 1; i < next; ++i) {
            if (pointer[i] == '~' && i + 1 < next) {
                key += pointer[i + 1] == '1' ? '/' : '~';
                ++i;
            } else {
                key += pointer[i];
            }
        }
        const auto found = children.find(ChildKey(current, key));
        if (found == children.end()) {
            break;
        }
        current = found->second;
        at = next;
    }
    return values[current].place;
}

std::string JsonLineIndex::PointerOf(std::size_t value) const {
    if (value == 0) {
        return "";
    }
    return Child(PointerOf(values[value].parent), values[value].key);
}

std::size_t JsonLineIndex::AddValue(std::size_t parent, std::string key, Place place, bool& repeated) {
    const std::string childKey = ChildKey(parent, key);
    const auto found = children.find(childKey);
    repeated = found != children.end();
    if (repeated) {
        // A repeated member is found at its second appearance, as the parser keeps the last value.
        values[found->second].place = place;
        return found->second;
    }
    values.push_back({place, parent, std::move(key)});
    children.emplace(childKey, values.size() - 1);
    return values.size() - 1;
}

std::string JsonLineIndex::Child(const std::string& pointer, std::string_view key) {
    std::string child = pointer + '/';
    for (const char c : key) {
        if (c == '~') {
            child += "~0";
        } else if (c == '/') {
            child += "~1";
        } else {
            child += c;
        }
    }
    return child;
}

std::string JsonLineIndex::Child(const std::string& pointer, std::size_t index) {
    return pointer + '/' + std::to_string(index);
}

void JsonLineIndex::Advance() {
    if (pos < text.size()) {
        if (text[pos] == '\n') {
            ++line;
        }
        ++pos;
    }
}

void JsonLineIndex::SkipSpace() {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
        Advance();
    }
}

void JsonLineIndex::ScanValue(std::size_t value) {
    SkipSpace();
    if (pos >= text.size()) {
        return;
    }
    switch (text[pos]) {
        case '{':
            ScanObject(value);
            break;
        case '[':
            ScanArray(value);
            break;
        case '"':
            ScanString();
            break;
        default:
            // Number or literal: runs up to the next separator.
            while (pos < text.size() && text[pos] != ',' && text[pos] != '}' && text[pos] != ']' &&
                   text[pos] != ' ' && text[pos] != '\t' && text[pos] != '\n' && text[pos] != '\r') {
                Advance();
            }
            break;
    }
}

void JsonLineIndex::ScanObject(std::size_t value) {
    Advance();  // '{'
    while (true) {
        SkipSpace();
        if (pos >= text.size() || text[pos] == '}') {
            Advance();
            return;
        }
        if (text[pos] == ',') {
            Advance();
            continue;
        }
        const Place keyPlace{line, pos};
        const std::string_view raw = ScanString();
        // The parser already accepted this string; let it decode the escapes.
        std::string key = nlohmann::json::parse(raw).get<std::string>();
        bool repeated = false;
        const std::size_t child = AddValue(value, key, keyPlace, repeated);
        if (repeated && duplicates.empty()) {
            duplicates.push_back({PointerOf(child), std::move(key)});
        }
        SkipSpace();
        Advance();         // ':'
        ScanValue(child);  // keeps the key's line for the member
    }
}

void JsonLineIndex::ScanArray(std::size_t value) {
    Advance();  // '['
    std::size_t index = 0;
    while (true) {
        SkipSpace();
        if (pos >= text.size() || text[pos] == ']') {
            Advance();
            return;
        }
        if (text[pos] == ',') {
            Advance();
            continue;
        }
        SkipSpace();
        // A number or word on its array's line is found at the array: lists such as [x, y, z] stand
        // on one line, and leaving them out keeps the index to a fraction of the text's values.
        const bool scalar = pos < text.size() && text[pos] != '{' && text[pos] != '[' && text[pos] != '"';
        if (!scalar || line != values[value].place.line) {
            bool repeated = false;
            ScanValue(AddValue(value, std::to_string(index), {line, pos}, repeated));
        } else {
            ScanValue(value);
        }
        ++index;
    }
}

std::string_view JsonLineIndex::ScanString() {
    const std::size_t start = pos;
    Advance();  // opening quote
    while (pos < text.size() && text[pos] != '"') {
        if (text[pos] == '\\') {
            Advance();
        }
        Advance();
    }
    Advance();  // closing quote
    return text.substr(start, pos - start);
}

}  // namespace platform
