#pragma once

namespace roomevac {

class AlignmentManager;
class CharacterManager;
class FireManager;
class GameManager;
class ObstacleManager;
class SaveLoadManager;
class StatusTextManager;
class UIManager;

/// Registry of the single instance of each manager. Every manager writes itself into its slot in its
/// creation step and reaches the others only through these slots.
class ManagerCollection {
public:
    ManagerCollection() = delete;

    static AlignmentManager* alignmentManager;
    static CharacterManager* characterManager;
    static FireManager* fireManager;
    static GameManager* gameManager;
    static ObstacleManager* obstacleManager;
    static SaveLoadManager* saveLoadManager;
    static StatusTextManager* statusTextManager;
    static UIManager* uiManager;

    /// Empties `slot` if it still holds `manager`. Managers call this when their scene is torn down, so
    /// that a slot never points at a destroyed manager (the scene of the next test or run fills it anew).
    template <class T>
    static void Release(T*& slot, const T* manager) {
        if (slot == manager) {
            slot = nullptr;
        }
    }
};

}  // namespace roomevac
