/*
 * Exercises a settings store that keeps integer and text values by key in an SQLite file. The
 * tests write through the store, then look at the result through a second store or through a raw
 * SQLite connection, so that pending values held in memory can't pass for saved ones. Changes are
 * readable at once by the store that made them, but reach the file only through Save, which
 * applies them in one transaction. Other tests open damaged, hand-edited, locked or unreachable
 * files, and the last one kills a writing process at random moments. Each test works in its own
 * temporary folder and starts with a cleared log, because the log is shared by the whole process.
 */
#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::SettingsStore;

// Binary mode keeps the bytes exactly as stored, which the comparisons of set-aside files rely on.
// A file that can't be opened yields an empty string rather than an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream closes on return, so the bytes are flushed before a
// store opens the same path.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A second connection to the file, as the sqlite3 tool or another process would hold it.
class RawDb {
  public:
    // Opening creates the file if it doesn't exist, which RawExec relies on to build databases
    // from nothing. The check is an EXPECT because the ASSERT macros return from the function and
    // can't be used in a constructor.
    explicit RawDb(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        // Waits up to 2 seconds for a lock held by another connection before a statement fails as
        // busy.
        sqlite3_busy_timeout(db_, 2000);
    }
    ~RawDb() { sqlite3_close(db_); }
    // The destructor closes the handle, so a copy would close it twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs one or more statements separated by semicolons and returns the SQLite result code,
    // leaving the caller to decide whether a failure is expected.
    int Exec(const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        if (error) lastError_ = error;
        // SQLite allocates the message, so it must be released with its own function once copied.
        // Passing null, as after a success, does nothing.
        sqlite3_free(error);
        return rc;
    }
    // The first column of every row, as text ("<null>" for NULL).
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* stmt = nullptr;
        // If the SQL doesn't compile, stmt stays null. Stepping a null statement then returns an
        // error code instead of a row, so the loop is skipped and the result is empty.
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            // The text pointer is valid only until the next step, so the value is copied into the
            // vector here.
            out.push_back(text ? text : "<null>");
        }
        sqlite3_finalize(stmt);
        return out;
    }
    std::string One(const std::string& sql) {
        const auto rows = Column(sql);
        return rows.empty() ? "<none>" : rows.front();
    }
    const std::string& LastError() const { return lastError_; }

  private:
    sqlite3* db_ = nullptr;
    std::string lastError_;
};

class SettingsStoreTest : public ::testing::Test {
  protected:
    // Gives each test a path of its own: the process id separates test programs running in
    // parallel, the counter separates tests within one process, and the random number covers a
    // reused process id. Only the folder is created. The settings file itself is left for the test
    // to make.
    void SetUp() override {
        static int counter = 0;
        std::random_device random;
        dir_ = fs::temp_directory_path() /
               ("mb-settings-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
                std::to_string(random()));
        fs::create_directories(dir_);
        file_ = dir_ / "settings.db";
        Log::Clear();
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing, so a leftover
        // that can't be deleted doesn't fail the test.
        fs::remove_all(dir_, ec);
    }

