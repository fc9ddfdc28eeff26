/*
 * Undoes and redoes paint strokes by replaying them onto the canvas pixels. AddStep stacks
 * finished strokes and now and then has MakeSnapshot save the pixels to a file; UndoLastStep goes
 * back to a saved image and replays the steps after it, while RedoLastStep replays one step on top
 * of the current image. Both end in RedrawStep, which changes the canvas settings and is therefore
 * wrapped in a SettingsBackup. The lists undoSnapshots and snapshotSteps_ are parallel and must
 * change together. Awake has to run before snapshots are made, since it picks their folder and
 * marks this manager's files as in use.
 */
#include "game/paint/PaintUndoManager.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/paint/Tintora.h"

namespace Tintora {

namespace fs = std::filesystem;
using engine::Log;

namespace {

constexpr char kMagic[8] = {'T', 'T', 'R', 'S', 'N', 'A', 'P', '1'};
// ClearLeftoverSnapshots compares the last six characters of a file name with this, so an
// extension of another length needs the numbers changed there too.
constexpr const char* kExtension = ".bytes";

// Managers alive in this process: their snapshot files are not leftovers.
std::set<std::uint64_t>& LiveManagers() {
    static std::set<std::uint64_t> live;
    return live;
}
std::uint64_t NextId() {
    static std::uint64_t next = 1;
    return next++;
}

// Process 4321 and manager 2 give "TTR_4321_2_". The closing underscore keeps manager 2 from
// matching the files of manager 21.
std::string FilePrefix(std::uint64_t id) {
    return "TTR_" + std::to_string(::getpid()) + "_" + std::to_string(id) + "_";
}

// Each byte is mixed in by an XOR and a multiply that wraps at 64 bits, so swapped bytes change
// the result as well as altered ones. MakeSnapshot and LoadSnapshot must use the same function, or
// every snapshot would be rejected.
std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Written to the file just as it lies in memory. The fields are ordered so that they add up to 8 +
// 4 + 4 + 8 + 8 = 32 bytes without padding; byte order is the machine's own, which suits files
// read back by the process that wrote them.
struct Header {
    char magic[8];
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t byteCount;
    std::uint64_t hash;
};

// The canvas settings a repaint changes, kept so the brush the player holds survives an undo.
struct SettingsBackup {
    // A UStep can already copy the canvas settings in both directions, so it serves as the
    // container. The buffers and sizes below are kept besides it because RedrawStep may re-read
    // the brush and the pattern.
    UStep settings;
    std::vector<std::uint8_t> brushBytes, patternBytes;
    int patternWidth = 0, patternHeight = 0, brushWidthHalf = 0;

