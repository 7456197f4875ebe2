// RoomEvac in the browser: the default scene in a WebXR session (immersive-ar shows the real room
// through what is not drawn) or, without an XR device, the desktop simulator's keyboard and mouse over
// the canvas. The page (roomevac-page.js) starts one of the two; everything runs on the browser's main
// thread, one scene step per animation frame.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/common/MenuOperations.h"
#include "app/simulator/SimulatorLoop.h"
#include "app/web/WebDesktopInput.h"
#include "app/web/WebXrHeadset.h"
#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "content/DefaultScene.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "gfx/RenderView.h"
#include "gfx/SceneRenderer.h"
#include "persistence/SaveLoadManager.h"
#include "platform/anchors/SpatialAnchor.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/ui/TextLabel.h"
#include "platform/webxr/WebXrAnchorService.h"
#include "platform/webxr/WebXrRoomModel.h"
#include "platform/webxr/WebXrXrInput.h"
#include "ui/StatusTextManager.h"

namespace roomevac {
namespace {

/// Where the page mounts the browser's persistent storage (IndexedDB): save files and anchors.
constexpr const char* DATA_DIRECTORY = "/roomevac";
/// Longest frame time given to the scene, seconds: a stall (a hidden tab) does not jump the run.
constexpr float MAX_FRAME_SECONDS = 0.1F;

/// The canvas's own framebuffer, drawn by the desktop mode.
class CanvasTarget final : public gfx::RenderTarget {
public:
    void MakeCurrent() override {}
    [[nodiscard]] int GetWidth() const override { return Size().first; }
    [[nodiscard]] int GetHeight() const override { return Size().second; }
    void BindForDrawing() override;
    [[nodiscard]] gfx::RgbaImage ReadPixels() override {
        return ReadFramebuffer(0, GL_BACK, GetWidth(), GetHeight());
    }
    [[nodiscard]] bool IsGles() const override { return true; }

private:
    [[nodiscard]] static std::pair<int, int> Size() {
        int width = 0;
        int height = 0;
        emscripten_get_canvas_element_size("#canvas", &width, &height);
        return {width, height};
    }
};

void CanvasTarget::BindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GetWidth(), GetHeight());
}

/// The running application: one scene, and the mode that feeds and draws it.
struct Application {
    platform::Scene ownScene;
    DefaultScene ownContent;
    platform::Scene* scene = &ownScene;
    DefaultScene* content = &ownContent;
    std::unique_ptr<MenuOperations> menu;
    // XR mode
    std::shared_ptr<platform::WebXrXrInput> xrInput;
    std::shared_ptr<platform::WebXrRoomModel> roomModel;
    std::unique_ptr<WebXrHeadset> headset;
    platform::WebXrAnchorService* anchors = nullptr;  // owned by the scene's anchor system
    // desktop mode: the desktop simulator's own session over the canvas
    std::unique_ptr<WebDesktopInput> keyboardAndMouse;
    std::unique_ptr<CanvasTarget> canvas;
    std::unique_ptr<SimulatorLoop> simulator;
    double lastFrame = 0.0;
    // what the last frame cost, milliseconds
    double stepMilliseconds = 0.0;
    double drawMilliseconds = 0.0;
};

Application* application = nullptr;

EM_JS(void, AskPageForRoom, (), { Module["roomevacXr"].askRoom(); });
EM_JS(void, PageCreateAnchor, (int id, float px, float py, float pz, float qx, float qy, float qz, float qw),
      { Module["roomevacXr"].createAnchor(id, px, py, pz, qx, qy, qz, qw); });
EM_JS(void, PageRestoreAnchor, (int id, const char* handle),
      { Module["roomevacXr"].restoreAnchor(id, UTF8ToString(handle)); });
EM_JS(void, PageEraseAnchor, (const char* handle),
      { Module["roomevacXr"].eraseAnchor(UTF8ToString(handle)); });
EM_JS(void, PageReleaseAnchor, (int id), { Module["roomevacXr"].releaseAnchor(id); });
EM_JS(int, PagePersistentHandles, (char* out, int size), {
    const text = Module["roomevacXr"].persistentHandles();
    stringToUTF8(text, out, size);
    return lengthBytesUTF8(text);
});

/// The browser's persistent anchor handles.
std::vector<std::string> PersistentHandles() {
    std::string text(4096, '\0');
    const int length = PagePersistentHandles(text.data(), static_cast<int>(text.size()));
    if (length >= static_cast<int>(text.size())) {
        text.assign(static_cast<std::size_t>(length) + 1, '\0');
        PagePersistentHandles(text.data(), static_cast<int>(text.size()));
    }
    text.resize(static_cast<std::size_t>(length));
    try {
        return nlohmann::json::parse(text).get<std::vector<std::string>>();
    } catch (const std::exception& bad) {
        std::fprintf(stderr, "roomevac: the page's anchor handles are not readable: %s\n", bad.what());
        return {};
    }
}