    // A valid store holding the given integer keys.
    void MakeStore(std::initializer_list<std::pair<const char*, int>> values) {
        // The store is local, so its connection is closed before the test opens the file again. A
        // failed ASSERT below leaves only this helper, not the calling test.
        SettingsStore store(file_);
        for (const auto& [key, value] : values) store.SetInt(key, value);
        ASSERT_TRUE(store.Save());
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(SettingsStoreTest, ValuesSurviveReopenWithTheirKinds) {
    // The explicit length of 3 is needed: built from the literal alone, the string would stop at
    // the NUL and hold just "a".
    const std::string withNul("a\0b", 3);
    // The quote and the SQL after it would break or alter a statement put together by joining
    // strings. The key must come back as plain data, and the table must still be there.
    const std::string hostileKey = "ButtonUnlockTimer'); DROP TABLE settings; --";
    {
        SettingsStore store(file_);
        EXPECT_FALSE(store.SetAsideFile());
        // The file must exist as soon as the store is constructed, before the first Save.
        EXPECT_TRUE(fs::exists(file_));
        store.SetInt("currentLvl", 3);
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        // Zero here and the empty string below are stored values, and must not be confused with a
        // missing key.
        store.SetInt("zero", 0);
        store.SetString("BeautyTutorialShown", "true");
        store.SetString("empty", "");
        store.SetString("nul", withNul);
        store.SetString(hostileKey, "12/24/2026 10:00:00 PM' OR '1'='1");
        store.SetString("", "empty key");
        store.SetString("unicode ✂ key", "Ünïcode ✂");
        store.SetInt("overwritten", 1);
        // A key holds one value of one kind, so the text replaces the integer. After reopening,
        // HasInt must be false for this key.
        store.SetString("overwritten", "now text");
        store.SetInt("gone", 5);
        // Set and deleted within the same batch of pending changes, so Save must leave no row
        // behind.
        store.DeleteKey("gone");
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    // The first store is gone by now, so everything read below has to come from the file.
    SettingsStore store(file_);
    EXPECT_FALSE(store.SetAsideFile());
    EXPECT_EQ(store.GetInt("currentLvl"), 3);
    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    EXPECT_TRUE(store.HasInt("zero"));
    EXPECT_EQ(store.GetString("BeautyTutorialShown"), "true");
    EXPECT_TRUE(store.HasString("empty"));
    // The stored empty string wins over the default, which applies only when the key is absent.
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("nul"), withNul);
    EXPECT_EQ(store.GetString(hostileKey), "12/24/2026 10:00:00 PM' OR '1'='1");
    EXPECT_EQ(store.GetString(""), "empty key");
    EXPECT_EQ(store.GetString("unicode ✂ key"), "Ünïcode ✂");
    EXPECT_EQ(store.GetString("overwritten"), "now text");
    EXPECT_FALSE(store.HasInt("overwritten"));
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_FALSE(store.HasKey("never written"));
    EXPECT_EQ(store.GetInt("never written", 42), 42);
    EXPECT_EQ(store.GetString("never written", "fallback"), "fallback");

    RawDb raw(file_);
    // The kind is checked in the database itself, since the number 3 and the text '3' would look
    // alike if only the printed value were compared.
    EXPECT_EQ(raw.One("select typeof(value) from settings where key='currentLvl'"), "integer");
    EXPECT_EQ(raw.One("select typeof(value) from settings where key='BeautyTutorialShown'"),
              "text");
    // Thirteen names are not left over from fourteen writes: "overwritten" counts once and "gone"
    // not at all, which leaves currentLvl, min, max, zero, BeautyTutorialShown, empty, nul, the
    // hostile key, the empty key, the unicode key and overwritten.
    EXPECT_EQ(raw.One("select count(*) from settings"), "11");
    // In this mode SQLite removes its rollback journal after each transaction. A store switched to
    // write-ahead logging would be marked so in the file and would report "wal" here.
    EXPECT_EQ(raw.One("pragma journal_mode"), "delete");
}

TEST_F(SettingsStoreTest, WritesStayPendingUntilSave) {
    // The three changes below cover an update, an insert and a delete, so each kind is seen both
    // pending and saved.
    MakeStore({{"experience", 10}, {"currentLvl", 1}});
    SettingsStore writer(file_);
    writer.SetInt("experience", 20);
    writer.SetString("VideoUnlockedItems", "Hat#Bag");
    writer.DeleteKey("currentLvl");
    EXPECT_TRUE(writer.HasUnsavedChanges());
    // The writer reads its own pending changes.
    EXPECT_EQ(writer.GetInt("experience"), 20);
    EXPECT_EQ(writer.GetString("VideoUnlockedItems"), "Hat#Bag");
    EXPECT_FALSE(writer.HasKey("currentLvl"));
    {
        // Opened while the writer still has pending changes. It must see the saved 10 and 1, not
        // the 20 and the deletion.
        SettingsStore other(file_);
        EXPECT_EQ(other.GetInt("experience"), 10);
        EXPECT_FALSE(other.HasKey("VideoUnlockedItems"));
        EXPECT_EQ(other.GetInt("currentLvl"), 1);
    }
    ASSERT_TRUE(writer.Save());
    {
        SettingsStore other(file_);
        EXPECT_EQ(other.GetInt("experience"), 20);
        EXPECT_EQ(other.GetString("VideoUnlockedItems"), "Hat#Bag");
        EXPECT_FALSE(other.HasKey("currentLvl"));
    }

    // DeleteAll is pending like any write, and writes after it survive it.
    writer.DeleteAll();
    writer.SetInt("appStartedNumber", 1);
    EXPECT_FALSE(writer.HasKey("experience"));
    EXPECT_EQ(writer.GetInt("appStartedNumber"), 1);
    // The file still holds 20, although the writer already reports the key as gone.
    EXPECT_EQ(SettingsStore(file_).GetInt("experience"), 20);
    ASSERT_TRUE(writer.Save());
    // Listing all the keys, rather than looking one up, also shows any row that DeleteAll failed
    // to remove.
    EXPECT_EQ(RawDb(file_).Column("select key from settings"),
              std::vector<std::string>{"appStartedNumber"});
}

TEST_F(SettingsStoreTest, DestructorDoesNotSave) {
    MakeStore({{"SoundOn", 1}});
    {
        SettingsStore store(file_);
        // One change to an existing key and one new key, both dropped when the scope ends without
        // Save.
        store.SetInt("SoundOn", 0);
        store.SetInt("MusicOn", 0);
    }
    SettingsStore store(file_);
    EXPECT_EQ(store.GetInt("SoundOn"), 1);
    EXPECT_FALSE(store.HasKey("MusicOn"));
}

// A write that fails in the middle of the transaction (as a full disk would) must undo the
// changes made before it, keep everything pending, and succeed on the next Save.
TEST_F(SettingsStoreTest, FailedSaveCommitsNothingAndKeepsChangesPending) {
    // Both ways of saving must roll back: changing single rows, and clearing the table before
    // writing the new ones.
    for (const bool deleteAll : {false, true}) {
        SCOPED_TRACE(deleteAll ? "with DeleteAll" : "without DeleteAll");
        // Starts the second round without the first round's rows. In the first round there is no
        // file yet, and remove simply returns false.
        fs::remove(file_);
        MakeStore({{"k1", 1}, {"k2", 2}});
        SettingsStore store(file_);
        RawDb raw(file_);
        // The trigger rejects only the insert of k3, so the statements before it succeed and there
        // is something to undo.
        ASSERT_EQ(raw.Exec("create trigger refuse before insert on settings when new.key='k3' "
                           "begin select raise(abort, 'disk full'); end"),
                  SQLITE_OK);
        if (deleteAll) store.DeleteAll();
        // Keys are written in order, so k1 and k2 are changed before k3 fails.
        store.DeleteKey("k1");
        store.SetInt("k2", 20);
        store.SetInt("k3", 30);
        store.SetString("k4", "four");
        // Drops earlier messages, so the one found below must come from this Save.
        Log::Clear();
        EXPECT_FALSE(store.Save());
        EXPECT_TRUE(Log::Contains("saving"));
        EXPECT_TRUE(store.HasUnsavedChanges());
        // Neither the deletion of k1 nor the new value 20 for k2 may remain, and with DeleteAll
        // the cleared rows must be back.
        EXPECT_EQ(raw.Column("select key || '=' || value from settings order by key"),
                  (std::vector<std::string>{"k1=1", "k2=2"}));
        // The failed Save has not discarded the pending changes, so the store goes on answering
        // with them rather than with the file's contents.
        EXPECT_EQ(store.GetInt("k2"), 20);
        EXPECT_FALSE(store.HasKey("k1"));

        ASSERT_EQ(raw.Exec("drop trigger refuse"), SQLITE_OK);
        EXPECT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
        // The retry applies the whole batch without the caller repeating it: k1 is deleted, k2
        // changes from 2 to 20, and k3 and k4 are added.
        EXPECT_EQ(raw.Column("select key || '=' || value from settings order by key"),
                  (std::vector<std::string>{"k2=20", "k3=30", "k4=four"}));
    }
}

TEST_F(SettingsStoreTest, SaveWaitsForAReaderToFinish) {
    MakeStore({{"experience", 1}});
    SettingsStore store(file_);
    // Far longer than the 150 ms for which the reader holds its lock, so a slow machine doesn't
    // turn the wait into a failure.
    store.SetBusyTimeout(std::chrono::seconds(5));
    store.SetInt("experience", 2);
    RawDb reader(file_);
    // Reading inside an open transaction keeps a shared lock until the commit. With a rollback
    // journal, a writer can't commit while that lock is held.
    ASSERT_EQ(reader.Exec("begin; select * from settings;"), SQLITE_OK);
    // The lock has to be released from another thread because Save blocks this one. Until the
    // join, only that thread uses the reader's connection.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        reader.Exec("commit");
    });
    EXPECT_TRUE(store.Save());
    release.join();
    EXPECT_EQ(RawDb(file_).One("select value from settings where key='experience'"), "2");
}

