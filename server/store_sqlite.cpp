// SPDX-License-Identifier: MIT
// SQLite: one file in write-ahead-log mode. One connection writes (SQLite
// takes one writer at a time anyway), behind a mutex; a few more read, each
// lent to one thread at a time. synchronous=FULL: a commit is on the disk
// before addRun returns, and only then is the run acknowledged.
#include <sqlite3.h>

#include <mutex>

#include "server/free_list.h"
#include "server/store.h"

namespace velno::board {
namespace {

// Owns one SQLite connection for its lifetime. With SQLITE_OPEN_NOMUTEX, SQLite does no locking of
// its own, so each Db is used by one thread at a time: the writer behind writeMutex_, the readers
// through Lease.
class Db {
public:
    explicit Db(const std::string& path) {
        // Creates the file if it does not exist.
        const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                           SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        if (rc != SQLITE_OK) {
            // sqlite3_open_v2 may return a handle even when it fails; its message is read from it
            // before it is closed.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("cannot open the SQLite database '" + path + "': " + message);
        }
        // In milliseconds: a locked database is retried for up to ten seconds before a statement
        // fails as busy.
        sqlite3_busy_timeout(db_, 10000);
        // Write-ahead logging lets the readers read the last commit while the writer writes.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        // SQLite enforces REFERENCES only with this setting on, and the setting is per connection,
        // so every Db sets it.
        exec("PRAGMA foreign_keys=ON");
    }
    ~Db() { sqlite3_close_v2(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // sqlite3_exec runs every statement in `sql`, which a migration with several CREATE statements
    // needs. Its error message is allocated by SQLite and freed with sqlite3_free.
    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw StoreError("SQLite: " + text);
        }
    }
    sqlite3* get() { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// One prepared statement, its parameters bound by position from 1.
class Stmt {
public:
    Stmt(Db& db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db.get(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db.get()));
        }
    }
    ~Stmt() { sqlite3_finalize(stmt_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int i, int64_t v) {
        check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    Stmt& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so `v` may go away before step().
        check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& bindBlob(int i, const std::string& v) {
        check(sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while there is a row.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Any other code, such as a constraint failure or a busy timeout, throws, so a caller
        // never reads from a failed step.
        throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_.get()));
    }
    int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) {
        // Read as a blob so the bytes come back exactly as stored, embedded NULs included; this
        // one reader serves both the text columns and the replay. A NULL or empty value gives "".
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_.get()));
    }
    Db& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The place a run of `score` submitted at `submittedUs` (id `id`) takes on
// a board, among the other names' best runs.
int64_t rankOn(Db& db, int32_t course, const std::string& board, const std::string& name,
               uint32_t score, int64_t submittedUs, int64_t id) {
    Stmt s(db,
           "SELECT COUNT(*) FROM best WHERE course = ?1 AND board = ?2 AND name <> ?3 AND "
           "(score > ?4 OR (score = ?4 AND (submitted_us < ?5 OR "
           "(submitted_us = ?5 AND run_id < ?6))))");
    s.bind(1, course).bind(2, board).bind(3, name).bind(4, int64_t{score}).bind(5, submittedUs).bind(6, id);
    s.step();
    // COUNT(*) gives one row; adding 1 turns the number of rows ahead into a place, e.g. 0 ahead
    // gives rank 1.
    return s.integer(0) + 1;
}

// Replaces the name's row only on a strictly higher score, so of two tying runs the earlier one
// stays.
void upsertBest(Db& db, const NewRun& run, const std::string& board, int64_t id) {
    Stmt s(db,
           "INSERT INTO best (course, board, name, run_id, score, ticks, submitted_us) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
           "ON CONFLICT (course, board, name) DO UPDATE SET run_id = excluded.run_id, "
           "score = excluded.score, ticks = excluded.ticks, submitted_us = excluded.submitted_us "
           "WHERE excluded.score > best.score");
    s.bind(1, run.course).bind(2, board).bind(3, run.name).bind(4, id).bind(5, int64_t{run.score});
    s.bind(6, static_cast<int64_t>(run.ticks)).bind(7, run.submittedUs);
    s.step();
}

class SqliteStore : public Store {
public:
    // path_ is declared before writer_, so it is set before writer_ opens. migrate runs before any
    // reader opens, so readers see the current schema.
    SqliteStore(const std::string& path, int connections) : path_(path), writer_(path) {
        migrate();
        // At least one reader is opened, so free_ always has a reader to lend.
        for (int i = 0; i < std::max(1, connections); ++i) {
            readers_.push_back(std::make_unique<Db>(path));
            free_.give(readers_.back().get());
        }
    }

