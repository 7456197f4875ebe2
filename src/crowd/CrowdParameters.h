#pragma once

#include <array>
#include <string>

namespace roomevac {

/// The constants of the crowd model, each declared once below with its unit and range. Settings bind to
/// `DECLARED` by name ("CrowdModel.<name>"), so sessions, scenes and `evaluate` set and check them alike.
struct CrowdParameters {
    /// A person keeps at least this much time of walking behind the person in its lane ahead, seconds.
    float timeGap = 0.2F;
    /// Weight of the push of a near neighbour on one's walking direction, against 1 for the way ahead.
    float neighbourRepulsion = 1.0F;
    /// Distance over which that push fades by a factor e beyond body contact, metres.
    float neighbourRange = 0.1F;
    /// Width (standard deviation) of the Gaussian that weighs the people ahead into the local density,
    /// metres: larger is smoother, smaller is more local.
    float densityWidth = 0.8F;
    /// Weidmann's standstill density, persons/m².
    float jamDensity = 5.4F;
    /// Weidmann's fitted constant, persons/m².
    float weidmannGamma = 1.913F;
    /// Share of the free speed below which the density alone never slows anyone (the time gap still
    /// stops people behind others): a packed crowd creeps on instead of freezing.
    float slowestShare = 0.05F;
    /// Two bodies may overlap by this share of their contact distance before they are pushed apart.
    float overlapTolerance = 0.02F;

    /// One parameter: its setting name, unit and closed range.
    struct Declaration {
        const char* name;
        const char* unit;
        float low;
        float high;
        float CrowdParameters::*field;
    };
    static const std::array<Declaration, 8> DECLARED;

    /// The declaration of `name` (without the "CrowdModel." prefix), or nullptr.
    [[nodiscard]] static const Declaration* Find(const std::string& name);
    /// Throws std::invalid_argument naming the first parameter outside its range.
    void Validate() const;
    /// Sets one parameter; throws std::invalid_argument, leaving it as it was, when `value` is outside its
    /// range (or not finite).
    void Set(const Declaration& parameter, float value);
    /// What the parameter takes: "a number in [0.05, 2] s".
    [[nodiscard]] static std::string Describe(const Declaration& parameter);
};

}  // namespace roomevac
