// SPDX-License-Identifier: MIT
// The schema's migrations. Append, never edit: a database at version N gets
// migrations N+1, N+2, ... in one transaction each.
#include "server/store.h"

namespace velno::board {

// Built once, on the first call, and kept for the rest of the program; the caller receives a
// reference to that one vector.
const std::vector<std::string>& sqliteMigrations() {
    // best's primary key (course, board, name) is the conflict target of both upsertBest
    // statements, and the best_order index follows the board query's ORDER BY and the rank query's
    // ties.
    static const std::vector<std::string> migrations = {
        // 1: players, runs, best.
        R"(CREATE TABLE players (
             name TEXT PRIMARY KEY,
             token_hash TEXT NOT NULL,
             created_us INTEGER NOT NULL);
           CREATE TABLE runs (
             id INTEGER PRIMARY KEY AUTOINCREMENT,
             name TEXT NOT NULL REFERENCES players(name),
             course INTEGER NOT NULL,
             seed INTEGER NOT NULL,
             score INTEGER NOT NULL,
             ticks INTEGER NOT NULL,
             daily TEXT NOT NULL,
             submitted_us INTEGER NOT NULL,
             address TEXT NOT NULL,
             replay BLOB NOT NULL);
           CREATE TABLE best (
             course INTEGER NOT NULL,
             board TEXT NOT NULL,
             name TEXT NOT NULL,
             run_id INTEGER NOT NULL REFERENCES runs(id),
             score INTEGER NOT NULL,
             ticks INTEGER NOT NULL,
             submitted_us INTEGER NOT NULL,
             PRIMARY KEY (course, board, name));
           CREATE INDEX best_order ON best (course, board, score DESC, submitted_us, run_id);)",
    };
    return migrations;
}

// The same tables as SQLite's. NewRun's seed and score are uint32 and a 32-bit INTEGER cannot hold
// every uint32, so they are BIGINT here; SQLite's INTEGER already stores 64 bits.
const std::vector<std::string>& postgresMigrations() {
    static const std::vector<std::string> migrations = {
        // 1: players, runs, best.
        R"(CREATE TABLE players (
             name TEXT PRIMARY KEY,
             token_hash TEXT NOT NULL,
             created_us BIGINT NOT NULL);
           CREATE TABLE runs (
             id BIGSERIAL PRIMARY KEY,
             name TEXT NOT NULL REFERENCES players(name),
             course INTEGER NOT NULL,
             seed BIGINT NOT NULL,
             score BIGINT NOT NULL,
             ticks BIGINT NOT NULL,
             daily TEXT NOT NULL,
             submitted_us BIGINT NOT NULL,
             address TEXT NOT NULL,
             replay BYTEA NOT NULL);
           CREATE TABLE best (
             course INTEGER NOT NULL,
             board TEXT NOT NULL,
             name TEXT NOT NULL,
             run_id BIGINT NOT NULL REFERENCES runs(id),
             score BIGINT NOT NULL,
             ticks BIGINT NOT NULL,
             submitted_us BIGINT NOT NULL,
             PRIMARY KEY (course, board, name));
           CREATE INDEX best_order ON best (course, board, score DESC, submitted_us, run_id);)",
    };
    return migrations;
}

// Chooses the engine by the URL's prefix alone; nothing else in the URL is checked here.
std::unique_ptr<Store> openStore(const std::string& url, int connections) {
    // rfind(prefix, 0) == 0 is a starts-with test: it matches only at position 0.
    if (url.rfind("sqlite:", 0) == 0) {
        // Drops the 7 characters of "sqlite:", so "sqlite:board.db" gives "board.db".
        const std::string path = url.substr(7);
        if (path.empty()) throw StoreError("sqlite: needs a file, e.g. sqlite:board.db");
        return openSqliteStore(path, connections);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        // The PostgreSQL URL is passed whole, prefix included, to the driver.
        return openPostgresStore(url, connections);
    }
    // Anything else, the empty string included, is refused.
    throw StoreError("unknown database '" + url +
                     "': use sqlite:PATH or postgresql://...");
}

}  // namespace velno::board
