// The SQLite backend: one table, one row per key, WAL journal, every change its own committed
// transaction. A file that is not an intact store is reported and never touched: nothing is
// written to it before it has been read back in full and found to be ours.
//
// Layout:
//   CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,
//                       int_value INTEGER, real_value REAL, text_value TEXT)
//   kind 0 int:    int_value
//   kind 1 float:  int_value holds the IEEE bits (0..2^32-1) and is what is read back, because a
//                  REAL column turns NaN into NULL and -0.0 into 0; real_value repeats the value
//                  (NULL for NaN) for people looking at the file, and must agree with the bits
//   kind 2 string: text_value
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/store/store_backend.h"

namespace sl::detail {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "int_value INTEGER, real_value REAL, text_value TEXT)";

struct Column {
    const char* name;
    const char* type;
    int pk;  // 1-based position in the primary key, 0 when not in it
};
constexpr Column kColumns[] = {{"key", "TEXT", 1},
                               {"kind", "INTEGER", 0},
                               {"int_value", "INTEGER", 0},
                               {"real_value", "REAL", 0},
                               {"text_value", "TEXT", 0}};

// A changed value waits at most this long for another connection (a tool reading the file).
constexpr int kBusyTimeoutMs = 2000;

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbPtr = std::unique_ptr<sqlite3, DbClose>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

std::string ColumnText(sqlite3_stmt* s, int col) {
    const unsigned char* text = sqlite3_column_text(s, col);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(s, col)));
}

// The human-readable copy of a float must say what its bits say (NULL for a NaN, which SQLite
// cannot hold); otherwise someone edited one column and not the other.
bool RealAgrees(sqlite3_stmt* s, int col, float value) {
    int type = sqlite3_column_type(s, col);
    if (std::isnan(value)) return type == SQLITE_NULL;
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
    return sqlite3_column_double(s, col) == double(value);  // -0.0 equals the stored 0
}

class SqliteBackend final : public StoreBackend {
  public:
    // Everything is read and checked before the first write (even the switch to WAL rewrites
    // the header), so a file that turns out not to be ours is left byte for byte as it was.
    explicit SqliteBackend(fs::path file) : file_(std::move(file)) {
        Open();
        CheckIntact();
        bool fresh = CheckLayout();
        if (!fresh) ReadEntries();
        SetUpJournal();
        if (fresh) Exec(kCreateTable);
        put_ = Prepare(
            "INSERT INTO prefs (key, kind, int_value, real_value, text_value) "
            "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, "
            "int_value = excluded.int_value, real_value = excluded.real_value, "
            "text_value = excluded.text_value");
        erase_ = Prepare("DELETE FROM prefs WHERE key = ?1");
        Log::Info("preference store " + file_.string() +
                  " opened, entries: " + std::to_string(loaded_.size()));
    }

    std::vector<PrefEntry> LoadAll() override { return std::move(loaded_); }

