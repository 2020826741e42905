// SPDX-License-Identifier: MIT
// A test run on each engine: a fresh SQLite file, or a fresh database in
// one PostgreSQL cluster that the test program starts once.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/server/board_harness.h"

namespace boardtest {

// The program's one cluster, started at first use, stopped at exit.
PgCluster& pgCluster();

class EngineTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override;
    // The database URL of this test (the same for every call).
    const std::string& database() const { return database_; }

private:
    std::unique_ptr<TempDir> dir_;
    std::string database_;
};

}  // namespace boardtest
