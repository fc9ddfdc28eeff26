/*
 * Keeps one process-wide log state behind a mutex: a written line goes into a bounded in-memory
 * record and then, if echo and level allow, to stderr. The settings and the record queries take
 * the same lock, so a query never sees a half-made change. Switching the log off stops new lines,
 * but earlier entries stay and can still be queried.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace engine {

namespace {
constexpr std::size_t kMaxEntries = 200000;

struct LogState {
    std::mutex mutex;
    std::deque<LogEntry> entries;
    bool enabled = true;
    bool echo = true;
    LogLevel stderrLevel = LogLevel::Info;
    const long* frame = nullptr;
};

// A function-local static is built on first use, so logging works even during another file's
// static initialisation.
LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.enabled) return;
    // The oldest line makes room once the limit is reached. Recording comes before the stderr
    // level test, so with the default Info threshold a Debug line is recorded but not printed.
    if (s.entries.size() >= kMaxEntries) s.entries.pop_front();
    s.entries.push_back({level, std::string(text)});
    if (s.echo && level >= s.stderrLevel) {
        // The counter is read through the pointer at each printed line, so it must live as long as
        // it is registered; null drops the prefix. The explicit length is needed because a
        // string_view need not end in a null.
        if (s.frame)
            std::fprintf(stderr, "[%ld] %s: %.*s\n", *s.frame, LevelName(level),
                         static_cast<int>(text.size()), text.data());
        else
            std::fprintf(stderr, "%s: %.*s\n", LevelName(level), static_cast<int>(text.size()),
                         text.data());
    }
}

void Log::SetEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().enabled = enabled;
}
bool Log::Enabled() {
    std::lock_guard lock(State().mutex);
    return State().enabled;
}
void Log::SetEchoToStderr(bool echo) {
    std::lock_guard lock(State().mutex);
    State().echo = echo;
}
void Log::SetStderrLevel(LogLevel minimum) {
    std::lock_guard lock(State().mutex);
    State().stderrLevel = minimum;
}
void Log::SetFrameCounter(const long* counter) {
    std::lock_guard lock(State().mutex);
    State().frame = counter;
}

std::vector<LogEntry> Log::Entries() {
    std::lock_guard lock(State().mutex);
    return {State().entries.begin(), State().entries.end()};
}
void Log::Clear() {
    std::lock_guard lock(State().mutex);
    State().entries.clear();
}
// Takes no lock here: CountContaining locks, and std::mutex must not be locked twice by one
// thread.
bool Log::Contains(std::string_view substring) { return CountContaining(substring) > 0; }
std::size_t Log::CountExact(std::string_view line) {
    std::lock_guard lock(State().mutex);
    std::size_t n = 0;
    for (const auto& e : State().entries) n += (e.text == line);
    return n;
}
std::size_t Log::CountContaining(std::string_view substring) {
    std::lock_guard lock(State().mutex);
    std::size_t n = 0;
    for (const auto& e : State().entries) n += (e.text.find(substring) != std::string::npos);
    return n;
}

}  // namespace engine
