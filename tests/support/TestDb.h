#pragma once

#include "platform/db/Db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// The engines a database test runs on: SQLite always; PostgreSQL when TELORINA_PG names a
// server ("host=... port=... user=... password=... dbname=..."), otherwise that case is
// skipped with a visible GTEST_SKIP.
enum class Engine { SQLite, PostgreSQL };
std::vector<Engine> engines();
inline void PrintTo(Engine e, std::ostream *os)
{
    *os << (e == Engine::SQLite ? "SQLite" : "PostgreSQL");
}
std::string engineName(const ::testing::TestParamInfo<Engine> &info);

// Connection settings of the test server, or nothing when TELORINA_PG is unset.
std::optional<platform::db::ConnSettings> postgresSettings();

// A fresh, empty database per test: an SQLite file in a temporary folder, or a schema of its
// own on the PostgreSQL server (dropped at the end), so tests never see each other's rows.
class ScratchDb {
public:
    explicit ScratchDb(Engine engine);
    ~ScratchDb();
    // False (with a reason) when the engine is unavailable; the test should GTEST_SKIP.
    bool available() const { return m_db != nullptr; }
    const QString &reason() const { return m_reason; }
    platform::db::Db &db() { return *m_db; }
    platform::db::ConnSettings settings() const { return m_settings; }
    // Opens a second connection to the same database (another workstation).
    std::unique_ptr<platform::db::Db> reopen() const;
    QString tempPath() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    platform::db::ConnSettings m_settings;
    std::unique_ptr<platform::db::Db> m_db;
    QString m_reason;
};

// Base fixture for tests parameterised by engine: db() is a fresh database.
class DbTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override { m_scratch.reset(); }
    platform::db::Db &db() { return m_scratch->db(); }
    ScratchDb &scratch() { return *m_scratch; }

private:
    std::unique_ptr<ScratchDb> m_scratch;
};

// Instantiates a DbTest-derived suite on every engine, named "SQLite" and "PostgreSQL".
#define TELORINA_DB_TEST_SUITE(Suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(::testsupport::engines()),                  \
                             ::testsupport::engineName)

// Folder of the tax authority's files (sat/: schemas, test certificates) and tools (tools/sat-check).
QString sharedDir();
QString satDir();
// Folder of tests/data.
QString dataDir();

} // namespace testsupport
