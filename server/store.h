// SPDX-License-Identifier: MIT
// The board's storage, one interface over two engines: SQLite (one file,
// the default) and PostgreSQL (for more than one server process). Every
// query is parameterised; the schema is versioned by numbered migrations
// (store_schema.cpp), applied when a store opens.
//
// Tables: players (name, the hash of its token), runs (every accepted run
// with its replay), best (the best run of each name on each board: the
// course's board "" and each daily board "YYYY-MM-DD"), schema_version.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velno::board {

struct NewRun {
    std::string name;       // NFC, checked
    std::string tokenHash;  // hex SHA-256 of the player's token
    int32_t course = 0;
    uint32_t seed = 0;
    uint32_t score = 0;
    uint64_t ticks = 0;
    std::string daily;  // "YYYY-MM-DD" for a daily challenge's run, else empty
    int64_t submittedUs = 0;  // microseconds since the epoch, UTC
    std::string address;
    std::string replay;
};

struct AddedRun {
    bool nameTaken = false;  // the name belongs to another token: nothing stored
    int64_t id = 0;
    int64_t rank = 0;       // the run's place on its course's board
    int64_t dailyRank = 0;  // and on its daily board (0: not a daily run)
};

struct BoardRow {
    int64_t rank = 0;
    std::string name;
    uint32_t score = 0;
    uint64_t ticks = 0;
    int64_t id = 0;
    int64_t submittedUs = 0;
};

// The storage cannot be reached or refused the query; nothing was stored.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Store {
public:
    virtual ~Store() = default;
    // Stores the run and its player's claim on the name in one transaction,
    // committed (durable) before it returns.
    virtual AddedRun addRun(const NewRun& run) = 0;
    // The token hash that owns `name`, if any.
    virtual std::optional<std::string> nameOwner(const std::string& name) = 0;
    // The best run of each name, by score, ties to the earlier.
    virtual std::vector<BoardRow> board(int32_t course, const std::string& daily, int limit) = 0;
    virtual std::optional<std::string> replay(int64_t id) = 0;
    virtual int schemaVersion() = 0;
    virtual std::string engine() const = 0;
};

// "sqlite:PATH" or "postgresql://..." / "postgres://..."; `connections` is
// how many threads may use the store at once. Throws StoreError.
std::unique_ptr<Store> openStore(const std::string& url, int connections);

std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections);
std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections);

// The numbered migrations of each engine, in order (migration N is at N-1).
const std::vector<std::string>& sqliteMigrations();
const std::vector<std::string>& postgresMigrations();

}  // namespace velno::board