TEST_F(SettingsStoreTest, SaveFailsWhileAnotherProcessHoldsTheFileThenRecovers) {
    MakeStore({{"experience", 1}});
    SettingsStore store(file_);
    // Short, because this lock isn't released while Save waits and the timeout has to run out.
    store.SetBusyTimeout(std::chrono::milliseconds(50));
    store.SetInt("experience", 2);
    RawDb locker(file_);
    // An exclusive transaction shuts out other connections. A second connection in the same
    // process conflicts just as one in another process would.
    ASSERT_EQ(locker.Exec("begin exclusive"), SQLITE_OK);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.HasUnsavedChanges());
    ASSERT_EQ(locker.Exec("commit"), SQLITE_OK);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(locker.One("select value from settings where key='experience'"), "2");
}

TEST_F(SettingsStoreTest, ReadingTheOtherKindIsAbsentAndLoggedOnce) {
    SettingsStore store(file_);
    store.SetInt("SoundOn", 1);
    store.SetString("LastDateTR", "12/24/2026 10:00:00 PM");
    // The repeated reads imitate code that asks for the same key on every frame. The log must gain
    // one line per key, not three.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(store.GetString("SoundOn", "fallback"), "fallback");
        // The text begins with 12, so a lenient conversion could return that number. Getting -7
        // back shows that the text isn't parsed.
        EXPECT_EQ(store.GetInt("LastDateTR", -7), -7);
    }
    // The key still counts as present. It is absent only when asked for as the other kind.
    EXPECT_TRUE(store.HasKey("SoundOn"));
    EXPECT_FALSE(store.HasString("SoundOn"));
    EXPECT_FALSE(store.HasInt("LastDateTR"));
    EXPECT_EQ(Log::CountContaining("\"SoundOn\" holds an integer"), 1u);
    EXPECT_EQ(Log::CountContaining("\"LastDateTR\" holds text"), 1u);
    // The right kind still reads normally.
    EXPECT_EQ(store.GetInt("SoundOn"), 1);
    EXPECT_EQ(store.GetString("LastDateTR"), "12/24/2026 10:00:00 PM");
}

