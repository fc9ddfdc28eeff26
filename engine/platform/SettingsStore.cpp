/*
 * Keeps integer and text settings in memory and writes changes to a SQLite table in batches.
 * Construction opens the file, checks it and reads its rows into values_; a damaged file is
 * renamed out of the way and a fresh one made, while a file that can't be used for another reason
 * leaves the store in memory only. After that, reads go to values_ alone, and setters change
 * values_ at once and note the change in pending_ or deleteAllPending_. Save applies those notes
 * in one transaction and drops them only on success, so changes must be saved before the store is
 * destroyed.
 */
#include "engine/platform/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <ctime>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

// Journalling: the classic rollback journal (journal_mode=DELETE), not WAL. Whenever no Save
// is running the store is one self-contained file, so a person can copy it, or edit it with
// the sqlite3 tool, without -wal/-shm companions that must travel with it; WAL's concurrent
// readers buy nothing for a handful of small saves per session. A process killed during a
// Save leaves a hot journal that the next opener rolls back, so the file is always either
// before or after a whole Save. synchronous=EXTRA syncs the journal, the file and, after the
// journal is deleted (the moment of commit), its folder: a Save that returned true survives a
// kill and a power loss.

namespace engine {

namespace {

// The value column has no declared type on purpose: SQLite then stores the integer 5 and the text
// "5" as they are, where a TEXT column would turn both into text. CheckAndPrepare demands this
// same shape, so change the two together or a store made here is set aside at the next start.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value NOT NULL)";
// Relies on key being the whole primary key, which CheckAndPrepare verifies for a table it did not
// create. An existing row keeps its key and only its value is replaced.
constexpr const char* kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteKey = "DELETE FROM settings WHERE key = ?1";

struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// A file that SQLite itself calls damaged; any other error (locked, I/O, permissions) says
// nothing about the file's content, so such a file must be left alone.
bool IsDamageCode(int rc) {
    // The connection reports extended codes, which carry the primary code in the low byte:
    // SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff gives 11, SQLITE_CORRUPT. Comparing the full
    // code would miss such cases.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// For log and error text only: quotes inside the text are not escaped, so the result is not fit
// for building SQL.
std::string Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

std::string PathText(const std::filesystem::path& path) {
    return Quote(path.string());
}

std::string Upper(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters: std::toupper is undefined for negative values, which
    // bytes of non-ASCII text have where char is signed.
    for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return Upper(a) == Upper(b);
}

// SQLite's column affinity rules, from the declared type.
enum class Affinity { Integer, Text, Blob, Real, Numeric };

// The order of the tests is part of SQLite's rules: "FLOATING POINT" contains "INT", so it is
// Integer and not Real. A column without a type counts as Blob, the affinity that converts
// nothing.
Affinity AffinityOf(std::string_view declared) {
    const std::string type = Upper(declared);
    const auto has = [&](const char* part) { return type.find(part) != std::string::npos; };
    if (has("INT")) return Affinity::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return Affinity::Text;
    if (has("BLOB") || type.empty()) return Affinity::Blob;
    if (has("REAL") || has("FLOA") || has("DOUB")) return Affinity::Real;
    return Affinity::Numeric;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    // The text is fetched before its length because sqlite3_column_text may convert the value, and
    // sqlite3_column_bytes then measures the converted form. Using that length keeps zero bytes
    // inside a value; SQL NULL becomes an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// The integrity check can list hundreds of pages; the first few lines, on one line, are enough.
std::string OneLine(std::string_view text) {
    constexpr std::size_t kMaxLength = 160;
    std::string out;
    for (const char ch : text) {
        // The limit is tested before each character, so the result can pass it slightly: at 159
        // characters a line break adds two, making 161, and the dots bring it to 164.
        if (out.size() >= kMaxLength) {
            out += "...";
            break;
        }
        if (ch == '\n')
            out += "; ";
        else
            out += ch;
    }
    return out;
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    if (std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local) == 0) return "unknown";
    return buffer;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    // Looks at the link itself and not at its target, so a dangling symbolic link also counts as
    // an existing entry.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Appends to the file name with no separator, as SQLite names its companions: "settings.db" with
// "-wal" gives "settings.db-wal", where operator/= would give a path inside a folder.
std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path out = path;
    out += std::string(suffix);
    return out;
}

// SQLite's companion files, which belong to the database next to them.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    OpenOrRecover();
}

// A store without a file: inMemory_ keeps Save away from the database, and the getters and setters
// work as usual.
SettingsStore::SettingsStore() : inMemory_(true) {}

// Destruction does not save. A caller that wants its last changes kept has to call Save first.
SettingsStore::~SettingsStore() {
    if (HasUnsavedChanges() && !inMemory_)
        Log::Debug("Settings: closing " + PathText(file_) + " with unsaved changes dropped");
    CloseDatabase();
}

void SettingsStore::SetBusyTimeout(std::chrono::milliseconds timeout) {
    // Remembered even without an open database, since OpenDatabase applies the stored value to the
    // connection it makes.
    busyTimeout_ = timeout;
    if (db_) sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_.count()));
}

