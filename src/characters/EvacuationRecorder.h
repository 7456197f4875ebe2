#pragma once

#include <cstddef>
#include <vector>

#include "characters/EvacuationResults.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

namespace roomevac {

class Character;

/// Records every run of the characters frame by frame: each person's path, speeds, waiting and the
/// moment it arrives, from the start of the run until everyone has arrived or the scenario is reset.
/// Keeps the results of the last few runs; the last entry is the current run.
class EvacuationRecorder : public platform::Component {
public:
    /// Seconds after its start at which a run stops being recorded; whoever is not out by then never
    /// got out. Bounds the memory of a run in which someone is stuck. [Limit: > 0]
    float maxRunSeconds = 600.0F;
    /// Runs kept, the newest last; older ones are dropped, so that long use stays bounded. [Limit: > 0]
    std::size_t maxKeptRuns = 4;

    /// Starts recording a new run of `people` (who have just started fleeing) towards the manager's
    /// current destinations.
    void BeginRun(const std::vector<Character*>& people);
    /// Stops recording; the results stay.
    void EndRun();

    /// True while a run is being recorded.
    [[nodiscard]] bool IsRecording() const { return recording; }
    /// The kept runs, oldest first.
    [[nodiscard]] const std::vector<EvacuationResults>& GetRuns() const { return runs; }
    /// The current or last run; nullptr before the first.
    [[nodiscard]] const EvacuationResults* GetLastRun() const {
        return runs.empty() ? nullptr : &runs.back();
    }

protected:
    void Update() override;

private:
    /// A person followed during the run.
    struct Tracked {
        platform::NodeHandle node;
        platform::Handle<const Character> character;  ///< Found once, not searched for every frame.
        bool done = false;
    };

    bool recording = false;
    std::vector<EvacuationResults> runs;
    std::vector<Tracked> tracked;  // same order as runs.back().people

    /// Appends the person's pose now and adds the step since the last sample to its figures.
    void Sample(PersonResult& person, const platform::Node& node, float sinceStart);
    /// Ends the person's record at its arrival.
    void Close(PersonResult& person, const platform::Node& node, float arrivedSinceStart);
    /// Tells the status panel how the room emptied, once everyone is out.
    void ShowEgress(const EvacuationResults& run) const;
};

}  // namespace roomevac
