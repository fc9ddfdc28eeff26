/*
 * Keeps the state shared by the whole game: the two girls' looks, level and experience, unlocked
 * items and contest votes. The first instance to wake claims the role, restores progress from the
 * settings store, then builds the look records and the list of level-locked items; a later one
 * destroys its own object. Other code works through the static methods. Experience and votes
 * gather in maps until asked for, and both can rate an item by the state of its button.
 */
#include "game/state/GlobalVariables.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Resources.h"
#include "game/progression/ItemState.h"

using engine::Engine;
using engine::Log;

// "Dresses_2" gives "Dresses", so items of one catalogue share a key, and in the maps below a
// later choice replaces an earlier one.
std::string ItemKey(const std::string& name) {
    const auto underscore = name.find('_');
    return underscore == std::string::npos ? name : name.substr(0, underscore);
}

// Buttons in scene data are bound by these strings, so renaming one means changing the scene data
// too.
void GlobalVariables::DeclareOperations(engine::OperationTable<GlobalVariables>& ops) {
    ops.Add("ResetGlobalVariables", &GlobalVariables::ResetGlobalVariablesOp);
    ops.Add("DisableLog", &GlobalVariables::DisableLogOp);
}

// Requirements build on one another: level 1 gives 500 by default, level 2 then gives 500 + 100 +
// 50 = 650, and level 3 gives 650 + 150 + 50 = 850.
int GlobalVariables::NextRequirement(int level, int lastRequirement, int levelTwoPoints) {
    return level > 1 ? lastRequirement + 50 * level + 50 : levelTwoPoints;
}

void GlobalVariables::Awake() {
    if (!instance) {
        instance = engine::Ref<GlobalVariables>(this);
    } else if (instance.Get() != this) {
        // A later holder (a scene loaded again) leaves the state alone.
        engine::Destroy(Owner());
        // Returning before the store is read keeps live progress from being replaced by stored
        // values, and the girls' looks from being made blank.
        return;
    }
    engine::DontDestroyOnLoad(Owner());
    Engine& engine = Engine::Current();
    engine.GetInput().SetMultiTouchEnabled(false);

    engine::SettingsStore& store = engine.Store();
    if (store.HasKey("VideoUnlockedItems")) videoUnlockedItemsSaveString = store.GetString("VideoUnlockedItems");
    // Only this key is tested, so the three values need to be stored together. Without it the game
    // starts at level 1 with 0 points.
    if (store.HasKey("experience")) {
        experience = store.GetInt("experience");
        currentLvl = store.GetInt("currentLvl");
        currentLvlExpNeeded = store.GetInt("currentLvlExpNeeded");
    } else {
        currentLvlExpNeeded = 0;
        experience = 0;
        currentLvl = 1;
    }
    // Worked out rather than read from the store, so the level and the last requirement must be
    // set first.
    nextLvlExpNeeded = NextRequirement(currentLvl, currentLvlExpNeeded, lvl2Points);
    contestVotesBufffers = {};
    InitializeMainCharacterMakeUpData();
    InitializeMainCharacterDressUpData();
    InitializeExpLockedItems();
}

// Clears the current round but keeps progress: experience, level, video unlocks and the
// level-locked list stay, and nothing is written to the store.
void GlobalVariables::ResetGlobalVariables() {
    Log::Info("Reset Global Variables");
    currentPlayerIndex = 0;
    readyToContest = false;
    InitializeMainCharacterMakeUpData();
    InitializeMainCharacterDressUpData();
    selectedCharacterIndex = {0, 0};
    selectedCharacterName = {"", ""};
    ZoomedIn = false;
    for (auto& b : contestVotesBufffers) b.clear();
    xpBuffer.clear();
}

void GlobalVariables::DisableLog() { Log::SetEnabled(false); }