// Ends in one of two states: a checked database with its rows loaded, or memory only. Failures are
// logged and not returned, so the constructor gives a usable store either way.
void SettingsStore::OpenOrRecover() {
    std::error_code ec;
    const std::filesystem::path folder = file_.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            Log::Error("Settings: cannot create the folder " + PathText(folder) + " (" +
                       ec.message() + "); settings will not be kept after this run");
            FallBackToMemory();
            return;
        }
    }
    // A missing file also sets ec, but the answer is then false and opening goes on to create it.
    if (std::filesystem::is_directory(file_, ec)) {
        Log::Error("Settings: " + PathText(file_) +
                   " is a folder, not a file; settings will not be kept after this run");
        FallBackToMemory();
        return;
    }

    // The second round exists only for the fresh file made after a damaged one was set aside. If
    // that one fails its checks as well, the store gives up and stays in memory, so at most one
    // file is moved per start.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!OpenDatabase()) {
            FallBackToMemory();
            return;
        }
        const Outcome outcome = CheckAndPrepare();
        if (outcome.problem == Problem::None) {
            Log::Info("Settings: opened " + PathText(file_) + " with " +
                      std::to_string(values_.size()) + " keys");
            return;
        }
        // The file must be closed before SetAside renames it, and rows from a partly read file
        // must not leak into the fresh store.
        CloseDatabase();
        values_.clear();
        if (outcome.problem == Problem::Unusable || attempt > 0) {
            Log::Error("Settings: cannot use " + PathText(file_) + " (" + outcome.reason +
                       "); settings will not be kept after this run");
            FallBackToMemory();
            return;
        }
        if (!SetAside(outcome.reason)) {
            FallBackToMemory();
            return;
        }
    }
}

// Success says little about the content, because SQLite reads the file lazily; a file full of
// garbage is first noticed by CheckAndPrepare. A failure here therefore never leads to the file
// being set aside.
bool SettingsStore::OpenDatabase() {
    // An absolute path never starts with "file:", so SQLite cannot read it as a URI.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(file_, ec);
    if (ec) absolute = file_;
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(absolute.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands out a handle even when opening fails; it holds the error message and
    // still has to be closed. Without one, closing null does nothing.
    if (rc != SQLITE_OK) {
        const std::string error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        Log::Error("Settings: cannot open " + PathText(file_) + " (" + error +
                   "); settings will not be kept after this run");
        return false;
    }
    db_ = db;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_.count()));
    return true;
}

void SettingsStore::CloseDatabase() {
    // May be called twice in a row: OpenOrRecover closes a failing database, and FallBackToMemory
    // then closes again.
    if (!db_) return;
    // Every statement is finalised by its owner, so the plain close succeeds; a transaction
    // left open by a failed Save was rolled back already, and close would roll it back anyway.
    if (sqlite3_close(db_) != SQLITE_OK) {
        Log::Warning("Settings: closing " + PathText(file_) + ": " + sqlite3_errmsg(db_));
        // The plain close refuses while a statement is still alive. The v2 form accepts that and
        // frees the connection once the last statement is finalised.
        sqlite3_close_v2(db_);
    }
    db_ = nullptr;
}