    void Put(const PrefEntry& e) override {
        if (e.key.size() > size_t(INT32_MAX) || e.stringValue.size() > size_t(INT32_MAX))
            FailSave(e.key, "too long to store");
        sqlite3_stmt* s = put_.get();
        sqlite3_bind_text(s, 1, e.key.data(), int(e.key.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 2, static_cast<int>(e.kind));
        switch (e.kind) {
            case PrefKind::Int:
                sqlite3_bind_int64(s, 3, e.intValue);
                break;
            case PrefKind::Float:
                sqlite3_bind_int64(s, 3, std::bit_cast<uint32_t>(e.floatValue));
                if (!std::isnan(e.floatValue)) sqlite3_bind_double(s, 4, e.floatValue);
                break;
            case PrefKind::String:
                sqlite3_bind_text(s, 5, e.stringValue.data(), int(e.stringValue.size()),
                                  SQLITE_STATIC);
                break;
        }
        Run(s, e.key);
    }

    void Erase(std::string_view key) override {
        sqlite3_stmt* s = erase_.get();
        sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
        Run(s, key);
    }

  private:
    [[noreturn]] void Fail(const std::string& cause) const {
        throw StoreError("preference store " + file_.string() + ": " + cause);
    }
    [[noreturn]] void FailSave(std::string_view key, const std::string& cause) const {
        throw StoreError("preference store " + file_.string() + ": cannot save key \"" +
                         std::string(key) + "\": " + cause);
    }
    // SQLite's message with its extended code, and the system's error when a system call
    // failed (so a full disk says so).
    std::string LastError() const {
        if (!db_) return "out of memory";
        int code = sqlite3_extended_errcode(db_.get());
        std::string message = sqlite3_errmsg(db_.get());
        if ((code & 0xff) == SQLITE_CORRUPT) message = "the database is corrupt: " + message;
        message += " (SQLite code " + std::to_string(code);
        if (int err = sqlite3_system_errno(db_.get()); err != 0)
            message += ", " + std::string(std::strerror(err));
        return message + ")";
    }

    void Open() {
        std::error_code ec;
        fs::path folder = file_.parent_path();
        if (!folder.empty() && !fs::is_directory(folder, ec)) {
            fs::create_directories(folder, ec);
            if (ec) Fail("cannot create the folder " + folder.string() + ": " + ec.message());
        }
        bool exists = fs::exists(file_, ec);
        if (exists && !fs::is_regular_file(file_, ec)) Fail("not a regular file");
        if (exists) CheckHeader();
        // SQLite says "unable to open" with the errno of a later probe; say what is wrong.
        // SQLite would fall back to reading a file it cannot write; a store that cannot save
        // would lose the game.
        if (exists && ::access(file_.c_str(), W_OK) != 0) {
            int err = errno;
            Fail(std::string("the file is read-only (") + std::strerror(err) + ")");
        }
        // The folder must take new files: the journal lives beside the save.
        std::string dir = folder.empty() ? std::string(".") : folder.string();
        if (::access(dir.c_str(), W_OK | X_OK) != 0) {
            int err = errno;
            Fail(
                std::string(exists ? "the save's folder " : "cannot create the save: the folder ") +
                dir + " is not writable (" + std::strerror(err) + ")");
        }
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        db_.reset(raw);
        if (rc != SQLITE_OK) Fail("cannot open: " + LastError());
        // SQLite quietly falls back to reading; a store that cannot save would lose the game.
        if (sqlite3_db_readonly(db_.get(), "main") == 1) Fail("the file is read-only");
        sqlite3_extended_result_codes(db_.get(), 1);
        sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
    }

    // SQLite treats a file shorter than its header as a new, empty database and would write a
    // fresh one over it; anything that is not empty must start like a database to be ours.
    void CheckHeader() const {
        static constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero
        std::ifstream in(file_, std::ios::binary);
        if (!in) Fail(std::string("cannot read: ") + std::strerror(errno));
        char head[sizeof kMagic] = {};
        in.read(head, sizeof head);
        std::streamsize got = in.gcount();
        if (got == 0) return;  // an empty file: a store not yet written
        if (got < std::streamsize(sizeof head) || std::memcmp(head, kMagic, sizeof head) != 0)
            Fail("the file is not a database (it does not start with the SQLite header)");
    }

    // The first read of the file: says "file is not a database" for garbage, and quick_check
    // walks every page, so damage shows up now and not at some later set.
    void CheckIntact() {
        StmtPtr s = Prepare("PRAGMA quick_check");
        std::string problems;
        int rc;
        int shown = 0;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            std::string line = ColumnText(s.get(), 0);
            if (line == "ok") continue;
            if (shown++ < 3) problems += (problems.empty() ? "" : "; ") + line;
        }
        if (rc != SQLITE_DONE) Fail(LastError());
        if (!problems.empty()) Fail("the database is corrupt: " + problems);
        // Only now has SQLite read the header: one written by a newer SQLite (its write version
        // above ours) opens for reading only, and the first save would fail mid-game.
        if (sqlite3_db_readonly(db_.get(), "main") == 1)
            Fail(
                "SQLite can only read this file (read-only, or its header asks for a newer "
                "SQLite to write it)");
    }

    void SetUpJournal() {
        std::string mode = QueryText("PRAGMA journal_mode = WAL");
        if (mode != "wal") Fail("cannot switch to WAL mode (journal mode is \"" + mode + "\")");
        // WAL with NORMAL survives a killed process (every commit is in the log before the set
        // returns) without an fsync per set, which the game does many times a second at times.
        Exec("PRAGMA synchronous = NORMAL");
    }

