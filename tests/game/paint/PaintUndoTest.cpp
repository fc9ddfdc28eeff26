// Undo and redo: strokes of every kind painted live, then undone and redone, must give back
// the canvas bytes exactly; snapshot files in the data folder's cache, and what happens when
// one is damaged or missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "game/paint/CanvasFixture.h"

using namespace paint_test;
using engine::Color;
using engine::Log;
using Tintora::BrushProperties;
using Tintora::DrawMode;
using Tintora::VectorBrush;
namespace fs = std::filesystem;

namespace {

class PaintUndo : public CanvasTest {
protected:
    // Points the engine's data folder at this test's temporary directory, so the snapshots land
    // where Cache() looks for them.
    engine::EngineConfig MakeConfig() override {
        engine::EngineConfig config;
        config.dataDir = data_.Path();
        return config;
    }
    fs::path Cache() const { return data_.Path() / "TTR_cashe"; }
    // The folder must exist, since directory_iterator throws when it cannot open one.
    std::vector<fs::path> SnapshotFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(Cache()))
            if (e.path().extension() == ".bytes") out.push_back(e.path());
        // Directory iteration has no set order, and the damage test picks a file by index. The
        // sort compares paths as text, so a 10 in a name would come before a 2.
        std::sort(out.begin(), out.end());
        return out;
    }

    // A pattern with some transparency, so additive strokes blend unevenly.
    static engine::TexturePtr Pattern() {
        // Alpha climbs with x + y from 0 at (0, 0) to 240 at (15, 15), while red follows x and
        // green follows y, so a shifted or mirrored pattern changes the bytes.
        auto t = std::make_shared<engine::Texture>(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                t->SetPixel32(
                    x, y,
                    {std::uint8_t(x * 16), std::uint8_t(y * 16), 200, std::uint8_t((x + y) * 8)});
        return t;
    }
    // Plays the path as finger 0 or as the pointer, one frame per point. The path needs at least
    // one point; the last is both moved to and released on, and one more frame runs before the
    // caller reads the canvas.
    void Drag(std::initializer_list<std::pair<float, float>> path, bool touch) {
        auto it = path.begin();
        if (touch) {
            TouchDown(0, it->first, it->second);
            for (++it; it != path.end(); ++it) TouchMove(0, it->first, it->second);
            TouchUp(0, (path.end() - 1)->first, (path.end() - 1)->second);
        } else {
            Press(it->first, it->second);
            for (++it; it != path.end(); ++it) MoveTo(it->first, it->second);
            Release((path.end() - 1)->first, (path.end() - 1)->second);
        }
        E().Frame();
    }

    // One stroke of each kind; returns the image after each.
    std::vector<std::vector<std::uint8_t>> PaintEverything(Tintora::Tintora& c) {
        std::vector<std::vector<std::uint8_t>> after;
        // Copies the whole pixel buffer, so later strokes do not alter the images already kept.
        auto keep = [&] { after.push_back(c.pixels); };
        auto pattern = Pattern();
        auto brush = Tintora::PaintUtils::GenerateColoredTex(9, 9, {0.2f, 0.9f, 0.3f, 0.6f});
        // One clear corner makes the otherwise uniform brush uneven, so its orientation and alpha
        // matter to the result.
        brush->SetPixel32(0, 0, {0, 0, 0, 0});

        c.SetVectorBrush(VectorBrush::Circle, 6, 6, Color::Red(), nullptr, false, true, false,
                         false);
        // The step from (60, 30) to (61, 30) is a single pixel, so very short segments are
        // replayed as well as long ones.
        Drag({{20, 20}, {60, 30}, {61, 30}, {100, 70}}, false);
        keep();
        c.SetVectorBrush(VectorBrush::Circle, 8, 8, Color::White(), pattern, true, false, false,
                         true);
        Drag({{30, 100}, {70, 110}, {120, 90}, {120, 91}}, true);
        keep();
        c.SetBitmapBrush(brush, BrushProperties::Default, true, true, Color(0, 0, 1, 0.7f), false,
                         true, nullptr);
        // The mode is assigned after SetBitmapBrush so that CustomBrush is in force when the drag
        // starts; the Stamp stroke below follows the same order.
        c.drawMode = DrawMode::CustomBrush;
        c.brushSize = 6;
        Drag({{150, 20}, {200, 40}, {230, 80}}, true);
        keep();
        c.SetBitmapBrush(brush, BrushProperties::Simple, false, true, Color::Red(), false, true,
                         nullptr);
        c.drawMode = DrawMode::Stamp;
        Drag({{140, 140}, {150, 140}, {175, 150}, {220, 200}}, true);
        keep();
        c.SetFloodFIllBrush(Color(1, 0.5f, 0, 1), false);
        c.useThreshold = true;
        c.paintThreshold = 30;
        // A fill needs no drag: it is pressed and released on one point, near a corner the earlier
        // paths do not reach.
        Press(250, 250);
        E().Frame();
        Release(250, 250);
        keep();
        c.SetVectorBrush(VectorBrush::Rectangular, 6, 14, Color(0.1f, 0.2f, 0.3f, 1), nullptr,
                         false, true, false, false);
        Drag({{20, 200}, {80, 230}, {90, 180}}, true);
        keep();
        c.SetLineBrush(3, 2, Color(0, 1, 1, 1), pattern, brush);
        Drag({{40, 160}, {90, 160}, {130, 200}, {131, 202}}, false);
        keep();
        c.SetVectorBrush(VectorBrush::Circle, 12, 12, Color(0.5f, 0, 0.5f, 1), nullptr, false, true,
                         true, false);
        Drag({{200, 240}, {120, 240}}, false);  // locked to the region pressed
        keep();
        c.SetVectorBrush(VectorBrush::Circle, 10, 10, Color::Black(), nullptr, false, false, false,
                         false);
        Drag({{60, 60}, {62, 60}, {64, 61}, {90, 90}}, true);  // black test: order matters
        keep();
        // The tenth and last stroke. The tests count on ten: snapshot numbers and the indexes into
        // the returned list follow from it.
        c.useSmartFloodFill = true;
        c.SetFloodFIllBrush(Color(0, 0.5f, 0, 1), false);
        c.paintThreshold = 100;
        Press(5, 250);
        Release(5, 250);
        keep();
        return after;
    }

    testing_support::TempDir data_;
};

}  // namespace