/// The anchors module of the session, through the page.
platform::WebXrAnchorPage AnchorPage() {
    platform::WebXrAnchorPage page;
    page.create = [](std::uint64_t id, const platform::WebXrPoseData& p) {
        PageCreateAnchor(static_cast<int>(id), p.px, p.py, p.pz, p.qx, p.qy, p.qz, p.qw);
    };
    page.restore = [](std::uint64_t id, const std::string& handle) {
        PageRestoreAnchor(static_cast<int>(id), handle.c_str());
    };
    page.erase = [](const std::string& handle) { PageEraseAnchor(handle.c_str()); };
    page.release = [](std::uint64_t id) { PageReleaseAnchor(static_cast<int>(id)); };
    page.persistentHandles = [] { return PersistentHandles(); };
    return page;
}

bool MakeContext() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.alpha = true;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = true;  // screenshots read what was drawn last
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
        std::fprintf(stderr, "roomevac: this browser has no WebGL2\n");
        return false;
    }
    emscripten_webgl_make_context_current(context);
    return true;
}

bool Build(const std::shared_ptr<platform::XrInput>& input, std::shared_ptr<platform::RoomModel> roomModel) {
    try {
        application = new Application();
        DefaultScene::Options options{input, {}, std::filesystem::path(DATA_DIRECTORY), {}};
        options.roomModel = std::move(roomModel);
        options.makeAnchorService = [](platform::Scene& scene,
                                       const std::filesystem::path& /*dataDirectory*/) {
            auto service = std::make_unique<platform::WebXrAnchorService>(scene, AnchorPage());
            application->anchors = service.get();
            return service;
        };
        application->ownContent = DefaultScene::Build(application->ownScene, options);
        application->menu = std::make_unique<MenuOperations>(application->ownContent);
        return true;
    } catch (const std::exception& failed) {
        std::fprintf(stderr, "roomevac: %s\n", failed.what());
        return false;
    }
}

double Milliseconds() {
    return emscripten_get_now();
}

float StepSeconds(double now) {
    const double last = application->lastFrame;
    application->lastFrame = now;
    return last <= 0.0 ? 1.0F / 60.0F
                       : std::clamp(static_cast<float>((now - last) / 1000.0), 0.0F, MAX_FRAME_SECONDS);
}

// JavaScript, which clang-format would split.
// clang-format off
EM_JS(int, IsPointerLocked, (), { return document.pointerLockElement === Module["canvas"] ? 1 : 0; });
// clang-format on

void DesktopFrame() {
    Application& app = *application;
    const double started = Milliseconds();
    const float seconds = StepSeconds(started);
    app.simulator->Step(app.keyboardAndMouse->TakeState(seconds), seconds, IsPointerLocked() != 0);
    app.drawMilliseconds = Milliseconds() - started;
}

std::string TextOf(const platform::TextLabel* label) {
    return label != nullptr ? label->text : std::string();
}

bool IsShown(const platform::NodeHandle& panel) {
    const platform::Node* node = panel.Get();
    return node != nullptr && node->IsActiveInHierarchy();
}

