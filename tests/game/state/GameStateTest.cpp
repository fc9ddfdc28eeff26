// The game state holder: start-up load, reset, look records, unlock registry, buffers, votes.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Resources.h"
#include "game/progression/ItemState.h"
#include "game/state/GameDataLoaders.h"
#include "game/state/GlobalVariables.h"
#include "support/TestEngine.h"

using namespace engine;
using GV = GlobalVariables;

namespace {

// A tiny asset folder per test: catalogues and default outfits written in the test.
class GameStateTest : public testing_support::EngineTest {
protected:
    // EngineTest::SetUp calls this while it builds the engine, so the asset root is the temp
    // folder from the start. Only the path is handed over; the tests write their files into it
    // afterwards, before the load that needs them.
    EngineConfig MakeConfig() override {
        EngineConfig c;
        c.assetDir = assets.Path();
        return c;
    }
    // The static state is cleared before the engine exists, and the loaders are registered after
    // it, because they attach to that engine's asset store. Each test gets a new engine, so the
    // registration is repeated each time.
    void SetUp() override {
        GV::ResetClassState();
        EngineTest::SetUp();
        RegisterGameDataLoaders(E().Assets());
    }
    // The engine goes first, so anything its objects still do to the static state while they are
    // destroyed is wiped by the reset that follows.
    void TearDown() override {
        EngineTest::TearDown();
        GV::ResetClassState();
    }
    void Write(const std::string& relative, const std::string& text) {
        // Resource names leave out both the "resources" folder and the extension:
        // "CharacterData/Shoes" is the file resources/CharacterData/Shoes.json.
        const auto path = assets.Path() / "resources" / relative;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the text is on disk before a loader opens the file.
        std::ofstream(path) << text;
    }
    // One item per kind string: "F" free, "V" video, "E3" level-locked at 3, "N" none.
    void WriteCatalogue(const std::string& name, const std::string& type, const std::string& kinds,
                        const std::string& sceneName = "Label") {
        std::string elements;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const char k = kinds[i];
            // A digit belongs to the E before it and adds no element, but it still uses up a value
            // of i. With "E3FVFE5" the last element has index 4 in the catalogue, while its item
            // path ends in 5.
            if (k >= '0' && k <= '9') continue;
            const std::string kind = k == 'F' ? "Free" : k == 'V' ? "Video" : k == 'E' ? "Exp" : "None";
            // One digit is read, so levels run from 0 to 9. An E without a digit after it, and the
            // other kinds, get level 0.
            const int level = (k == 'E' && i + 1 < kinds.size() && isdigit(kinds[i + 1])) ? kinds[i + 1] - '0' : 0;
            if (!elements.empty()) elements += ",";
            elements += R"({"item": "x/)" + name + std::to_string(i) + R"(", "thumbnail": "t/)" + name +
                        R"(", "categoryTier": "Mid", "valueMultiplier": ")" + kind +
                        R"(", "unlockLevel": )" + std::to_string(level) + "}";
        }
        Write("CharacterData/" + name + ".json", R"({"type": ")" + type + R"(", "sceneName": ")" + sceneName +
                                                      R"(", "elements": [)" + elements + "]}");
    }
    // Creates the holder in a scene of its own, as the intro scene does.
    void Boot() {
        // The tests read the static fields straight after this without running a frame, so they
        // rely on the start-up load being finished when LoadScene returns.
        LoadScene("Intro", [](Scene& s) { s.CreateObject("GlobalVariables").AddComponent<GV>(); });
    }
    testing_support::TempDir assets;
};

TEST_F(GameStateTest, AFirstRunStartsAtLevelOneNeedingFiveHundred) {
    Boot();
    EXPECT_EQ(GV::currentLvl, 1);
    EXPECT_EQ(GV::experience, 0);
    EXPECT_EQ(GV::currentLvlExpNeeded, 0);
    EXPECT_EQ(GV::nextLvlExpNeeded, 500);
    EXPECT_FALSE(E().GetInput().MultiTouchEnabled());
    ASSERT_TRUE(GV::mainCharacterMakeUpData[0] && GV::mainCharacterMakeUpData[1]);
    ASSERT_TRUE(GV::mainCharacterDressUpData[0] && GV::mainCharacterDressUpData[1]);
}

