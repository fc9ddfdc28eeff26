/*
 * Stands in for stages on the road that have no scene of their own: a stage layout, a label naming
 * the current girl and a Next button. Next picks the following scene from the stage's name and the
 * global player index, then asks the canvas's menu to load it. The route runs from home to
 * accessories for each girl in turn, then to the battle and home again.
 */
#include "content/PlaceholderStages.h"

#include "content/ContentKit.h"
#include "content/ShellScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/shell/MenuManager.h"
#include "game/state/GlobalVariables.h"

namespace content {

using engine::SceneObject;
namespace S = StageScene;

void RoadPlaceholder::DeclareOperations(engine::OperationTable<RoadPlaceholder>& ops) {
    ops.Add("Next", &RoadPlaceholder::Next);
}

void RoadPlaceholder::Next() {
    // Read once before the branches below change the index. The index, not the scene's name,
    // decides which variant comes next.
    const bool punk = GlobalVariables::currentPlayerIndex == 1;
    // Relies on the punk scenes being named as the plain name plus "Punk".
    auto suffixed = [&](const char* scene) { return std::string(scene) + (punk ? "Punk" : ""); };
    std::string next;
    if (stage == S::HomeScreen) {
        GlobalVariables::MainCharacterDefaultDressUpData();
        next = punk ? S::BeautySalonPunk : S::BeautySalon;
    } else if (stage == S::BeautySalon || stage == S::BeautySalonPunk) {
        next = suffixed(S::HairAndMakeUp);
    } else if (stage == S::HairAndMakeUp || stage == S::HairAndMakeUpPunk) {
        next = suffixed(S::DressUp);
    } else if (stage == S::DressUp || stage == S::DressUpPunk) {
        next = suffixed(S::Accessories);
    } else if (stage == S::Accessories || stage == S::AccessoriesPunk) {
        // The punk girl goes second, so her accessories lead to the battle, as does a set
        // readyToContest. Otherwise the index moves to 1 and home opens again for her. The index
        // returns to 0 before the battle.
        if (punk || GlobalVariables::readyToContest) {
            GlobalVariables::currentPlayerIndex = 0;
            next = S::Battle;
        } else {
            GlobalVariables::currentPlayerIndex = 1;
            next = S::HomeScreen;
        }
    } else if (stage == S::Battle) {
        GlobalVariables::ResetGlobalVariables();
        next = S::HomeScreen;
    } else {
        engine::Log::Warning("Scene not handeled: " + stage);
        return;
    }
    SceneObject* canvas = engine::Engine::Current().FindObject("Canvas");
    // Without a canvas or its menu, no scene is loaded.
    auto* menu = canvas ? canvas->GetComponent<MenuManager>() : nullptr;
    if (menu) menu->LoadAdequateScene(next);
}

namespace {
void BuildPlaceholder(engine::Scene& scene, const std::string& name) {
    SceneObject& canvas = BuildStageLayout(scene, name);
    SceneObject& stage = StageContent(canvas);
    auto& road = canvas.AddComponent<RoadPlaceholder>();
    road.stage = name;
    SceneObject& note = AddCentered(stage, "TextGirl", {0, 60}, {1400, 100});
    AddText(note, "", 56);
    auto& next = AddLabelButton(stage, "ButtonNext", "Next", {0, -200}, {420, 140});
    next.onClick.AddPersistentListener(&road, "Next");
}

// Shows which girl is being styled.
class GirlLabel : public engine::BehaviourOf<GirlLabel> {
public:
    // Home is visited by both girls, so the text is chosen when the scene starts rather than at
    // registration.
    void Start() override {
        if (auto* t = GetComponent<engine::Text>())
            t->text = GlobalVariables::currentPlayerIndex == 0 ? "The classy girl" : "The punk girl";
    }
};
}  // namespace

void RegisterPlaceholderStages(engine::SceneManager& scenes) {
    for (const char* name : {S::HomeScreen, S::BeautySalon, S::BeautySalonPunk, S::HairAndMakeUp,
                             S::HairAndMakeUpPunk, S::DressUp, S::DressUpPunk, S::Accessories, S::AccessoriesPunk,
                             S::Battle}) {
        // Keeps a real scene registered earlier under this name.
        if (scenes.IsRegistered(name)) continue;
        // The builder runs long after this loop, so it captures its own copy of the name.
        const std::string scene = name;
        scenes.Register(scene, [scene](engine::Scene& s) {
            BuildPlaceholder(s, scene);
            if (SceneObject* label = s.Find("Canvas/StageHolder/TextGirl")) label->AddComponent<GirlLabel>();
        });
    }
}

}  // namespace content
