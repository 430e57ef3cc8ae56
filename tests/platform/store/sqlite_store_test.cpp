// The SQLite file backend: the layout on disk, persistence, a killed writer, failed commits, and
// files that are not an intact store (reported, never replaced).
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/preference_store.h"
#include "platform/store/temp_dir.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string here, with no error, so a missing file and
// an empty one look the same to the caller.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    // The old contents are dropped first, so a shorter text leaves no tail of the previous file
    // behind, and an empty string gives a file of zero bytes.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs SQL on the file through a connection of its own, as another program would.
void Sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied, then the buffer and the connection are released before the check on
    // rc, because a failing ASSERT_EQ returns from the function at once.
    std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// The first column of every row.
std::vector<std::string> Query(const fs::path& file, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // A read-only connection cannot create a missing file or alter an existing one, so looking at
    // the store does not disturb what the test measures.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    // EXPECT_EQ does not stop the function, so s is still null here when the statement failed to
    // compile. The loop is then skipped and sqlite3_finalize accepts the null pointer.
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        // SQLite returns a null pointer for an SQL NULL, and building a string from that would be
        // undefined behaviour.
        rows.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// The message of the StoreError that opening `file` throws, or nothing when it opens.
std::optional<std::string> OpenError(const fs::path& file) {
    try {
        // The returned store is dropped at the end of this statement, so it is gone before a
        // caller compares the bytes of the file. Exceptions other than StoreError pass through and
        // fail the test.
        PreferenceStore::OpenFile(file);
    } catch (const StoreError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// The same five columns that CreatesFoldersAndTheDatabase expects of a new store. In the rows of
// these tests kind 0 is an int in int_value, kind 1 a float with its bits in int_value and its
// number in real_value, and kind 2 a string in text_value.
constexpr const char* kLayout =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "int_value INTEGER, real_value REAL, text_value TEXT);";

// GoogleTest builds a new fixture for each test, so no test sees another's files. Stores that are
// locals of a test body are destroyed before the fixture, and so before the folder is removed.
class SqliteStoreTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
    // Initialised from dir_, so it has to stay declared after it. This is only a path; no file
    // exists until a test creates one.
    fs::path file_ = dir_ / "prefs.sqlite";
};

TEST_F(SqliteStoreTest, CreatesFoldersAndTheDatabase) {
    fs::path nested = dir_ / "a" / "b" / "streetline" / "prefs.sqlite";
    auto store = PreferenceStore::OpenFile(nested);
    EXPECT_TRUE(fs::is_regular_file(nested));
    store->setInt("Cash", 10000);
    // WAL mode is recorded in the database file, which is why a separate connection can see it.
    EXPECT_EQ(Query(nested, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    // The last number is the column's position in the primary key, counted from 1, with 0 for a
    // column outside it. Only key is part of the primary key.
    EXPECT_EQ(
        Query(nested, "SELECT name || ' ' || type || ' ' || pk FROM pragma_table_info('prefs')"),
        (std::vector<std::string>{"key TEXT 1", "kind INTEGER 0", "int_value INTEGER 0",
                                  "real_value REAL 0", "text_value TEXT 0"}));
}

TEST_F(SqliteStoreTest, EverySetIsVisibleToAnotherConnectionAtOnce) {
    // The store stays open throughout. Another connection sees committed data only, so each row
    // found below proves that its set had committed before it returned.
    auto store = PreferenceStore::OpenFile(file_);
    store->setInt("Cash", 10000);
    store->setFloat("AudioVolume", 0.5f);
    store->setString("CurrentCarID", "130");
    // In SQL, joining text with NULL gives NULL for the whole row, so the three columns that may
    // be NULL go through ifnull first.
    const char* row =
        "SELECT key || '|' || kind || '|' || ifnull(int_value, 'NULL') || '|' || "
        "ifnull(real_value, 'NULL') || '|' || ifnull(text_value, 'NULL') FROM prefs ORDER BY key";
    // 0.5f has the bits 0x3f000000 = 1056964608.
    EXPECT_EQ(Query(file_, row),
              (std::vector<std::string>{"AudioVolume|1|1056964608|0.5|NULL",
                                        "Cash|0|10000|NULL|NULL", "CurrentCarID|2|NULL|NULL|130"}));
    store->deleteKey("Cash");
    EXPECT_EQ(Query(file_, "SELECT count(*) FROM prefs WHERE key = 'Cash'"),
              std::vector<std::string>{"0"});
}

// A set of the value the store already holds commits nothing (the log beside the file does not
// grow); any other value, -0 after 0 among them, is written.
TEST_F(SqliteStoreTest, SettingTheValueAlreadyHeldWritesNothing) {
    auto store = PreferenceStore::OpenFile(file_);
    store->setInt("Cash", 5);
    store->setFloat("Volume", 0.0f);
    store->setString("CurrentCarID", "130");
    // SQLite keeps its write-ahead log under this name while the database is in use. The store
    // must stay open during the size checks, since closing the last connection normally folds the
    // log into the database and deletes it.
    const fs::path log = file_.string() + "-wal";
    const auto before = fs::file_size(log);
    store->setInt("Cash", 5);
    store->setFloat("Volume", 0.0f);
    store->setString("CurrentCarID", "130");
    EXPECT_EQ(fs::file_size(log), before);
    // 0.0f == -0.0f is true in C++, so a store that compared floats with == would skip this write.
    // The growth of the log shows that the sign bit counts.
    store->setFloat("Volume", -0.0f);
    const auto negativeZero = fs::file_size(log);
    EXPECT_GT(negativeZero, before);
    store->setInt("Volume", 0);  // the same number as another kind is another value
    EXPECT_GT(fs::file_size(log), negativeZero);
    store.reset();
    auto back = PreferenceStore::OpenFile(file_);
    // The fallback 7 tells a stored 0 from a missing key, which would read as 7.
    EXPECT_EQ(back->getInt("Volume", 7), 0);
    EXPECT_EQ(back->getInt("Cash"), 5);
}

TEST_F(SqliteStoreTest, PersistsAcrossReopen) {
    {
        // The inner scope closes this store, so the values checked below can only come from the
        // file.
        auto store = PreferenceStore::OpenFile(file_);
        store->setInt("Cash", 10000);
        store->setInt("130", 1);
        store->setFloat("CarViewDistanceMultiplier", 0.9f + 0.25f * 0.3f);
        store->setString("DistanceUnit", "KM");
        store->setColor("BodyColor", Color(0.2f, 0.4f, 0.6f, 1.0f));
        store->setStringArray("MyCarsID", {"130", "131"});
        store->setInt("Story", 1);
        store->deleteKey("Story");
    }
    auto store = PreferenceStore::OpenFile(file_);
    EXPECT_EQ(store->getInt("Cash"), 10000);
    EXPECT_EQ(store->getInt("130"), 1);
    // The sum has no short exact decimal form, so exact equality fails if the float is rounded on
    // its way through the file.
    EXPECT_EQ(store->getFloat("CarViewDistanceMultiplier"), 0.9f + 0.25f * 0.3f);
    EXPECT_EQ(store->getString("DistanceUnit"), "KM");
    EXPECT_EQ(store->getColor("BodyColor"), Color(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(store->getStringArray("MyCarsID"), (std::vector<std::string>{"130", "131"}));
    EXPECT_FALSE(store->hasKey("Story"));
    // Seven keys were set and Story was deleted, which leaves six. The colour and the string array
    // take one entry each.
    EXPECT_EQ(store->Entries().size(), 6u);
}

TEST_F(SqliteStoreTest, ReadsAFileThatAnotherToolWrote) {
    // 1065353216 is 0x3f800000, the bits of 1.0f, so int_value and real_value agree in the
    // AudioVolume row. UnusableRowsAreReportedWithTheirKey has a row where they differ.
    Sql(file_, std::string(kLayout) +
                   "INSERT INTO prefs VALUES ('Cash', 0, 500, NULL, NULL);"
                   "INSERT INTO prefs VALUES ('AudioVolume', 1, 1065353216, 1.0, NULL);"
                   "INSERT INTO prefs VALUES ('CurrentCarID', 2, NULL, NULL, '130');");
    auto store = PreferenceStore::OpenFile(file_);
    EXPECT_EQ(store->getInt("Cash"), 500);
    EXPECT_EQ(store->getFloat("AudioVolume"), 1.0f);
    EXPECT_EQ(store->getString("CurrentCarID"), "130");
}

TEST_F(SqliteStoreTest, AnEmptyFileIsAFreshStore) {
    // SQLite takes a file of zero bytes for a new database. A single byte is already refused, as
    // FilesThatAreNotAWritableStoreAreRefusedAtOpen checks.
    WriteFile(file_, "");
    auto store = PreferenceStore::OpenFile(file_);
    store->setInt("Cash", 3);
    store.reset();
    EXPECT_EQ(PreferenceStore::OpenFile(file_)->getInt("Cash"), 3);
}

// A child process writes and dies at once, without running any destructor or exit handler.
void WriteAndDie(const fs::path& file, bool sigkill) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Nothing may leave the child but its death; an escaping exception would run the rest
        // of the tests a second time in here.
        try {
            auto store = PreferenceStore::OpenFile(file);
            store->setInt("Cash", 12345);
            store->setFloat("DriveKM", 42.125f);
            store->setString("CurrentCarID", "131");
            store->setColor("BodyColor", Color(1, 0, 0, 1));
        } catch (...) {
            // Tells the parent that a write threw: in the SIGKILL case WIFSIGNALED is then false,
            // in the other the exit status is not 0.
            _exit(20);
        }
        if (sigkill) raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    // The parent waits for the child to end before it opens the file, so the two do not use the
    // store at the same time.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (sigkill) {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    auto store = PreferenceStore::OpenFile(file);
    EXPECT_EQ(store->getInt("Cash"), 12345);
    EXPECT_EQ(store->getFloat("DriveKM"), 42.125f);
    EXPECT_EQ(store->getString("CurrentCarID"), "131");
    EXPECT_EQ(store->getColor("BodyColor"), Color(1, 0, 0, 1));
}

TEST_F(SqliteStoreTest, AProcessKilledRightAfterASetLosesNothing) {
    WriteAndDie(file_, /*sigkill=*/true);
}

TEST_F(SqliteStoreTest, AProcessThatExitsWithoutCleanupLosesNothing) {
    // The store already holds data from an earlier run, so the child appends to the journal.
    PreferenceStore::OpenFile(file_)->setInt("Cash", 1);
    WriteAndDie(file_, /*sigkill=*/false);
}

TEST_F(SqliteStoreTest, AFailedCommitThrowsAndLeavesMemoryAsOnDisk) {
    // A full disk, simulated with a file size limit inside a child process.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // 0 is success. 10, 14 and 16 mean a write went through, 11 and 12 that the message lacks
        // the path or the quoted key, 13, 15 and 17 that memory changed, and 20 an unexpected
        // exception. A later failure overwrites an earlier code: if the set to 2 succeeded, 10
        // would become 13, because getInt then returns 2.
        int code = 0;
        try {
            auto store = PreferenceStore::OpenFile(file_);
            store->setInt("Cash", 1);
            // By default this signal ends the process when a write passes the limit. Once it is
            // ignored, the write fails with an error that SQLite can report.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            // Set only after Cash = 1 has been stored, so there is an older value to fall back on.
            // The limit belongs to the child; the parent reopens the file without it.
            limit.rlim_cur = 1;
            setrlimit(RLIMIT_FSIZE, &limit);
            try {
                store->setInt("Cash", 2);
                code = 10;
            } catch (const StoreError& e) {
                std::string m = e.what();
                if (m.find(file_.string()) == std::string::npos) code = 11;
                if (m.find("\"Cash\"") == std::string::npos) code = 12;
            }
            if (store->getInt("Cash") != 1) code = 13;
            try {
                store->setString("Diamond", "x");
                code = 14;
            } catch (const StoreError&) {
            }
            if (store->hasKey("Diamond")) code = 15;
            try {
                // A delete has to be written as well, so it must fail under the limit and leave
                // the key in memory.
                store->deleteKey("Cash");
                code = 16;
            } catch (const StoreError&) {
            }
            if (!store->hasKey("Cash")) code = 17;
        } catch (...) {
            code = 20;
        }
        // Returning instead would run the fixture's destructor in the child and delete the folder
        // that the parent is about to open.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the codes in the child above";
    auto store = PreferenceStore::OpenFile(file_);
    EXPECT_EQ(store->getInt("Cash"), 1);
    EXPECT_FALSE(store->hasKey("Diamond"));
}

TEST_F(SqliteStoreTest, AReadOnlyFileIsReportedAtOpen) {
    // Opening it anyway would let a whole session of play be lost at the first save.
    PreferenceStore::OpenFile(file_)->setInt("Cash", 1);
    // Read permission for others matters because the child may give up root and then reads the
    // file as a different user.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string before = ReadFile(file_);
    // Differs from the child's other codes (0, 10, 11, 12 and 20), so a test that could not run is
    // not taken for a pass or a failure.
    constexpr int kCannotTry = 40;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Permissions do not bind root, so a root test run drops to "nobody" first.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(kCannotTry);
        // Without this check OpenFile would fail for lack of access to the folder, and the missing
        // "read-only" in the message would count as a failure with code 12.
        if (access(file_.c_str(), R_OK) != 0) _exit(kCannotTry);  // the temp folder is closed to it
        int code = 0;
        try {
            PreferenceStore::OpenFile(file_);
            code = 10;
        } catch (const StoreError& e) {
            std::string m = e.what();
            if (m.find(file_.string()) == std::string::npos) code = 11;
            if (m.find("read-only") == std::string::npos) code = 12;
        } catch (...) {
            code = 20;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotTry) GTEST_SKIP() << "cannot drop to a user without rights";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the codes in the child above";
    // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both binary files.
    EXPECT_TRUE(ReadFile(file_) == before) << "the file was changed";
}

TEST_F(SqliteStoreTest, GarbageIsReportedAndLeftAlone) {
    std::string garbage;
    // A fixed pattern, the same on each run: the values start 11, 48, 85 and repeat after 251
    // bytes. At 5000 bytes the file is longer than SQLite's header, so its content and not its
    // length is what gets refused.
    for (int i = 0; i < 5000; ++i) garbage += char((i * 37 + 11) % 251);
    WriteFile(file_, garbage);
    auto error = OpenError(file_);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(file_.string()), std::string::npos) << *error;
    EXPECT_NE(error->find("not a database"), std::string::npos) << *error;
    EXPECT_TRUE(ReadFile(file_) == garbage) << "the file was changed";
    // Nothing was created beside it either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1);
}

TEST_F(SqliteStoreTest, DamagedPagesAreReportedAndLeftAlone) {
    {
        auto store = PreferenceStore::OpenFile(file_);
        // 400 values of 300 characters make at least 120000 bytes, about 29 pages of 4096, well
        // above the 8 pages required below.
        for (int i = 0; i < 400; ++i)
            store->setString("dataMesh_" + std::to_string(i) + "130", std::string(300, 'v'));
    }
    // With the log gone, all data is in the main file. A log left behind could supply good copies
    // of the pages damaged below.
    ASSERT_FALSE(fs::exists(file_.string() + "-wal"));
    std::string bytes = ReadFile(file_);
    ASSERT_GT(bytes.size(), 8 * 4096u);
    // Overwrites bytes 8192 to 24575, which are pages 3 to 6 at 4096 bytes each. The header in
    // page 1 stays intact, so the damage shows only when later pages are examined.
    for (size_t i = 2 * 4096; i < 6 * 4096; ++i) bytes[i] = char(0xA5);
    WriteFile(file_, bytes);

    auto error = OpenError(file_);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(file_.string()), std::string::npos) << *error;
    EXPECT_TRUE(ReadFile(file_) == bytes) << "the file was changed";
}

TEST_F(SqliteStoreTest, ATruncatedFileIsReportedAndLeftAlone) {
    {
        auto store = PreferenceStore::OpenFile(file_);
        for (int i = 0; i < 400; ++i)
            store->setString("k" + std::to_string(i), std::string(300, 'v'));
    }
    std::string bytes = ReadFile(file_);
    // The header survives in the first half, but the page count it holds is now larger than the
    // file.
    bytes.resize(bytes.size() / 2);
    WriteFile(file_, bytes);
    auto error = OpenError(file_);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(file_.string()), std::string::npos) << *error;
    EXPECT_TRUE(ReadFile(file_) == bytes) << "the file was changed";
}

// A file shorter than SQLite's header would be taken for a new database and overwritten; a
// header that asks for a newer writer opens for reading only and the first save would fail.
TEST_F(SqliteStoreTest, FilesThatAreNotAWritableStoreAreRefusedAtOpen) {
    std::string store;
    { PreferenceStore::OpenFile(file_)->setInt("Cash", 7); }
    // The store above was a temporary and is already closed, so these bytes are a complete store
    // and a sound base for the cases below.
    store = ReadFile(file_);
    std::string newerWriter = store;
    // Only the write version changes. The read version in the next byte keeps its value, so SQLite
    // still agrees to read the file.
    newerWriter[18] = char(3);  // file format write version: above what this SQLite writes
    struct Case {
        const char* what;
        std::string bytes;
        const char* fragment;
    };
    const Case cases[] = {
        {"one byte", "x", "not a database"},
        {"the header cut short", store.substr(0, 10), "not a database"},
        {"a header for a newer writer", newerWriter, "can only read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Side files left by an earlier case would belong to different contents. fs::remove just
        // returns false when there is nothing to remove.
        fs::remove(file_.string() + "-wal");
        fs::remove(file_.string() + "-shm");
        WriteFile(file_, c.bytes);
        auto error = OpenError(file_);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(file_.string()), std::string::npos) << *error;
        EXPECT_NE(error->find(c.fragment), std::string::npos) << *error;
        EXPECT_TRUE(ReadFile(file_) == c.bytes) << "the file was changed";
    }
}

// An empty folder the game may not write: the message says so, not SQLite's "unable to open".
TEST_F(SqliteStoreTest, AnUnwritableFolderIsReportedAsSuch) {
    fs::path folder = dir_ / "closed";
    fs::create_directories(folder);
    // Everyone may list and enter the folder but not create files in it. The fixture can still
    // delete it while it is empty, since that needs write permission on the parent folder only.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    constexpr int kCannotTry = 40;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Permissions do not bind root, so a root test run drops to "nobody" first.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(kCannotTry);
        if (access(folder.c_str(), X_OK) != 0) _exit(kCannotTry);  // the temp folder is closed
        int code = 0;
        try {
            PreferenceStore::OpenFile(folder / "prefs.sqlite");
            code = 10;
        } catch (const StoreError& e) {
            std::string m = e.what();
            if (m.find(folder.string()) == std::string::npos) code = 11;
            if (m.find("not writable") == std::string::npos) code = 12;
            // The cause has to be stated in words, so a message that falls back to SQLite's
            // numeric code counts as a failure.
            if (m.find("SQLite code") != std::string::npos) code = 13;
        } catch (...) {
            code = 20;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotTry) GTEST_SKIP() << "cannot drop to a user without rights";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 opened, 11 no folder, 12 no cause, 13 SQLite's code";
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(SqliteStoreTest, AnotherProgramsDatabaseIsRejected) {
    // This is a valid SQLite database, so the refusal has to come from looking at its tables and
    // not from the file format.
    Sql(file_,
        "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);");
    std::string before = ReadFile(file_);
    auto error = OpenError(file_);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(file_.string()), std::string::npos) << *error;
    EXPECT_NE(error->find("unexpected table layout"), std::string::npos) << *error;
    EXPECT_NE(error->find("scores"), std::string::npos) << *error;
    EXPECT_TRUE(ReadFile(file_) == before) << "the file was changed";
}

TEST_F(SqliteStoreTest, ADatabaseWithOnlyAViewIsNotTakenOver) {
    // A view is not a table, so a check that counted tables alone would find this database empty,
    // and creating prefs in it would change someone else's file.
    Sql(file_, "CREATE VIEW answer AS SELECT 42;");
    std::string before = ReadFile(file_);
    auto error = OpenError(file_);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("unexpected table layout"), std::string::npos) << *error;
    EXPECT_TRUE(ReadFile(file_) == before) << "the file was changed";
}

TEST_F(SqliteStoreTest, AnUnexpectedPrefsTableIsRejected) {
    // The three layouts have the wrong columns, one extra column at the end, and the right columns
    // without the PRIMARY KEY.
    for (const char* layout : {
             "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT);",
             "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
             "int_value INTEGER, real_value REAL, text_value TEXT, extra BLOB);",
             "CREATE TABLE prefs (key TEXT NOT NULL, kind INTEGER NOT NULL, "
             "int_value INTEGER, real_value REAL, text_value TEXT);",
         }) {
        SCOPED_TRACE(layout);
        // The previous layout must go first, or CREATE TABLE prefs would fail because the table
        // exists.
        fs::remove(file_);
        Sql(file_, layout);
        std::string before = ReadFile(file_);
        auto error = OpenError(file_);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(file_.string()), std::string::npos) << *error;
        EXPECT_NE(error->find("unexpected table layout"), std::string::npos) << *error;
        EXPECT_TRUE(ReadFile(file_) == before) << "the file was changed";
    }
}