TEST_F(GameStateTest, StoredLevelAndRequirementGiveTheNextRequirement) {
    struct Case {
        int level, currentNeed, next;
    };
    // From level 2 on, the expected steps fit 50 × (level + 1): 500 + 150 = 650 at level 2, 650 +
    // 200 = 850 at level 3 and 3100 + 550 = 3650 at level 10. Level 1 stands apart, going from 0
    // to 500.
    for (const Case& c : {Case{3, 650, 850}, Case{2, 500, 650}, Case{1, 0, 500}, Case{10, 3100, 3650}}) {
        // Without this reset the holder of the previous pass would still be the instance, and the
        // next Boot would add a second one, which leaves the loaded values alone.
        GV::ResetClassState();
        E().Store().SetInt("experience", 40);
        E().Store().SetInt("currentLvl", c.level);
        E().Store().SetInt("currentLvlExpNeeded", c.currentNeed);
        Boot();
        EXPECT_EQ(GV::currentLvl, c.level);
        EXPECT_EQ(GV::experience, 40);
        EXPECT_EQ(GV::nextLvlExpNeeded, c.next) << "level " << c.level;
    }
    // Without "experience" the other two keys are not read.
    GV::ResetClassState();
    // The level 10 and requirement 3100 of the last case stay in the store, so getting level 1 and
    // 500 below shows that they were passed over.
    E().Store().DeleteKey("experience");
    Boot();
    EXPECT_EQ(GV::currentLvl, 1);
    EXPECT_EQ(GV::nextLvlExpNeeded, 500);
}

TEST_F(GameStateTest, ASecondHolderLeavesEverythingAsItWas) {
    Boot();
    // Player index and votes are set to values a fresh start would not give, so a second
    // initialisation would show up in the checks below.
    GV::currentPlayerIndex = 1;
    GV::AddContestVotes("Shower", 30);
    auto makeUp = GV::mainCharacterMakeUpData[0];
    auto outfit = GV::mainCharacterDressUpData[1];
    Ref<GV> first = GV::instance;
    // A scene that carries another holder.
    LoadScene("Again", [](Scene& s) { s.CreateObject("GlobalVariables").AddComponent<GV>(); });
    // The frame lets the removal of the second holder take effect before the active scene is
    // searched for it.
    E().Frame();
    EXPECT_EQ(GV::instance, first);
    EXPECT_EQ(GV::mainCharacterMakeUpData[0], makeUp);
    EXPECT_EQ(GV::mainCharacterDressUpData[1], outfit);
    EXPECT_EQ(GV::GetBeautyAndMakeUpVotes(1), 30);
    // The search finds no holder at all, so the first one, still the instance, lives outside the
    // active scene and survives scene changes.
    EXPECT_EQ(E().Scenes().ActiveScene()->Find("GlobalVariables"), nullptr);  // the copy went
}

