/*
 * Tests that a slider keeps its value within its range and reports real changes only. The steps
 * run in order on one slider, so each starts from the value and range the step before it left
 * behind. Moving or removing a step changes what the later ones should expect.
 */
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

struct SliderStep {
    std::string what;
    std::function<void(Slider&)> operate;
    float value;                 // the slider's value afterwards
    std::vector<float> notices;  // values reported by this step
};

TEST(Slider, NotifiesEveryChangeOfValueAlsoFromCodeButNotAnEqualValue) {
    Scene scene;
    auto& slider = scene.CreateNode("slider").AddComponent<Slider>();
    std::vector<float> notices;
    slider.onValueChanged.AddListener([&](float v) { notices.push_back(v); });

    // The upper clamp at 1 shows the range the slider starts with. The shrinking range moves the
    // value from 1 to 0.5, and that counts as a change to report.
    const std::vector<SliderStep> steps{
        {"set by code", [](Slider& s) { s.SetValue(0.5F); }, 0.5F, {0.5F}},
        {"same value again", [](Slider& s) { s.SetValue(0.5F); }, 0.5F, {}},
        {"above the range is clamped", [](Slider& s) { s.SetValue(3.0F); }, 1.0F, {1.0F}},
        {"clamped to the value it has", [](Slider& s) { s.SetValue(7.0F); }, 1.0F, {}},
        {"without notifying", [](Slider& s) { s.SetValueWithoutNotify(0.25F); }, 0.25F, {}},
        {"not a number is ignored",
         [](Slider& s) { s.SetValue(std::numeric_limits<float>::quiet_NaN()); },
         0.25F,
         {}},
        {"share of the range", [](Slider& s) { s.SetNormalizedValue(1.0F); }, 1.0F, {1.0F}},
        {"range shrinks below the value", [](Slider& s) { s.SetRange(0.0F, 0.5F); }, 0.5F, {0.5F}},
        {"range given backwards, value inside", [](Slider& s) { s.SetRange(2.0F, -2.0F); }, 0.5F, {}},
        {"lower end of the new range", [](Slider& s) { s.SetNormalizedValue(-1.0F); }, -2.0F, {-2.0F}},
    };
    for (const SliderStep& step : steps) {
        // Cleared for each step, so an expected list holds only what that step reported.
        notices.clear();
        step.operate(slider);
        EXPECT_EQ(slider.GetValue(), step.value) << step.what;
        EXPECT_EQ(notices, step.notices) << step.what;
    }
    // The ends given backwards as 2 and -2 were put in order.
    EXPECT_EQ(slider.GetMinValue(), -2.0F);
    EXPECT_EQ(slider.GetMaxValue(), 2.0F);
    slider.SetValueWithoutNotify(1.0F);
    // On the range from -2 to 2, the value 1 lies 3 of 4 units along, which is 0.75.
    EXPECT_FLOAT_EQ(slider.GetNormalizedValue(), 0.75F);
}

}  // namespace
}  // namespace platform
