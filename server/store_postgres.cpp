// SPDX-License-Identifier: MIT
// PostgreSQL through libpqxx: a pool of connections, one per thread that
// may use the store at once. Several server processes may share one
// database: a name is claimed with INSERT ... ON CONFLICT, each board's best
// run with an atomic upsert, the migrations under an advisory lock.
#include <pqxx/pqxx>

#include <type_traits>

#include "server/free_list.h"
#include "server/store.h"

namespace velno::board {
namespace {

// The key that migrate passes to pg_advisory_xact_lock. Every server process uses the same key, so
// only one of them migrates at a time.
constexpr long MIGRATION_LOCK = 0x76656c6e;  // "veln"

// Replays are sent as hex text and turned back into bytes by decode($9, 'hex') in insert_run; each
// byte becomes two lowercase digits, e.g. 0x3F gives "3f".
std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// Any character outside 0-9, a-f and A-F reads as 0.
int nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Reverses encode(replay, 'hex'); because of the size / 2, a trailing odd digit is dropped.
std::string fromHex(const std::string& hex) {
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
    }
    return bytes;
}

// The statements, prepared on every connection (parsed and planned once).
const std::pair<const char*, const char*> STATEMENTS[] = {
    // The name's owner: claimed by this token if new (the row stays locked
    // to the end of the transaction, so two claims of one name queue).
    {"claim",
     "INSERT INTO players (name, token_hash, created_us) VALUES ($1, $2, $3) "
     "ON CONFLICT (name) DO UPDATE SET created_us = players.created_us RETURNING token_hash"},
    {"owner", "SELECT token_hash FROM players WHERE name = $1"},
    {"insert_run",
     "INSERT INTO runs (name, course, seed, score, ticks, daily, submitted_us, address, replay) "
     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, decode($9, 'hex')) RETURNING id"},
    {"upsert_best",
     "INSERT INTO best (course, board, name, run_id, score, ticks, submitted_us) "
     "VALUES ($1, $2, $3, $4, $5, $6, $7) "
     "ON CONFLICT (course, board, name) DO UPDATE SET run_id = excluded.run_id, "
     "score = excluded.score, ticks = excluded.ticks, submitted_us = excluded.submitted_us "
     "WHERE excluded.score > best.score"},
    {"rank",
     "SELECT COUNT(*) FROM best WHERE course = $1 AND board = $2 AND name <> $3 AND "
     "(score > $4 OR (score = $4 AND (submitted_us < $5 OR "
     "(submitted_us = $5 AND run_id < $6))))"},
    {"board",
     "SELECT name, score, ticks, run_id, submitted_us FROM best WHERE course = $1 AND board = $2 "
     "ORDER BY score DESC, submitted_us ASC, run_id ASC LIMIT $3"},
    {"replay", "SELECT encode(replay, 'hex') FROM runs WHERE id = $1"},
};

// Runs on each connection after migrate, since preparing needs the tables to exist. It runs again
// whenever Lease reopens a lost connection.
void prepareAll(pqxx::connection& c) {
    for (const auto& [name, sql] : STATEMENTS) c.prepare(name, sql);
}

// Counts the other names' best rows that come first and adds 1. A row comes first with a higher
// score, the same score submitted earlier, or the same time and a smaller run id. Example: others
// at 500 and 300 and this run at 400 give 1 + 1 = 2. The run's own score is used even when
// upsert_best kept an older, higher best.
int64_t rankOn(pqxx::work& w, int32_t course, const std::string& board, const std::string& name,
               uint32_t score, int64_t submittedUs, int64_t id) {
    const pqxx::result r = w.exec_prepared("rank", course, board, name, static_cast<int64_t>(score),
                                           submittedUs, id);
    // COUNT(*) always returns exactly one row.
    return r[0][0].as<int64_t>() + 1;
}

// The best row changes only on a strictly higher score, so a tie keeps the earlier run, as the
// board's order expects. The uint32 score and uint64 ticks go as int64 into BIGINT columns.
void upsertBest(pqxx::work& w, const NewRun& run, const std::string& board, int64_t id) {
    w.exec_prepared("upsert_best", run.course, board, run.name, id, static_cast<int64_t>(run.score),
                    static_cast<int64_t>(run.ticks), run.submittedUs);
}

class PostgresStore : public Store {
public:
    // Every connection is opened before any is used, and each index goes onto the free list; if
    // any connection fails, construction ends with a StoreError.
    PostgresStore(const std::string& url, int connections) : url_(url) {
        try {
            for (int i = 0; i < std::max(1, connections); ++i) {
                connections_.push_back(std::make_unique<pqxx::connection>(url_));
                free_.give(connections_.size() - 1);
            }
            {
                // Migrations run on one leased connection, inside a scope so the lease gives its
                // index back before the loop below.
                Lease c(*this);
                migrate(*c);
            }
            // Prepared only now, because the statements name tables that the migrations may just
            // have created.
            for (auto& c : connections_) prepareAll(*c);
        } catch (const pqxx::failure& e) {
            throw StoreError(std::string("PostgreSQL: ") + e.what());
        }
    }

