// The wardrobe data the game ships with: every catalogue and default outfit reads, style points
// agree with tier × kind, and the registry built from it is well formed.

#include <gtest/gtest.h>

#include <set>

#include "engine/scene/Resources.h"
#include "game/state/GameDataLoaders.h"
#include "game/state/GlobalVariables.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// MakeConfig is not overridden, so the engine keeps its default asset folder and these tests read
// the real data instead of files they wrote.
class ShippedDataTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        GlobalVariables::ResetClassState();
        EngineTest::SetUp();
        RegisterGameDataLoaders(E().Assets());
    }
    void TearDown() override {
        EngineTest::TearDown();
        GlobalVariables::ResetClassState();
    }
};

// A template because the two catalogue types share member names but are loaded separately. The
// sets are only added to, so one pair can gather the results of both calls.
template <typename Catalogue>
void CheckCatalogues(const std::vector<std::shared_ptr<Catalogue>>& catalogues, std::set<std::string>& names,
                     std::set<EValueMultiplier>& kinds) {
    for (const auto& c : catalogues) {
        names.insert(c->name);
        EXPECT_FALSE(c->sceneName.empty()) << c->name;
        EXPECT_FALSE(c->elements.empty()) << c->name;
        for (std::size_t i = 0; i < c->elements.size(); ++i) {
            const auto& e = *c->elements[i];
            kinds.insert(e.valueMultiplier);
            // The points held by the loaded item are compared with a fresh computation, which
            // catches a loader that leaves them stale.
            EXPECT_EQ(e.StylePoints(), DressUpItemBase::ComputeStylePoints(e.categoryTier, e.valueMultiplier))
                << c->name << "_" << i;
            EXPECT_FALSE(e.item.IsNone()) << c->name << "_" << i;
            // This holds in both directions: a level-locked item at level 1 fails, since players
            // start there, and so does a free item with level 3.
            EXPECT_EQ(e.valueMultiplier == EValueMultiplier::Exp, e.unlockLevel > 1) << c->name << "_" << i;
        }
    }
}

TEST_F(ShippedDataTest, CataloguesCoverEveryKindTheStagesUse) {
    std::set<std::string> names;
    std::set<EValueMultiplier> kinds;
    CheckCatalogues(E().Assets().LoadAll<DressUpItemPrefabCatalogue>("CharacterData"), names, kinds);
    CheckCatalogues(E().Assets().LoadAll<DressUpItemSpriteCatalogue>("CharacterData"), names, kinds);
    // Extra catalogues are allowed; only a missing one of these fifteen fails.
    for (const char* kind : {"Hair", "Blouses", "Dresses", "Jackets", "Pants", "Shirts", "Shoes", "Shorts", "Socks",
                             "Skirts", "Bags", "Earrings", "Necklaces", "Sunglasses", "Tiaras"})
        EXPECT_TRUE(names.count(kind)) << kind;
    EXPECT_TRUE(kinds.count(EValueMultiplier::Free));
    EXPECT_TRUE(kinds.count(EValueMultiplier::Video));
    EXPECT_TRUE(kinds.count(EValueMultiplier::Exp));
}

TEST_F(ShippedDataTest, RegistryAndDefaultOutfitsResolve) {
    E().Scenes().Register("Intro", [](Scene& s) { s.CreateObject("GlobalVariables").AddComponent<GlobalVariables>(); });
    E().Scenes().LoadScene("Intro");
    // An empty registry would let the loop below pass without checking anything.
    ASSERT_FALSE(GlobalVariables::expLockedItems.empty());
    for (const auto& item : GlobalVariables::expLockedItems) {
        const auto underscore = item.itemName.find('_');
        ASSERT_NE(underscore, std::string::npos) << item.itemName;
        EXPECT_GT(item.unlockLevel, 1) << item.itemName;
    }
    for (int player = 0; player < 2; ++player)
        for (int character = 0; character < 3; ++character) {
            // The outfit is chosen by the current player and that player's character, so both are
            // set before each call, for example 1 and 2 for HomeScreenCharacterData/1/2.
            GlobalVariables::currentPlayerIndex = player;
            GlobalVariables::selectedCharacterIndex[static_cast<std::size_t>(player)] = character;
            GlobalVariables::MainCharacterDefaultDressUpData();
            const auto& girl = *GlobalVariables::mainCharacterDressUpData[static_cast<std::size_t>(player)];
            EXPECT_TRUE(girl.hairPrefab) << player << "/" << character;
            EXPECT_TRUE(girl.shoesPrefab) << player << "/" << character;
            EXPECT_GT(girl.TotalStylePoints(), 0);
        }
    // A missing asset leaves the previous outfit in place, so the checks in the loop could pass on
    // the clothes of the character before. The log, empty since SetUp, gives the gap away.
    EXPECT_FALSE(Log::Contains("Nema resursa"));
}

}  // namespace