    AddedRun addRun(const NewRun& run) override {
        // Serializes the writer within this process. BEGIN IMMEDIATE takes SQLite's write lock at
        // once, so another process waits through the busy timeout at the start instead of failing
        // midway.
        std::lock_guard<std::mutex> lock(writeMutex_);
        AddedRun added;
        writer_.exec("BEGIN IMMEDIATE");
        try {
            {
                // DO NOTHING returns no row, so the owner is read back by a second statement; it
                // is either this token, just claimed, or whoever held the name before.
                Stmt claim(writer_,
                           "INSERT INTO players (name, token_hash, created_us) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT (name) DO NOTHING");
                claim.bind(1, run.name).bind(2, run.tokenHash).bind(3, run.submittedUs);
                claim.step();
                Stmt owner(writer_, "SELECT token_hash FROM players WHERE name = ?1");
                owner.bind(1, run.name);
                if (!owner.step() || owner.text(0) != run.tokenHash) {
                    // Nothing has been written yet, but the rollback ends the transaction before
                    // returning.
                    writer_.exec("ROLLBACK");
                    added.nameTaken = true;
                    return added;
                }
            }
            {
                // Inserted before the best rows, which refer to its id through a foreign key.
                Stmt insert(writer_,
                            "INSERT INTO runs (name, course, seed, score, ticks, daily, "
                            "submitted_us, address, replay) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) RETURNING id");
                insert.bind(1, run.name).bind(2, run.course).bind(3, int64_t{run.seed});
                insert.bind(4, int64_t{run.score}).bind(5, static_cast<int64_t>(run.ticks));
                insert.bind(6, run.daily).bind(7, run.submittedUs).bind(8, run.address);
                insert.bindBlob(9, run.replay);
                insert.step();
                added.id = insert.integer(0);
                // Steps the statement on to SQLITE_DONE before it is finalized.
                while (insert.step()) {
                }
            }
            // The course's board is "" and the day's board is the date string; for a run that is
            // not daily, dailyRank stays 0.
            upsertBest(writer_, run, "", added.id);
            added.rank = rankOn(writer_, run.course, "", run.name, run.score, run.submittedUs, added.id);
            if (!run.daily.empty()) {
                upsertBest(writer_, run, run.daily, added.id);
                added.dailyRank = rankOn(writer_, run.course, run.daily, run.name, run.score,
                                         run.submittedUs, added.id);
            }
            // With synchronous=FULL, the commit is on disk once COMMIT returns.
            writer_.exec("COMMIT");
        } catch (...) {
            // Called directly rather than through exec, so a failing rollback cannot replace the
            // first exception; a failed COMMIT also lands here.
            sqlite3_exec(writer_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return added;
    }

    std::optional<std::string> nameOwner(const std::string& name) override {
        // Reads use a lent reader, not the writer, so they never wait on writeMutex_.
        Lease db(*this);
        Stmt s(*db, "SELECT token_hash FROM players WHERE name = ?1");
        s.bind(1, name);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    }

    std::vector<BoardRow> board(int32_t course, const std::string& daily, int limit) override {
        Lease db(*this);
        Stmt s(*db,
               "SELECT name, score, ticks, run_id, submitted_us FROM best "
               "WHERE course = ?1 AND board = ?2 "
               "ORDER BY score DESC, submitted_us ASC, run_id ASC LIMIT ?3");
        s.bind(1, course).bind(2, daily).bind(3, limit);
        std::vector<BoardRow> rows;
        while (s.step()) {
            BoardRow row;
            // Rank is the row's place in the ordered result, counted from 1.
            row.rank = static_cast<int64_t>(rows.size()) + 1;
            row.name = s.text(0);
            row.score = static_cast<uint32_t>(s.integer(1));
            row.ticks = static_cast<uint64_t>(s.integer(2));
            row.id = s.integer(3);
            row.submittedUs = s.integer(4);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::optional<std::string> replay(int64_t id) override {
        Lease db(*this);
        Stmt s(*db, "SELECT replay FROM runs WHERE id = ?1");
        s.bind(1, id);
        if (!s.step()) return std::nullopt;
        // Returns the blob's bytes unchanged.
        return s.text(0);
    }

    int schemaVersion() override {
        Lease db(*this);
        Stmt s(*db, "SELECT MAX(version) FROM schema_version");
        s.step();
        // MAX(version) is the newest migration applied.
        return static_cast<int>(s.integer(0));
    }

    std::string engine() const override { return "sqlite"; }

private:
    // Lends one reader: a pointer taken from free_ on construction and given back on destruction.
    class Lease {
    public:
        explicit Lease(SqliteStore& store) : store_(store), db_(store.free_.take()) {}
        ~Lease() { store_.free_.give(db_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Db& operator*() { return *db_; }

    private:
        SqliteStore& store_;
        Db* db_ = nullptr;
    };

    void migrate() {
        // The whole upgrade is one IMMEDIATE transaction, so two processes opening the same file
        // cannot both apply it.
        writer_.exec("BEGIN IMMEDIATE");
        try {
            writer_.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            int64_t version = 0;
            {
                Stmt s(writer_, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
                s.step();
                version = s.integer(0);
            }
            const auto& migrations = sqliteMigrations();
            // Refuses a database migrated by a server that has more migrations.
            if (version > static_cast<int64_t>(migrations.size())) {
                throw StoreError("the database '" + path_ + "' has schema version " +
                                 std::to_string(version) + ", newer than this server's " +
                                 std::to_string(migrations.size()));
            }
            // Migration i+1 is at index i: from version 0 with one migration, migrations[0] runs
            // and version 1 is recorded.
            for (std::size_t i = static_cast<std::size_t>(version); i < migrations.size(); ++i) {
                writer_.exec(migrations[i]);
                Stmt s(writer_, "INSERT INTO schema_version (version) VALUES (?1)");
                s.bind(1, static_cast<int64_t>(i + 1));
                s.step();
            }
            writer_.exec("COMMIT");
        } catch (...) {
            sqlite3_exec(writer_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    std::string path_;
    Db writer_;
    std::mutex writeMutex_;
    std::vector<std::unique_ptr<Db>> readers_;
    // Holds the readers that are not lent out at the moment.
    FreeList<Db*> free_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections) {
    return std::make_unique<SqliteStore>(path, connections);
}

}  // namespace velno::board