TEST_F(PaintUndo, UndoingAndRedoingEveryKindOfStrokeGivesBackTheExactBytes) {
    auto& canvas = MakeCanvas({.undo = true});
    E().Frame();
    // A snapshot for every third step makes some undos start from a file and others from the
    // starting image, which the log checks below confirm.
    Undo().snapshotFrequency = 3;
    const std::vector<std::uint8_t> start = canvas.pixels;
    const auto after = PaintEverything(canvas);
    // Each stroke must file exactly one step, or the undo loop would drift out of line with the
    // kept images.
    ASSERT_EQ(Undo().steps.size(), after.size());
    // A stroke that changed nothing would let its undo and redo checks pass without proving
    // anything, so each image must differ from the one before.
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_NE(after[i], i == 0 ? start : after[i - 1]) << "stroke " << i << " painted nothing";
    // Whole-number division: ten strokes at a frequency of three leave 3 files.
    EXPECT_EQ(SnapshotFiles().size(), after.size() / 3);
    // Counts 9 down to 0 without the unsigned index wrapping. Undoing at i = 9 must give after[8],
    // and undoing at i = 0 must give the untouched start.
    for (std::size_t i = after.size(); i-- > 0;) {
        Undo().UndoLastStep();
        ASSERT_EQ(canvas.pixels, i == 0 ? start : after[i - 1]) << "undo down to " << i;
    }
    // CountExact is needed because the second message contains the first; a substring search for
    // the first would also match the second.
    EXPECT_GT(Log::CountExact("UNDO WITH SC"), 0u);
    EXPECT_GT(Log::CountExact("NO UNDO WITH SC"), 0u);
    // Starts from the fully undone canvas, so redo i must rebuild after[i] on top of the images
    // already restored.
    for (std::size_t i = 0; i < after.size(); ++i) {
        Undo().RedoLastStep();
        ASSERT_EQ(canvas.pixels, after[i]) << "redo up to " << i;
    }
    EXPECT_EQ(Log::CountExact("Redo STEP EXEC"), after.size());
    E().Frame();
    // After one more frame the canvas's working buffer and its texture must hold the same bytes,
    // so the repaint has reached the texture too.
    EXPECT_TRUE(
        std::equal(canvas.pixels.begin(), canvas.pixels.end(), canvas.tex->RawData().begin()));
}