    // Everything runs in one transaction: the claim's row lock makes a second claim of the same
    // name wait until this one commits or aborts.
    AddedRun addRun(const NewRun& run) override {
        return guarded([&](pqxx::connection& c) {
            AddedRun added;
            pqxx::work w(c);
            // ON CONFLICT ... DO UPDATE, rather than DO NOTHING, makes RETURNING give the existing
            // owner's token_hash, so one statement both claims the name and checks it.
            const pqxx::result owner =
                w.exec_prepared("claim", run.name, run.tokenHash, run.submittedUs);
            // Another token's hash means the name is taken: the transaction is aborted and no part
            // of the run is stored.
            if (owner.empty() || owner[0][0].as<std::string>() != run.tokenHash) {
                w.abort();
                added.nameTaken = true;
                return added;
            }
            // The run row comes first because its id is what the best rows refer to and what
            // breaks rank ties.
            const pqxx::result inserted = w.exec_prepared(
                "insert_run", run.name, run.course, static_cast<int64_t>(run.seed),
                static_cast<int64_t>(run.score), static_cast<int64_t>(run.ticks), run.daily,
                run.submittedUs, run.address, toHex(run.replay));
            added.id = inserted[0][0].as<int64_t>();
            upsertBest(w, run, "", added.id);
            added.rank = rankOn(w, run.course, "", run.name, run.score, run.submittedUs, added.id);
            // A daily run goes on two boards, the course's ("") and its day's; for any other run,
            // dailyRank stays 0.
            if (!run.daily.empty()) {
                upsertBest(w, run, run.daily, added.id);
                added.dailyRank = rankOn(w, run.course, run.daily, run.name, run.score,
                                         run.submittedUs, added.id);
            }
            w.commit();
            return added;
        });
    }

    std::optional<std::string> nameOwner(const std::string& name) override {
        return guarded([&](pqxx::connection& c) -> std::optional<std::string> {
            // A single read needs no transaction.
            pqxx::nontransaction t(c);
            const pqxx::result r =
                t.exec_prepared("owner", name);
            if (r.empty()) return std::nullopt;
            return r[0][0].as<std::string>();
        });
    }

    std::vector<BoardRow> board(int32_t course, const std::string& daily, int limit) override {
        return guarded([&](pqxx::connection& c) {
            pqxx::nontransaction t(c);
            const pqxx::result r = t.exec_prepared("board", course, daily, limit);
            std::vector<BoardRow> rows;
            rows.reserve(r.size());
            for (const auto& row : r) {
                BoardRow out;
                // Rank is the row's place in this ordered result, counted from 1, so equal scores
                // still get different ranks.
                out.rank = static_cast<int64_t>(rows.size()) + 1;
                out.name = row[0].as<std::string>();
                // Stored as BIGINT and narrowed back to BoardRow's widths.
                out.score = static_cast<uint32_t>(row[1].as<int64_t>());
                out.ticks = static_cast<uint64_t>(row[2].as<int64_t>());
                out.id = row[3].as<int64_t>();
                out.submittedUs = row[4].as<int64_t>();
                rows.push_back(std::move(out));
            }
            return rows;
        });
    }