TEST_F(SettingsStoreTest, HandEditsAreReadAtTheNextOpen) {
    MakeStore({{"currentLvl", 1}});
    {
        // The scope closes the raw connection before the store opens the file.
        RawDb raw(file_);
        ASSERT_EQ(raw.Exec("update settings set value=3 where key='currentLvl';"
                           "insert into settings values('DressUpTutorialShown', 'true');"
                           "insert into settings values('real', 1.5);"
                           "insert into settings values('blob', x'0102');"
                           "insert into settings values('big', 9999999999);"
                           "insert into settings values('small', -9999999999);"),
                  SQLITE_OK)
            << raw.LastError();
    }
    SettingsStore store(file_);
    EXPECT_FALSE(store.SetAsideFile());
    EXPECT_EQ(store.GetInt("currentLvl"), 3);
    EXPECT_EQ(store.GetString("DressUpTutorialShown"), "true");
    // SQLite can keep fractions and binary data in the same column, but the store has only
    // integers and text. Such rows are treated as absent under either kind, and each is named in
    // the log.
    for (const char* key : {"real", "blob"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.HasKey(key));
        EXPECT_EQ(store.GetInt(key, 4), 4);
        EXPECT_EQ(store.GetString(key, "d"), "d");
        EXPECT_TRUE(Log::Contains("\"" + std::string(key) + "\" holds"));
    }
    // 9999999999 doesn't fit in an int, so it is clamped to 2147483647, and the negative one to
    // the lowest int. Cutting off the high bits instead would give an unrelated number.
    EXPECT_EQ(store.GetInt("big"), INT_MAX);
    EXPECT_EQ(store.GetInt("small"), INT_MIN);
    EXPECT_TRUE(Log::Contains("\"big\" holds 9999999999"));

    // Saving other keys leaves the values the game cannot read in place.
    store.SetInt("experience", 5);
    ASSERT_TRUE(store.Save());
    RawDb raw(file_);
    EXPECT_EQ(raw.One("select value from settings where key='real'"), "1.5");
    // Save must write just the keys that changed. Writing back everything it had loaded would
    // replace this row with the clamped 2147483647.
    EXPECT_EQ(raw.One("select value from settings where key='big'"), "9999999999");
}

