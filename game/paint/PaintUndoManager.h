#pragma once
// Undo and redo of strokes. Steps stack up as strokes end; undoing restores an image (the
// latest snapshot file that the remaining steps cover, else the canvas's starting image) and
// repaints the remaining steps. Snapshot files live in "TTR_cashe" under the data folder.

#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/paint/UStep.h"

namespace Tintora {

class Tintora;

class PaintUndoManager : public engine::BehaviourOf<PaintUndoManager> {
public:
    PaintUndoManager();
    PaintUndoManager(const PaintUndoManager& other);
    ~PaintUndoManager() override;

    engine::Ref<Tintora> paintEngine;
    bool doingWork = false;
    std::vector<std::unique_ptr<UStep>> steps;      // a stack: the back is the newest
    std::vector<std::unique_ptr<UStep>> redoSteps;  // a stack: the back is the last undone
    int stackDepth = INT_MAX;
    bool stackFull = false;
    std::vector<std::string> undoSnapshots;  // file names, newest last
    int snapshotFrequency = 10;
    int totalSnaps = 0;
    int snapCounter = 0;
    int numberOfStepsSinceLastSnapshot = 0;

    void Awake() override;
    void OnDestroy() override;

    void AddStep(std::unique_ptr<UStep> step);
    void ClearSteps();
    void UndoLastStep();
    void RedoLastStep();

    // The folder the snapshot files go to.
    const std::filesystem::path& CacheFolder() const { return cacheFolder_; }
    // Steps each snapshot covers (parallel to undoSnapshots).
    const std::vector<std::size_t>& SnapshotStepCounts() const { return snapshotSteps_; }

    void MakeSnapshot();
    bool LoadSnapshot(const std::string& fileName);
    void ClearSnapshot(const std::string& fileName);
    void ClearSnapshots();
    void UndoRedrawSteps(std::size_t fromStep);
    void DrawSingleTouchLine(const UStep& step);
    void DrawMultiTouchLine(const UStep& step);

private:
    void SetUpCacheFolder();
    void ClearLeftoverSnapshots();
    void RedrawStep(const UStep& step);
    Tintora* Canvas();
    // The canvas an undo or redo repaints; null while one is running, and null (logged) when the
    // manager has none.
    Tintora* CanvasToRepaint();

    std::filesystem::path cacheFolder_;
    std::vector<std::size_t> snapshotSteps_;
    std::uint64_t id_ = 0;
};

}  // namespace Tintora
