#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"

namespace platform {

/// The state machine an Animator runs: bool parameters, states that play clips, and transitions
/// between them. Built once at start-up and shared, read-only, by every Animator that uses it.
class AnimatorController {
public:
    static constexpr int ANY_STATE = -1;  ///< Transition source: whatever state is playing.

    struct State {
        std::string name;
        std::uint32_t hash = 0;                     ///< Animator::StringToHash of the name.
        std::shared_ptr<const AnimationClip> clip;  ///< May be null: the state then poses nothing.
        float speed = 1.0F;                         ///< Playback rate multiplier of this state.
    };
    struct Condition {
        std::string parameter;
        bool value = true;  ///< The transition needs the parameter to have this value.
    };
    struct Transition {
        int from = ANY_STATE;               ///< Source state index, or ANY_STATE.
        int to = 0;                         ///< Destination state index.
        std::vector<Condition> conditions;  ///< All must hold; none: taken at once.
        float duration = 0.25F;             ///< Cross-fade length in seconds of animator time. [Limit: >= 0]
        std::vector<int> conditionParameters;  ///< Parameter index of each condition, looked up once.
    };
    struct Parameter {
        std::string name;
        bool defaultValue = false;
    };

    /// The methods below throw std::invalid_argument for duplicate names, unknown states or
    /// parameters and negative durations: the controller is start-up data.
    int AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float speed = 1.0F);
    void AddBool(std::string name, bool defaultValue = false);
    /// Transitions are tried in the order added, those from ANY_STATE before those from the state.
    void AddTransition(int from, int to, std::vector<Condition> conditions, float duration);
    /// The state an Animator starts in; the first added state unless set.
    void SetDefaultState(int state);

    [[nodiscard]] const std::vector<State>& GetStates() const { return states; }
    [[nodiscard]] const std::vector<Parameter>& GetParameters() const { return parameters; }
    [[nodiscard]] const std::vector<Transition>& GetTransitions() const { return transitions; }
    [[nodiscard]] int GetDefaultState() const { return defaultState; }
    /// Index of the state with this name hash, or -1.
    [[nodiscard]] int FindState(std::uint32_t hash) const;
    [[nodiscard]] int FindParameter(std::string_view name) const;

private:
    std::vector<State> states;
    std::vector<Parameter> parameters;
    std::vector<Transition> transitions;
    int defaultState = 0;

    void CheckState(int state, std::string_view what) const;
};

}  // namespace platform
