// Our hand-written Meta extension declarations held against the Khronos registry's: values, structure
// sizes, member offsets and function types, as written from xr.xml into registry/FbRegistry.h.

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <type_traits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "registry/FbRegistry.h"

namespace platform {
namespace {

TEST(OpenXrFbRegistryTest, EveryDeclarationMatchesTheRegistry) {
    std::vector<std::string> mismatches;
    int items = 0;
    const auto differ = [&](const std::string& what, std::int64_t ours, std::int64_t registry) {
        ++items;
        if (ours != registry) {
            mismatches.push_back(what + ": ours " + std::to_string(ours) + ", the registry's " +
                                 std::to_string(registry));
        }
    };
    // clang-format off
#define CHECK_VALUE(name) differ(#name, static_cast<std::int64_t>(name), registry::name);
#define CHECK_STRUCT(name)                                                                           \
    differ("sizeof " #name, sizeof(::name), sizeof(registry::name));                                 \
    differ("alignof " #name, alignof(::name), alignof(registry::name));
#define CHECK_MEMBER(name, member)                                                                   \
    differ("offsetof " #name "." #member, offsetof(::name, member), offsetof(registry::name, member)); \
    differ("sizeof " #name "." #member, sizeof(::name::member), sizeof(registry::name::member));
#define CHECK_FUNCTION(name) differ("type of " #name, std::is_same_v<::PFN_##name, registry::PFN_##name>, 1);
    // Some members are pointers: their size is what is compared.
    ROOMEVAC_FB_REGISTRY_ITEMS(CHECK_VALUE, CHECK_STRUCT, CHECK_MEMBER, CHECK_FUNCTION)  // NOLINT(bugprone-sizeof-expression)
#undef CHECK_VALUE
#undef CHECK_STRUCT
#undef CHECK_MEMBER
#undef CHECK_FUNCTION
    // clang-format on
    std::cout << mismatches.size() << " mismatches in " << items << " items\n";
    EXPECT_THAT(mismatches, ::testing::IsEmpty());
}

}  // namespace
}  // namespace platform
