#pragma once
// The painting demonstration (--scene PaintDemo): a colouring page on a paint canvas with every
// mode of the painting engine on buttons: pens, rectangles, patterns, bitmap brushes, stickers,
// the fills (plain, with threshold, smart, on the mask layer), area locks, line painting,
// additive blending, multi-touch, an eraser, undo, redo and a fresh page.

#include <array>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"

namespace engine {
class Text;
}

namespace Tintora {
class Tintora;
class PaintUndoManager;
}  // namespace Tintora

namespace content {

inline constexpr const char* kPaintDemoScene = "PaintDemo";

// On the page: the buttons' handlers. Each choice sets the canvas up through its setters.
class PaintDemoController : public engine::BehaviourOf<PaintDemoController> {
public:
    enum Tool {
        Pen,
        Square,
        Dots,
        Stripes,
        Glitter,
        Brush,
        Stickers,
        Fill,
        ThresholdFill,
        SmartFill,
        MaskFill,
        Line,
        Eraser,
        ToolCount
    };
    static const std::array<const char*, ToolCount> kToolNames;

    engine::Ref<Tintora::Tintora> canvas;
    engine::Ref<Tintora::PaintUndoManager> undo;
    engine::Ref<engine::Text> status;

    int tool = Pen;
    int colour = 0;
    int size = 1;  // 0 small, 1 medium, 2 large
    bool lockArea = false;
    bool additive = false;
    bool multiTouch = false;

    void Start() override;
    void Update() override;

    void SelectTool(int which);
    void SelectColour(int which);
    void SelectSize(int which);
    void ToggleLock();
    void ToggleAdditive();
    void ToggleMultiTouch();
    void Undo();
    void Redo();
    void NewPage();
    std::string StatusLine() const;
    static void DeclareOperations(engine::OperationTable<PaintDemoController>& ops);

private:
    void Apply();
    engine::TexturePtr Load(const std::string& path, int side) const;
    engine::TexturePtr page_, mask_, dots_, stripes_, glitter_, star_, round_, heart_, edge_;
    std::string shown_;
};

void RegisterPaintDemoScene(engine::SceneManager& scenes);

}  // namespace content
