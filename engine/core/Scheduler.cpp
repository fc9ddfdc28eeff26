/*
 * Drives coroutines and timed operation calls that belong to behaviours, using the engine's clock.
 * Start stores a sequence under a fresh id and runs it to its first wait; ResumeAfterUpdate and
 * ResumeEndOfFrame later pick those whose wait is over and pass them to Resume. Resumed code may
 * itself start or stop sequences, so both passes collect ids first and look each one up again, and
 * Sweep erases dead entries only while no sequence is executing.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/time/FrameClock.h"

namespace engine {

namespace {
// Frame times are sums of fixed steps; a wait of exactly N steps must not need N + 1 frames.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

namespace detail {
double CurrentScaledTime() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->Clock().Time() : 0.0;
}
double CurrentUnscaledTime() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->Clock().UnscaledTime() : 0.0;
}
long CurrentFrame() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->Clock().FrameCount() : 0;
}
}  // namespace detail

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
    // Destroy frames first (their locals may hold handles), then forget the calls.
    for (auto& r : running_)
        if (!r->executing) r->sequence.Reset();
    running_.clear();
    calls_.clear();
}

// Treats a finished or stop-requested sequence as absent, so a stale id yields null.
Scheduler::Running* Scheduler::Find(std::uint64_t id) {
    for (auto& r : running_)
        if (r->id == id && r->sequence.Valid() && !r->stopRequested) return r.get();
    return nullptr;
}

SequenceHandle Scheduler::Start(Behaviour& owner, TimedSequence sequence) {
    if (!sequence.Valid()) return {};
    auto r = std::make_unique<Running>();
    r->id = nextId_++;
    r->owner = Ref<Behaviour>(&owner);
    // Only compared, never dereferenced, so entries can still be matched to an owner whose handle
    // already reads as null.
    r->ownerKey = &owner;
    r->sequence = std::move(sequence);
    const std::uint64_t id = r->id;
    running_.push_back(std::move(r));
    Resume(id);  // runs to its first wait, as a direct call would
    return SequenceHandle{id};
}

void Scheduler::Resume(std::uint64_t id) {
    Running* r = Find(id);
    if (!r) return;
    Behaviour* owner = r->owner.Get();
    if (!owner) {
        r->sequence.Reset();
        return;
    }
    // A coroutine frame must not be destroyed while it runs, so this flag makes Stop and StopAll
    // leave a request instead.
    r->executing = true;
    // Counts nesting: if sequence A starts B, the depth reaches 2; B's return to 1 sweeps nothing,
    // and entries are erased only when A brings it to 0.
    ++executingDepth_;
    auto handle = r->sequence.GetHandle();
    engine_.RunHook(*owner, "sequence", [&] { handle.resume(); });
    --executingDepth_;
    // `r` may have moved if the vector grew; find it again by id.
    for (auto& it : running_) {
        if (it->id != id) continue;
        it->executing = false;
        auto& promise = it->sequence.GetHandle().promise();
        if (promise.error) {
            // Rethrown only to get at the message for the log.
            try {
                std::rethrow_exception(promise.error);
            } catch (const std::exception& ex) {
                Log::Error("Exception in a sequence of " + (it->owner ? it->owner->Owner().Path() : std::string("?")) +
                           ": " + ex.what());
            } catch (...) {
                Log::Error("Unknown exception in a sequence of " +
                           (it->owner ? it->owner->Owner().Path() : std::string("?")));
            }
        }
        if (promise.finished || promise.error || it->stopRequested) it->sequence.Reset();
        break;
    }
    if (executingDepth_ == 0) Sweep();
}

void Scheduler::Sweep() {
    std::erase_if(running_, [](const auto& r) { return !r->executing && !r->sequence.Valid(); });
}

void Scheduler::Stop(SequenceHandle handle) {
    for (auto& r : running_) {
        if (r->id != handle.id) continue;
        if (r->executing)
            r->stopRequested = true;  // destroyed once it suspends
        else
            r->sequence.Reset();
    }
    if (executingDepth_ == 0) Sweep();
}

void Scheduler::StopAll(const Behaviour& owner) {
    for (auto& r : running_) {
        if (r->ownerKey != &owner) continue;
        if (r->executing)
            r->stopRequested = true;
        else
            r->sequence.Reset();
    }
    if (executingDepth_ == 0) Sweep();
}

// Turns false as soon as a stop is requested, even while the sequence is still executing.
bool Scheduler::IsRunning(SequenceHandle handle) const {
    for (const auto& r : running_)
        if (r->id == handle.id) return r->sequence.Valid() && !r->stopRequested;
    return false;
}

int Scheduler::RunningCount() const {
    int n = 0;
    for (const auto& r : running_) n += r->sequence.Valid() && !r->stopRequested;
    return n;
}

// A negative delay counts as zero, and even then the call waits for ResumeAfterUpdate. The serial
// identifies the entry and breaks ties between equal due times.
void Scheduler::AddDelayedCall(Behaviour& owner, std::string operation, double delay,
                               double repeat) {
    calls_.push_back({Ref<Behaviour>(&owner), &owner, std::move(operation),
                      engine_.Clock().Time() + std::max(0.0, delay), repeat, nextSerial_++});
}

// A null operation cancels everything the owner has queued.
void Scheduler::CancelDelayedCalls(const Behaviour& owner, const std::string* operation) {
    std::erase_if(calls_, [&](const DelayedCall& c) {
        return c.ownerKey == &owner && (!operation || c.operation == *operation);
    });
}

bool Scheduler::HasDelayedCall(const Behaviour& owner, const std::string& operation) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& c) {
        return c.ownerKey == &owner && c.operation == operation;
    });
}

void Scheduler::ForgetOwner(const Behaviour& owner) {
    StopAll(owner);
    CancelDelayedCalls(owner, nullptr);
}

bool Scheduler::ReadyAfterUpdate(const WaitState& wait) const {
    const long frame = engine_.Clock().FrameCount();
    if (wait.frameSet >= frame) return false;  // never in the frame the wait began
    switch (wait.kind) {
        case WaitKind::Frame: return true;
        // A wait until 2.0 is ready at a clock of 1.9999995, because the added 1e-6 carries it
        // past 2.0.
        case WaitKind::Seconds: return engine_.Clock().Time() + kTimeEpsilon >= wait.until;
        case WaitKind::Realtime: return engine_.Clock().UnscaledTime() + kTimeEpsilon >= wait.until;
        case WaitKind::Until: return true;  // the condition is tested by the caller
        // End-of-frame waits land here and are left to ResumeEndOfFrame.
        default: return false;
    }
}

void Scheduler::ResumeAfterUpdate() {
    std::vector<std::uint64_t> due;
    for (const auto& r : running_) {
        if (!r->sequence.Valid() || r->stopRequested || r->executing) continue;
        if (ReadyAfterUpdate(r->sequence.GetHandle().promise().wait)) due.push_back(r->id);
    }
    for (std::uint64_t id : due) {
        Running* r = Find(id);
        if (!r || r->executing) continue;
        const WaitState& wait = r->sequence.GetHandle().promise().wait;
        if (!ReadyAfterUpdate(wait)) continue;
        if (wait.kind == WaitKind::Until) {
            bool holds = false;
            Behaviour* owner = r->owner.Get();
            if (!owner) continue;
            // An empty condition counts as not holding, so such a wait goes on.
            engine_.RunHook(*owner, "sequence condition", [&] { holds = wait.condition && wait.condition(); });
            if (!holds) continue;
        }
        Resume(id);
    }

    // Delayed calls due by now, earliest first.
    const double now = engine_.Clock().Time() + kTimeEpsilon;
    std::vector<std::uint64_t> serials;
    std::vector<std::pair<double, std::uint64_t>> order;
    for (const auto& c : calls_)
        if (c.due <= now) order.emplace_back(c.due, c.serial);
    // Pairs compare by due time, then by serial, so calls due at the same moment run in the order
    // they were added.
    std::sort(order.begin(), order.end());
    for (const auto& [dueAt, serial] : order) {
        auto it = std::find_if(calls_.begin(), calls_.end(),
                               [&](const DelayedCall& c) { return c.serial == serial; });
        // An earlier call in this pass may have cancelled this one.
        if (it == calls_.end()) continue;
        Ref<Behaviour> owner = it->owner;
        const std::string operation = it->operation;
        // Updated before the call, so an operation can cancel its own repetition. Adding to the
        // old due time avoids drift, and a late call runs once per pass: due 1.0, repeat 0.5,
        // clock 2.2 runs now and moves to 1.5 for the next pass.
        if (it->repeat > 0)
            it->due += it->repeat;
        else
            calls_.erase(it);
        Behaviour* b = owner.Get();
        if (!b) continue;
        bool found = false;
        engine_.RunHook(*b, "delayed call", [&] { found = b->CallOperation(operation, {}); });
        if (!found)
            Log::Error("Trying to Invoke method: " + b->TypeName() + "." + operation +
                       " couldn't be called.");
    }
    std::erase_if(calls_, [](const DelayedCall& c) { return !c.owner; });
}

void Scheduler::ResumeEndOfFrame() {
    // Each id is listed once, so a sequence that waits for the end of the frame again is not
    // resumed twice in this pass. There is no frame test as in ReadyAfterUpdate: a wait begun
    // earlier in this frame ends in it.
    std::vector<std::uint64_t> due;
    for (const auto& r : running_)
        if (r->sequence.Valid() && !r->stopRequested && !r->executing &&
            r->sequence.GetHandle().promise().wait.kind == WaitKind::EndOfFrame)
            due.push_back(r->id);
    for (std::uint64_t id : due) {
        Running* r = Find(id);
        if (r && r->sequence.GetHandle().promise().wait.kind == WaitKind::EndOfFrame) Resume(id);
    }
}

}  // namespace engine