TEST_F(PaintUndo, TheBrushInHandSurvivesAnUndo) {
    auto& canvas = MakeCanvas({.undo = true});
    E().Frame();
    PaintEverything(canvas);
    // Size 17 and this colour appear in none of the strokes above, so a brush left over from
    // repainting an old stroke would show in the checks.
    canvas.SetVectorBrush(VectorBrush::Circle, 17, 17, Color(0.25f, 0.5f, 0.75f, 1), nullptr, true,
                          true, false, false);
    // Undoing repaints earlier strokes with their own brushes, so the manager has to put back the
    // brush that was set before the call.
    Undo().UndoLastStep();
    Undo().UndoLastStep();
    EXPECT_EQ(canvas.brushSize, 17);
    EXPECT_EQ(canvas.paintColor, engine::ToColor32({0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(canvas.drawMode, DrawMode::Default);
    EXPECT_TRUE(canvas.useAdditiveColors);
}

TEST_F(PaintUndo, ADamagedOrMissingSnapshotFallsBackToTheStartingImage) {
    // Both passes share one data folder. The second finds exactly five files only because set-up
    // clears what the first left behind.
    for (const bool damage : {true, false}) {
        auto& canvas = MakeCanvas({.undo = true});
        E().Frame();
        // Ten strokes at a frequency of two give five snapshots, of 2, 4, 6, 8 and 10 steps, so
        // index 3 is the one of eight.
        Undo().snapshotFrequency = 2;
        const auto after = PaintEverything(canvas);
        const auto files = SnapshotFiles();
        ASSERT_EQ(files.size(), 5u);
        // The undo drops the snapshot of all ten steps and turns to the one of eight.
        const fs::path used = files[3];
        if (damage) {
            // Opening for both reading and writing keeps the rest of the file. One byte changes
            // and the length stays the same, so a size check alone would not notice; byte 100 must
            // not already hold the value written.
            std::fstream f(used, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(100);
            f.put('\x5a');
        } else {
            fs::remove(used);
        }
        // Drops messages from painting, so the checks below see only what the undo logs.
        Log::Clear();
        Undo().UndoLastStep();
        EXPECT_TRUE(Log::Contains("is missing or damaged; repainting from the starting image"))
            << damage;
        EXPECT_EQ(Log::CountExact("NO UNDO WITH SC"), 1u);
        // The fallback may cost time but not accuracy: nine strokes repainted from the start must
        // match after[8], and the next undo must match after[7].
        EXPECT_EQ(canvas.pixels, after[after.size() - 2]);
        Undo().UndoLastStep();
        EXPECT_EQ(canvas.pixels, after[after.size() - 3]);
    }
}

TEST_F(PaintUndo, ANewStrokeEndsTheRedoHistory) {
    auto& canvas = MakeCanvas({.undo = true}, [](Tintora::Tintora& c) {
        c.SetVectorBrush(VectorBrush::Circle, 5, 5, Color::Red(), nullptr, false, true, false,
                         false);
    });
    Drag({{20, 20}, {40, 20}}, false);
    Drag({{20, 80}, {40, 80}}, false);
    Undo().UndoLastStep();
    ASSERT_EQ(Undo().redoSteps.size(), 1u);
    Drag({{100, 100}, {120, 100}}, false);
    EXPECT_TRUE(Undo().redoSteps.empty());
    // With the redo list empty, RedoLastStep must leave the canvas as it is.
    const auto before = canvas.pixels;
    Undo().RedoLastStep();
    EXPECT_EQ(canvas.pixels, before);
}

TEST_F(PaintUndo, LeftoverSnapshotsAreClearedAtSetUpAndOtherFilesKept) {
    // The files have to be there before MakeCanvas, as clearing happens during set-up, and
    // ofstream does not create folders. Each temporary stream closes at the end of its statement,
    // so the text is on disk by then.
    fs::create_directories(Cache());
    std::ofstream(Cache() / "TTR_1_1_0.bytes") << "old";
    std::ofstream(Cache() / "notes.txt") << "keep";
    MakeCanvas({.undo = true});
    EXPECT_FALSE(fs::exists(Cache() / "TTR_1_1_0.bytes"));
    EXPECT_TRUE(fs::exists(Cache() / "notes.txt"));
}

TEST_F(PaintUndo, ClearingStepsRemovesTheSnapshotFiles) {
    auto& canvas = MakeCanvas({.undo = true});
    E().Frame();
    // One snapshot per step, so two strokes leave two files for ClearSteps to remove along with
    // the steps.
    Undo().snapshotFrequency = 1;
    canvas.SetVectorBrush(VectorBrush::Circle, 5, 5, Color::Red(), nullptr, false, true, false,
                          false);
    Drag({{20, 20}, {40, 20}}, false);
    Drag({{20, 40}, {40, 40}}, false);
    EXPECT_EQ(SnapshotFiles().size(), 2u);
    Undo().ClearSteps();
    EXPECT_TRUE(SnapshotFiles().empty());
    EXPECT_TRUE(Undo().steps.empty());
}

TEST_F(PaintUndo, ErrorsAreLogged) {
    MakeCanvas({.undo = true}, [](Tintora::Tintora& c) {
        c.SetVectorBrush(VectorBrush::Circle, 5, 5, Color::Red(), nullptr, false, true, false,
                         false);
    });
    Undo().AddStep(nullptr);
    EXPECT_TRUE(Log::Contains("TTR: ERROR IN ADDING NEW STEP!"));
    // With room for one step, the second drag finds the stack full: it is logged and flagged, and
    // the step count stays at 1.
    Undo().stackDepth = 1;
    Drag({{20, 20}, {40, 20}}, false);
    Drag({{20, 60}, {40, 60}}, false);
    EXPECT_TRUE(Log::Contains("TTR: StackFull"));
    EXPECT_TRUE(Undo().stackFull);
    EXPECT_EQ(Undo().steps.size(), 1u);

    Log::Clear();
    // This scene has a manager but no canvas beside it. It is loaded without MakeCanvas, so
    // canvasObject_ is not updated and Undo() must not be used from here on.
    LoadScene("Lonely", [](engine::Scene& s) {
        s.CreateObject("Manager").AddComponent<Tintora::PaintUndoManager>();
    });
    EXPECT_TRUE(Log::Contains("TTR: PaintUndoManger Cant find paint engine!"));
}

// Keeps the base configuration, with no data folder set, unlike PaintUndo.
class PaintUndoInMemory : public CanvasTest {};

TEST_F(PaintUndoInMemory, WithoutADataFolderSnapshotsGoToATempFolderAndSaySo) {
    MakeCanvas({.undo = true});
    EXPECT_TRUE(Log::Contains("TTR: no data folder (in-memory run); undo snapshots go to"));
    const fs::path folder = Undo().CacheFolder();
    EXPECT_EQ(folder.filename(), "TTR_cashe");
    // Exactly one folder sits between the system's temporary directory and the cache folder.
    EXPECT_EQ(folder.parent_path().parent_path(), fs::temp_directory_path());
}

TEST_F(PaintUndo, MultiTouchLinePaintingFilesItsFingersAndRepaintsThem) {
    auto& canvas = MakeCanvas({.undo = true}, [](Tintora::Tintora& c) {
        c.multitouchEnabled = true;
        c.SetLineBrush(4, 0, Color(0.2f, 0.6f, 0.9f, 1), nullptr, nullptr);
    });
    E().Frame();
    const auto start = canvas.pixels;
    // Both fingers are queued before one Frame so that they arrive together; TouchDown would run a
    // frame for each.
    In().QueueTouchDown(0, Screen(30, 30));
    In().QueueTouchDown(1, Screen(150, 60));
    E().Frame();
    // Finger 0 goes right from x = 30 to 90 and finger 1 goes up from y = 60 to 108, so the
    // releases below fall on the last moved points.
    for (int i = 1; i <= 4; ++i) {
        In().QueueTouchMove(0, Screen(30 + 15.0f * i, 30));
        In().QueueTouchMove(1, Screen(150, 60 + 12.0f * i));
        E().Frame();
    }
    In().QueueTouchUp(0, Screen(90, 30));
    In().QueueTouchUp(1, Screen(150, 108));
    E().Frame();
    E().Frame();
    // The three messages show that a first finger, a further finger and a further point of a known
    // finger were all recorded.
    EXPECT_TRUE(Log::Contains("ADD TOUCH COORDINATE FIRST TIME"));
    EXPECT_TRUE(Log::Contains("ADD TOUCH NEW"));
    EXPECT_TRUE(Log::Contains("ADD TOUCH COORDINATE EXISTING"));
    ASSERT_FALSE(Undo().steps.empty());
    const auto painted = canvas.pixels;
    EXPECT_NE(painted, start);
    while (!Undo().steps.empty()) Undo().UndoLastStep();
    // The test does not fix how many steps the gesture files, so it undoes until none are left and
    // expects the untouched canvas.
    EXPECT_EQ(canvas.pixels, start);
    while (!Undo().redoSteps.empty()) Undo().RedoLastStep();
    EXPECT_EQ(canvas.pixels, painted);
    // Shows that the repaint went through the multi-touch line route, not merely that the bytes
    // came out equal.
    EXPECT_TRUE(Log::Contains("DRAW MULTI TOUCH LINE UNDO MANAGER!"));
}
