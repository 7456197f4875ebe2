/*
 * Checks that a line keeps its points in world space, whatever its node's position, and that
 * indices past the end are harmless to read or write.
 */
#include "platform/render/LineRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

TEST(LineRenderer, KeepsTheWorldPointsItIsGivenAndIgnoresIndicesOutsideThem) {
    Scene scene;
    Node& node = scene.CreateNode("line");
    node.SetPosition({3, 0, 0});
    auto& line = node.AddComponent<LineRenderer>();
    EXPECT_EQ(line.GetPositionCount(), 0U);

    line.SetPositions({{1, 0, 0}, {0, 2, 0}});
    line.SetPosition(1, {0, 1, 0});
    line.SetPosition(2, {9, 9, 9});  // outside: ignored
    const std::vector<Vec3> expected{{1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(line.GetPositions(), expected);  // world points, not moved by the node
    EXPECT_EQ(line.GetPosition(1), Vec3(0, 1, 0));
    EXPECT_EQ(line.GetPosition(5), Vec3::Zero());

    // Growing fills the new places with zero, and shrinking drops points from the end.
    line.SetPositionCount(3);
    EXPECT_EQ(line.GetPosition(2), Vec3::Zero());
    line.SetPositionCount(1);
    EXPECT_EQ(line.GetPositions(), std::vector<Vec3>{Vec3(1, 0, 0)});
}

}  // namespace
}  // namespace platform
