/*
 * Walks a JSON text once, during construction, and records the line and byte offset of each value
 * under its JSON pointer. ScanValue hands objects and arrays to their own scanners, which call it
 * back for each member or element, and every move goes through Advance so that the line count
 * stays right. The scan checks no syntax, so the text must have parsed already. Lookups afterwards
 * use only the recorded places.
 */
#include "platform/xr/JsonLineIndex.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

namespace platform {

JsonLineIndex::JsonLineIndex(std::string_view jsonText) : text(jsonText) {
    // The parser accepts a leading UTF-8 byte order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        pos = 3;
    }
    ScanValue("");
}

JsonLineIndex::Place JsonLineIndex::Find(const std::string& pointer) const {
    std::string current = pointer;
    while (true) {
        if (const auto found = places.find(current); found != places.end()) {
            return found->second;
        }
        // Dropping the last segment moves to the enclosing value: an unknown "/steps/3/at" is
        // tried as "/steps/3", then "/steps", then "". The root is recorded under "", so a pointer
        // that starts with a slash ends there at the latest.
        const std::size_t slash = current.rfind('/');
        if (slash == std::string::npos) {
            return {};
        }
        current.resize(slash);
    }
}

// Escaping keeps '/' a pure separator, which Find relies on when it cuts at the last slash: key
// "a/b" below "/s" gives "/s/a~1b".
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

void JsonLineIndex::ScanValue(const std::string& pointer) {
    SkipSpace();
    places.try_emplace(pointer, Place{line, pos});
    if (pos >= text.size()) {
        return;
    }
    switch (text[pos]) {
        case '{':
            ScanObject(pointer);
            break;
        case '[':
            ScanArray(pointer);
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

void JsonLineIndex::ScanObject(const std::string& pointer) {
    Advance();  // '{'
    // A fresh set for each object: in {"a":{"b":1},"a":{"b":2}} only the second "a" is a repeat,
    // although "/a/b" is already in `places`.
    std::unordered_set<std::string> seen;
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
        const std::string key = nlohmann::json::parse(raw).get<std::string>();
        const std::string child = Child(pointer, key);
        if (!seen.insert(key).second) {
            duplicates.push_back({child, key});
            // Overwrites the earlier place, so that looking up the duplicate's pointer leads to
            // the repeated key.
            places[child] = keyPlace;
        } else {
            places.try_emplace(child, keyPlace);
        }
        SkipSpace();
        Advance();         // ':'
        ScanValue(child);  // keeps the key's line for the member
    }
}

void JsonLineIndex::ScanArray(const std::string& pointer) {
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
        ScanValue(Child(pointer, index));
        ++index;
    }
}

std::string_view JsonLineIndex::ScanString() {
    const std::size_t start = pos;
    Advance();  // opening quote
    while (pos < text.size() && text[pos] != '"') {
        // Steps over the backslash here and the escaped character below, so that \" does not end
        // the string.
        if (text[pos] == '\\') {
            Advance();
        }
        Advance();
    }
    Advance();  // closing quote
    // The quotes stay in the view because ScanObject parses it as a JSON string.
    return text.substr(start, pos - start);
}

}  // namespace platform