void SettingsStore::FallBackToMemory() {
    CloseDatabase();
    values_.clear();
    inMemory_ = true;
}

// Goes from reading to writing: nothing is changed until the integrity check and the table's shape
// have passed, so a foreign or broken file is refused as it was found. The outcome decides its
// fate: Damaged lets OpenOrRecover move the file aside, Unusable leaves it in place. The blocks
// finalise their statements before the next step and before any close.
SettingsStore::Outcome SettingsStore::CheckAndPrepare() {
    const auto failure = [this](int rc, std::string what) {
        Outcome out;
        out.problem = IsDamageCode(rc) ? Problem::Damaged : Problem::Unusable;
        out.reason = std::move(what) + ": " + sqlite3_errmsg(db_);
        return out;
    };
    const auto prepare = [this](const char* sql, Statement& stmt) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr);
        // Ownership is taken before the caller looks at the code; on an error raw is null, which
        // the pointer simply holds.
        stmt.reset(raw);
        return rc;
    };

    // The first read of the file: garbage bytes and broken pages show up here.
    {
        Statement check;
        int rc = prepare("PRAGMA quick_check", check);
        if (rc != SQLITE_OK) return failure(rc, "reading the file failed");
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return failure(rc, "checking the file failed");
        const std::string verdict = ColumnText(check.get(), 0);
        if (verdict != "ok")
            return {Problem::Damaged, "the integrity check says: " + OneLine(verdict)};
    }

    bool hasTable = false;
    {
        Statement objects;
        // SQLite ignores case in table names, so "Settings" has to be found too. Views and indexes
        // share the same names and would make the later CREATE TABLE fail or do nothing useful,
        // hence the look at the type.
        int rc = prepare(
            "SELECT type, name FROM sqlite_schema WHERE name = 'settings' COLLATE NOCASE", objects);
        if (rc != SQLITE_OK) return failure(rc, "reading the schema failed");
        rc = sqlite3_step(objects.get());
        if (rc == SQLITE_ROW) {
            const std::string type = ColumnText(objects.get(), 0);
            if (type != "table") return {Problem::Damaged, "\"settings\" is a " + type};
            hasTable = true;
        } else if (rc != SQLITE_DONE) {
            return failure(rc, "reading the schema failed");
        }
    }

    if (hasTable) {
        Statement columns;
        int rc = prepare("PRAGMA table_info(settings)", columns);
        if (rc != SQLITE_OK) return failure(rc, "reading the settings table failed");
        int count = 0;
        bool keyOk = false;
        bool valueOk = false;
        while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
            ++count;
            const std::string name = ColumnText(columns.get(), 1);
            const Affinity affinity = AffinityOf(ColumnText(columns.get(), 2));
            // This is the column's position within the primary key, counted from 1, or 0 when it
            // isn't part of it. A key made of both columns gives value a 2 and is refused, as the
            // upsert needs key to be unique by itself.
            const int pk = sqlite3_column_int(columns.get(), 5);
            // Text keys need a text (or untyped) primary key; the value column must keep each
            // value's own kind, which only an untyped column does.
            if (EqualsNoCase(name, "key"))
                keyOk = pk == 1 && (affinity == Affinity::Text || affinity == Affinity::Blob);
            else if (EqualsNoCase(name, "value"))
                valueOk = pk == 0 && affinity == Affinity::Blob;
        }
        if (rc != SQLITE_DONE) return failure(rc, "reading the settings table failed");
        if (count != 2 || !keyOk || !valueOk)
            return {Problem::Damaged, "the \"settings\" table does not have the expected columns"};
    } else {
        Statement others;
        // The underscore is escaped because LIKE treats a bare one as any character: a user's
        // table named "sqlitexdata" would otherwise be taken for one of SQLite's internal tables
        // and not counted.
        int rc = prepare(
            "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
            "'sqlite\\_%' ESCAPE '\\'",
            others);
        if (rc != SQLITE_OK || (rc = sqlite3_step(others.get())) != SQLITE_ROW)
            return failure(rc, "reading the schema failed");
        // An empty database is simply a new store; a database of other tables is someone
        // else's file, which must not be written into.
        if (sqlite3_column_int(others.get(), 0) > 0)
            return {Problem::Damaged, "it has no \"settings\" table"};
    }

    {
        Statement mode;
        int rc = prepare("PRAGMA journal_mode = DELETE", mode);
        if (rc == SQLITE_OK) rc = sqlite3_step(mode.get());
        if (rc != SQLITE_ROW) return failure(rc, "setting the journal mode failed");
        const std::string result = ColumnText(mode.get(), 0);
        if (result != "delete")
            Log::Warning("Settings: " + PathText(file_) + " stays in journal mode " + result);
    }
    char* message = nullptr;
    int rc = sqlite3_exec(db_, "PRAGMA synchronous = EXTRA", nullptr, nullptr, &message);
    // The message is freed on success too, when it is null and this does nothing. The failure text
    // comes from the connection itself.
    sqlite3_free(message);
    if (rc != SQLITE_OK) return failure(rc, "setting the sync mode failed");

    if (!hasTable) {
        rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, &message);
        sqlite3_free(message);
        if (rc != SQLITE_OK) return failure(rc, "creating the settings table failed");
    }
    return LoadAll();
}

