/*
 * Builds the hand-held settings menu in one pass and wires its controls to the managers. Small
 * helpers create nodes, labels, toggles, buttons and slider rows, while a Column hands out row
 * heights from the top of a page down. A press or value change runs a listener made by On or
 * OnValue, which calls the manager through a handle. The UIManager is created first, because the
 * listeners need it, and gets its fields last, when the nodes they refer to exist. Build keeps no
 * state of its own; what the caller needs later leaves in the returned Controls.
 */
#include "content/Menu.h"

#include <functional>
#include <string>
#include <utility>

#include "characters/CharacterManager.h"
#include "content/Layers.h"
#include "content/Shapes.h"
#include "core/GameManager.h"
#include "environment/RoomObstacleMaker.h"
#include "persistence/UnsavedWork.h"
#include "platform/math/Quat.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ToggleGroup.h"
#include "ui/MenuHints.h"
#include "ui/OnOffSwitch.h"
#include "ui/QuitConfirmation.h"
#include "ui/UIManager.h"

namespace roomevac {

using platform::Node;
using platform::Rgba;
using platform::Vec2;
using platform::Vec3;

namespace {

// Layout of the panel, layout units (x right, y up, origin at the panel's centre).
constexpr float WIDTH = 500.0F;
// The row slots of the settings page use this height to the end: the last one reaches down to y =
// -310, the panel's lower edge. Another row there needs a larger HEIGHT, which also moves the
// start of both pages and the hint strip.
constexpr float HEIGHT = 620.0F;
constexpr float MARGIN = 20.0F;
// Left edge of the content: -250 + 20 = -230. The right edge is +230, so INNER is 460.
constexpr float LEFT = -WIDTH / 2.0F + MARGIN;
constexpr float INNER = WIDTH - 2.0F * MARGIN;
constexpr float ROW = 34.0F;  ///< Height of a control.
constexpr float GAP = 10.0F;  ///< Between two rows.

constexpr Rgba WHITE{1.0F, 1.0F, 1.0F, 1.0F};
constexpr Rgba HEADING{0.55F, 0.78F, 1.0F, 1.0F};
// For captions on push buttons; text that lies on the panel itself is WHITE or HEADING.
constexpr Rgba DARK{0.08F, 0.09F, 0.12F, 1.0F};
constexpr float FONT = 22.0F;
constexpr float HEADING_FONT = 24.0F;
constexpr float TITLE_FONT = 30.0F;

/// A node at a layout position of its parent's plane.
Node& AddNode(Node& parent, const std::string& name, Vec2 position) {
    // The node is created in the parent's own scene, so the helpers need no scene argument.
    Node& node = parent.GetScene().CreateNode(name, &parent);
    node.SetLocalPosition({position.x, position.y, 0.0F});
    return node;
}

/// `position` is the centre of the label's rectangle.
platform::TextLabel& AddLabel(Node& parent, const std::string& name, const std::string& text, Vec2 position,
                              Vec2 size, float fontSize = FONT, Rgba color = WHITE) {
    auto& label = AddNode(parent, name, position).AddComponent<platform::TextLabel>();
    label.text = text;
    label.size = size;
    label.fontSize = fontSize;
    label.color = color;
    return label;
}

/// Rows of controls from the top of a page down.
class Column {
public:
    // `top` is the upper edge of the first row, not its centre.
    Column(Node& page, float top) : page(page), y(top) {}

    /// The centre height of the next row of `height`, and moves below it.
    float Next(float height = ROW) {
        // Rows are placed by their centre, while y tracks the upper edge of the next free slot.
        // From y = 290, Next(40) returns 270 and leaves y at 240; a following Next(30) returns 225
        // and leaves 200. Since each call uses up a slot, controls that share a row must share one
        // stored result.
        const float centre = y - height / 2.0F;
        y -= height + GAP;
        return centre;
    }