    explicit SettingsBackup(Tintora& c) {
        settings.SetStepPropertiesFromEngine(c);
        brushBytes = c.customBrushBytes;
        patternBytes = c.patternBrushBytes;
        patternWidth = c.customPatternWidth;
        patternHeight = c.customPatternHeight;
        brushWidthHalf = c.customBrushWidthHalf;
    }
    // Good for one call only, since the buffers are moved out. The settings go back first, so that
    // the saved buffers and sizes have the last word.
    void Restore(Tintora& c) {
        settings.SetPropertiesFromStep(c);
        c.customBrushBytes = std::move(brushBytes);
        c.patternBrushBytes = std::move(patternBytes);
        c.customPatternWidth = patternWidth;
        c.customPatternHeight = patternHeight;
        c.customBrushWidthHalf = brushWidthHalf;
    }
};

}  // namespace

PaintUndoManager::PaintUndoManager() : id_(NextId()) {}

// A copy shares the canvas and the limits but starts without steps, snapshots or a cache folder.
// Its own id keeps its snapshot files apart from those of the original.
PaintUndoManager::PaintUndoManager(const PaintUndoManager& other)
    : BehaviourOf(other),
      paintEngine(other.paintEngine),
      stackDepth(other.stackDepth),
      snapshotFrequency(other.snapshotFrequency),
      id_(NextId()) {}

// Covers a manager that goes away without OnDestroy; erasing an id that is already gone does
// nothing. Snapshot files are not deleted here, but without a live id a later Awake treats them as
// leftovers.
PaintUndoManager::~PaintUndoManager() {
    LiveManagers().erase(id_);
}

Tintora* PaintUndoManager::Canvas() {
    return paintEngine.Get();
}

Tintora* PaintUndoManager::CanvasToRepaint() {
    if (doingWork) return nullptr;
    Tintora* canvas = Canvas();
    if (!canvas) Log::Error("TTR: PaintUndoManger Cant find paint engine!");
    return canvas;
}

void PaintUndoManager::Awake() {
    steps.clear();
    redoSteps.clear();
    undoSnapshots.clear();
    snapshotSteps_.clear();
    // Must come before ClearLeftoverSnapshots, which spares only the files of registered ids.
    LiveManagers().insert(id_);
    // A canvas found on this object is taken over completely, with undo switched on. One assigned
    // beforehand keeps its undoEnabled value, and gets this manager only if it has no controller
    // yet.
    if (!paintEngine) {
        if (Tintora* canvas = GetComponent<Tintora>()) {
            paintEngine = canvas;
            canvas->undoEnabled = true;
            canvas->undoController = this;
        } else {
            Log::Error("TTR: PaintUndoManger Cant find paint engine!");
        }
    } else if (!paintEngine->undoController) {
        paintEngine->undoController = this;
    }
    SetUpCacheFolder();
    ClearLeftoverSnapshots();
}

void PaintUndoManager::OnDestroy() {
    ClearSnapshots();
    LiveManagers().erase(id_);
}

void PaintUndoManager::SetUpCacheFolder() {
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    fs::path data = engine ? engine->Config().dataDir : fs::path();
    if (data.empty()) {
        std::error_code ec;
        // The process id in the folder name keeps runs side by side from sharing the temporary
        // folder.
        data = fs::temp_directory_path(ec) / ("makeover-battle-" + std::to_string(::getpid()));
        cacheFolder_ = data / "TTR_cashe";
        Log::Info("TTR: no data folder (in-memory run); undo snapshots go to " +
                  cacheFolder_.string());
    } else {
        cacheFolder_ = data / "TTR_cashe";
    }
    // A folder that already exists is no error. After a real failure the manager carries on:
    // writing snapshots fails with a warning, and undo repaints from the starting image.
    std::error_code ec;
    fs::create_directories(cacheFolder_, ec);
    if (ec)
        Log::Warning("TTR: can't create the snapshot folder " + cacheFolder_.string() + ": " +
                     ec.message());
}

void PaintUndoManager::ClearLeftoverSnapshots() {
    std::error_code ec;
    fs::directory_iterator it(cacheFolder_, ec);
    if (ec) return;
    std::vector<std::string> livePrefixes;
    for (std::uint64_t id : LiveManagers()) livePrefixes.push_back(FilePrefix(id));
    for (const fs::directory_entry& entry : it) {
        // Only our own kind of file, directly in the folder; never follow links.
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        const std::string name = entry.path().filename().string();
        // The length test has to come first: for a shorter name size() - 6 would wrap round to a
        // huge position, and compare would throw.
        if (name.size() < 6 || name.compare(name.size() - 6, 6, kExtension) != 0) continue;
        bool live = false;
        for (const std::string& prefix : livePrefixes)
            if (name.rfind(prefix, 0) == 0) live = true;
        if (!live) fs::remove(entry.path(), ec);
    }
}

void PaintUndoManager::AddStep(std::unique_ptr<UStep> step) {
    if (!step) {
        Log::Error("TTR: ERROR IN ADDING NEW STEP!");
        return;
    }
    // Compared as signed numbers, so a negative stackDepth refuses every step instead of turning
    // into a huge limit. With a depth of 2 the third step is dropped, and the two older ones and
    // the redo history stay as they are.
    if (static_cast<long long>(steps.size()) >= stackDepth) {
        stackFull = true;
        Log::Info("TTR: StackFull");
        return;
    }
    steps.push_back(std::move(step));
    // A new stroke ends the redo history: the undone strokes no longer follow from the image.
    redoSteps.clear();
    ++numberOfStepsSinceLastSnapshot;
    // With a frequency of 10 the tenth step triggers a snapshot; zero or less turns snapshots off.
    // MakeSnapshot resets the counter only when it succeeds, so after a failed write the next step
    // tries again.
    if (snapshotFrequency > 0 && numberOfStepsSinceLastSnapshot >= snapshotFrequency)
        MakeSnapshot();
}

// Leaves snapCounter running, so later snapshots do not reuse the names of deleted ones.
void PaintUndoManager::ClearSteps() {
    steps.clear();
    redoSteps.clear();
    ClearSnapshots();
    numberOfStepsSinceLastSnapshot = 0;
    stackFull = false;
}

// The pixels must already show every step in the stack, because steps.size() is recorded as what
// the image covers; callers therefore push the step first. The data goes to a ".part" file that is
// renamed when written, so a listed name does not stand for a half-written file. Any failure
// leaves both lists and the counter as they were.
void PaintUndoManager::MakeSnapshot() {
    Tintora* canvas = Canvas();
    if (!canvas) return;
    const std::string name = FilePrefix(id_) + std::to_string(snapCounter++) + kExtension;
    const fs::path file = cacheFolder_ / name;
    const fs::path partial = cacheFolder_ / (name + ".part");
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    // A negative size becomes 0 here rather than a huge unsigned number.
    header.width = static_cast<std::uint32_t>(std::max(canvas->texWidth, 0));
    header.height = static_cast<std::uint32_t>(std::max(canvas->texHeight, 0));
    header.byteCount = canvas->pixels.size();
    header.hash = Fnv1a(canvas->pixels.data(), canvas->pixels.size());
    {
        // The inner scope closes the stream, and so flushes it, before the rename.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(canvas->pixels.data()),
                  static_cast<std::streamsize>(canvas->pixels.size()));
        if (!out) {
            Log::Warning("TTR: can't write the undo snapshot " + file.string());
            std::error_code ec;
            fs::remove(partial, ec);
            return;
        }
    }
    std::error_code ec;
    fs::rename(partial, file, ec);
    if (ec) {
        Log::Warning("TTR: can't write the undo snapshot " + file.string() + ": " + ec.message());
        fs::remove(partial, ec);
        return;
    }
    undoSnapshots.push_back(name);
    snapshotSteps_.push_back(steps.size());
    ++totalSnaps;
    numberOfStepsSinceLastSnapshot = 0;
}