// Leaves the look records null, not blank, until Awake or the initialisers make new ones.
// Resetting the instance lets the next Awake claim the role. The settings store is not touched.
void GlobalVariables::ResetClassState() {
    readyToContest = false;
    currentPlayerIndex = 0;
    selectedCharacterIndex = {0, 0};
    selectedCharacterName = {"First", "Second"};
    ZoomedIn = false;
    mainCharacterDressUpData = {};
    mainCharacterMakeUpData = {};
    experience = 0;
    currentLvl = 1;
    nextLvlExpNeeded = 0;
    currentLvlExpNeeded = 0;
    xpBuffer.clear();
    expLockedItems.clear();
    contestVotesBufffers = {};
    numberOfItemsUsed = 0;
    videoUnlockedItemsSaveString.clear();
    instance.Reset();
}

// --- Look records ------------------------------------------------------------------------------

void GlobalVariables::InitializeMainCharacterMakeUpData() {
    // The old records are replaced, not cleared, so code still holding a pointer to one keeps
    // seeing the old look.
    mainCharacterMakeUpData = {std::make_shared<CharacterMakeUpData>(), std::make_shared<CharacterMakeUpData>()};
}

void GlobalVariables::InitializeMainCharacterDressUpData() {
    mainCharacterDressUpData = {std::make_shared<CharacterDressUpData>(), std::make_shared<CharacterDressUpData>()};
}

// Player 1 with selected character 3 loads "HomeScreenCharacterData/1/3". If the player index is
// out of range or the outfit cannot be loaded, the girl keeps what she has on.
void GlobalVariables::MainCharacterDefaultDressUpData() {
    Engine& engine = Engine::Current();
    const int player = currentPlayerIndex;
    if (player < 0 || player > 1) {
        Log::Error("MainCharacterDefaultDressUpData: no girl with index " + std::to_string(player));
        return;
    }
    const std::string path = "HomeScreenCharacterData/" + std::to_string(player) + "/" +
                             std::to_string(selectedCharacterIndex[static_cast<std::size_t>(player)]);
    Log::Info(path);
    auto outfit = engine.Assets().Load<CharacterDressUpData>(path);
    if (!outfit) {
        Log::Info("Nema resursa: " + path + " could not be loaded");
        engine.Assets().UnloadUnusedAssets();
        return;
    }
    auto& girl = mainCharacterDressUpData[static_cast<std::size_t>(player)];
    // The record is null after ResetClassState. An existing one is written into, so other holders
    // of the pointer see the new outfit.
    if (!girl) girl = std::make_shared<CharacterDressUpData>();
    // Every slot is overwritten: nothing of the previous outfit survives.
    *girl = *outfit;
    engine.Assets().UnloadUnusedAssets();
}

// --- Unlock registry ---------------------------------------------------------------------------

void GlobalVariables::InitializeExpLockedItems() {
    expLockedItems = {};
    Engine& engine = Engine::Current();
    std::size_t total = 0;
    // Generic because sprite and prefab catalogues are separate types.
    auto collect = [&](const auto& catalogues) {
        for (const auto& catalogue : catalogues) {
            total += catalogue->elements.size();
            for (std::size_t i = 0; i < catalogue->elements.size(); ++i) {
                const auto& e = catalogue->elements[i];
                if (e->valueMultiplier != EValueMultiplier::Exp) continue;
                // The number is the place in the whole catalogue, counting the entries skipped
                // above: if only the third of Dresses is level-locked, it is still "Dresses_2".
                expLockedItems.emplace_back(catalogue->name + "_" + std::to_string(i), catalogue->sceneName,
                                            e->unlockLevel, e->thumbnail);
            }
        }
    };
    collect(engine.Assets().LoadAll<DressUpItemSpriteCatalogue>("CharacterData"));
    collect(engine.Assets().LoadAll<DressUpItemPrefabCatalogue>("CharacterData"));
    Log::Info("Total items: " + std::to_string(total));
    Log::Info("Exp locked items count: " + std::to_string(expLockedItems.size()));
    engine.Assets().UnloadUnusedAssets();
}

const std::vector<ExpLockedItem>& GlobalVariables::GetExpLockedItemsList() { return expLockedItems; }

// Expects the full name with its index, not an ItemKey. A name that is not listed gives 0.
int GlobalVariables::GetItemUnlockLevel(const std::string& name) {
    for (const auto& item : expLockedItems)
        if (item.itemName == name) return item.unlockLevel;
    Log::Info("Locked item not in list! " + name);
    return 0;
}

