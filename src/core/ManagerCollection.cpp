/*
 * Defines the slots through which the managers find each other; each is null until a manager
 * registers, so readers must check it or run after that registration.
 */
#include "core/ManagerCollection.h"

namespace roomevac {

AlignmentManager* ManagerCollection::alignmentManager = nullptr;
CharacterManager* ManagerCollection::characterManager = nullptr;
FireManager* ManagerCollection::fireManager = nullptr;
GameManager* ManagerCollection::gameManager = nullptr;
ObstacleManager* ManagerCollection::obstacleManager = nullptr;
SaveLoadManager* ManagerCollection::saveLoadManager = nullptr;
StatusTextManager* ManagerCollection::statusTextManager = nullptr;
UIManager* ManagerCollection::uiManager = nullptr;

}  // namespace roomevac
