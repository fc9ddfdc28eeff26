#pragma once
// The engine's log: levelled lines to stderr, plus an in-memory record that tests can read.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    // Info is the game's plain progress line; Debug is engine chatter hidden by default on stderr.
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Turning the log off silences both stderr and the record.
    static void SetEnabled(bool enabled);
    static bool Enabled();
    static void SetEchoToStderr(bool echo);
    static void SetStderrLevel(LogLevel minimum);
    // A counter printed in front of each stderr line (the frame number), or none.
    static void SetFrameCounter(const long* counter);

    // The record keeps the newest lines (a few hundred thousand at most).
    static std::vector<LogEntry> Entries();
    static void Clear();
    static bool Contains(std::string_view substring);
    static std::size_t CountExact(std::string_view line);
    static std::size_t CountContaining(std::string_view substring);
};

}  // namespace engine
