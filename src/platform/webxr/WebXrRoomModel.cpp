/*
 * Converts detected planes and meshes into labelled room elements in scene axes and hands them to
 * whoever requested the room model. Request queues a completion and asks the page, Answer fills
 * the oldest request still open, and DeliverCompletions later calls back those that were answered.
 * Answers carry no request id, so they are matched purely by order.
 */
#include "platform/webxr/WebXrRoomModel.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/webxr/WebXrPose.h"

namespace platform {
namespace {

/// Lower case, letters only: "Door Frame", "door_frame" and "doorframe" read alike.
std::string Normalised(const std::string& label) {
    std::string letters;
    for (const char c : label) {
        // The character functions are undefined for negative values, which a plain char may hold
        // for non-ASCII bytes, hence the casts. Digits are dropped as well, so "wall2" reads as
        // "wall".
        if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
            letters.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return letters;
}

}  // namespace

bool IsGlobalMesh(const WebXrDetectedMesh& mesh) {
    return Normalised(mesh.semanticLabel) == "globalmesh";
}

RoomElementLabel RoomElementLabelOf(const std::string& semanticLabel) {
    // Names are compared whole with normalised text, so entries must be lower case letters only:
    // "Wall_Face" becomes "wallface" and matches, while an entry spelt "wall face" never could.
    static const std::vector<std::pair<std::vector<std::string>, RoomElementLabel>> NAMES{
        {{"wall", "wallface"}, RoomElementLabel::wall},
        {{"floor"}, RoomElementLabel::floor},
        {{"ceiling"}, RoomElementLabel::ceiling},
        {{"door", "doorframe"}, RoomElementLabel::doorFrame},
        {{"window", "windowframe"}, RoomElementLabel::windowFrame},
        {{"table", "desk"}, RoomElementLabel::table},
        {{"couch", "sofa"}, RoomElementLabel::couch},
        {{"storage", "shelf", "cabinet"}, RoomElementLabel::storage},
        {{"bed"}, RoomElementLabel::bed},
        {{"screen", "tv", "monitor"}, RoomElementLabel::screen},
    };
    const std::string name = Normalised(semanticLabel);
    for (const auto& [names, label] : NAMES) {
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            return label;
        }
    }
    return RoomElementLabel::other;
}

RoomElement RoomElementOf(const WebXrDetectedPlane& plane) {
    RoomElement element;
    element.label = RoomElementLabelOf(plane.semanticLabel);
    const Pose frame = FromWebXr(plane.pose);
    // The plane's normal (its +y) becomes the element's +z, its x stays, and the polygon's WebXR z
    // (scene -z after the mirror) runs along the element's +y.
    element.pose.position = frame.position;
    // For an unrotated plane, scene up (0,1,0) becomes the element's +z and (0,0,-1) its +y. A
    // polygon point at WebXR z = 2 lies at scene z = -2, which is +2 along that y, so the bounds
    // below need no sign change.
    element.pose.rotation = Quat::LookRotation(frame.Up(), -frame.Forward());
    element.rect =
        RoomElement::Rect{{plane.minX, plane.minZ}, {plane.maxX - plane.minX, plane.maxZ - plane.minZ}};
    return element;
}

RoomElement RoomElementOf(const WebXrDetectedMesh& mesh) {
    RoomElement element;
    element.label = RoomElementLabelOf(mesh.semanticLabel);
    element.pose = FromWebXr(mesh.pose);
    // The scene's z is WebXR's mirrored.
    const Vec3 low{mesh.low.x, mesh.low.y, -mesh.high.z};
    // Mirroring swaps the ends of the z range: 1 to 3 becomes -3 to -1, so the low corner above
    // takes the negated high z. The size stays 2 and can be taken from the unmirrored corners.
    const Vec3 extent = mesh.high - mesh.low;
    element.box = RoomElement::Box{low, extent};
    return element;
}

bool WebXrRoomModel::Request(RoomModelCompletion completion) {
    if (!available || !completion) {
        return false;
    }
    // Queued before asking, so that even an answer given during the call finds its request.
    pending.push_back(Pending{std::move(completion), false, std::nullopt});
    ask();
    return true;
}

void WebXrRoomModel::Answer(const std::vector<WebXrDetectedPlane>& planes,
                            const std::vector<WebXrDetectedMesh>& meshes, bool failed) {
    const auto open =
        std::find_if(pending.begin(), pending.end(), [](const Pending& p) { return !p.answered; });
    if (open == pending.end()) {
        return;
    }
    open->answered = true;
    // A failed request counts as answered but keeps its elements unset, which lets the completion
    // tell failure from a room where nothing was detected.
    if (failed) {
        return;
    }
    std::vector<RoomElement> elements;
    elements.reserve(planes.size() + meshes.size());
    for (const WebXrDetectedPlane& plane : planes) {
        elements.push_back(RoomElementOf(plane));
    }
    for (const WebXrDetectedMesh& mesh : meshes) {
        // The global mesh is the whole scanned room, not a thing in it.
        if (!IsGlobalMesh(mesh)) {
            elements.push_back(RoomElementOf(mesh));
        }
    }
    open->elements = std::move(elements);
}

void WebXrRoomModel::DeliverCompletions() {
    std::vector<Pending> due;
    const auto firstOpen =
        std::stable_partition(pending.begin(), pending.end(), [](const Pending& p) { return p.answered; });
    due.assign(std::make_move_iterator(pending.begin()), std::make_move_iterator(firstOpen));
    // Answered requests leave the queue before any completion runs, so a completion may call
    // Request again without disturbing the loop below.
    pending.erase(pending.begin(), firstOpen);
    for (Pending& done : due) {
        done.completion(std::move(done.elements));
    }
}

}  // namespace platform
