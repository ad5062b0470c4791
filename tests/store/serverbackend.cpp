#include "store/database.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The store's suites run a second time with every table on a PostgreSQL
// server: the ctest entries "store.server.*" set QUENDO_STORE_SERVER, and
// test.sh starts a throwaway server and names it in QUENDO_TEST_PG.
class ServerBackend : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!std::getenv("QUENDO_STORE_SERVER"))
            return;
        const char *connection = std::getenv("QUENDO_TEST_PG");
        if (!connection || !*connection)
            GTEST_SKIP() << "Kein PostgreSQL-Server für die Tests (QUENDO_TEST_PG ist leer; test.sh startet einen).";
        quendo::store::setDatabase(QString::fromUtf8(connection));
    }
    void TearDown() override { quendo::store::setDatabase(QString()); }
};

const auto *registered = ::testing::AddGlobalTestEnvironment(new ServerBackend);

} // namespace