    platform::TextLabel& Heading(const std::string& name, const std::string& text) {
        // The slot height and the label height must stay equal, or the heading is no longer
        // centred in its slot.
        return AddLabel(page, name, text, {0.0F, Next(30.0F)}, {INNER, 30.0F}, HEADING_FONT, HEADING);
    }

private:
    Node& page;
    float y;
};

/// A check box with its caption to the right, `width` wide from its left edge `left`.
platform::Toggle& AddToggle(Node& parent, const std::string& name, const std::string& caption, float left,
                            float y, float width, const std::function<void(bool)>& onChange) {
    // Callers give the left edge, but nodes are placed by their centre, hence the half width.
    Node& node = AddNode(parent, name, {left + width / 2.0F, y});
    auto& toggle = node.AddComponent<platform::Toggle>();
    toggle.size = {width, ROW};
    // The box is as wide as 0.8 of the row; the caption takes the rest.
    const float box = ROW * 0.8F + 6.0F;
    // The caption is shifted by half the box width so that its right edge stays on the toggle's.
    // For a width of 225 the box takes 33.2, and the caption is 191.8 wide and centred at 16.6, so
    // it ends at 112.5, half of 225.
    AddLabel(node, name + "Caption", caption, {box / 2.0F, 0.0F}, {width - box, ROW});
    toggle.onValueChanged.AddListener(onChange);
    return toggle;
}

/// A push button with a centred caption.
platform::Button& AddButton(Node& parent, const std::string& name, const std::string& caption, Vec2 centre,
                            float width, const std::function<void()>& onClick) {
    Node& node = AddNode(parent, name, centre);
    auto& button = node.AddComponent<platform::Button>();
    // A button is 4 units taller than its row slot and takes 2 from the gap on each side, which
    // leaves 6 between two rows of buttons.
    button.size = {width, ROW + 4.0F};
    AddLabel(node, name + "Caption", caption, {0.0F, 0.0F}, {width - 8.0F, ROW}, FONT, DARK);
    button.onClick.AddListener(onClick);
    return button;
}

/// Three buttons of equal width in one row.
float ThirdWidth() {
    // Two gaps lie between three buttons: (460 - 20) / 3 is about 146.7.
    return (INNER - 2.0F * GAP) / 3.0F;
}
float ThirdCentre(int index) {
    // `index` runs from 0 to 2 and gives centres at about -156.7, 0 and 156.7.
    return LEFT + ThirdWidth() / 2.0F + static_cast<float>(index) * (ThirdWidth() + GAP);
}
float HalfWidth() {
    // (460 - 10) / 2 = 225.
    return (INNER - GAP) / 2.0F;
}
float HalfCentre(int index) {
    // `index` is 0 or 1 and gives the centres -117.5 and 117.5.
    return LEFT + HalfWidth() / 2.0F + static_cast<float>(index) * (HalfWidth() + GAP);
}

/// A row of caption, slider and value text; the value text is set by the slider's handler.
struct SliderRow {
    // Both pointers only refer to components on nodes of the scene; the row does not own them.
    // AddSliderRow sets both.
    platform::Slider* slider = nullptr;
    platform::TextLabel* value = nullptr;
};

SliderRow AddSliderRow(Node& parent, const std::string& name, const std::string& caption, float y,
                       const std::function<void(float)>& onChange) {
    constexpr float CAPTION_WIDTH = 140.0F;
    constexpr float VALUE_WIDTH = 90.0F;
    // The slider gets what caption, value and the two gaps leave: 460 - 140 - 90 - 20 = 210. It
    // then spans x from -80 to 130, and the value text from 140 to 230, the right edge of the
    // content.
    const float sliderWidth = INNER - CAPTION_WIDTH - VALUE_WIDTH - 2.0F * GAP;
    AddLabel(parent, name + "Caption", caption, {LEFT + CAPTION_WIDTH / 2.0F, y}, {CAPTION_WIDTH, ROW});
    SliderRow row;
    row.slider = &AddNode(parent, name + "Slider", {LEFT + CAPTION_WIDTH + GAP + sliderWidth / 2.0F, y})
                      .AddComponent<platform::Slider>();
    row.slider->size = {sliderWidth, ROW};
    row.slider->onValueChanged.AddListener(onChange);
    // The slider's value is not read here, so "0%" stands until a handler or the caller writes
    // another text. The trace length row replaces it right after the call.
    row.value = &AddLabel(parent, name + "Value", "0%", {WIDTH / 2.0F - MARGIN - VALUE_WIDTH / 2.0F, y},
                          {VALUE_WIDTH, ROW});
    return row;
}

/// Runs `call` on the component while it exists: the controls outlive nothing they call.
template <class T>
std::function<void()> On(T& target, std::function<void(T&)> call) {
    // The handle is captured instead of the reference, so a press after the target is gone does
    // nothing. `call` accepts a member function pointer as well as a lambda; because neither lets
    // the compiler deduce T through std::function, callers write On<T> in full.
    return [handle = platform::Handle<T>(&target), call = std::move(call)] {
        if (T* live = handle.Get()) {
            call(*live);
        }
    };
}
template <class T, class Arg>
std::function<void(Arg)> OnValue(T& target, std::function<void(T&, Arg)> call) {
    // As in On, with the control's new value passed through. Arg has to match the listener's
    // parameter: bool for toggles, float for sliders.
    return [handle = platform::Handle<T>(&target), call = std::move(call)](Arg value) {
        if (T* live = handle.Get()) {
            call(*live, value);
        }
    };
}

}  // namespace

Menu::Controls Menu::Build(platform::Scene& scene, Node& menuController, Node& pointerController,
                           const Materials& materials, GameManager& game, CharacterManager& characters,
                           RoomObstacleMaker& roomObstacles) {
    Controls controls;
    // A node outside the menu's hierarchy, so hiding the menu does not deactivate the UIManager.
    // `ui` and the other references below are used while more nodes and components are added,
    // which relies on the scene leaving existing ones where they are.
    UIManager& ui = scene.CreateNode("UIManager").AddComponent<UIManager>();
    controls.uiManager = &ui;

    // The panel floats above and a little ahead of the controller, turned up and inwards towards the
    // eyes of the one who holds it, so that a hand held low still shows all of it.
    Node& menu = scene.CreateNode("ControllerMenu", &menuController);
    menu.SetLocalPosition({0.06F, 0.2F, 0.15F});
    menu.SetLocalRotation(platform::Quat::Euler(14.0F, -16.0F, 0.0F));
    // One layout unit becomes 0.4 mm, so the 500 by 620 panel is 0.2 m wide and 0.248 m tall.
    // Everything below this node can therefore be placed in layout units.
    menu.SetLocalScale(Vec3::One() * SCALE);
    auto& backdrop = AddNode(menu, "Backdrop", {0.0F, 0.0F}).AddComponent<platform::Image>();
    backdrop.size = {WIDTH, HEIGHT};
    // materials.panel must be set before Build is called: its colour is read here and again for
    // the hint strip.
    backdrop.color = materials.panel->color;

    // 310 - 20 = 290, the start of both pages. They lie on the same spot of the panel, and only
    // one of them is active at a time at the start.
    const float top = HEIGHT / 2.0F - MARGIN;

    // Settings page.
    Node& main = AddNode(menu, "MainSettingsPage", {0.0F, 0.0F});
    Column column(main, top);
    AddLabel(main, "Title", "Settings", {0.0F, column.Next(40.0F)}, {INNER, 40.0F}, TITLE_FONT);

    column.Heading("LookHeading", "People shown as");
    auto& lookGroup = main.AddComponent<platform::ToggleGroup>();
    const float lookRow = column.Next();
    // HalfCentre(0) - HalfWidth() / 2 turns the centre back into the left edge that AddToggle
    // expects: -117.5 - 112.5 = -230.
    auto& humanoid =
        AddToggle(main, "HumanoidToggle", "Humanoid", HalfCentre(0) - HalfWidth() / 2.0F, lookRow,
                  HalfWidth(), OnValue<UIManager, bool>(ui, &UIManager::OnToggleHumanoidVisualization));
    auto& sphere =
        AddToggle(main, "SphereToggle", "Sphere", HalfCentre(1) - HalfWidth() / 2.0F, lookRow, HalfWidth(),
                  OnValue<UIManager, bool>(ui, &UIManager::OnToggleSphereVisualization));
    // The characters start with the humanoid look.
    humanoid.SetIsOnWithoutNotify(true);
    // The humanoid toggle is already on when it joins, so the group starts with a choice made.
    // Unlike the trace group below, this one keeps its default for allowSwitchOff.
    humanoid.SetGroup(&lookGroup);
    sphere.SetGroup(&lookGroup);

    // The two look tabs share one row: only the chosen look's is shown.
    const float lookSettingsRow = column.Next();
    // The tab's node sits at the page's origin, so rows inside it use the page's coordinates, and
    // switching the one node hides the caption, slider and value together.
    Node& humanoidTab = AddNode(main, "HumanoidSettings", {0.0F, 0.0F});
    const SliderRow humanoidRow =
        AddSliderRow(humanoidTab, "HumanoidTransparency", "Transparency", lookSettingsRow,
                     OnValue<UIManager, float>(ui, &UIManager::OnHumanoidTransparencyChanged));
    Node& sphereTab = AddNode(main, "SphereSettings", {0.0F, 0.0F});
    const SliderRow sphereRow =
        AddSliderRow(sphereTab, "SphereTransparency", "Transparency", lookSettingsRow,
                     OnValue<UIManager, float>(ui, &UIManager::OnSphereTransparencyChanged));
    // Has to match the toggle that starts on: the humanoid tab stays active and this one, in the
    // same row, is hidden.
    sphereTab.SetActive(false);

    column.Heading("TraceHeading", "Trace left behind");
    auto& traceGroup = main.AddComponent<platform::ToggleGroup>();
    traceGroup.allowSwitchOff = true;  // no trace at all is a choice too
    const float traceRow = column.Next();
    auto& trail = AddToggle(main, "TrailToggle", "Trail", ThirdCentre(0) - ThirdWidth() / 2.0F, traceRow,
                            ThirdWidth(), OnValue<UIManager, bool>(ui, &UIManager::OnToggleTrailTrace));
    auto& humanoidGhosts =
        AddToggle(main, "HumanoidGhostToggle", "Figures", ThirdCentre(1) - ThirdWidth() / 2.0F, traceRow,
                  ThirdWidth(), OnValue<UIManager, bool>(ui, &UIManager::OnToggleHumanoidGhostTrace));
    auto& sphereGhosts =
        AddToggle(main, "SphereGhostToggle", "Spheres", ThirdCentre(2) - ThirdWidth() / 2.0F, traceRow,
                  ThirdWidth(), OnValue<UIManager, bool>(ui, &UIManager::OnToggleSphereGhostTrace));
    trail.SetGroup(&traceGroup);
    humanoidGhosts.SetGroup(&traceGroup);
    sphereGhosts.SetGroup(&traceGroup);

    // One tab serves all three kinds of trace. Its two rows are taken from the column even while
    // it is hidden, so the set-up controls below keep their place.
    Node& traceTab = AddNode(main, "TraceSettings", {0.0F, 0.0F});
    const SliderRow lengthRow = AddSliderRow(traceTab, "TraceLength", "Length", column.Next(),
                                             OnValue<UIManager, float>(ui, &UIManager::OnTraceLengthChanged));
    lengthRow.value->text = "";
    const SliderRow traceTransparencyRow =
        AddSliderRow(traceTab, "TraceTransparency", "Transparency", column.Next(),
                     OnValue<UIManager, float>(ui, &UIManager::OnTraceTransparencyChanged));
    // No trace toggle starts on, so there is nothing to adjust yet.
    traceTab.SetActive(false);

    column.Heading("SetUpHeading", "Set-up");
    auto& creation =
        AddToggle(main, "CreationModeToggle", "Creation mode (off: place exits)", LEFT, column.Next(), INNER,
                  OnValue<GameManager, bool>(game, &GameManager::SetCreationMode));
    // Only the check mark is set here, without notifying SetCreationMode, so it must agree with
    // the mode the GameManager starts in.
    creation.SetIsOnWithoutNotify(true);  // the application starts in creation mode
    const float placeRow = column.Next();
    // This button and the next are the two ends of one mode of the CharacterManager: "Place
    // people" enters character creation and "Place obstacles" leaves it.
    auto& placeObstacles =
        AddButton(main, "PlaceObstaclesButton", "Place obstacles", {HalfCentre(0), placeRow}, HalfWidth(),
                  On<CharacterManager>(characters, &CharacterManager::ExitCharacterCreationMode));
    auto& placeCharacters =
        AddButton(main, "PlaceCharactersButton", "Place people", {HalfCentre(1), placeRow}, HalfWidth(),
                  On<CharacterManager>(characters, &CharacterManager::EnterCharacterCreationMode));
    auto& fromRoom =
        AddButton(main, "RoomObstaclesButton", "Obstacles from the room", {0.0F, column.Next()}, INNER,
                  On<RoomObstacleMaker>(roomObstacles, &RoomObstacleMaker::CreateObstaclesFromRoom));
    const float agentRow = column.Next();
    auto& stopAgents =
        AddButton(main, "StopAgentsButton", "Stop all", {ThirdCentre(0), agentRow}, ThirdWidth(),
                  On<CharacterManager>(characters, &CharacterManager::StopNavMeshAgents));
    auto& startAgents =
        AddButton(main, "StartAgentsButton", "Go on", {ThirdCentre(1), agentRow}, ThirdWidth(),
                  On<CharacterManager>(characters, &CharacterManager::StartNavMeshAgents));
    auto& setStarts =
        AddButton(main, "SetStartsButton", "Keep places", {ThirdCentre(2), agentRow}, ThirdWidth(),
                  On<CharacterManager>(characters, &CharacterManager::SetAllStartingPositions));
    const float lastRow = column.Next();
    // Opening and closing the page are one UIManager method with a flag, so a lambda supplies the
    // argument that a button press does not carry.
    auto& openSaveLoad =
        AddButton(main, "OpenSaveLoadButton", "Save / Load", {HalfCentre(0), lastRow}, HalfWidth(),
                  On<UIManager>(ui, [](UIManager& m) { m.SetSaveLoadVisibility(true); }));
    // Quit asks once when the room or a run is not saved.
    // On a node of its own: it keeps time and watches saves while the menu is hidden.
    Node& quitNode = scene.CreateNode("QuitGuard");
    // The quit button calls the guard, and the guard holds the call to GameManager::Quit. The
    // guard must exist before the button, whose listener needs it.
    auto& quitGuard = quitNode.AddComponent<QuitConfirmation>();
    quitGuard.unsavedWork = quitNode.AddComponent<UnsavedWork>();
    quitGuard.quit = On<GameManager>(game, &GameManager::Quit);
    auto& quit = AddButton(main, "QuitButton", QuitConfirmation::CAPTION, {HalfCentre(1), lastRow},
                           HalfWidth(), On<QuitConfirmation>(quitGuard, &QuitConfirmation::OnQuitPressed));
    // The guard gets the button's own text label. AddButton returns only the button, so the label
    // is looked up below its node, which is possible only after the button is built.
    quitGuard.caption = quit.GetNode().GetComponentInChildren<platform::TextLabel>();

    // Save/load page, in load mode at first.
    Node& saveLoad = AddNode(menu, "SaveLoadPage", {0.0F, 0.0F});
    // A second column from the same top, so the titles of both pages stand at the same height.
    Column page(saveLoad, top);
    AddLabel(saveLoad, "Title", "Save / Load", {0.0F, page.Next(40.0F)}, {INNER, 40.0F}, TITLE_FONT);
    const float modeRow = page.Next();
    AddLabel(saveLoad, "LoadCaption", "Load", {-90.0F, modeRow}, {80.0F, ROW});
    AddLabel(saveLoad, "SaveCaption", "Save", {110.0F, modeRow}, {80.0F, ROW});
    constexpr float SWITCH_TRACK = 60.0F;
    constexpr int SWITCH_TRAVEL = 30;
    // The whole switch slides right by its travel when it turns on; its press is the button behind.
    Node& switchNode = AddNode(saveLoad, "SaveLoadModeSwitch", {0.0F, modeRow});
    auto& switchButton = switchNode.AddComponent<platform::Button>();
    // Wide enough for the track in both positions: off it spans -45 to 15 and on -15 to 45,
    // together 90, plus 6 on either side.
    switchButton.size = {SWITCH_TRACK + static_cast<float>(SWITCH_TRAVEL) + 12.0F, ROW + 6.0F};
    auto& modeSwitch = switchNode.AddComponent<OnOffSwitch>();
    // Half the travel to the left, so that the off and on positions, -15 and 15, lie evenly around
    // the centre of the button.
    const float offX = -static_cast<float>(SWITCH_TRAVEL) / 2.0F;
    auto addImage = [&](const std::string& name, Vec2 size, Rgba color) -> platform::Image& {
        auto& image = AddNode(switchNode, name, {0.0F, 0.0F}).AddComponent<platform::Image>();
        // The node stays at the centre and the offset goes into anchoredPosition, which the images
        // share as their off position.
        image.anchoredPosition = {offX, 0.0F};
        image.size = size;
        image.color = color;
        return image;
    };
    auto& offImage = addImage("OffImage", {SWITCH_TRACK, ROW - 8.0F}, {0.45F, 0.47F, 0.52F, 1.0F});
    auto& onImage = addImage("OnImage", {SWITCH_TRACK, ROW - 8.0F}, {0.18F, 0.47F, 0.86F, 1.0F});
    auto& handle = addImage("HandleImage", {ROW - 12.0F, ROW - 12.0F}, WHITE);
    // Puts the handle 3 units inside the track's left end: -15 - 30 + 11 + 3 = -31, and with a
    // width of 22 its left edge is at -42, against -45 for the track.
    handle.anchoredPosition.x = offX - SWITCH_TRACK / 2.0F + (ROW - 12.0F) / 2.0F + 3.0F;
    modeSwitch.onImage = onImage;
    modeSwitch.offImage = offImage;
    modeSwitch.handleImage = handle;
    // The same constant sets the off position and the button's width, so the three stay in step
    // when the travel changes.
    modeSwitch.toggleOffsetX = SWITCH_TRAVEL;
    modeSwitch.animationSpeed = 3;
    // On is save mode, off load mode: the handler is told whether the page now loads.
    modeSwitch.onActivated.AddListener(
        On<UIManager>(ui, [](UIManager& m) { m.OnToggleSaveLoadMode(false); }));
    modeSwitch.onDeactivated.AddListener(
        On<UIManager>(ui, [](UIManager& m) { m.OnToggleSaveLoadMode(true); }));
    // A click only flips the switch; the page changes mode through the switch's onActivated and
    // onDeactivated listeners above.
    switchButton.onClick.AddListener(On<OnOffSwitch>(modeSwitch, &OnOffSwitch::Switch));

    page.Heading("FileHeading", "File");
    auto& files = AddNode(saveLoad, "FileNameDropdown", {0.0F, page.Next(ROW + 6.0F)})
                      .AddComponent<platform::Dropdown>();
    files.size = {INNER, ROW + 6.0F};
    auto& instructions = AddLabel(saveLoad, "SaveLoadInstructions",
                                  "Touch the spot for the room anchor with the controller tip and press "
                                  "A. Continue works once the anchor is saved.",
                                  {0.0F, page.Next(3.5F * FONT)}, {INNER, 3.5F * FONT});
    // Hidden at first, as the page starts in load mode and the text is about saving. The UIManager
    // gets the label below.
    instructions.GetNode().SetActive(false);
    // After a run people stand where they got to; saving then keeps those places.
    Node& moved = AddNode(saveLoad, "MovedPeopleNote", {0.0F, 0.0F});
    // Text and button hang under one node, so a single SetActive shows or hides both. Their rows
    // stay reserved, and Continue and Back do not move when the note appears.
    AddLabel(moved, "MovedPeopleText",
             "People are saved where they stand now, not at their starting places. Keep places (main page) "
             "makes these their starts.",
             {0.0F, page.Next(3.5F * FONT)}, {INNER, 3.5F * FONT});
    auto& startingPlaces =
        AddButton(moved, "StartingPlacesButton", "Back to starting places", {0.0F, page.Next()}, INNER,
                  On<UIManager>(ui, &UIManager::OnBackToStartingPlaces));
    moved.SetActive(false);
    const float continueRow = page.Next();
    auto& continueButton =
        AddButton(saveLoad, "SaveLoadContinueButton", "Continue", {HalfCentre(0), continueRow}, HalfWidth(),
                  On<UIManager>(ui, &UIManager::SaveLoadContinue));
    auto& back = AddButton(saveLoad, "CloseSaveLoadButton", "Back", {HalfCentre(1), continueRow}, HalfWidth(),
                           On<UIManager>(ui, [](UIManager& m) { m.SetSaveLoadVisibility(false); }));
    saveLoad.SetActive(false);

    // The pointer that operates the menu: a thin rod ahead of the other controller, and a dot where
    // its ray meets a control.
    Node& pointer = scene.CreateNode("MenuRayInteractor", &pointerController);
    // The rod is 0.3 m long and centred 0.16 m ahead, so it runs from 0.01 to 0.31 m in front of
    // the controller.
    Shapes::AddBox(pointer, "Rod", {0.0F, 0.0F, 0.16F}, {0.003F, 0.003F, 0.3F}, materials.ray);
    Node& cursor = Shapes::Add(pointer, "Cursor", Shapes::UnitSphere(), Vec3::Zero(), Vec3::One() * 0.008F,
                               materials.pointer);
    cursor.SetActive(false);
    auto& widgetPointer = pointer.AddComponent<platform::WidgetPointer>();
    // Goes together with the layer set on the whole menu below: a control left on another layer
    // would not match this mask.
    widgetPointer.layerMask = Layers::UI_MASK;
    widgetPointer.cursor = cursor;

    // What the pointed control does, on a strip above the panel, where the hand holding it does not hide it.
    Node& strip = AddNode(menu, "HintStrip", {0.0F, HEIGHT / 2.0F + 45.0F});
    auto& stripBackdrop = strip.AddComponent<platform::Image>();
    // Centred at 310 + 45 = 355 and 80 high, the strip starts at 315, 5 units above the panel's
    // upper edge.
    stripBackdrop.size = {WIDTH, 80.0F};
    stripBackdrop.color = materials.panel->color;
    auto& hintText = AddLabel(strip, "HintText", "", {0.0F, 0.0F}, {INNER, 70.0F}, FONT, HEADING);
    // Moves the text one layout unit, 0.4 mm, off the strip's plane, so that text and backdrop do
    // not share a plane.
    hintText.GetNode().SetLocalPosition({0.0F, 0.0F, -1.0F});
    // On the menu's node, so the hints are hidden and shown together with the panel.
    auto& hints = menu.AddComponent<MenuHints>();
    hints.pointer = widgetPointer;
    hints.label = hintText;
    hints.idleText = "Point at a control to see what it does";
    // Each entry pairs a control with its hint, and a new control needs an entry here to be given
    // one. The controls are of different types and are held by their common base, Widget; the
    // table is needed only for the loop that follows.
    const std::pair<platform::Widget*, const char*> explained[] = {
        {&humanoid, "People drawn as animated human figures"},
        {&sphere, "People drawn as plain spheres"},
        {humanoidRow.slider, "How see-through the human figures are"},
        {sphereRow.slider, "How see-through the spheres are"},
        {&trail, "People leave a line behind them as they move"},
        {&humanoidGhosts, "People leave still copies of their figure behind them"},
        {&sphereGhosts, "People leave still spheres behind them"},
        {lengthRow.slider, "How long a trace stays, in seconds; at the right end it stays for good"},
        {traceTransparencyRow.slider, "How see-through the trace is"},
        {&creation, "On: build obstacles and people. Off: place exits, then V (both sticks) for demo mode"},
        {&placeObstacles, "Back to placing obstacles: three corners on the floor, then the height"},
        {&placeCharacters, "Place people: aim at the floor and press A, then set the height"},
        {&fromRoom, "Obstacles behind every wall and around the furniture of the room, an exit at each door"},
        {&stopAgents, "Stop all: everyone halts where they stand"},
        {&startAgents, "Go on: everyone halted walks on to their exit"},
        {&setStarts, "Keep places: where everyone stands now becomes their starting place"},
        {&openSaveLoad, "Save this room or load a saved one"},
        {&quit, "Quit; asks once first when the room or a run is not saved"},
        {&switchButton, "Left: load a saved room. Right: save this one"},
        {&files, "The save files; in save mode also Create new file"},
        {&continueButton, "Save or load the chosen file (saving waits for the room anchor)"},
        {&back, "Back to the settings, without saving or loading"},
        {&startingPlaces, "Everyone back to their starting places, so those are what is saved"},
    };
    for (const auto& [control, hint] : explained) {
        hints.Add(control->GetNode(), hint);
    }

    // Runs after the last node is added, because it reaches only nodes that exist by now. A
    // control added to the menu further down would need its layer set separately.
    menu.VisitHierarchy([](Node& node) { node.SetLayer(Layers::UI); });
    pointer.VisitHierarchy([](Node& node) { node.SetLayer(Layers::UI); });
    // Menu and pointer hang below different controllers, so hiding one does not hide the other.
    // The settings page itself stays active and is the page seen when the menu is first shown.
    menu.SetActive(false);
    pointer.SetActive(false);

    // The UIManager's fields are filled only now. Its handlers are already wired to the controls,
    // so nothing above may set one off; this is why the starting toggles are set without
    // notifying.
    ui.controllerUI = menu;
    ui.rayInteractor = pointer;
    ui.mainSettingsPage = main;
    ui.saveLoadPage = saveLoad;
    ui.humanoidSettingsTab = humanoidTab;
    ui.sphereSettingsTab = sphereTab;
    ui.humanoidTransparencyText = humanoidRow.value;
    ui.sphereTransparencyText = sphereRow.value;
    ui.humanoidTransparencySlider = humanoidRow.slider;
    ui.sphereTransparencySlider = sphereRow.slider;
    ui.traceSettingsTab = traceTab;
    ui.traceTransparencyText = traceTransparencyRow.value;
    ui.traceLengthText = lengthRow.value;
    ui.traceTransparencySlider = traceTransparencyRow.slider;
    ui.traceLengthSlider = lengthRow.slider;
    ui.fileNameDropdown = files;
    ui.saveLoadContinueButton = continueButton;
    ui.movedPeopleNote = moved;
    ui.saveLoadInstructions = instructions;

    // These are handles, while uiManager is a plain pointer that the caller must not use beyond
    // the life of the UIManager's node.
    controls.creationModeToggle = creation;
    controls.humanoidToggle = humanoid;
    controls.sphereToggle = sphere;
    controls.trailToggle = trail;
    controls.humanoidGhostToggle = humanoidGhosts;
    controls.sphereGhostToggle = sphereGhosts;
    controls.saveLoadModeSwitch = modeSwitch;
    controls.placeObstaclesButton = placeObstacles;
    controls.placeCharactersButton = placeCharacters;
    controls.roomObstaclesButton = fromRoom;
    controls.stopAgentsButton = stopAgents;
    controls.startAgentsButton = startAgents;
    controls.setStartsButton = setStarts;
    controls.openSaveLoadButton = openSaveLoad;
    controls.closeSaveLoadButton = back;
    controls.quitButton = quit;
    controls.quitConfirmation = quitGuard;
    controls.startingPlacesButton = startingPlaces;
    controls.pointer = widgetPointer;
    return controls;
}

}  // namespace roomevac
