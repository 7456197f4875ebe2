#pragma once

#include <string>

#include <gtest/gtest.h>

#include "device/HMD.h"

namespace roomevac::testing {

/// Test rooms tick at a headset's 72 Hz.
inline constexpr float FRAME_TIME = 1.0F / 72.0F;
/// The controller the fixtures point with.
inline constexpr bool POINTER = HMD::RIGHT_CONTROLLER;

/// Names a table-driven test case after its row's `name`.
struct CaseName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

}  // namespace roomevac::testing
