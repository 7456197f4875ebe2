/*
 * Asks once before a quit that would lose work, with `askedAt` as its whole state: the first press
 * sets it, a second press finds it set and quits, and Update clears it when the wait runs out.
 */
#include "ui/QuitConfirmation.h"

#include "core/ManagerCollection.h"
#include "persistence/UnsavedWork.h"
#include "platform/scene/Scene.h"
#include "ui/StatusTextManager.h"

namespace roomevac {

void QuitConfirmation::OnQuitPressed() {
    const UnsavedWork* work = unsavedWork.Get();
    if (askedAt.has_value() || work == nullptr || !work->WouldBeLost()) {
        if (quit) {
            quit();
        }
        return;
    }
    askedAt = GetScene().GetUnscaledTime();
    SetCaption(CONFIRM_CAPTION);
    if (StatusTextManager* status = ManagerCollection::statusTextManager) {
        status->ShowErrorMessage(WARNING);
    }
}

void QuitConfirmation::Update() {
    // Unscaled time keeps the wait independent of the scene's time scale; with 5 seconds, a wait
    // of exactly 5.0 still stands.
    if (askedAt.has_value() && GetScene().GetUnscaledTime() - *askedAt > confirmSeconds) {
        askedAt.reset();
        SetCaption(CAPTION);
    }
}

void QuitConfirmation::SetCaption(const char* text) {
    if (platform::TextLabel* label = caption.Get()) {
        label->text = text;
    }
}

}  // namespace roomevac
