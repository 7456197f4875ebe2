/*
 * Decides how a simulated operation ends, from text entries of the form operation=outcome.
 * OutcomeOf joins the entries of an environment variable and of a file, and OutcomeIn splits them
 * and matches both halves against the two tables. Nothing is kept between calls, so each call
 * reads its sources afresh. The last matching entry wins, and without one the operation succeeds.
 */
#include "FailurePlan.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

namespace fblayer {
namespace {

constexpr std::array<std::pair<const char*, Operation>, 5> OPERATIONS{{{"create", Operation::create},
                                                                       {"save", Operation::save},
                                                                       {"erase", Operation::erase},
                                                                       {"query", Operation::query},
                                                                       {"localize", Operation::localize}}};
constexpr std::array<std::pair<const char*, Outcome>, 5> OUTCOMES{{{"succeed", Outcome::succeed},
                                                                   {"fail", Outcome::fail},
                                                                   {"timeout", Outcome::timeout},
                                                                   {"refuse", Outcome::refuse},
                                                                   {"empty", Outcome::empty}}};

// Names must match exactly, including case. When nothing matches, value is left as it was.
template <typename T, std::size_t N>
bool Lookup(const std::array<std::pair<const char*, T>, N>& table, const std::string& name, T& value) {
    for (const auto& [text, each] : table) {
        if (name == text) {
            value = each;
            return true;
        }
    }
    return false;
}

// A file that cannot be opened gives an empty string and no exception, so it counts as having no
// entries.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

Outcome OutcomeIn(const std::string& entries, Operation operation) {
    std::string spaced = entries;
    // The stream below splits at white space by itself, but not at commas.
    for (char& c : spaced) {
        if (c == ',' || c == '\n' || c == '\t')
            c = ' ';
    }
    std::istringstream words(spaced);
    Outcome result = Outcome::succeed;
    for (std::string entry; words >> entry;) {
        const auto equals = entry.find('=');
        Operation named{};
        Outcome outcome{};
        // The test for a missing equals sign must come first, since the substr calls rely on its
        // position. A bad entry is skipped and the others still count.
        if (equals == std::string::npos || !Lookup(OPERATIONS, entry.substr(0, equals), named) ||
            !Lookup(OUTCOMES, entry.substr(equals + 1), outcome)) {
            std::cerr << "roomevac FB layer: ignoring failure entry '" << entry << "'\n";
            continue;
        }
        if (named == operation)
            result = outcome;
    }
    return result;
}

Outcome OutcomeOf(Operation operation) {
    std::string entries;
    if (const char* listed = std::getenv("ROOMEVAC_FB_LAYER_FAILURES"); listed != nullptr) {
        entries += listed;
    }
    if (const char* file = std::getenv("ROOMEVAC_FB_LAYER_FAILURES_FILE"); file != nullptr) {
        // The space keeps the last entry of the variable from running into the first of the file.
        // Coming second, the file overrides: "save=fail" there beats "save=timeout" in the
        // variable.
        entries += ' ' + ReadFile(file);
    }
    return OutcomeIn(entries, operation);
}

}  // namespace fblayer
