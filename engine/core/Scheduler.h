#pragma once
// Runs the timed sequences and delayed calls of all behaviours, in a stable order (the order
// they were started), each resumed at most once per frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TimedSequence.h"

namespace engine {

class Engine;

class Scheduler {
public:
    explicit Scheduler(Engine& engine) : engine_(engine) {}
    ~Scheduler();

    SequenceHandle Start(Behaviour& owner, TimedSequence sequence);
    void Stop(SequenceHandle handle);
    void StopAll(const Behaviour& owner);
    bool IsRunning(SequenceHandle handle) const;
    int RunningCount() const;

    void AddDelayedCall(Behaviour& owner, std::string operation, double delay, double repeat);
    void CancelDelayedCalls(const Behaviour& owner, const std::string* operation);
    bool HasDelayedCall(const Behaviour& owner, const std::string& operation) const;
    // Forgets everything of an owner that is going away.
    void ForgetOwner(const Behaviour& owner);

    // Frame step 5: sequences waiting a frame, seconds or a condition; then due delayed calls.
    void ResumeAfterUpdate();
    // Frame step 8.
    void ResumeEndOfFrame();
    void Clear();

private:
    struct Running {
        std::uint64_t id;
        Ref<Behaviour> owner;
        const Behaviour* ownerKey;
        TimedSequence sequence;
        bool executing = false;
        bool stopRequested = false;
    };
    struct DelayedCall {
        Ref<Behaviour> owner;
        const Behaviour* ownerKey;
        std::string operation;
        double due;
        double repeat;  // <= 0: once
        std::uint64_t serial;
    };
    bool ReadyAfterUpdate(const WaitState& wait) const;
    // Resumes one sequence; false when it is gone afterwards.
    void Resume(std::uint64_t id);
    Running* Find(std::uint64_t id);
    void Sweep();

    Engine& engine_;
    std::vector<std::unique_ptr<Running>> running_;
    std::vector<DelayedCall> calls_;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextSerial_ = 1;
    int executingDepth_ = 0;
};

}  // namespace engine
