/*
 * Holds the sessions page to the code that reads sessions. One test parses the name tables out of
 * the page's Markdown and compares them in both directions with the reader's member lists, the
 * menu's control names and the settings of a freshly built scene. The other cuts out each fenced
 * JSON example and passes it to the session reader.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/common/MenuOperations.h"
#include "content/DefaultScene.h"
#include "platform/scene/Scene.h"
#include "platform/session/SessionFileReader.h"
#include "platform/storage/TempDirectory.h"
#include "platform/xr/ScriptedXrInput.h"

namespace roomevac {
namespace {

// A file that cannot be opened gives an empty string, not an error, so callers have to notice that
// themselves.
std::string ReadDoc() {
    std::ifstream file(ROOMEVAC_SESSIONS_DOC);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The first column of the table rows below `heading`, up to the next heading.
std::set<std::string> TableNames(const std::string& doc, const std::string& heading) {
    std::set<std::string> names;
    const std::size_t start = doc.find("\n" + heading + "\n");
    if (start == std::string::npos) {
        return names;
    }
    // The search starts just past the heading's own newline. Under the last heading `end` is npos,
    // and the oversized count makes `substr` run to the end of the page.
    const std::size_t end = doc.find("\n#", start + heading.size() + 2);
    std::istringstream lines(doc.substr(start, end - start));
    // Only a first cell holding a single backticked name matches, so "| `at` | ..." gives "at"
    // while header and separator rows drop out.
    const std::regex row("^\\| `([^`]+)` \\|");
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, row)) {
            names.insert(match[1].str());
        }
    }
    return names;
}

template <class Names>
std::set<std::string> AsSet(const Names& names) {
    return {names.begin(), names.end()};
}

TEST(SessionsDocTest, ListsExactlyTheMembersConditionsControlsAndSettingsTheReaderAndTheSceneTake) {
    const std::string doc = ReadDoc();
    ASSERT_FALSE(doc.empty()) << ROOMEVAC_SESSIONS_DOC;
    platform::Scene scene;
    platform::TempDirectory data;
    DefaultScene content =
        DefaultScene::Build(scene, {std::make_shared<platform::ScriptedXrInput>(), {}, data.Path()});
    const auto settings = content.settings.GetNames();

    std::set<std::string> conditions = AsSet(platform::SessionFileReader::CONDITION_MEMBERS);
    // Sessions write this condition as a plain string, "until": "allArrived", not as a member of
    // an object.
    conditions.insert("allArrived");
    struct Table {
        const char* heading;
        std::set<std::string> names;
    };
    const Table tables[] = {
        {"## The file", AsSet(platform::SessionFileReader::SESSION_MEMBERS)},
        {"## Steps", AsSet(platform::SessionFileReader::STEP_MEMBERS)},
        {"## Conditions", conditions},
        {"## Menu controls (`ui`)", AsSet(MenuOperations::CONTROL_NAMES)},
        {"## Settings", AsSet(settings)},
    };
    for (const Table& table : tables) {
        const std::set<std::string> documented = TableNames(doc, table.heading);
        std::string missing;
        std::string extra;
        for (const std::string& name : table.names) {
            // Names are gathered, not asserted one by one, so a failure lists the whole difference
            // for a table.
            missing += documented.contains(name) ? "" : " " + name;
        }
        for (const std::string& name : documented) {
            extra += table.names.contains(name) ? "" : " " + name;
        }
        EXPECT_EQ(missing, "") << "not in the table under " << table.heading;
        EXPECT_EQ(extra, "") << "in the table under " << table.heading << " but not taken";
    }
    // Each control the page names is one a session can operate.
    MenuOperations operations(content);
    for (const std::string_view control : MenuOperations::CONTROL_NAMES) {
        // Only this exact reply fails; a control may still object to the absent value.
        EXPECT_NE(operations.Operate(std::string(control), std::nullopt), "there is no such control")
            << control;
    }
}

TEST(SessionsDocTest, EveryExampleIsReadByTheSessionReader) {
    const std::string doc = ReadDoc();
    // `[\s\S]` also crosses line breaks, and the lazy `*?` stops at the nearest closing fence
    // instead of swallowing several examples.
    const std::regex block("```json\\n([\\s\\S]*?)```");
    int examples = 0;
    for (auto match = std::sregex_iterator(doc.begin(), doc.end(), block); match != std::sregex_iterator();
         ++match, ++examples) {
        const std::string text = (*match)[1].str();
        SCOPED_TRACE(text);
        const nlohmann::json example = nlohmann::json::parse(text);
        // A step alone is read as the one step of a session.
        const std::string session = example.contains("steps")
                                        ? text
                                        : nlohmann::json{{"steps", nlohmann::json::array({example})}}.dump();
        EXPECT_NO_THROW(static_cast<void>(platform::SessionFileReader::Parse(session, "docs/sessions.md")));
    }
    // Without a minimum, a missing page or a changed fence style would pass with nothing checked.
    EXPECT_GT(examples, 10);
}

}  // namespace
}  // namespace roomevac
