#pragma once

#include "platform/db/Db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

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

// The state that many tests start from, made once and copied for each of them: making the
// program's schema takes seconds on PostgreSQL, copying it a fraction of that. `clave` tells the
// ways of making it apart; `hace` fills a fresh database and reports with gtest's assertions.
// The made state is kept per test binary (a rebuilt binary makes it again), as an SQLite file in
// the temporary folder and as a template database on the PostgreSQL server. A test whose `hace`
// fails records that failure, and every later test tries again, so each one fails the same way.
struct Plantilla {
    QString clave;
    std::function<void(platform::db::Db &)> hace;
};

// A fresh database per test: an SQLite file in a temporary folder, or a schema of its own on the
// PostgreSQL server (dropped at the end), so tests never see each other's rows. Made from a
// Plantilla, it is a copy of that: the file, or a database of its own on the server.
class ScratchDb {
public:
    explicit ScratchDb(Engine engine);
    ScratchDb(Engine engine, const Plantilla &plantilla);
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
    // Opens m_settings; a failure leaves its reason.
    void openDb();
    bool createPostgresSchema(const platform::db::ConnSettings &pg);

    QTemporaryDir m_dir;
    platform::db::ConnSettings m_settings;
    std::unique_ptr<platform::db::Db> m_db;
    QString m_reason;
    QString m_copiedDatabase; // PostgreSQL: the database copied from a Plantilla, dropped at the end
};

// Base fixture for tests parameterised by engine: db() is a fresh database, a copy of estadoInicial()
// when the fixture gives one.
class DbTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override { m_scratch.reset(); }
    virtual std::optional<Plantilla> estadoInicial() const { return std::nullopt; }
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