nlohmann::json Report() {
    const DefaultScene& content = *application->content;
    const StatusTextManager& status = *content.statusTextManager;
    const platform::Node* timerPanel = status.timerParent.Get();
    nlohmann::json report;
    report["status"] = TextOf(status.text.Get());
    report["error"] = IsShown(status.errorParent) ? TextOf(status.errorText.Get()) : "";
    report["success"] = IsShown(status.successParent) ? TextOf(status.successText.Get()) : "";
    report["timer"] = IsShown(status.timerParent) && timerPanel != nullptr
                          ? TextOf(timerPanel->GetComponentInChildren<platform::TextLabel>(true))
                          : "";
    nlohmann::json obstacles = nlohmann::json::array();
    for (const platform::NodeHandle& handle : content.obstacleManager->obstacles) {
        if (const platform::Node* obstacle = handle.Get()) {
            const platform::Vec3 at = obstacle->GetPosition();
            const platform::Vec3 size = obstacle->GetLossyScale();
            nlohmann::json entry{{"position", {at.x, at.y, at.z}}, {"scale", {size.x, size.y, size.z}}};
            if (const auto* box = obstacle->GetComponentInChildren<platform::BoxCollider>()) {
                const platform::Bounds bounds = box->GetWorldBounds();
                entry["centre"] = {bounds.center.x, bounds.center.y, bounds.center.z};
            }
            obstacles.push_back(entry);
        }
    }
    report["obstacles"] = obstacles;
    nlohmann::json exits = nlohmann::json::array();
    for (const platform::Vec3& exit : content.characterManager->GetCurrentDestinations()) {
        exits.push_back({exit.x, exit.y, exit.z});
    }
    report["destinations"] = exits;
    report["fires"] = content.fireManager->GetFirePositions().size();
    nlohmann::json people = nlohmann::json::array();
    for (const platform::NodeHandle& handle : content.characterManager->characters) {
        const platform::Node* person = handle.Get();
        const Character* character = person != nullptr ? person->GetComponent<Character>() : nullptr;
        if (character == nullptr) {
            continue;
        }
        const platform::Vec3 at = person->GetPosition();
        people.push_back({{"position", {at.x, at.y, at.z}},
                          {"moved", platform::Vec3::Distance(at, character->startingPos)},
                          {"arrived", character->GetArrivalTime().has_value()}});
    }
    report["people"] = people;
    report["stepMilliseconds"] = application->stepMilliseconds;
    report["drawMilliseconds"] = application->drawMilliseconds;
    const platform::SpatialAnchor* anchor = content.saveLoadManager->spatialAnchor.Get();
    report["anchor"] = anchor != nullptr && anchor->IsCreated() ? anchor->GetUuid().ToString() : "";
    report["realRoomShows"] = application->headset != nullptr && application->headset->ShowsRealRoom();
    return report;
}

}  // namespace
}  // namespace roomevac

using roomevac::application;
using roomevac::CharacterManager;