    std::optional<std::string> replay(int64_t id) override {
        return guarded([&](pqxx::connection& c) -> std::optional<std::string> {
            pqxx::nontransaction t(c);
            const pqxx::result r =
                t.exec_prepared("replay", id);
            if (r.empty()) return std::nullopt;
            // The bytes come back as hex from encode() and are turned back into bytes by fromHex.
            return fromHex(r[0][0].as<std::string>());
        });
    }

    int schemaVersion() override {
        return guarded([&](pqxx::connection& c) {
            pqxx::nontransaction t(c);
            // Reads the highest version that migrate has recorded.
            return t.exec("SELECT MAX(version) FROM schema_version")[0][0].as<int>();
        });
    }

    std::string engine() const override { return "postgresql"; }

private:
    // Lends one connection slot: the index is taken from free_ on construction and given back on
    // destruction, so two leases never hold the same index.
    class Lease {
    public:
        explicit Lease(PostgresStore& store) : store_(store), index_(store.free_.take()) {}
        ~Lease() { store_.free_.give(index_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // The connection, opened again if it was lost.
        pqxx::connection& operator*() {
            // A null slot means drop() closed it after a lost connection; it is reopened and its
            // statements are prepared again before use.
            auto& slot = store_.connections_[index_];
            if (!slot) {
                slot = std::make_unique<pqxx::connection>(store_.url_);
                prepareAll(*slot);
            }
            return *slot;
        }
        // Only resets the slot; the index still goes back to free_ when the lease ends.
        void drop() { store_.connections_[index_].reset(); }

    private:
        PostgresStore& store_;
        std::size_t index_ = 0;
    };

    // Runs `body` on a lent connection; a lost connection is opened again
    // for the next call. Every failure reaches the caller as a StoreError.
    template <typename Body>
    std::invoke_result_t<Body, pqxx::connection&> guarded(Body&& body) {
        // The lease is created outside the try, so drop() acts on the slot that failed and the
        // index is given back on every path.
        Lease c(*this);
        try {
            return body(*c);
        } catch (const pqxx::broken_connection& e) {
            // Dropping the slot makes the next lease of this index reconnect.
            c.drop();
            throw StoreError(std::string("PostgreSQL: connection lost: ") + e.what());
        } catch (const StoreError&) {
            throw;
        } catch (const std::exception& e) {
            throw StoreError(std::string("PostgreSQL: ") + e.what());
        }
    }

    // Everything here is one transaction. The advisory lock is held until it commits, so a second
    // process waits and then reads the version the first one wrote.
    void migrate(pqxx::connection& c) {
        pqxx::work w(c);
        w.exec_params("SELECT pg_advisory_xact_lock($1)", MIGRATION_LOCK);
        w.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        // COALESCE gives 0 for an empty table, which is the case for a new database.
        const int version = w.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0][0].as<int>();
        const auto& migrations = postgresMigrations();
        // A database migrated by a server with more migrations is refused rather than used.
        if (version > static_cast<int>(migrations.size())) {
            throw StoreError("the database has schema version " + std::to_string(version) +
                             ", newer than this server's " + std::to_string(migrations.size()));
        }
        // Migration i+1 is at index i: at version 0 with one migration, migrations[0] runs and
        // version 1 is recorded.
        for (std::size_t i = static_cast<std::size_t>(version); i < migrations.size(); ++i) {
            w.exec(migrations[i]);
            w.exec_params("INSERT INTO schema_version (version) VALUES ($1)", static_cast<int>(i + 1));
        }
        w.commit();
    }

    std::string url_;
    std::vector<std::unique_ptr<pqxx::connection>> connections_;
    FreeList<std::size_t> free_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections) {
    return std::make_unique<PostgresStore>(url, connections);
}

}  // namespace velno::board