    // True for a database that holds nothing yet (a new or empty file), which gets our table;
    // otherwise the table must be there and exactly ours.
    bool CheckLayout() {
        StmtPtr objects = Prepare("SELECT type, name FROM sqlite_schema ORDER BY name");
        bool empty = true;
        bool havePrefs = false;
        std::string others;
        int rc;
        while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
            empty = false;
            std::string type = ColumnText(objects.get(), 0);
            std::string name = ColumnText(objects.get(), 1);
            if (type != "table") continue;
            if (name == "prefs")
                havePrefs = true;
            else
                others += (others.empty() ? "" : ", ") + name;
        }
        if (rc != SQLITE_DONE) Fail(LastError());
        if (empty) return true;
        // Another program's database is not ours to add to.
        if (!havePrefs) {
            Fail("unexpected table layout: no table \"prefs\"" +
                 (others.empty() ? std::string() : ", but tables " + others));
        }
        StmtPtr info = Prepare("PRAGMA table_info(prefs)");
        std::string found;
        bool matches = true;
        size_t count = 0;
        while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
            std::string name = ColumnText(info.get(), 1);
            std::string type = ColumnText(info.get(), 2);
            int pk = sqlite3_column_int(info.get(), 5);
            found += (found.empty() ? "" : ", ") + name + (type.empty() ? "" : " " + type) +
                     (pk ? " (key)" : "");
            if (count >= std::size(kColumns) || name != kColumns[count].name ||
                type != kColumns[count].type || pk != kColumns[count].pk)
                matches = false;
            ++count;
        }
        if (rc != SQLITE_DONE) Fail(LastError());
        if (!matches || count != std::size(kColumns))
            Fail("unexpected table layout of \"prefs\": columns " + found);
        return false;
    }

    void ReadEntries() {
        StmtPtr s =
            Prepare("SELECT key, kind, int_value, real_value, text_value FROM prefs ORDER BY key");
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) loaded_.push_back(ReadRow(s.get()));
        if (rc != SQLITE_DONE) Fail("cannot read the entries: " + LastError());
    }

    PrefEntry ReadRow(sqlite3_stmt* s) const {
        PrefEntry e;
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) Fail("an entry has a key that is not text");
        e.key = ColumnText(s, 0);
        auto bad = [&](const std::string& why) { Fail("entry \"" + e.key + "\": " + why); };
        auto isInt = [&](int col) { return sqlite3_column_type(s, col) == SQLITE_INTEGER; };
        if (!isInt(1)) bad("kind is not a number");
        int64_t kind = sqlite3_column_int64(s, 1);
        int64_t i = sqlite3_column_int64(s, 2);
        switch (kind) {
            case int(PrefKind::Int):
                if (!isInt(2) || i < INT32_MIN || i > INT32_MAX)
                    bad("int_value is not a 32-bit integer");
                e.kind = PrefKind::Int;
                e.intValue = int32_t(i);
                break;
            case int(PrefKind::Float): {
                if (!isInt(2) || i < 0 || i > int64_t(UINT32_MAX))
                    bad("int_value does not hold the bits of a float");
                e.kind = PrefKind::Float;
                e.floatValue = std::bit_cast<float>(uint32_t(i));
                if (!RealAgrees(s, 3, e.floatValue))
                    bad("real_value does not match the float bits in int_value");
                break;
            }
            case int(PrefKind::String):
                if (sqlite3_column_type(s, 4) != SQLITE_TEXT) bad("text_value is not text");
                e.kind = PrefKind::String;
                e.stringValue = ColumnText(s, 4);
                break;
            default:
                bad("unknown kind " + ColumnText(s, 1));
        }
        return e;
    }

    // Steps a bound change to its end; on failure nothing of it stays committed.
    void Run(sqlite3_stmt* s, std::string_view key) {
        int rc = sqlite3_step(s);
        std::string error = rc == SQLITE_DONE ? std::string() : LastError();
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc == SQLITE_DONE) return;
        // Some errors (a full disk) leave the statement's transaction open.
        if (!sqlite3_get_autocommit(db_.get()))
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        FailSave(key, error);
    }

    StmtPtr Prepare(const char* sql) const {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
        StmtPtr s(raw);
        if (rc != SQLITE_OK) Fail(LastError());
        return s;
    }

    void Exec(const char* sql) const {
        StmtPtr s = Prepare(sql);
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) Fail(LastError());
    }

    std::string QueryText(const char* sql) const {
        StmtPtr s = Prepare(sql);
        int rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(LastError());
        std::string text = rc == SQLITE_ROW ? ColumnText(s.get(), 0) : std::string();
        while (rc == SQLITE_ROW) rc = sqlite3_step(s.get());
        return text;
    }

    fs::path file_;
    DbPtr db_;  // declared before the statements, so it is closed after them
    StmtPtr put_;
    StmtPtr erase_;
    std::vector<PrefEntry> loaded_;  // read at open, handed over once by LoadAll
};

}  // namespace

std::unique_ptr<StoreBackend> OpenSqliteBackend(const std::filesystem::path& file) {
    return std::make_unique<SqliteBackend>(file);
}

}  // namespace sl::detail