extern "C" {

/// Starts the desktop mode: keyboard and mouse over the canvas, drawn from the head.
EMSCRIPTEN_KEEPALIVE int roomevac_start_desktop() {
    try {
        application = new roomevac::Application();
        application->canvas = std::make_unique<roomevac::CanvasTarget>();
        application->simulator = std::make_unique<roomevac::SimulatorLoop>(
            *application->canvas, std::filesystem::path(roomevac::DATA_DIRECTORY), "/tmp");
        application->scene = &application->simulator->GetScene();
        application->content = &application->simulator->GetContent();
        application->menu = std::make_unique<roomevac::MenuOperations>(*application->content);
        application->keyboardAndMouse = std::make_unique<roomevac::WebDesktopInput>("#canvas");
    } catch (const std::exception& failed) {
        std::fprintf(stderr, "roomevac: %s\n", failed.what());
        return 0;
    }
    emscripten_set_main_loop(roomevac::DesktopFrame, 0, 0);
    return 1;
}

/// Starts the XR mode once the page has its session: `realRoom` when the session blends the real room
/// in (immersive-ar), `detection` when it detects planes or meshes. Returns the address of the frame
/// block the page writes every XR frame into, or 0 on failure.
EMSCRIPTEN_KEEPALIVE platform::WebXrFrame* roomevac_start_xr(int realRoom, int detection) {
    auto input = std::make_shared<platform::WebXrXrInput>();
    auto roomModel =
        std::make_shared<platform::WebXrRoomModel>(detection != 0, [] { roomevac::AskPageForRoom(); });
    if (!roomevac::Build(input, roomModel)) {
        return nullptr;
    }
    application->xrInput = input;
    application->roomModel = roomModel;
    application->headset = std::make_unique<roomevac::WebXrHeadset>(realRoom != 0);
    // The stand-in room is drawn only where the real one does not show.
    application->content->passthroughRoom->SetActive(realRoom == 0);
    return &input->GetFrame();
}

/// One XR frame: the frame block is written; steps the scene and draws both eyes into the layer.
EMSCRIPTEN_KEEPALIVE void roomevac_xr_frame(double now) {
    roomevac::Application& app = *application;
    const double started = roomevac::Milliseconds();
    app.scene->Tick(roomevac::StepSeconds(now));
    const double stepped = roomevac::Milliseconds();
    app.headset->Draw(*app.scene, app.xrInput->GetFrame());
    app.stepMilliseconds = stepped - started;
    app.drawMilliseconds = roomevac::Milliseconds() - stepped;
}

/// The page's answers for the anchor service.
EMSCRIPTEN_KEEPALIVE void roomevac_anchor_made(int id, const char* handle) {
    if (application != nullptr && application->anchors != nullptr) {
        application->anchors->OnAnchorMade(static_cast<std::uint64_t>(id), handle);
    }
}
EMSCRIPTEN_KEEPALIVE void roomevac_anchor_deleted(const char* handle, int success) {
    if (application != nullptr && application->anchors != nullptr) {
        application->anchors->OnAnchorDeleted(handle, success != 0);
    }
}
EMSCRIPTEN_KEEPALIVE void roomevac_anchor_pose(int id, float px, float py, float pz, float qx, float qy,
                                               float qz, float qw) {
    if (application != nullptr && application->anchors != nullptr) {
        application->anchors->OnAnchorPose(static_cast<std::uint64_t>(id), {px, py, pz, qx, qy, qz, qw});
    }
}

/// The page's answer to a room request: {"failed": bool, "planes": [...], "meshes": [...]}.
EMSCRIPTEN_KEEPALIVE void roomevac_room_answer(const char* json) {
    if (application == nullptr || application->roomModel == nullptr) {
        return;
    }
    std::vector<platform::WebXrDetectedPlane> planes;
    std::vector<platform::WebXrDetectedMesh> meshes;
    bool failed = true;
    try {
        const nlohmann::json answer = nlohmann::json::parse(json);
        failed = answer.value("failed", false);
        const auto pose = [](const nlohmann::json& p) {
            return platform::WebXrPoseData{p.at(0), p.at(1), p.at(2), p.at(3), p.at(4), p.at(5), p.at(6)};
        };
        for (const nlohmann::json& p : answer.at("planes")) {
            planes.push_back({p.at("label"), pose(p.at("pose")), p.at("bounds").at(0), p.at("bounds").at(1),
                              p.at("bounds").at(2), p.at("bounds").at(3)});
        }
        for (const nlohmann::json& m : answer.at("meshes")) {
            const nlohmann::json& b = m.at("bounds");
            meshes.push_back({m.at("label"),
                              pose(m.at("pose")),
                              {b.at(0), b.at(1), b.at(2)},
                              {b.at(3), b.at(4), b.at(5)}});
        }
    } catch (const std::exception& bad) {
        std::fprintf(stderr, "roomevac: the page's room answer is not readable: %s\n", bad.what());
        failed = true;
    }
    application->roomModel->Answer(planes, meshes, failed);
}

/// Operates a menu control as a click on it would (the names scripted sessions use); "" when done,
/// else what stood in the way.
EMSCRIPTEN_KEEPALIVE const char* roomevac_operate(const char* control, const char* valueJson) {
    static std::string answer;
    if (application == nullptr) {
        answer = "not started";
        return answer.c_str();
    }
    try {
        std::optional<nlohmann::json> value;
        if (valueJson != nullptr && *valueJson != '\0') {
            value = nlohmann::json::parse(valueJson);
        }
        answer = application->menu->Operate(control, value);
    } catch (const std::exception& bad) {
        answer = bad.what();
    }
    return answer.c_str();
}

/// For measuring the page: `count` people on a grid 0.6 m apart from 1.5 m ahead, an exit `exitAhead`
/// metres ahead, and the run started.
EMSCRIPTEN_KEEPALIVE int roomevac_measure_run(int count, float exitAhead) {
    if (application == nullptr || count <= 0) {
        return 0;
    }
    CharacterManager& people = *application->content->characterManager;
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
        const auto column = static_cast<float>(i % columns);
        const auto row = static_cast<float>(i / columns);
        people.RecreateCharacter(
            {0.6F * (column - 0.5F * static_cast<float>(columns - 1)), 0.0F, 1.5F + 0.6F * row},
            platform::Quat::Identity(), platform::Vec3::One());
    }
    people.AddDestination({0.0F, 0.0F, exitAhead}, false);
    people.StartFleeing();
    return static_cast<int>(people.characters.size());
}

/// What the last frame's scene step and drawing took, milliseconds.
EMSCRIPTEN_KEEPALIVE double roomevac_last_step_ms() {
    return application != nullptr ? application->stepMilliseconds : 0.0;
}
EMSCRIPTEN_KEEPALIVE double roomevac_last_draw_ms() {
    return application != nullptr ? application->drawMilliseconds : 0.0;
}

/// What the user is shown and where the people are, as JSON (for the page's tests and its read-out).
EMSCRIPTEN_KEEPALIVE const char* roomevac_report() {
    static std::string text;
    text = application != nullptr ? roomevac::Report().dump() : "{}";
    return text.c_str();
}

}  // extern "C"

int main() {
    // The page chooses the mode; the context is made at once so that the page can make it XR-compatible.
    return roomevac::MakeContext() ? 0 : 1;
}
