#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "characters/Character.h"
#include "characters/EvacuationRecorder.h"
#include "crowd/StandingPlaces.h"
#include "device/HMD.h"
#include "platform/math/Quat.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/scene/Template.h"

namespace roomevac {

/// The single manager of all characters: creating, sizing, editing, deleting and recreating them, the
/// destinations every character knows, the run with its elapsed time, and the look and trace settings
/// shared by all characters.
class CharacterManager : public platform::Component {
public:
    using VisualizationMode = Character::VisualizationMode;
    using TraceMode = Character::TraceMode;

    // Scene settings.
    int characterLayer = 0;    ///< Layer mask of the characters' colliders, for picking with the ray.
    int rewindTrailLayer = 0;  ///< Layer mask of the rewind-trail meshes, for pointing at a trail.
    platform::NodeHandle characterHeightCapsule;  ///< Vertical collider shown at a new character's feet.
    int characterHeightCapsuleLayer = 0;          ///< Layer mask of the height capsule's collider.
    platform::NodeHandle characterParent;         ///< Parent of all characters.
    float characterHeight = 1.75F;  ///< Height of the character template at scale 1, metres. [Limit: > 0]
    platform::NodeHandle indicatorParent;  ///< Parent of the destination indicators.
    platform::Template characterPrefab;    ///< Root with a Character, a collider, an agent and the looks.
    platform::Template destinationIndicatorPrefab;  ///< A node with a line renderer.
    float characterTranslationSpeed = 1.0F;         ///< Edit-mode movement at full stick, m/s. [Limit: >= 0]
    float characterRotationSpeed = 100.0F;     ///< Edit-mode turning at full stick, degrees/s. [Limit: >= 0]
    float characterDeleteDestroyDelay = 2.0F;  ///< Seconds a deleted character stays visible. [Limit: >= 0]
    std::shared_ptr<platform::Material> bodyMaterialDefault;      ///< Opaque body and sphere material.
    std::shared_ptr<platform::Material> bodyMaterialTransparent;  ///< Transparent body and sphere material.
    std::shared_ptr<platform::Material> bodyMaterialEditMode;     ///< Body material while edited.
    std::shared_ptr<platform::Material> bodyMaterialDeleted;      ///< Body material while a deletion waits.
    std::shared_ptr<platform::Material> jointMaterialDefault;     ///< Material of the figure's joints.
    float destinationIndicatorHeight =
        3.0F;  ///< Length of an indicator's vertical line, metres. [Limit: >= 0]
    float triggerFullOpacityThreshold = 1.0F;  ///< Body opacity from which on the opaque material is used.
    float lengthScale = 20.0F;                 ///< Seconds of trace per unit of length setting.
    std::int32_t infiniteLengthVal = 3600;  ///< Trace seconds standing for the length setting 1 (infinite).
    float defaultLengthSetting = 0.1F;      ///< Length setting of a trace mode that has none yet. [0..1]
    float defaultTransparencySetting =
        0.0F;  ///< Transparency setting of a trace mode that has none yet. [0..1]
    float maxDestinationDeleteDistance = 0.5F;  ///< Pointing this close to a destination deletes it, metres.
    std::vector<platform::Rgba> characterColors;              ///< Palette of the characters, used in order.
    platform::Handle<EvacuationRecorder> evacuationRecorder;  ///< Records each run's results; optional.
    /// Body colour of the people who cannot reach an exit, once the run's outcome is shown.
    platform::Rgba trappedTint{0.9F, 0.15F, 0.1F, 1.0F};