void GlobalVariables::SaveVideoUnlockedItemsString(const std::string& itemName) {
    // Joined without a leading "#": "A_1" and then "B_4" gives "A_1#B_4". A name saved twice is
    // listed twice.
    if (videoUnlockedItemsSaveString.empty())
        videoUnlockedItemsSaveString = itemName;
    else
        videoUnlockedItemsSaveString += "#" + itemName;
    engine::SettingsStore& store = Engine::Current().Store();
    store.SetString("VideoUnlockedItems", videoUnlockedItemsSaveString);
    store.Save();
}

bool GlobalVariables::CheckIfItemIsUnlockedForVideo(const std::string& itemName) {
    // A substring test, as the stored list has always been read.
    return videoUnlockedItemsSaveString.find(itemName) != std::string::npos;
}

// --- Experience buffer -------------------------------------------------------------------------

void GlobalVariables::AddXpToBuffer(const std::string& key) {
    // Uses the key as given and the unlocked rate: at level 3, 50 + 10 * 3 = 80.
    xpBuffer[key] = expAddition + expUnlockedMultiplier * currentLvl;
}

void GlobalVariables::AddXpToBuffer(engine::SceneObject& itemButton) {
    const ItemState* state = itemButton.GetComponent<ItemState>();
    if (!state) return;
    // Locked items earn more. At level 3 a level-locked one gives 50 + 100 * 3 = 350, a video one
    // 50 + 50 * 3 = 200, and other states 80.
    int multiplier = expUnlockedMultiplier;
    if (state->StateOfItem == ItemState::StateOfItemEnum::Experience)
        multiplier = expExpLockedMultiplier;
    else if (state->StateOfItem == ItemState::StateOfItemEnum::Video)
        multiplier = expVideoLockedMultiplier;
    xpBuffer[ItemKey(itemButton.Name())] = expAddition + multiplier * currentLvl;
}

int GlobalVariables::CollectXpFromBuffer() {
    int sum = 0;
    for (const auto& [key, value] : xpBuffer) sum += value;
    // Emptied so that the same experience is not handed out twice. The sum is only returned; the
    // experience field does not change here.
    xpBuffer.clear();
    return sum;
}

// --- Contest votes -----------------------------------------------------------------------------

void GlobalVariables::AddContestVotes(std::string key, int value) {
    if (currentPlayerIndex < 0 || currentPlayerIndex > 1) {
        Log::Error("AddContestVotes: no girl with index " + std::to_string(currentPlayerIndex));
        return;
    }
    // A key already cut by AddContestVotesItem has no underscore left and passes unchanged.
    key = ItemKey(key);
    Log::Info("Key: " + key + " Value: " + std::to_string(value));
    auto& votes = contestVotesBufffers[static_cast<std::size_t>(currentPlayerIndex)];
    // Assigned, not added: a level-locked dress (50) followed by an ordinary one (10) leaves 10
    // votes for "Dresses".
    votes[key] = value;
    Log::Info("Dictionary ima : " + std::to_string(votes.size()));
}

void GlobalVariables::AddContestVotesItem(engine::SceneObject& itemButton) {
    const std::string key = ItemKey(itemButton.Name());
    Log::Info("Item Name: " + key);
    const ItemState* state = itemButton.GetComponent<ItemState>();
    if (!state) {
        Log::Warning("AddContestVotesItem: " + itemButton.Path() + " has no ItemState; no votes given");
        return;
    }
    int value = 10;
    if (state->StateOfItem == ItemState::StateOfItemEnum::Experience)
        value = 50;
    else if (state->StateOfItem == ItemState::StateOfItemEnum::Video)
        value = 25;
    AddContestVotes(key, value);
}

// Unlike CollectXpFromBuffer, this leaves the votes in place, so it can be asked again. An index
// other than 0 or 1 gives 0.
int GlobalVariables::GetBeautyAndMakeUpVotes(int playerIndex) {
    int sum = 0;
    if (playerIndex >= 0 && playerIndex <= 1)
        for (const auto& [key, value] : contestVotesBufffers[static_cast<std::size_t>(playerIndex)]) sum += value;
    Log::Info("BM points: " + std::to_string(sum));
    return sum;
}
