/*
 * Connects the game's content to an engine and supplies the headless demo's input script.
 * Placeholder stages are registered last because they skip names that are already taken, so a real
 * scene wins.
 */
#include "content/GameContent.h"

#include "content/ContentKit.h"
#include "content/GalleryScene.h"
#include "content/PaintDemoScene.h"
#include "content/PlaceholderStages.h"
#include "content/ShellScenes.h"
#include "engine/core/Engine.h"
#include "engine/render/ArtLoader.h"
#include "engine/scene/SceneManager.h"
#include "game/state/GameDataLoaders.h"

namespace content {

void RegisterGameContent(engine::Engine& engine) {
    SetGameSortingLayers();
    engine::RegisterArtLoaders(engine.Assets());
    RegisterGameDataLoaders(engine.Assets());
    RegisterShellScenes(engine.Scenes());
    RegisterGalleryScene(engine.Scenes());
    RegisterPaintDemoScene(engine.Scenes());
    // Scenes that have no builder of their own yet walk the road with a placeholder.
    RegisterPlaceholderStages(engine.Scenes());
}

// Ten taps at one point drive ten scene changes on the placeholder road: one from home to the
// salon, three to the accessories, one back home, then five as the second girl to the battle.
std::string DemoScript() {
    return R"(# The headless demo: launch to the home screen, then the road of both girls to the battle.
wait 2.5
screenshot 01-intro
wait 2.0
screenshot 02-splash
wait 4.0
screenshot 03-home
tap 960 340
wait 0.4
screenshot 04-cover-closing
wait 2.5
screenshot 05-salon
tap 960 340
wait 3
tap 960 340
wait 3
tap 960 340
wait 3
screenshot 06-accessories
tap 960 340
wait 3
screenshot 07-home-punk
tap 960 340
wait 3
tap 960 340
wait 3
tap 960 340
wait 3
tap 960 340
wait 3
tap 960 340
wait 3
screenshot 08-battle
)";
}

}  // namespace content
