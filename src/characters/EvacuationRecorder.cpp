/*
 * Records each person's path through an evacuation run and derives their distances, speeds,
 * waiting and exit times from it. BeginRun opens a new entry at the end of the kept runs, and
 * Update then adds to that entry every frame while recording is on. Update samples people still on
 * their way and closes those who have arrived. Once nobody is left except people marked as
 * trapped, it stops and may hand the egress curve to the status text. A run's people and the
 * tracked list share their indices, so both must be filled together and in the same order.
 */
#include "characters/EvacuationRecorder.h"

#include <algorithm>

#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "core/ManagerCollection.h"
#include "platform/math/Vec2.h"
#include "platform/scene/Scene.h"
#include "ui/StatusTextManager.h"

namespace roomevac {
namespace {

platform::Vec3 HorizontalForward(const platform::Node& node) {
    platform::Vec3 forward = node.Forward();
    forward.y = 0.0F;
    const float length = forward.Length();
    // A node facing straight up or down has no horizontal part; the fixed +z direction then avoids
    // a division by zero.
    return length > 0.0F ? forward / length : platform::Vec3{0.0F, 0.0F, 1.0F};
}

}  // namespace

void EvacuationRecorder::BeginRun(const std::vector<Character*>& people) {
    CharacterManager* manager = ManagerCollection::characterManager;
    if (manager == nullptr) {
        return;
    }
    const float now = GetScene().GetTime();
    // A run as long as the kept ones, or a little longer, fills its paths without growing them frame by
    // frame.
    std::size_t expectedSamples = 0;
    for (const EvacuationResults& earlier : runs) {
        for (const PersonResult& person : earlier.people) {
            expectedSamples = std::max(expectedSamples, person.trajectory.size());
        }
    }
    // Half as much again is reserved: if the longest kept path has 600 samples, each new path gets
    // room for 900.
    expectedSamples += expectedSamples / 2;
    // Dropping the oldest run before the new one is added keeps the count within the limit. A
    // limit of 0 acts as 1, because Update works on the last run.
    if (runs.size() >= std::max<std::size_t>(maxKeptRuns, 1)) {
        runs.erase(runs.begin());
    }
    EvacuationResults run;
    run.startTime = now;
    run.exits = manager->GetCurrentDestinations();
    tracked.clear();
    for (const Character* character : people) {
        platform::Node* node = &character->GetNode();
        PersonResult person;
        person.id = static_cast<int>(run.people.size()) + 1;
        person.startTime = now;
        person.exit = character->chosenDestination;
        person.trajectory.reserve(expectedSamples);
        // This sample at time 0 means the trajectory is never empty, which Sample and Close rely
        // on when they read its last entry.
        person.trajectory.push_back({0.0F, node->GetPosition(), HorizontalForward(*node)});
        run.people.push_back(std::move(person));
        tracked.push_back({platform::NodeHandle(*node), platform::Handle<const Character>(character), false});
    }
    runs.push_back(std::move(run));
    recording = true;
}

void EvacuationRecorder::EndRun() {
    recording = false;
    tracked.clear();
}

void EvacuationRecorder::Update() {
    if (!recording || runs.empty()) {
        return;
    }
    EvacuationResults& run = runs.back();
    const float sinceStart = GetScene().GetTime() - run.startTime;
    // A run that exceeds the time limit ends without an egress page, but its samples so far stay
    // in the kept runs.
    if (sinceStart > maxRunSeconds) {
        EndRun();
        return;
    }
    bool allDone = true;
    for (std::size_t i = 0; i < tracked.size(); ++i) {
        Tracked& follow = tracked[i];
        if (follow.done) {
            continue;
        }
        const platform::Node* node = follow.node.Get();
        const Character* character = node != nullptr ? follow.character.Get() : nullptr;
        if (node != nullptr && character == nullptr) {
            character = node->GetComponent<Character>();  // replaced during the run
        }
        if (character == nullptr) {
            follow.done = true;  // deleted during the run: it never gets out
            continue;
        }
        PersonResult& person = run.people[i];
        person.exit = character->chosenDestination;
        if (character->arrivalTime.has_value()) {
            // An earlier frame may have marked this person as trapped; arriving overrides that.
            person.trapped = false;
            Close(person, *node, *character->arrivalTime - run.startTime);
            follow.done = true;
            continue;
        }
        Sample(person, *node, sinceStart);
        // The trapped are followed while others still leave, but nobody waits for them.
        person.trapped = character->IsTrapped();
        // One person who is neither out nor trapped is enough to keep the recording going.
        allDone = allDone && person.trapped;
    }
    if (allDone) {
        recording = false;
        if (run.EvacuationTime().has_value()) {
            ShowEgress(run);
        }
    }
}

// Adds the straight distance since the last sample to the running totals. Moving 0.03 m in 0.02 s,
// for example, counts as 1.5 m/s.
void EvacuationRecorder::Sample(PersonResult& person, const platform::Node& node, float sinceStart) {
    const TrajectorySample& last = person.trajectory.back();
    const float step = sinceStart - last.time;
    // No time has passed since the last sample, so there is nothing to add and the division below
    // would fail.
    if (step <= 0.0F) {
        return;
    }
    const platform::Vec3 position = node.GetPosition();
    const float distance = (position - last.position).Length();
    const float speed = distance / step;
    person.pathLength += distance;
    person.maxSpeed = std::max(person.maxSpeed, speed);
    if (speed < EvacuationResults::WAITING_SPEED) {
        person.waitingTime += step;
    }
    person.trajectory.push_back({sinceStart, position, HorizontalForward(node)});
    person.meanSpeed = sinceStart > 0.0F ? person.pathLength / sinceStart : 0.0F;
}

void EvacuationRecorder::Close(PersonResult& person, const platform::Node& node, float arrivedSinceStart) {
    // The arrival frame itself is the last sample; the person stands still from there on.
    Sample(person, node, std::max(arrivedSinceStart, person.trajectory.back().time));
    person.exitTime = arrivedSinceStart;
    // The mean covers the whole time from the start to the arrival, including any waiting.
    person.meanSpeed = arrivedSinceStart > 0.0F ? person.pathLength / arrivedSinceStart : 0.0F;
}

void EvacuationRecorder::ShowEgress(const EvacuationResults& run) const {
    StatusTextManager* status = ManagerCollection::statusTextManager;
    const PersonResult* last = run.LastPersonOut();
    if (status == nullptr || last == nullptr) {
        return;
    }
    std::vector<platform::Vec2> curve;
    for (const EgressPoint& point : run.EgressCurve()) {
        curve.push_back({point.time, static_cast<float>(point.out)});
    }
    status->ShowEgressPage(curve, last->id, *last->exitTime);
}

}  // namespace roomevac