// Rebuilds values_ from the table. Rows of a kind the store can't represent are skipped with a
// warning but stay in the file, so they survive until their key is set or deleted; an error midway
// empties the map again, so no partial set is used.
SettingsStore::Outcome SettingsStore::LoadAll() {
    values_.clear();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &raw, nullptr);
    const Statement rows(raw);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(rows.get());
        if (rc != SQLITE_ROW) break;
        // SQLite allows NULL in a TEXT primary key, so such a row can exist in a table that passed
        // the column check.
        if (sqlite3_column_type(rows.get(), 0) == SQLITE_NULL) {
            Log::Warning("Settings: " + PathText(file_) + " has a row without a key; ignored");
            continue;
        }
        std::string key = ColumnText(rows.get(), 0);
        switch (sqlite3_column_type(rows.get(), 1)) {
            case SQLITE_INTEGER: {
                const long long value = sqlite3_column_int64(rows.get(), 1);
                if (value < INT_MIN || value > INT_MAX)
                    Log::Warning("Settings: " + Quote(key) + " holds " + std::to_string(value) +
                                 ", beyond the integer range; it reads as " +
                                 std::to_string(value < INT_MIN ? INT_MIN : INT_MAX));
                // The full 64-bit value is kept and only GetInt narrows it: a stored 3000000000
                // reads as 2147483647, while the row itself stays unchanged unless the key is set
                // again.
                values_.insert_or_assign(std::move(key), value);
                break;
            }
            case SQLITE_TEXT:
                values_.insert_or_assign(std::move(key), ColumnText(rows.get(), 1));
                break;
            case SQLITE_FLOAT:
                Log::Warning("Settings: " + Quote(key) +
                             " holds a real number, neither an integer nor text; ignored");
                break;
            case SQLITE_BLOB:
                Log::Warning("Settings: " + Quote(key) +
                             " holds binary data, neither an integer nor text; ignored");
                break;
            default:
                Log::Warning("Settings: " + Quote(key) + " holds no value; ignored");
                break;
        }
    }
    // Also reached when the prepare failed: the loop is then skipped and rc still holds that
    // error.
    if (rc != SQLITE_DONE) {
        values_.clear();
        Outcome out;
        out.problem = IsDamageCode(rc) ? Problem::Damaged : Problem::Unusable;
        out.reason = std::string("reading the settings failed: ") + sqlite3_errmsg(db_);
        return out;
    }
    return {};
}