    // Run-time state.
    std::vector<platform::NodeHandle> characters;     ///< Finished characters in the order finished.
    bool characterCreationMode = false;               ///< Character creation is the creation sub-mode.
    platform::NodeHandle newCharacter;                ///< The character being sized, not yet in `characters`.
    platform::NodeHandle characterToEdit;             ///< The character in edit mode.
    platform::Rgba characterToEditColor;              ///< The edited character's body colour before editing.
    float currentMaterialOpacity = 0.0F;              ///< Body opacity of all characters. [0..1]
    std::vector<platform::Vec3> currentDestinations;  ///< Shared destinations, world, in the order added.
    std::vector<platform::NodeHandle> destinationIndicators;  ///< One indicator per destination, same order.
    VisualizationMode activeVisualization = VisualizationMode::humanoid;  ///< Look of all characters.
    TraceMode activeTrace = TraceMode::none;                              ///< Trace mode of all characters.
    std::map<TraceMode, float> traceLengthSettings;        ///< Length setting per trace mode. [0..1]
    std::map<TraceMode, float> traceTransparencySettings;  ///< Transparency setting per trace mode. [0..1]
    float simulationStartTime = 0.0F;               ///< Clock time at which the current run started, seconds.
    std::int32_t charactersCloseToDestination = 0;  ///< Closeness reports in the current run.
    float lastCloseTime = 0.0F;  ///< Clock time of the latest closeness report of the current run, seconds.
    bool runInProgress = false;  ///< From a start until a reset: trapped people are watched for.
    std::int32_t trappedShown = 0;  ///< Trapped people the shown outcome counts; 0 before it is shown.
    float nextTrappedCheck = 0.0F;  ///< Clock time of the next look for trapped people, seconds.
    std::int32_t trappedSeen = 0;   ///< Trapped people the last look found.
    /// The tinted trapped people and their own body colours, given back by a reset.
    std::vector<std::pair<platform::NodeHandle, platform::Rgba>> tintedTrapped;
    /// Seconds between looks for trapped people during a run.
    static constexpr float TRAPPED_CHECK_INTERVAL = 0.1F;

    // Creation and editing.
    [[nodiscard]] bool GetCreationMode() const { return characterCreationMode; }
    /// Sets `characterCreationMode` and nothing else.
    void SetCreationMode(bool mode) { characterCreationMode = mode; }
    [[nodiscard]] bool GetEditModeActive() const { return characterToEdit.IsSet(); }
    /// A copy of the finished characters.
    [[nodiscard]] std::vector<platform::NodeHandle> GetCharacters() const { return characters; }
    /// True while the height capsule is shown.
    [[nodiscard]] bool GetHeightAdjustmentInProgress() const;
    /// Live height preview: the new character takes the height of the pointed spot on the capsule.
    void UpdateNewCharacterHeight(platform::Node* visualizer, bool pointerController);
    /// Scales `newCharacter` uniformly to `height` metres.
    void SetCurrentCharacterHeight(float height);
    /// The node hit by the controller ray on the character layers, or nullptr.
    [[nodiscard]] platform::Node* GetCharacterHitByRay(bool pointerController) const;
    void EnterCharacterCreationMode();
    void ExitCharacterCreationMode();
    /// The primary button in character creation: place a character, or fix its height at the capsule.
    void HandleCharacterCreation(bool pointerController, int floorLayer);
    void EnterCharacterEditMode(platform::Node* character);
    /// Ends editing (the edited pose becomes the starting pose) and finishes a character being sized.
    void ExitCharacterEditMode();
    /// One frame of edit-mode movement and turning with the thumbsticks.
    void HandleCharacterEditInput();
    /// Removes a finished character and destroys it at once or after `characterDeleteDestroyDelay`.
    void DeleteCharacter(platform::Node* character, bool instant);
    /// Builds a finished character from saved local pose values below `characterParent`.
    void RecreateCharacter(const platform::Vec3& localPos, const platform::Quat& localRot,
                           const platform::Vec3& localScale);
    void RemoveAllCharacters();

