// SPDX-License-Identifier: MIT
#include "tests/server/board_engines.h"

#include <cstdlib>

namespace boardtest {

// The cluster is built on first call, so initdb runs only when a PostgreSQL test asks for it. It
// is deleted at exit through atexit.
PgCluster& pgCluster() {
    static PgCluster* cluster = [] {
        auto* c = new PgCluster();
        std::atexit([] { delete &pgCluster(); });
        return c;
    }();
    return *cluster;
}

void EngineTest::SetUp() {
    // Numbers the databases board1, board2 and so on, so PostgreSQL tests in one program never
    // share a database.
    static int counter = 0;
    const std::string engine = GetParam();
    if (engine == "sqlite") {
        dir_ = std::make_unique<TempDir>();
        database_ = "sqlite:" + dir_->path() + "/board.db";
        return;
    }
    PgCluster& cluster = pgCluster();
    if (!cluster.skipReason().empty()) GTEST_SKIP() << cluster.skipReason();
    ASSERT_FALSE(cluster.url().empty()) << "PostgreSQL is installed but no cluster: " << cluster.failure();
    database_ = cluster.newDatabase("board" + std::to_string(++counter));
    ASSERT_FALSE(database_.empty()) << "createdb failed";
}

}  // namespace boardtest