// All checks come before the canvas is touched, so a false result leaves its pixels as they were
// and the caller can fall back to another image.
bool PaintUndoManager::LoadSnapshot(const std::string& fileName) {
    Tintora* canvas = Canvas();
    if (!canvas) return false;
    std::ifstream in(cacheFolder_ / fileName, std::ios::binary);
    if (!in) return false;
    Header header{};
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    if (!in || std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return false;
    // The sizes are compared before the buffer is allocated, so a damaged byteCount can't ask for
    // a huge amount of memory.
    if (static_cast<int>(header.width) != canvas->texWidth ||
        static_cast<int>(header.height) != canvas->texHeight ||
        header.byteCount != canvas->pixels.size())
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(header.byteCount));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The file must end right after the pixels; trailing bytes count as damage just like missing
    // ones.
    if (!in || in.peek() != std::char_traits<char>::eof()) return false;
    if (Fnv1a(bytes.data(), bytes.size()) != header.hash) return false;
    canvas->pixels = std::move(bytes);
    return true;
}

// The error code is dropped on purpose: a file that is already gone is as good as deleted.
void PaintUndoManager::ClearSnapshot(const std::string& fileName) {
    std::error_code ec;
    fs::remove(cacheFolder_ / fileName, ec);
}

void PaintUndoManager::ClearSnapshots() {
    for (const std::string& name : undoSnapshots) ClearSnapshot(name);
    undoSnapshots.clear();
    snapshotSteps_.clear();
}

void PaintUndoManager::UndoLastStep() {
    Tintora* canvas = CanvasToRepaint();
    if (!canvas) return;
    // A stroke in progress becomes a step of its own first, so its paint is not lost.
    canvas->CommitUndoStep();
    if (steps.empty()) return;
    // Checked before anything moves between the stacks, so a refused undo changes neither of them.
    if (canvas->undoPixels.size() != canvas->pixels.size()) {
        Log::Error("TTR: the canvas has no starting image of its size; nothing to undo from");
        return;
    }
    // Makes CanvasToRepaint refuse a nested undo or redo. An early return added between here and
    // the reset at the end would block both for good.
    doingWork = true;
    // With 12 steps and a snapshot at 10, this undo leaves 11 steps, loads the snapshot and
    // replays only the step at index 10. Two undos later 9 steps remain, the snapshot covers too
    // many and is deleted, and all 9 are replayed from the next older image.
    redoSteps.push_back(std::move(steps.back()));
    steps.pop_back();
    // Snapshots taken after the remaining steps no longer apply.
    while (!snapshotSteps_.empty() && snapshotSteps_.back() > steps.size()) {
        ClearSnapshot(undoSnapshots.back());
        undoSnapshots.pop_back();
        snapshotSteps_.pop_back();
    }
    std::size_t from = 0;
    bool restored = false;
    if (!undoSnapshots.empty()) {
        if (LoadSnapshot(undoSnapshots.back())) {
            Log::Info("UNDO WITH SC");
            // The number of steps covered is also the index of the first step that the snapshot
            // lacks.
            from = snapshotSteps_.back();
            restored = true;
        } else {
            Log::Warning("TTR: the undo snapshot " +
                         (cacheFolder_ / undoSnapshots.back()).string() +
                         " is missing or damaged; repainting from the starting image");
            // One bad file discards the older snapshots as well, so later undos also start from
            // the starting image until a new snapshot is made.
            ClearSnapshots();
        }
    }
    if (!restored) {
        Log::Info("NO UNDO WITH SC");
        canvas->CopyUndoPixels(canvas->pixels);
    }
    UndoRedrawSteps(from);
    // Counts from the newest snapshot left: 11 steps with a snapshot at 10 give 1. The loop above
    // removed the snapshots that cover more than the remaining steps, so the difference can't go
    // below zero.
    numberOfStepsSinceLastSnapshot =
        static_cast<int>(steps.size() - (snapshotSteps_.empty() ? 0 : snapshotSteps_.back()));
    canvas->textureNeedsUpdate = true;
    doingWork = false;
}

