#pragma once
// The persistent key-value store: integer and text values in an SQLite file.
//
// Writes stay in memory until Save(), which commits all of them in one transaction, so a
// killed process never leaves a half-written store. The file holds one table
//   settings(key TEXT PRIMARY KEY, value NOT NULL)
// with integers stored as SQLite integers and text as SQLite text.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

class SettingsStore {
public:
    // Opens the store file, creating it (and its folder) when missing. A file that is not a
    // valid store is logged, moved aside under a new name and replaced by a fresh store.
    explicit SettingsStore(std::filesystem::path file);
    // A store that lives only in memory (tests, or when the data folder cannot be written).
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool HasKey(std::string_view key) const;
    // Reading a key that holds the other kind behaves as absent for that kind (and is logged).
    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    bool HasInt(std::string_view key) const;
    bool HasString(std::string_view key) const;

    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Commits every pending write in one transaction. False (and logged) when it fails; the
    // pending writes are then kept for the next attempt.
    bool Save();
    bool HasUnsavedChanges() const;

    // How long a Save (or the open) waits for another process, such as the sqlite3 tool, to
    // release the file before giving up.
    void SetBusyTimeout(std::chrono::milliseconds timeout);

    const std::filesystem::path& File() const { return file_; }
    // Where a damaged file was moved to at open, if that happened.
    const std::optional<std::filesystem::path>& SetAsideFile() const { return setAside_; }

private:
    using Value = std::variant<long long, std::string>;
    struct Pending {
        std::optional<Value> value;  // nullopt: delete the key
    };

    // Why a file could not be used: it is not a valid store (set it aside), or it could not
    // be read at all (leave it alone).
    enum class Problem { None, Damaged, Unusable };
    struct Outcome {
        Problem problem = Problem::None;
        std::string reason;
    };

    void OpenOrRecover();
    bool OpenDatabase();
    void CloseDatabase();
    Outcome CheckAndPrepare();
    Outcome LoadAll();
    bool SetAside(std::string_view reason);
    void FallBackToMemory();
    bool Commit(std::string& error);
    void Put(std::string_view key, Value value);
    const Value* Find(std::string_view key) const;

    std::filesystem::path file_;
    bool inMemory_ = false;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;     // committed and pending, merged
    std::map<std::string, Pending, std::less<>> pending_;  // not yet saved
    bool deleteAllPending_ = false;
    std::optional<std::filesystem::path> setAside_;
    std::chrono::milliseconds busyTimeout_{2000};
    // Keys already reported as read with the wrong kind, so a per-frame read logs only once.
    mutable std::set<std::string, std::less<>> loggedNotInt_;
    mutable std::set<std::string, std::less<>> loggedNotText_;
};

}  // namespace engine
