/*
 * Collects parameters, states and transitions into lists that refer to one another by index, and
 * refuses bad entries as they are added. Nothing is ever removed, so an index stays valid once
 * handed out. States and parameters must be added before the transitions that name them. The
 * checks come before the entry is appended, so a refused call leaves the lists as they were.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/animation/Animator.h"

namespace platform {

int AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float speed) {
    const std::uint32_t hash = Animator::StringToHash(name);
    // Compares hashes, not names, because playback finds states by hash: two different names with
    // the same hash are refused as well.
    if (FindState(hash) >= 0) {
        throw std::invalid_argument("animator controller: state \"" + name +
                                    "\" clashes with an existing state");
    }
    // Zero and negative speeds pass; they hold the state still or run it backwards.
    if (!std::isfinite(speed)) {
        throw std::invalid_argument("animator controller: state \"" + name + "\" needs a finite speed");
    }
    states.push_back({std::move(name), hash, std::move(clip), speed});
    return static_cast<int>(states.size()) - 1;
}

void AnimatorController::AddBool(std::string name, bool defaultValue) {
    if (FindParameter(name) >= 0) {
        throw std::invalid_argument("animator controller: parameter \"" + name + "\" exists already");
    }
    parameters.push_back({std::move(name), defaultValue});
}

void AnimatorController::AddTransition(int from, int to, std::vector<Condition> conditions, float duration) {
    // ANY_STATE is -1 and would fail the range check, so it is let through as a source but not as
    // a destination.
    if (from != ANY_STATE) {
        CheckState(from, "transition source");
    }
    CheckState(to, "transition destination");
    std::vector<int> conditionParameters;
    for (const Condition& condition : conditions) {
        // Entry i belongs to condition i; the animator walks both lists with one index.
        conditionParameters.push_back(FindParameter(condition.parameter));
        if (conditionParameters.back() < 0) {
            throw std::invalid_argument(
                "animator controller: transition condition names unknown parameter \"" + condition.parameter +
                "\"");
        }
    }
    // The negated comparison also catches a value that is not a number, for which every ordered
    // comparison is false.
    if (!(duration >= 0.0F) || !std::isfinite(duration)) {
        throw std::invalid_argument("animator controller: transition duration must be 0 or more seconds");
    }
    transitions.push_back({from, to, std::move(conditions), duration, std::move(conditionParameters)});
}

void AnimatorController::SetDefaultState(int state) {
    CheckState(state, "default state");
    defaultState = state;
}

int AnimatorController::FindState(std::uint32_t hash) const {
    const auto found =
        std::find_if(states.begin(), states.end(), [&](const State& s) { return s.hash == hash; });
    return found != states.end() ? static_cast<int>(found - states.begin()) : -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    const auto found = std::find_if(parameters.begin(), parameters.end(),
                                    [&](const Parameter& p) { return p.name == name; });
    return found != parameters.end() ? static_cast<int>(found - parameters.begin()) : -1;
}

void AnimatorController::CheckState(int state, std::string_view what) const {
    if (state < 0 || state >= static_cast<int>(states.size())) {
        throw std::invalid_argument("animator controller: " + std::string(what) + " " +
                                    std::to_string(state) + " is not a state");
    }
}

}  // namespace platform
