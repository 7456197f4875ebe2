/*
 * Checks and stores the crowd constants through one table, whose entries pair a name and a closed
 * range with a pointer to the member. A lookup by name yields an entry, which setting and
 * describing then take. A constant absent from the table can be neither found by name nor
 * validated.
 */
#include "crowd/CrowdParameters.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace roomevac {

const std::array<CrowdParameters::Declaration, 8> CrowdParameters::DECLARED{{
    {"timeGap", "s", 0.05F, 2.0F, &CrowdParameters::timeGap},
    {"neighbourRepulsion", "", 0.0F, 20.0F, &CrowdParameters::neighbourRepulsion},
    {"neighbourRange", "m", 0.01F, 1.0F, &CrowdParameters::neighbourRange},
    {"densityWidth", "m", 0.2F, 2.0F, &CrowdParameters::densityWidth},
    {"jamDensity", "P/m²", 1.0F, 10.0F, &CrowdParameters::jamDensity},
    {"weidmannGamma", "P/m²", 0.1F, 10.0F, &CrowdParameters::weidmannGamma},
    {"slowestShare", "", 0.0F, 1.0F, &CrowdParameters::slowestShare},
    {"overlapTolerance", "", 0.0F, 0.5F, &CrowdParameters::overlapTolerance},
}};

const CrowdParameters::Declaration* CrowdParameters::Find(const std::string& name) {
    for (const Declaration& parameter : DECLARED) {
        if (name == parameter.name) {
            return &parameter;
        }
    }
    return nullptr;
}

std::string CrowdParameters::Describe(const Declaration& parameter) {
    std::ostringstream text;
    text << "a number in [" << parameter.low << ", " << parameter.high << "]";
    if (parameter.unit[0] != '\0') {
        text << " " << parameter.unit;
    }
    return text.str();
}

void CrowdParameters::Set(const Declaration& parameter, float value) {
    // NaN fails both range comparisons, so only the finiteness test rejects it.
    if (!std::isfinite(value) || value < parameter.low || value > parameter.high) {
        std::ostringstream text;
        text << "CrowdModel." << parameter.name << ": " << Describe(parameter) << ", not " << value;
        throw std::invalid_argument(text.str());
    }
    this->*parameter.field = value;
}

void CrowdParameters::Validate() const {
    // Setting each value on a scratch copy reuses the range check and its message, and stops at
    // the first bad value in table order.
    CrowdParameters copy;
    for (const Declaration& parameter : DECLARED) {
        copy.Set(parameter, this->*parameter.field);
    }
}

}  // namespace roomevac