// One way of spoiling a settings file. The lambdas in the table capture nothing, so they convert
// to the plain function pointer.
struct DamageCase {
    const char* name;
    // Writes the bad file (and maybe a journal) at the given path.
    void (*make)(const fs::path& file);
};

// 300 values of 200 characters make 60000 bytes of text, enough to spread over many pages, so that
// cutting or overwriting part of the file hits stored data.
void MakeLargeStore(const fs::path& file) {
    SettingsStore store(file);
    for (int i = 0; i < 300; ++i)
        store.SetString("key" + std::to_string(i),
                        std::string(200, static_cast<char>('a' + i % 26)));
    ASSERT_TRUE(store.Save());
}

// Returns void so that ASSERT can be used. The raw connection is closed on return, before the
// store under test opens the file.
void RawExec(const fs::path& file, const char* sql) {
    RawDb raw(file);
    ASSERT_EQ(raw.Exec(sql), SQLITE_OK) << raw.LastError();
}

const DamageCase kDamageCases[] = {
    {"garbage bytes",
     [](const fs::path& file) {
         // The fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (char& ch : bytes) ch = static_cast<char>(rng());
         WriteFile(file, bytes);
     }},
    {"text file", [](const fs::path& file) { WriteFile(file, "currentLvl=3\n"); }},
    {"truncated header",
     [](const fs::path& file) {
         MakeLargeStore(file);
         // An SQLite header takes 100 bytes, so 60 leave it incomplete.
         fs::resize_file(file, 60);
     }},
    {"truncated mid-file",
     [](const fs::path& file) {
         MakeLargeStore(file);
         fs::resize_file(file, fs::file_size(file) / 2);
     }},
    {"overwritten page",
     [](const fs::path& file) {
         MakeLargeStore(file);
         std::string bytes = ReadFile(file);
         // Leaves the first 4096 bytes alone, so the file still starts with a valid header and the
         // damage lies further in.
         for (std::size_t i = 4096; i < 8192 && i < bytes.size(); ++i) bytes[i] = '\x5a';
         WriteFile(file, bytes);
     }},
    {"no settings table", [](const fs::path& file) { RawExec(file, "create table other(x)"); }},
    {"wrong columns",
     [](const fs::path& file) {
         RawExec(file,
                 "create table settings(id integer, name text); insert into settings "
                 "values(1, 'x')");
     }},
    {"value column converts kinds",
     [](const fs::path& file) {
         // Text affinity turns a stored number into text: the integer 3 would come back as '3',
         // and the kind of the value would be lost.
         RawExec(file, "create table settings(key text primary key, value text)");
     }},
    {"integer key column",
     [](const fs::path& file) {
         // An integer primary key accepts no text such as "currentLvl".
         RawExec(file, "create table settings(key integer primary key, value)");
     }},
    {"settings is a view",
     [](const fs::path& file) { RawExec(file, "create view settings as select 1 as key"); }},
};

