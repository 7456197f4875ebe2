#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/scene/Component.h"

namespace roomevac {

/// Whether quitting now would lose work: the room (obstacles, arcades, people and their starting places,
/// exits, fires) differs from how it stood when it was last saved or loaded (at the start: empty), or a
/// run has been played since.
class UnsavedWork : public platform::Component {
public:
    [[nodiscard]] bool WouldBeLost() const;

protected:
    void Start() override;
    /// Notes a save or a load a frame late: a load rebuilds the room and drops the old one at frame end.
    void Update() override;

private:
    std::vector<float> kept;  // the room as a file holds it
    float keptAt = 0.0F;      // scene time of that save or load
    std::uint64_t seenKeeps = 0;
    bool keepNextFrame = false;

    void Keep();
    /// The room's content as plain numbers, in a fixed order.
    [[nodiscard]] static std::vector<float> Fingerprint();
};

}  // namespace roomevac