TEST_F(GameStateTest, ResetStartsANewGameButKeepsLevelAndExperience) {
    E().Store().SetInt("experience", 120);
    E().Store().SetInt("currentLvl", 4);
    E().Store().SetInt("currentLvlExpNeeded", 850);
    Boot();
    GV::currentPlayerIndex = 1;
    GV::readyToContest = true;
    GV::selectedCharacterIndex = {2, 1};
    GV::ZoomedIn = true;
    GV::AddXpToBuffer("Shower");
    GV::AddContestVotes("Shower", 10);
    auto oldMakeUp = GV::mainCharacterMakeUpData[0];
    // Everything set above differs from its starting value, so each check below can tell a reset
    // field from one that was merely left alone.
    GV::ResetGlobalVariables();
    EXPECT_TRUE(Log::Contains("Reset Global Variables"));
    EXPECT_EQ(GV::currentPlayerIndex, 0);
    EXPECT_FALSE(GV::readyToContest);
    EXPECT_EQ(GV::selectedCharacterIndex, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(GV::selectedCharacterName, (std::array<std::string, 2>{"", ""}));
    EXPECT_FALSE(GV::ZoomedIn);
    // The comparison is by pointer: reset has to put a new record in place, not blank the old one.
    EXPECT_NE(GV::mainCharacterMakeUpData[0], oldMakeUp);
    EXPECT_EQ(GV::CollectXpFromBuffer(), 0);
    // The votes were given while player 1 was current. Reset has moved the current player back to
    // 0, so the index is passed explicitly.
    EXPECT_EQ(GV::GetBeautyAndMakeUpVotes(1), 0);
    EXPECT_EQ(GV::currentLvl, 4);
    EXPECT_EQ(GV::experience, 120);
}

TEST_F(GameStateTest, ANewMakeUpRecordShowsNothing) {
    CharacterMakeUpData record;
    EXPECT_EQ(record.eyeColor, (Color{0, 0, 1, 1}));
    EXPECT_EQ(record.upperLipColor, Color::Red());
    EXPECT_EQ(record.lowerLipColor, Color::Red());
    EXPECT_EQ(record.leftMascaraColor, Color::Black());
    EXPECT_EQ(record.rightMascaraColor, Color::Black());
    for (bool s : record.shimmers) EXPECT_FALSE(s);
    // All ten layers share one blank 128 × 128 sprite, transparent white, point filtered.
    for (const SpritePtr& s : {record.leftEyeShadowSprite, record.rightEyeLinerSprite, record.rightMascaraClosedSprite})
        EXPECT_EQ(s, record.leftBlushSprite);
    const auto& tex = record.leftBlushSprite->GetTexture();
    ASSERT_EQ(tex->Width(), 128);
    ASSERT_EQ(tex->Height(), 128);
    EXPECT_EQ(tex->filterMode, FilterMode::Point);
    // Strides of 17 and 13 sample 8 rows and 10 columns, 80 pixels in place of all 16384, and
    // drift across the texture so that a stray pattern is likely to be hit.
    for (int y = 0; y < 128; y += 17)
        for (int x = 0; x < 128; x += 13) EXPECT_EQ(tex->GetPixel32(x, y), (Color32{255, 255, 255, 0}));
    EXPECT_EQ(record.leftBlushSprite->Pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(record.leftBlushSprite->GetRect(), (Rect{0, 0, 128, 128}));
    // Each record has its own blank sprite.
    CharacterMakeUpData other;
    EXPECT_NE(other.leftBlushSprite, record.leftBlushSprite);
}

TEST_F(GameStateTest, DefaultOutfitComesFromThePlayersCharacterAssetAndOverwritesEverySlot) {
    WriteCatalogue("Dresses", "DressUpItemPrefabCatalogue", "FFF");
    WriteCatalogue("Shoes", "DressUpItemPrefabCatalogue", "FF");
    WriteCatalogue("Earrings", "DressUpItemSpriteCatalogue", "F");
    // The path is player index, then character index, so this is the outfit of player 1 with
    // character 2. Slots name a catalogue and a position in it; "FFF" has no digits, so index 2 is
    // also the item whose path ends in 2.
    Write("HomeScreenCharacterData/1/2.json",
          R"({"type": "CharacterDressUpData", "dressPrefab": {"catalogue": "Dresses", "index": 2},
              "shoesPrefab": null, "earringsSprite": {"catalogue": "Earrings", "index": 0}})");
    Boot();
    GV::currentPlayerIndex = 1;
    // Only the entry of the current player counts: player 1 has character 2, which leads to
    // HomeScreenCharacterData/1/2.
    GV::selectedCharacterIndex = {0, 2};
    // She wore shoes before; the default outfit has none, so they go.
    auto shoes = E().Assets().Load<DressUpItemPrefabCatalogue>("CharacterData/Shoes");
    GV::mainCharacterDressUpData[1]->shoesPrefab = shoes->elements[0];
    GV::MainCharacterDefaultDressUpData();
    EXPECT_TRUE(Log::Contains("HomeScreenCharacterData/1/2"));
    const auto& girl = *GV::mainCharacterDressUpData[1];
    ASSERT_TRUE(girl.dressPrefab);
    EXPECT_EQ(girl.dressPrefab->item.Path(), "x/Dresses2");
    EXPECT_EQ(girl.shoesPrefab, nullptr);
    ASSERT_TRUE(girl.earringsSprite);
    // The hair slot is not in the file at all, while the shoes are an explicit null. Both end up
    // empty.
    EXPECT_EQ(girl.hairPrefab, nullptr);
    EXPECT_EQ(GV::mainCharacterDressUpData[0]->dressPrefab, nullptr);  // the other girl untouched

    // A missing asset is logged and leaves the outfit as it was.
    GV::selectedCharacterIndex = {0, 1};
    // No file was written for character 1, so this call has nothing to read, and the dress checked
    // below is the one from the call before.
    GV::MainCharacterDefaultDressUpData();
    EXPECT_TRUE(Log::Contains("Nema resursa: HomeScreenCharacterData/1/1"));
    EXPECT_EQ(GV::mainCharacterDressUpData[1]->dressPrefab->item.Path(), "x/Dresses2");
}

TEST_F(GameStateTest, RegistryListsLevelLockedItemsByCatalogueNameAndIndex) {
    // Shoes entries 0 and 4 are level-locked.
    WriteCatalogue("Shoes", "DressUpItemPrefabCatalogue", "E3FVFE5", "Shoes label");
    // The E is element 1 and its level is 2, which gives the entry Bags_1.
    WriteCatalogue("Bags", "DressUpItemSpriteCatalogue", "FE2", "Bag");
    Write("CharacterData/Notes.json", R"({"type": "SomethingElse"})");  // skipped quietly
    Boot();
    const auto& list = GV::GetExpLockedItemsList();
    ASSERT_EQ(list.size(), 3u);
    // Sprite catalogues first, then template catalogues.
    EXPECT_EQ(list[0].itemName, "Bags_1");
    EXPECT_EQ(list[1].itemName, "Shoes_0");
    EXPECT_EQ(list[1].sceneName, "Shoes label");
    EXPECT_EQ(list[1].unlockLevel, 3);
    EXPECT_EQ(list[2].itemName, "Shoes_4");
    EXPECT_EQ(list[2].unlockLevel, 5);
    // The image comes from the thumbnail field, not from the item path, which would be x/Shoes5
    // for this element.
    EXPECT_EQ(list[2].itemImage.Path(), "t/Shoes");
    // Five shoes and two bags make 7. The digits in the kind strings are not items, and Notes.json
    // adds none.
    EXPECT_TRUE(Log::Contains("Total items: 7"));
    EXPECT_TRUE(Log::Contains("Exp locked items count: 3"));
    EXPECT_EQ(GV::GetItemUnlockLevel("Shoes_4"), 5);
    // Shoes_1 exists in the catalogue but is free, so it is not in the registry. The lookup then
    // gives 0 and logs the name.
    EXPECT_EQ(GV::GetItemUnlockLevel("Shoes_1"), 0);
    EXPECT_TRUE(Log::Contains("Locked item not in list! Shoes_1"));
}

TEST_F(GameStateTest, VideoUnlockedItemsJoinWithHashAndMatchAsSubstrings) {
    Boot();
    GV::SaveVideoUnlockedItemsString("Dresses_3");
    GV::SaveVideoUnlockedItemsString("Shoes_0");
    EXPECT_EQ(GV::videoUnlockedItemsSaveString, "Dresses_3#Shoes_0");
    EXPECT_EQ(E().Store().GetString("VideoUnlockedItems"), "Dresses_3#Shoes_0");
    // Saving an item also commits the store, so an unlock does not wait for a later save.
    EXPECT_FALSE(E().Store().HasUnsavedChanges());
    GV::SaveVideoUnlockedItemsString("Dresses_12");
    // The list has always been read with a substring test: Dresses_1 counts as unlocked.
    EXPECT_TRUE(GV::CheckIfItemIsUnlockedForVideo("Dresses_1"));
    EXPECT_TRUE(GV::CheckIfItemIsUnlockedForVideo("Shoes_0"));
    // Nothing in the list contains this text: the only shoe entry ends in 0. A substring match
    // needs a longer entry with the same beginning, as Dresses_12 is for Dresses_1.
    EXPECT_FALSE(GV::CheckIfItemIsUnlockedForVideo("Shoes_1"));
    // The next start reads the list back.
    GV::ResetClassState();
    // The reset empties the static string but not the store, which belongs to the engine that is
    // still running, so the list can only come back from there.
    Boot();
    EXPECT_EQ(GV::videoUnlockedItemsSaveString, "Dresses_3#Shoes_0#Dresses_12");
}

TEST_F(GameStateTest, ExperienceBufferKeepsOneEntryPerKeyAtTheRateOfTheLockKind) {
    Boot();
    GV::currentLvl = 3;
    // The scene owns the object, so returning a reference is fine for as long as this scene stays
    // loaded. The name matters: the part before the underscore becomes the buffer key.
    auto button = [&](const std::string& name, ItemState::StateOfItemEnum kind) -> SceneObject& {
        SceneObject& o = E().Scenes().ActiveScene()->CreateObject(name);
        o.AddComponent<ItemState>().StateOfItem = kind;
        return o;
    };
    using K = ItemState::StateOfItemEnum;
    struct Case {
        const char* name;
        K kind;
        int expected;
    };
    // Example at level 3: free 80, video 200, level-locked 350.
    for (const Case& c : {Case{"Earrings_0", K::Normal, 80}, Case{"Tiaras_2", K::Video, 200},
                          Case{"Bags_4", K::Experience, 350}, Case{"Necklaces_1", K::Reward, 80}}) {
        // Collecting empties the buffer, so each pass sees just its own amount. A reward item
        // earns the same 80 as a free one.
        GV::AddXpToBuffer(button(c.name, c.kind));
        EXPECT_EQ(GV::CollectXpFromBuffer(), c.expected) << c.name;
    }
    // Three dresses in a row leave one entry: the last one's.
    GV::AddXpToBuffer(button("Dresses_0", K::Experience));
    GV::AddXpToBuffer(button("Dresses_1", K::Video));
    GV::AddXpToBuffer(button("Dresses_2", K::Normal));
    GV::AddXpToBuffer("Shower");  // plain rate, 80
    EXPECT_EQ(GV::xpBuffer.size(), 2u);
    // The dresses share one key and the last was free, so they give 80, and the shower gives
    // another 80. Adding up every call would give 350 + 200 + 80 + 80 = 710.
    EXPECT_EQ(GV::CollectXpFromBuffer(), 80 + 80);
    EXPECT_EQ(GV::CollectXpFromBuffer(), 0);
    // A button without a lock state earns nothing.
    GV::AddXpToBuffer(E().Scenes().ActiveScene()->CreateObject("Plain_1"));
    EXPECT_EQ(GV::CollectXpFromBuffer(), 0);
}

TEST_F(GameStateTest, ContestVotesArePerGirlAndPerKey) {
    Boot();
    GV::currentPlayerIndex = 0;
    GV::AddContestVotes("Lipstick_2", 25);
    EXPECT_TRUE(Log::Contains("Key: Lipstick Value: 25"));
    EXPECT_TRUE(Log::Contains("Dictionary ima : 1"));
    // The number after the underscore is dropped, so both lipsticks use the key Lipstick and 10
    // takes the place of 25. With BeautySalon at 40 the total is 50, not 75.
    GV::AddContestVotes("Lipstick_0", 10);  // replaces the lipstick votes
    GV::AddContestVotes("BeautySalon", 40);
    EXPECT_EQ(GV::GetBeautyAndMakeUpVotes(0), 50);
    EXPECT_TRUE(Log::Contains("BM points: 50"));
    GV::currentPlayerIndex = 1;
    SceneObject& eye = E().Scenes().ActiveScene()->CreateObject("EyeColor_3");
    eye.AddComponent<ItemState>().StateOfItem = ItemState::StateOfItemEnum::Experience;
    GV::AddContestVotesItem(eye);
    EXPECT_TRUE(Log::Contains("Item Name: EyeColor"));
    SceneObject& mascara = E().Scenes().ActiveScene()->CreateObject("Mascara_1");
    mascara.AddComponent<ItemState>().StateOfItem = ItemState::StateOfItemEnum::Video;
    GV::AddContestVotesItem(mascara);
    // The votes for these two items come from their lock kinds. Only the sum, 75, is fixed here,
    // not how it splits between the level-locked item and the video item.
    EXPECT_EQ(GV::GetBeautyAndMakeUpVotes(1), 75);
    EXPECT_EQ(GV::GetBeautyAndMakeUpVotes(0), 50);  // girl 0 untouched
}

TEST(StylePointsTest, TierTimesKind) {
    struct Case {
        ECategoryTier tier;
        EValueMultiplier kind;
        int points;
    };
    // None on either side brings the product to zero, even when the other side is High or Exp, the
    // pair that gives 200 in the first case.
    for (const Case& c : {Case{ECategoryTier::High, EValueMultiplier::Exp, 200},
                          Case{ECategoryTier::Low, EValueMultiplier::Free, 10},
                          Case{ECategoryTier::Mid, EValueMultiplier::Video, 50},
                          Case{ECategoryTier::None, EValueMultiplier::Exp, 0},
                          Case{ECategoryTier::High, EValueMultiplier::None, 0}}) {
        DressUpItemPrefab item;
        item.categoryTier = c.tier;
        item.valueMultiplier = c.kind;
        // The tier and kind are assigned directly, so the points have to be recomputed before they
        // are read.
        item.RefreshStylePoints();
        EXPECT_EQ(item.StylePoints(), c.points);
    }
    DressUpItemSprite s;
    s.styles = {EItemStyles::Punk};
    // HasStyle takes the number of the enum value: Punk answers to 1 and not to 0.
    EXPECT_TRUE(s.HasStyle(1));
    EXPECT_FALSE(s.HasStyle(0));
}

}  // namespace