TEST_F(SettingsStoreTest, DamagedFileIsSetAsideAndReplacedByAFreshStore) {
    for (const DamageCase& damage : kDamageCases) {
        SCOPED_TRACE(damage.name);
        // Clears the previous case's store and its set-aside file, so that each case starts in an
        // empty folder.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        damage.make(file_);
        // Must be read before the store is opened, because opening moves the file away.
        const std::string original = ReadFile(file_);
        Log::Clear();
        {
            SettingsStore store(file_);
            // An ASSERT, since the next line dereferences the result.
            ASSERT_TRUE(store.SetAsideFile());
            const fs::path aside = *store.SetAsideFile();
            EXPECT_EQ(aside.parent_path(), dir_);
            // A result of 0 from rfind with start position 0 means that the name begins with this
            // prefix. The rest depends on the time and isn't compared.
            EXPECT_EQ(aside.filename().string().rfind("settings.db.damaged-", 0), 0u);
            // The damaged file is kept byte for byte, so its contents can still be examined or
            // rescued by hand.
            EXPECT_EQ(ReadFile(aside), original);
            EXPECT_TRUE(Log::Contains("is not a valid settings store"));
            // key1 is one of the keys written by MakeLargeStore. The replacement starts empty and
            // takes over nothing from the damaged file.
            EXPECT_FALSE(store.HasKey("key1"));
            store.SetInt("currentLvl", 2);
            EXPECT_TRUE(store.Save());
        }
        // The replacement must itself be a valid store: it opens without being set aside and holds
        // the saved value.
        SettingsStore reopened(file_);
        EXPECT_FALSE(reopened.SetAsideFile());
        EXPECT_EQ(reopened.GetInt("currentLvl"), 2);
    }
}