void PaintUndoManager::RedoLastStep() {
    Tintora* canvas = CanvasToRepaint();
    if (!canvas) return;
    canvas->CommitUndoStep();  // a stroke in progress is a new step: it ends the redo history
    if (redoSteps.empty()) return;
    doingWork = true;
    // The undone step follows directly from the image as it stands, so one replay is enough and no
    // snapshot is loaded.
    std::unique_ptr<UStep> step = std::move(redoSteps.back());
    redoSteps.pop_back();
    Log::Info("Redo STEP EXEC");
    SettingsBackup backup(*canvas);
    RedrawStep(*step);
    backup.Restore(*canvas);
    // Goes back on the stack before MakeSnapshot, so that the recorded step count includes it.
    steps.push_back(std::move(step));
    ++numberOfStepsSinceLastSnapshot;
    if (snapshotFrequency > 0 && numberOfStepsSinceLastSnapshot >= snapshotFrequency)
        MakeSnapshot();
    canvas->textureNeedsUpdate = true;
    doingWork = false;
}

// One backup spans the whole run, since each step overwrites the settings of the one before. When
// fromStep equals the number of steps nothing is drawn, as the image already shows them all.
void PaintUndoManager::UndoRedrawSteps(std::size_t fromStep) {
    Tintora* canvas = Canvas();
    if (!canvas) return;
    SettingsBackup backup(*canvas);
    for (std::size_t i = fromStep; i < steps.size(); ++i) RedrawStep(*steps[i]);
    backup.Restore(*canvas);
}