    // Destinations and the run.
    [[nodiscard]] std::vector<platform::Vec3> GetCurrentDestinations() const { return currentDestinations; }
    /// Deletes the destination near the pointed floor spot, or adds one there.
    void HandleDestinationInput(bool pointerController, int floorLayer, bool startWalking);
    /// Adds a destination at floor height with its indicator and gives it to every character.
    void AddDestination(const platform::Vec3& dest, bool startWalking);
    void ClearDestinations();
    /// Starts a run: every character picks its flight target and runs.
    void StartFleeing();
    /// A character has come close to its flight target; the last one shows the elapsed time (with the
    /// number of those who cannot reach an exit, when there are any).
    void OnCharacterCloseToDestination();
    /// Someone stands more than a few centimetres from their starting place (a run moved them).
    [[nodiscard]] bool GetAnyoneAwayFromStart() const;
    /// Every character back to its starting pose; fires removed, elapsed time hidden.
    void ResetCharacters();
    void StopNavMeshAgents();
    void StartNavMeshAgents();
    /// Every character's current pose becomes its starting pose.
    void SetAllStartingPositions();
    /// The hit of the controller ray on a rewind-trail mesh, or none.
    [[nodiscard]] HMD::RayHit GetRewindTrailRaycastHit(bool pointerController) const;

    // Look and trace settings.
    /// Sets the body opacity of all characters; the value already set changes nothing.
    void HandleOpacityInput(float opacity);
    void SetVisualizationMode(VisualizationMode mode);
    void SetTraceMode(TraceMode mode);
    /// Stores and applies the length setting of the active trace mode; returns its seconds.
    float SetTraceLength(float length);
    /// Stores and applies the transparency setting of the active trace mode.
    void SetTraceTransparency(float transparency);
    /// The stored length setting of `mode`, storing the default first when there is none.
    float GetTraceLengthSetting(TraceMode mode);
    /// The stored transparency setting of `mode`, storing the default first when there is none.
    float GetTraceTransparencySetting(TraceMode mode);

    /// People of the current run who cannot reach their exit.
    [[nodiscard]] int CountTrapped() const;
    /// The character on `characters[index]`'s node, remembered per node: counting the trapped ten times
    /// a second does not search each person's components.
    [[nodiscard]] const Character* CharacterAt(std::size_t index) const;
    /// Where `person`, out and standing off the crowd, may stand clear of everyone out before it and of
    /// walls and obstacles, reached straight from where it stands; none when no such place is near.
    [[nodiscard]] std::optional<platform::Vec3> FindStandingPlace(const Character& person);

protected:
    void Awake() override;
    /// Shows the outcome of a run in which some people cannot get out, once everyone else is out.
    void Update() override;
    void OnDestroy() override;

private:
    StandingPlaces standingPlaces;
    std::vector<StandingPlaces::Taken> takenPlaces;  // kept to spare allocations

    void RestartCharacterCreation();
    /// When everyone who can get out is out and some cannot, shows the time and how many cannot, and
    /// tints those who cannot.
    void ShowTrappedOutcome();
    void TintTrapped();
    struct KnownCharacter {
        const platform::Node* node = nullptr;
        platform::Handle<const Character> character;
    };
    mutable std::vector<KnownCharacter> knownCharacters;  ///< Same order as `characters`.
    void UntintTrapped();
    void FinalizeNewCharacter();
    void CreateCharacter(const platform::Vec3& pos);
    /// Palette entry (number of characters) modulo (palette length); none with an empty palette.
    [[nodiscard]] std::optional<platform::Rgba> GetNextCharacterColor() const;
    /// Body material by opacity, the colour on sphere and body, the opacity on sphere, body and joints.
    void ApplyOpacityToCharacter(platform::Node& character, float opacity,
                                 const std::optional<platform::Rgba>& characterColor) const;
    /// The joints (second skinned renderer among active nodes) get `jointMaterialDefault`.
    void ApplyJointMaterial(platform::Node& character) const;
    /// Colour, look, traces and back reference of a character just built from the template.
    void SetUpNewCharacter(Character& character, const std::optional<platform::Rgba>& color,
                           const platform::Vec3& startingPos);
    void ApplyNewDestination(const platform::Vec3& dest, bool startWalking);
    bool TryDeletingDestination(const platform::Vec3& floorPointerPos);
    void ApplyTraceSettings(Character& character, TraceMode mode);
    /// Seconds of a length setting: `infiniteLengthVal` for exactly 1, else setting x `lengthScale`.
    [[nodiscard]] float TraceSeconds(float lengthSetting) const;
    /// The Character components of the finished characters that still exist, in list order.
    [[nodiscard]] std::vector<Character*> FinishedCharacters() const;
};

}  // namespace roomevac