// Builds a local time stamp such as 20300102-030405, in the form used for set-aside names. That is
// 15 characters and the terminator, so the buffer of 32 is ample.
std::string StampIn(int secondsFromNow) {
    const std::time_t when = std::time(nullptr) + secondsFromNow;
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

TEST_F(SettingsStoreTest, SettingAsideNeverOverwritesAnEarlierSetAsideFile) {
    std::vector<fs::path> earlier;
    // Occupies the names for the current second and the next two, so a name built from the time
    // alone meets an existing file even if the clock ticks during the test.
    for (int s = 0; s < 3; ++s) {
        earlier.push_back(dir_ / ("settings.db.damaged-" + StampIn(s)));
        WriteFile(earlier.back(), "earlier " + std::to_string(s));
    }
    std::vector<fs::path> asides;
    for (int round = 0; round < 2; ++round) {
        // In the second round this overwrites the fresh store left by the first, whose connection
        // closed at the end of the loop body. Both rounds will usually fall within the same
        // second, so the second can also collide with the first one's file.
        WriteFile(file_, "damaged " + std::to_string(round));
        SettingsStore store(file_);
        ASSERT_TRUE(store.SetAsideFile());
        asides.push_back(*store.SetAsideFile());
    }
    EXPECT_NE(asides[0], asides[1]);
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(ReadFile(asides[round]), "damaged " + std::to_string(round));
    // The older files must keep their contents as well, since a rename on POSIX systems silently
    // replaces its target.
    for (int s = 0; s < 3; ++s) EXPECT_EQ(ReadFile(earlier[s]), "earlier " + std::to_string(s));
}

// The counterpart to the damage cases: files that differ from what the store would create but can
// still hold its values must be used as they are.
TEST_F(SettingsStoreTest, UsableFilesAreNotSetAside) {
    // The empty file expects 0, the value GetInt gives for a missing key when no default is
    // passed. SQLite takes a file of zero length as a new database. The mixed-case column names
    // match because SQLite ignores case in them.
    const struct {
        const char* name;
        const char* sql;  // run on the file first (nullptr: leave it empty)
        int expectedLevel;
    } cases[] = {
        {"empty file", nullptr, 0},
        {"extra table",
         "create table settings(key text primary key, value not null);"
         "insert into settings values('currentLvl', 4); create table notes(x)",
         4},
        {"untyped value column, no NOT NULL",
         "create table settings(KEY text primary key, Value); "
         "insert into settings values('currentLvl', 5)",
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteFile(file_, "");
        if (c.sql) RawExec(file_, c.sql);
        SettingsStore store(file_);
        EXPECT_FALSE(store.SetAsideFile());
        EXPECT_EQ(store.GetInt("currentLvl"), c.expectedLevel);
        store.SetInt("experience", 9);
        EXPECT_TRUE(store.Save());
        // Shows that the store writes to this file rather than to memory.
        EXPECT_EQ(RawDb(file_).One("select value from settings where key='experience'"), "9");
    }
}

TEST_F(SettingsStoreTest, UnopenableLocationFallsBackToMemory) {
    WriteFile(dir_ / "plain-file", "x");
    fs::create_directories(dir_ / "folder.db");
    // The first path runs through a regular file, so its folder can't be created. The second names
    // a directory, which can't be opened as a database.
    for (const fs::path& file : {dir_ / "plain-file" / "settings.db", dir_ / "folder.db"}) {
        SCOPED_TRACE(file.string());
        Log::Clear();
        SettingsStore store(file);
        EXPECT_TRUE(Log::Contains("will not be kept"));
        // Nothing was damaged, so nothing may be moved away.
        EXPECT_FALSE(store.SetAsideFile());
        store.SetInt("currentLvl", 2);
        EXPECT_EQ(store.GetInt("currentLvl"), 2);
        // Save succeeds against the store in memory, so callers need no special handling. The log
        // line is what tells that the values will be lost.
        EXPECT_TRUE(store.Save());
    }
    // What stood in the way must be left as it was, with no file added to the folder.
    EXPECT_EQ(ReadFile(dir_ / "plain-file"), "x");
    EXPECT_TRUE(fs::is_empty(dir_ / "folder.db"));
}

TEST_F(SettingsStoreTest, DefaultStoreLivesInMemory) {
    SettingsStore store;
    EXPECT_TRUE(store.File().empty());
    store.SetInt("experience", 3);
    store.SetString("VideoUnlockedItems", "Hat");
    EXPECT_TRUE(store.HasUnsavedChanges());
    // With no file behind it, Save still clears the pending state as it does for a store on disk.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(store.GetInt("experience"), 3);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("VideoUnlockedItems"));
}

TEST_F(SettingsStoreTest, TheSqliteToolReadsAndEditsTheStore) {
    const fs::path tool = "/usr/bin/sqlite3";
    if (!fs::exists(tool)) GTEST_SKIP() << "no sqlite3 tool";
    // The path is put between single quotes in a shell command, so a quote inside it would end the
    // argument early.
    ASSERT_EQ(file_.string().find('\''), std::string::npos);
    {
        SettingsStore store(file_);
        store.SetInt("k", 1);
        store.SetString("t", "text");
        ASSERT_TRUE(store.Save());
    }
    // The SQL goes between double quotes for the shell, so it may contain single quotes but no
    // double quotes, dollar signs or backticks. The returned output keeps its line ends, hence the
    // "\n" in the comparisons below.
    const auto run = [&](const std::string& sql) {
        const std::string command = tool.string() + " '" + file_.string() + "' \"" + sql + "\"";
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        std::string out;
        char buffer[256];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        if (pipe) {
            // pclose waits for the tool and returns its exit status, so an SQL error in the tool
            // fails the test.
            EXPECT_EQ(pclose(pipe), 0) << command;
        }
        return out;
    };
    EXPECT_EQ(run("select typeof(value) from settings where key='k'"), "integer\n");
    EXPECT_EQ(run("select typeof(value) from settings where key='t'"), "text\n");
    run("update settings set value=3 where key='k'");
    EXPECT_EQ(SettingsStore(file_).GetInt("k"), 3);
}

// The child: keeps saving generations until it is killed. Each Save writes several keys with
// the same generation, deletes the previous generation's marker and sometimes starts over with
// DeleteAll, so a half-applied Save would show as a mix.
[[noreturn]] void RunWriter(const fs::path& file, int reportFd) {
    Log::SetEnabled(false);
    SettingsStore store(file);
    // Continues from the last saved generation, so the numbers keep rising from one round to the
    // next.
    int generation = store.GetInt("generation");
    // Bounds the child's life in case the parent dies before killing it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        ++generation;
        if (generation % 5 == 0)
            store.DeleteAll();
        else
            store.DeleteKey("marker" + std::to_string(generation - 1));
        store.SetInt("generation", generation);
        for (int i = 0; i < 6; ++i) store.SetInt("k" + std::to_string(i), generation);
        store.SetString("text", "generation " + std::to_string(generation));
        store.SetInt("marker" + std::to_string(generation), 1);
        // _exit skips the exit handlers and stream buffers copied from the test program by fork,
        // which would otherwise run or print a second time.
        if (!store.Save()) _exit(3);
        // Reported only after Save has succeeded, so the parent can treat each number it reads as
        // committed.
        if (write(reportFd, &generation, sizeof generation) != sizeof generation) _exit(4);
    }
    _exit(0);
}

TEST_F(SettingsStoreTest, KilledWriterNeverLeavesHalfASave) {
    std::mt19937 rng(std::random_device{}());
    // Delays of up to 40 ms let the kill land anywhere from before the store is opened to the
    // middle of a Save.
    std::uniform_int_distribution<int> delayMicros(0, 40000);
    // The generation found in the previous round. It is the starting point when the child dies
    // before reporting anything.
    int committed = 0;
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunWriter(file_, fds[1]);
        }
        // The parent must give up its copy of the write end, or the read loop below would never
        // reach the end of the pipe and would hang.
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        kill(child, SIGKILL);
        int status = 0;
        // Once this returns, the child is gone and its file locks are released, so the store below
        // can open the file. The check on the status catches a writer that left through _exit, for
        // instance after a failed Save.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "writer ended by itself, status " << status;
        int reported = committed;
        // Numbers already in the pipe survive the child's death. The loop drains them and keeps
        // the last.
        for (int generation = 0; read(fds[0], &generation, sizeof generation) ==
                                 static_cast<ssize_t>(sizeof generation);)
            reported = generation;
        close(fds[0]);

        SettingsStore store(file_);
        // A kill in mid-commit can leave a rollback journal beside the file. SQLite uses it to
        // restore the previous state on the next access, so this must not be taken for damage.
        ASSERT_FALSE(store.SetAsideFile());
        const int generation = store.GetInt("generation");
        // The last reported Save is there; the one in flight may or may not be.
        EXPECT_TRUE(generation == reported || generation == reported + 1)
            << "stored " << generation << ", last reported " << reported;
        // The default of 0 makes this hold before the first Save too, when there are no rows and
        // the generation is also 0.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(store.GetInt("k" + std::to_string(i), 0), generation) << "k" << i;
        if (generation > 0) {
            EXPECT_EQ(store.GetString("text"), "generation " + std::to_string(generation));
            EXPECT_TRUE(store.HasKey("marker" + std::to_string(generation)));
            // Nine rows: generation, k0 to k5, text and one marker. A tenth would be an older
            // marker whose deletion was lost.
            EXPECT_EQ(RawDb(file_).One("select count(*) from settings"), "9");
        }
        committed = generation;
    }
}

}  // namespace