// Renames the file and its companions to one new base name, so that they still belong together and
// can be examined later. False means the caller must not open a fresh store at this path.
bool SettingsStore::SetAside(std::string_view reason) {
    const std::filesystem::path base = WithSuffix(file_, ".damaged-" + TimeStamp());
    std::filesystem::path target = base;
    const auto taken = [](const std::filesystem::path& candidate) {
        if (Exists(candidate)) return true;
        for (const char* companion : kCompanions)
            if (Exists(WithSuffix(candidate, companion))) return true;
        return false;
    };
    // On POSIX a rename silently replaces its target, so a free name is sought first, companions
    // included. If the base name is taken, "-2" is tried, then "-3", and so on.
    for (int counter = 2; taken(target); ++counter) {
        std::string suffix = "-";  // built in two steps: g++ 12 misreads "-" + to_string at -O3
        suffix += std::to_string(counter);
        target = WithSuffix(base, suffix);
    }

    std::error_code ec;
    std::filesystem::rename(file_, target, ec);
    if (ec) {
        Log::Error("Settings: " + PathText(file_) + " is not a valid settings store (" +
                   std::string(reason) + ") and cannot be moved aside (" + ec.message() +
                   "); it is left untouched and settings will not be kept after this run");
        return false;
    }
    // A journal left next to the damaged file belongs to it: replayed into the fresh store it
    // would write the old pages over it.
    for (const char* companion : kCompanions) {
        const std::filesystem::path from = WithSuffix(file_, companion);
        if (!Exists(from)) continue;
        std::filesystem::rename(from, WithSuffix(target, companion), ec);
        if (ec) {
            Log::Error("Settings: cannot move " + PathText(from) + " aside (" + ec.message() +
                       "); settings will not be kept after this run");
            return false;
        }
    }
    setAside_ = target;
    Log::Error("Settings: " + PathText(file_) + " is not a valid settings store (" +
               std::string(reason) + "); moved it to " + PathText(target) +
               " and started a fresh store");
    return true;
}

bool SettingsStore::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

// Looks at the stored kind only, so a number beyond the int range still counts as an integer here.
bool SettingsStore::HasInt(std::string_view key) const {
    const Value* value = Find(key);
    return value && std::holds_alternative<long long>(*value);
}

bool SettingsStore::HasString(std::string_view key) const {
    const Value* value = Find(key);
    return value && std::holds_alternative<std::string>(*value);
}

// No conversion between kinds: text such as "12" gives the default, not 12. HasKey can therefore
// be true while the default is returned.
int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    const Value* value = Find(key);
    if (!value) return defaultValue;
    if (const auto* number = std::get_if<long long>(value))
        return static_cast<int>(std::clamp<long long>(*number, INT_MIN, INT_MAX));
    // Warns once per key, since a getter may be called very often. GetString keeps its own set, so
    // the two directions are tracked apart.
    if (loggedNotInt_.find(key) == loggedNotInt_.end()) {
        loggedNotInt_.emplace(key);
        Log::Warning("Settings: " + Quote(key) + " holds text, read as an integer; using " +
                     std::to_string(defaultValue));
    }
    return defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* value = Find(key);
    if (!value) return std::string(defaultValue);
    if (const auto* text = std::get_if<std::string>(value)) return *text;
    if (loggedNotText_.find(key) == loggedNotText_.end()) {
        loggedNotText_.emplace(key);
        Log::Warning("Settings: " + Quote(key) + " holds an integer, read as text; using " +
                     Quote(defaultValue));
    }
    return std::string(defaultValue);
}

// Updates both views of a key: values_, which the getters read, and pending_, which Save writes.
// Changing only one would let the running game and the file drift apart.
void SettingsStore::Put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
    // Only the last change per key is kept: setting "a" to 1 and then to 2 writes a single row
    // holding 2, and setting a key after deleting it turns the pending deletion into a write.
    auto pending = pending_.find(key);
    if (pending == pending_.end())
        pending_.emplace(std::string(key), Pending{std::move(value)});
    else
        pending->second.value = std::move(value);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    Put(key, Value{static_cast<long long>(value)});
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    Put(key, Value{std::string(value)});
}

