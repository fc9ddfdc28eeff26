#pragma once
// The game's process-wide state. Everything is class-wide; one behaviour instance lives on a
// surviving object and runs the start-up load when it is created.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/state/CharacterLook.h"
#include "game/state/ExpLockedItem.h"

namespace engine {
class SceneObject;
}

class GlobalVariables : public engine::BehaviourOf<GlobalVariables> {
public:
    // --- Class-wide state ------------------------------------------------------------------
    static inline bool readyToContest = false;
    static inline int currentPlayerIndex = 0;
    static inline std::array<int, 2> selectedCharacterIndex{0, 0};
    static inline std::array<std::string, 2> selectedCharacterName{"First", "Second"};
    static inline bool ZoomedIn = false;
    static inline std::array<std::shared_ptr<CharacterDressUpData>, 2> mainCharacterDressUpData{};
    static inline std::array<std::shared_ptr<CharacterMakeUpData>, 2> mainCharacterMakeUpData{};

    static constexpr int expUnlockedMultiplier = 10;
    static constexpr int expVideoLockedMultiplier = 50;
    static constexpr int expExpLockedMultiplier = 100;
    static constexpr int expAddition = 50;

    static inline int experience = 0;
    static inline int currentLvl = 1;
    static inline int nextLvlExpNeeded = 0;
    static inline int currentLvlExpNeeded = 0;
    static inline std::map<std::string, int> xpBuffer{};
    static inline std::vector<ExpLockedItem> expLockedItems{};
    static inline std::array<std::map<std::string, int>, 2> contestVotesBufffers{};
    static inline int numberOfItemsUsed = 0;
    static inline std::string videoUnlockedItemsSaveString{};
    static inline engine::Ref<GlobalVariables> instance{};

    // Instance field: experience from level 1 to level 2.
    int lvl2Points = 500;

    // --- Lifecycle -----------------------------------------------------------------------
    void Awake() override;

    // --- Game state ------------------------------------------------------------------------
    static void ResetGlobalVariables();
    static void DisableLog();

    // Look records.
    static void InitializeMainCharacterMakeUpData();
    static void InitializeMainCharacterDressUpData();
    static void MainCharacterDefaultDressUpData();

    // Unlock registry, experience buffer, contest votes.
    static void InitializeExpLockedItems();
    static const std::vector<ExpLockedItem>& GetExpLockedItemsList();
    static int GetItemUnlockLevel(const std::string& name);
    static void SaveVideoUnlockedItemsString(const std::string& itemName);
    static bool CheckIfItemIsUnlockedForVideo(const std::string& itemName);
    static void AddXpToBuffer(const std::string& key);
    static void AddXpToBuffer(engine::SceneObject& itemButton);
    static int CollectXpFromBuffer();
    static void AddContestVotes(std::string key, int value);
    static void AddContestVotesItem(engine::SceneObject& itemButton);
    static int GetBeautyAndMakeUpVotes(int playerIndex);

    // The experience needed at `level` to reach the next one, from the last requirement.
    static int NextRequirement(int level, int lastRequirement, int levelTwoPoints = 500);

    // Back to the values the class starts with (a fresh process; tests use it).
    static void ResetClassState();

    static void DeclareOperations(engine::OperationTable<GlobalVariables>& ops);
    // Operation wrappers for buttons bound in scene data.
    void ResetGlobalVariablesOp() { ResetGlobalVariables(); }
    void DisableLogOp() { DisableLog(); }
};

// The part of an item name before its first "_" (the whole name when there is none).
std::string ItemKey(const std::string& name);
