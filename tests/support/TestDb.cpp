#include "support/TestDb.h"

#include <QDir>
#include <QRegularExpression>
#include <QUuid>

namespace testsupport {

using platform::db::ConnSettings;
using platform::db::Db;

std::vector<Engine> engines()
{
    return {Engine::SQLite, Engine::PostgreSQL};
}

std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

std::optional<ConnSettings> postgresSettings()
{
    const QString spec = qEnvironmentVariable("TELORINA_PG");
    if (spec.trimmed().isEmpty())
        return std::nullopt;
    ConnSettings s;
    s.engine = platform::db::Engine::PostgreSQL;
    s.host = QStringLiteral("127.0.0.1");
    s.database = QStringLiteral("postgres");
    static const QRegularExpression pair(QStringLiteral("(\\w+)=(\\S*)"));
    for (auto it = pair.globalMatch(spec); it.hasNext();) {
        const auto m = it.next();
        const QString key = m.captured(1);
        const QString value = m.captured(2);
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("password"))
            s.password = value;
        else if (key == QLatin1String("dbname"))
            s.database = value;
    }
    return s;
}

ScratchDb::ScratchDb(Engine engine)
{
    if (engine == Engine::SQLite) {
        m_settings.engine = platform::db::Engine::SQLite;
        m_settings.path = m_dir.filePath(QStringLiteral("test.sqlite"));
        auto db = Db::open(m_settings);
        if (!db) {
            m_reason = db.error().text();
            return;
        }
        m_db = std::move(*db);
        return;
    }
    const auto pg = postgresSettings();
    if (!pg) {
        m_reason = QStringLiteral("TELORINA_PG is not set: PostgreSQL case skipped");
        return;
    }
    // A schema of its own per test keeps parallel test binaries apart on one server.
    auto admin = Db::open(*pg);
    if (!admin) {
        m_reason = admin.error().text();
        return;
    }
    const QString schema = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    if (auto r = (*admin)->exec(QStringLiteral("CREATE SCHEMA ") + schema); !r) {
        m_reason = r.error().text();
        return;
    }
    m_settings = *pg;
    m_settings.schema = schema;
    auto db = Db::open(m_settings);
    if (!db) {
        m_reason = db.error().text();
        return;
    }
    m_db = std::move(*db);
}

ScratchDb::~ScratchDb()
{
    m_db.reset();
    if (m_settings.engine == platform::db::Engine::PostgreSQL && !m_settings.schema.isEmpty()) {
        ConnSettings admin = m_settings;
        admin.schema.clear();
        if (auto db = Db::open(admin)) {
            (void)(*db)->exec(QStringLiteral("SET client_min_messages TO warning"));
            (void)(*db)->exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_settings.schema));
        }
    }
}

std::unique_ptr<Db> ScratchDb::reopen() const
{
    auto db = Db::open(m_settings);
    return db ? std::move(*db) : nullptr;
}

void DbTest::SetUp()
{
    m_scratch = std::make_unique<ScratchDb>(GetParam());
    if (!m_scratch->available())
        GTEST_SKIP() << m_scratch->reason().toStdString();
}

QString sharedDir()
{
    // The tax authority's files and tools sit beside the project; a checkout elsewhere names
    // them with TELORINA_SHARED.
    const QStringList candidates = {qEnvironmentVariable("TELORINA_SHARED"),
                                    QStringLiteral(TELORINA_SOURCE_DIR "/../shared"),
                                    QStringLiteral("/work/shared")};
    for (const auto &c : candidates)
        if (!c.isEmpty() && QDir(c).exists(QStringLiteral("sat")))
            return QDir(c).absolutePath();
    return QStringLiteral(TELORINA_SOURCE_DIR "/../shared");
}

QString satDir()
{
    return sharedDir() + QStringLiteral("/sat");
}
QString dataDir()
{
    return QStringLiteral(TELORINA_SOURCE_DIR "/tests/data");
}

} // namespace testsupport