// An empty optional in pending_ means "delete this row". It is recorded even when values_ lacks
// the key, because the file may hold a row that LoadAll skipped, such as a real number.
void SettingsStore::DeleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    auto pending = pending_.find(key);
    if (pending == pending_.end())
        pending_.emplace(std::string(key), Pending{std::nullopt});
    else
        pending->second.value.reset();
}

void SettingsStore::DeleteAll() {
    values_.clear();
    // Earlier changes are pointless once every row goes, and keeping them would bring their keys
    // back, as Commit clears the table before it applies pending_. Changes made after this call
    // are collected anew and survive: DeleteAll followed by setting "b" leaves just "b".
    pending_.clear();
    deleteAllPending_ = true;
}

bool SettingsStore::HasUnsavedChanges() const {
    return deleteAllPending_ || !pending_.empty();
}

// All or nothing: on failure the notes stay, so calling again retries the whole batch. A store in
// memory only has nothing to write, so it drops the notes and returns true.
bool SettingsStore::Save() {
    if (!HasUnsavedChanges()) return true;
    if (!inMemory_) {
        std::string error;
        if (!Commit(error)) {
            // Autocommit is off only while a transaction is open. It is already on when BEGIN
            // itself failed or SQLite rolled back by itself, and a ROLLBACK would then be an
            // error. Commit has returned by now, so its statements are finalised and its error
            // text is already copied.
            if (!sqlite3_get_autocommit(db_))
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            Log::Error("Settings: saving " + PathText(file_) + " failed (" + error +
                       "); nothing was written, the changes are kept for the next save");
            return false;
        }
    }
    pending_.clear();
    deleteAllPending_ = false;
    return true;
}

// Writes the pending changes but leaves the notes and any rollback to Save. Each failure text is
// taken at once, before another SQLite call can replace the connection's message.
bool SettingsStore::Commit(std::string& error) {
    const auto fail = [&](std::string_view step) {
        error = std::string(step) + ": " + sqlite3_errmsg(db_);
        return false;
    };
    // IMMEDIATE takes the write lock up front, so a busy file fails here, before any change.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("starting the transaction");
    if (deleteAllPending_ &&
        sqlite3_exec(db_, "DELETE FROM settings", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("deleting all keys");

    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, kUpsert, -1, &raw, nullptr) != SQLITE_OK) return fail("writing");
    // Each statement gets its owner before the next prepare reuses raw, so an early return
    // finalises what exists so far.
    const Statement upsert(raw);
    if (sqlite3_prepare_v2(db_, kDeleteKey, -1, &raw, nullptr) != SQLITE_OK)
        return fail("deleting");
    const Statement erase(raw);

    for (const auto& [key, change] : pending_) {
        sqlite3_stmt* stmt = change.value ? upsert.get() : erase.get();
        // A statement that has run must be reset before it can take new values, and its old
        // bindings outlive the reset, so both calls are needed for each key.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // SQLITE_STATIC makes SQLite use these bytes without copying them. That holds because
        // pending_ isn't touched until Save clears it, after the statements are gone.
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (change.value) {
            if (const auto* number = std::get_if<long long>(&*change.value)) {
                sqlite3_bind_int64(stmt, 2, *number);
            } else {
                const std::string& text = std::get<std::string>(*change.value);
                sqlite3_bind_text(stmt, 2, text.data(), static_cast<int>(text.size()),
                                  SQLITE_STATIC);
            }
        }
        // Deleting a key that has no row also ends in SQLITE_DONE, so a needless deletion does not
        // fail the batch.
        if (sqlite3_step(stmt) != SQLITE_DONE) return fail("writing " + Quote(key));
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("committing");
    return true;
}

// The pointer leads into values_ and is good only until that entry is erased or the map is
// cleared, so callers use it at once and don't keep it.
const SettingsStore::Value* SettingsStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

}  // namespace engine