TEST_F(SqliteStoreTest, UnusableRowsAreReportedWithTheirKey) {
    // SQLite column types are only preferences, so 'int' and 'ten' are stored as text in INTEGER
    // columns. 4294967296 is 2^32: it fits SQLite's 64-bit integer but not 32 bits, where it would
    // be cut to 0. In the kind 1 rows the float's bits are missing, or they say 1.0 while
    // real_value says 2.0.
    const std::pair<const char*, const char*> rows[] = {
        {"('Cash', 7, 1, NULL, NULL)", "unknown kind 7"},
        {"('Cash', 'int', 1, NULL, NULL)", "kind"},
        {"('Cash', 0, 'ten', NULL, NULL)", "int_value"},
        {"('Cash', 0, 4294967296, NULL, NULL)", "int_value"},
        {"('Cash', 0, NULL, NULL, NULL)", "int_value"},
        {"('Cash', 1, NULL, 1.0, NULL)", "int_value"},
        {"('Cash', 1, 1065353216, 2.0, NULL)", "real_value"},
        {"('Cash', 2, NULL, NULL, NULL)", "text_value"},
    };
    for (auto [row, cause] : rows) {
        SCOPED_TRACE(row);
        fs::remove(file_);
        Sql(file_, std::string(kLayout) + "INSERT INTO prefs VALUES " + row + ";");
        std::string before = ReadFile(file_);
        auto error = OpenError(file_);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(file_.string()), std::string::npos) << *error;
        EXPECT_NE(error->find("\"Cash\""), std::string::npos) << *error;
        EXPECT_NE(error->find(cause), std::string::npos) << *error;
        EXPECT_TRUE(ReadFile(file_) == before) << "the file was changed";
    }
}

