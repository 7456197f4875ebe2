/*
 * Drives one recorded walk from a delayed start to arrival. Start schedules StartRecording, which
 * turns the recorder on before it changes the clock and sends the agent off. Update then polls the
 * agent and, once only, restores the clock and ends the recording.
 */
#include "trial/CharacterTest.h"

#include "platform/scene/Log.h"
#include "platform/scene/Scene.h"
#include "rewind/Rewindable.h"

namespace roomevac {

void CharacterTest::Start() {
    Invoke(START_RECORDING, 0.1F, [this] { StartRecording(); });
}

void CharacterTest::StartRecording() {
    if (Rewindable* recorder = GetComponent<Rewindable>()) {
        recorder->SetRecording(true);
    }
    // Time scale and fixed step are global: the whole application runs faster during the walk.
    platform::Scene& scene = GetScene();
    scene.SetTimeScale(TRIAL_TIME_SCALE);
    // A step of 0.02 s becomes 0.002 s; with time five times as fast, that makes 50 times as many
    // fixed steps per real second.
    scene.SetFixedDeltaTime(scene.GetFixedDeltaTime() / FIXED_STEP_DIVISOR);
    SetDestination(target);
    started = true;
}

void CharacterTest::SetDestination(const platform::Vec3& dest) {
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->SetDestination(dest);
    }
    if (platform::Animator* controller = animator.Get()) {
        controller->SetBool("isWalking", true);
    }
}

void CharacterTest::Update() {
    const platform::NavMeshAgent* agent = navMeshAgent.Get();
    // A pending path has no usable distance yet. The negated comparison also keeps waiting if the
    // distance is not a number.
    if (!started || goalReached || agent == nullptr || agent->PathPending() ||
        !(agent->RemainingDistance() < ARRIVAL_DISTANCE)) {
        return;
    }
    platform::Log::Info("reached");
    goalReached = true;
    platform::Scene& scene = GetScene();
    scene.SetTimeScale(1.0F);
    // Multiplies the current step back, so it must run exactly once per division in
    // StartRecording; goalReached ensures that here.
    scene.SetFixedDeltaTime(scene.GetFixedDeltaTime() * FIXED_STEP_DIVISOR);
    if (platform::Animator* controller = animator.Get()) {
        controller->SetBool("isWalking", false);
        controller->SetBool("isRunning", false);
    }
    // Stopping the recording builds the trail tube.
    if (Rewindable* recorder = GetComponent<Rewindable>()) {
        recorder->SetRecording(false);
    }
}

}  // namespace roomevac