// Needs a canvas, which the callers in this class check for first. It leaves the step's settings
// on the canvas, so the caller has to restore them.
void PaintUndoManager::RedrawStep(const UStep& step) {
    Tintora& c = *Canvas();
    step.SetPropertiesFromStep(c);
    if (step.brushTexture) {
        c.ReadCurrentCustomBrush();
        // Set after the brush is read, so that the sizes recorded in the step win.
        c.customBrushWidth = step.brushWidth;
        c.customBrushHeight = step.brushHeight;
    }
    if (step.patternTexture) c.ReadCurrentCustomPattern(step.patternTexture);

    // Lines take their own route even when they carry recorded operations; both line methods check
    // for those themselves.
    if (step.type == 4) {
        if (!step.touchCoordinates.empty())
            DrawMultiTouchLine(step);
        else
            DrawSingleTouchLine(step);
        return;
    }
    if (!step.paintRecords.empty()) {
        for (const PaintRecord& r : step.paintRecords) c.Perform(r);
        return;
    }
    // A step made without its operations (by hand): stamps at its positions, joined as a
    // pointer stroke would join them.
    const std::vector<engine::Vec2>& at = step.drawCoordinates;
    // Fills in only the operation, the two points and the brush size; the other fields of the
    // record keep their defaults.
    auto rec = [&](PaintOp op, engine::Vec2 from, engine::Vec2 to = {}) {
        PaintRecord r;
        r.op = op;
        r.from = from;
        r.to = to;
        r.brushSize = step.brushSize;
        c.Perform(r);
    };
    const bool rect = step.vectorBrushType == VectorBrush::Rectangular;
    const bool pattern =
        step.brushMode == BrushProperties::Pattern || step.drawMode == DrawMode::Pattern;
    for (std::size_t i = 0; i < at.size(); ++i) {
        // Points are joined only when they lie more than brushSize apart: with a size of 10, a gap
        // of 25 gets a line, while gaps of 8 or exactly 10 do not.
        const bool join =
            i > 0 && step.connectBrushStrokes &&
            engine::Vec2::Distance(at[i], at[i - 1]) > static_cast<float>(step.brushSize);
        switch (step.type) {
            case 0:
                rec(PaintOp::BrushStamp, at[i]);
                if (join) rec(PaintOp::BrushLine, at[i - 1], at[i]);
                break;
            case 1:
                if (pattern) {
                    // The rectangular shape counts only when drawMode is Pattern; a pattern that
                    // comes from brushMode alone is stamped as circles.
                    rec(rect && step.drawMode == DrawMode::Pattern ? PaintOp::PatternRectangle
                                                                   : PaintOp::PatternCircle,
                        at[i]);
                    if (join) rec(PaintOp::PatternLine, at[i - 1], at[i]);
                } else {
                    rec(rect ? PaintOp::Rectangle : PaintOp::Circle, at[i]);
                    if (join)
                        rec(rect ? PaintOp::RectangleLine : PaintOp::CircleLine, at[i - 1], at[i]);
                }
                break;
            case 2: {
                // The two flags select one of four fills, with the combined case tested first
                // because each single test would also match it. Every position starts a fill of
                // its own.
                PaintOp op = PaintOp::FloodFill;
                if (step.useTreshold && step.useMaskLayerOnly)
                    op = PaintOp::MaskThresholdFill;
                else if (step.useTreshold)
                    op = PaintOp::ThresholdFill;
                else if (step.useMaskLayerOnly)
                    op = PaintOp::MaskFill;
                rec(op, at[i]);
                break;
            }
            // Like type 0, but stamps are not joined however far apart they are.
            case 3:
                rec(PaintOp::BrushStamp, at[i]);
                break;
            default:
                break;
        }
    }
}

// Rebuilds the line as a circle at each point and a segment between neighbours: three points give
// three circles and two segments. A single point still leaves a dot.
void PaintUndoManager::DrawSingleTouchLine(const UStep& step) {
    Tintora& c = *Canvas();
    if (!step.paintRecords.empty()) {
        for (const PaintRecord& r : step.paintRecords) c.Perform(r);
        return;
    }
    const std::vector<engine::Vec2>& at = step.drawCoordinates;
    for (std::size_t i = 0; i < at.size(); ++i) {
        PaintRecord r;
        r.brushSize = step.brushSize;
        if (i > 0) {
            r.op = PaintOp::CoreLineBrush;
            r.from = at[i - 1];
            r.to = at[i];
            // The segment is given twice the brush size, so a brushSize of 8 makes 16, while the
            // circles carry the plain brushSize.
            r.size = 2 * step.brushSize;
            r.pattern = step.isPatternLine;
            c.Perform(r);
        }
        r.op = step.isPatternLine ? PaintOp::PatternCircle : PaintOp::Circle;
        r.from = at[i];
        c.Perform(r);
    }
}

// Each finger holds indices into the shared drawCoordinates. Indices 0, 2, 5 draw the segments 0-2
// and 2-5, and separate fingers are not connected. A finger with a single index draws nothing.
void PaintUndoManager::DrawMultiTouchLine(const UStep& step) {
    Log::Info("DRAW MULTI TOUCH LINE UNDO MANAGER!");
    Tintora& c = *Canvas();
    if (!step.paintRecords.empty()) {
        for (const PaintRecord& r : step.paintRecords) c.Perform(r);
        return;
    }
    for (const TouchCoordinates& finger : step.touchCoordinates) {
        for (std::size_t i = 1; i < finger.coordinatesIndex.size(); ++i) {
            const int a = finger.coordinatesIndex[i - 1], b = finger.coordinatesIndex[i];
            // A pair with an index outside the list is skipped, and the rest of the finger is
            // still drawn.
            if (a < 0 || b < 0 || static_cast<std::size_t>(a) >= step.drawCoordinates.size() ||
                static_cast<std::size_t>(b) >= step.drawCoordinates.size())
                continue;
            PaintRecord r;
            r.op = PaintOp::CoreLineBrush;
            r.from = step.drawCoordinates[static_cast<std::size_t>(a)];
            r.to = step.drawCoordinates[static_cast<std::size_t>(b)];
            r.brushSize = step.brushSize;
            r.size = 2 * step.brushSize;
            r.pattern = step.isPatternLine;
            c.Perform(r);
        }
    }
}

}  // namespace Tintora