TEST_F(SqliteStoreTest, PathsThatCannotBeOpenedAreReported) {
    // The path exists but is a folder, so it cannot be opened as a database.
    fs::create_directories(dir_ / "folder.sqlite");
    auto error = OpenError(dir_ / "folder.sqlite");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find((dir_ / "folder.sqlite").string()), std::string::npos) << *error;

    WriteFile(dir_ / "plainfile", "x");
    // Here the parent is a regular file, so no folder can be created on the way to the database.
    // The message has to contain the path of that file, and its one byte must survive.
    error = OpenError(dir_ / "plainfile" / "prefs.sqlite");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find((dir_ / "plainfile").string()), std::string::npos) << *error;
    EXPECT_EQ(ReadFile(dir_ / "plainfile"), "x");
}

// Saves one environment variable and puts it back on destruction, also when an assertion leaves
// the test early. The environment is shared by the whole process, so a change left behind would
// reach later tests.
class ScopedEnv {
  public:
    explicit ScopedEnv(const char* name) : name_(name) {
        // The value is copied because a later setenv may invalidate the pointer from getenv. old_
        // stays empty for a variable that was not set, which the destructor tells apart from one
        // set to "".
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void Set(const char* value) { setenv(name_, value, 1); }
    void Unset() { unsetenv(name_); }

  private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used
    // below do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PreferenceStorePath, DefaultPathFollowsXdgThenHome) {
    ScopedEnv xdg("XDG_DATA_HOME");
    ScopedEnv home("HOME");
    xdg.Set("/data/xdg");
    home.Set("/home/player");
    EXPECT_EQ(PreferenceStore::DefaultPath(), fs::path("/data/xdg/streetline/prefs.sqlite"));
    // An empty value is treated like an unset one, so the path falls back to HOME.
    xdg.Set("");
    EXPECT_EQ(PreferenceStore::DefaultPath(),
              fs::path("/home/player/.local/share/streetline/prefs.sqlite"));
    xdg.Unset();
    EXPECT_EQ(PreferenceStore::DefaultPath(),
              fs::path("/home/player/.local/share/streetline/prefs.sqlite"));
    xdg.Set("relative/dir");  // not a valid XDG value
    EXPECT_EQ(PreferenceStore::DefaultPath(),
              fs::path("/home/player/.local/share/streetline/prefs.sqlite"));
    xdg.Unset();
    home.Unset();
    // With neither variable set there is no folder to build the path from, and the call throws
    // instead of returning a guess.
    EXPECT_THROW(PreferenceStore::DefaultPath(), StoreError);
}

}  // namespace
}  // namespace sl
