#include "support/TestDb.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QUuid>

#include <unistd.h>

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

namespace {

QString uniqueName()
{
    return QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
}

QString hexOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(12));
}

// Names of a Plantilla's made state: `family` is the same for every build of this test binary
// (so older builds' copies can be found and removed), `name` is this build's.
struct TemplateNames {
    QString family;
    QString name;
};

TemplateNames templateNames(const Plantilla &plantilla)
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString family = hexOf((exe.absoluteFilePath() + QLatin1Char('\n') + plantilla.clave).toUtf8());
    const QString build = hexOf(QByteArray::number(exe.size()) + ' ' +
                                QByteArray::number(exe.lastModified().toMSecsSinceEpoch()));
    return {family, family + QLatin1Char('_') + build};
}

// Copying the files is twice as fast as writing them through the log for a database this small;
// servers before PostgreSQL 15 know only that way and no STRATEGY.
platform::Result<int> copyDatabase(Db &admin, const QString &from, const QString &to)
{
    const QString sql = QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(to, from);
    auto r = admin.exec(sql + QStringLiteral(" STRATEGY FILE_COPY"));
    return r ? r : admin.exec(sql);
}

// This test's failures so far: a Plantilla whose making failed is not kept.
bool testFailed()
{
    return ::testing::Test::HasFailure();
}

} // namespace

ScratchDb::ScratchDb(Engine engine)
{
    if (engine == Engine::SQLite) {
        m_settings.engine = platform::db::Engine::SQLite;
        m_settings.path = m_dir.filePath(QStringLiteral("test.sqlite"));
        openDb();
        return;
    }
    const auto pg = postgresSettings();
    if (!pg) {
        m_reason = QStringLiteral("TELORINA_PG is not set: PostgreSQL case skipped");
        return;
    }
    if (createPostgresSchema(*pg))
        openDb();
}

void ScratchDb::openDb()
{
    auto db = Db::open(m_settings);
    if (!db) {
        m_reason = db.error().text();
        return;
    }
    m_db = std::move(*db);
}

// A schema of its own per test keeps parallel test binaries apart on one server.
bool ScratchDb::createPostgresSchema(const ConnSettings &pg)
{
    auto admin = Db::open(pg);
    if (!admin) {
        m_reason = admin.error().text();
        return false;
    }
    const QString schema = uniqueName();
    if (auto r = (*admin)->exec(QStringLiteral("CREATE SCHEMA ") + schema); !r) {
        m_reason = r.error().text();
        return false;
    }
    m_settings = pg;
    m_settings.schema = schema;
    return true;
}

ScratchDb::ScratchDb(Engine engine, const Plantilla &plantilla)
{
    const TemplateNames names = templateNames(plantilla);
    if (engine == Engine::SQLite) {
        m_settings.engine = platform::db::Engine::SQLite;
        m_settings.path = m_dir.filePath(QStringLiteral("test.sqlite"));
        const QDir store(QDir::temp().filePath(QStringLiteral("telorina-plantillas-%1").arg(getuid())));
        const QString made = store.filePath(names.name + QStringLiteral(".sqlite"));
        // One test of this binary makes it while the others wait; a holder that died leaves no lock.
        // Where the folder or the lock fails, the test makes its own as before.
        QLockFile lock(store.filePath(names.family + QStringLiteral(".lock")));
        lock.setStaleLockTime(0);
        bool keep = store.mkpath(QStringLiteral(".")) && lock.lock();
        if (keep && QFile::exists(made)) {
            lock.unlock();
            if (QFile::copy(made, m_settings.path)) {
                QFile::setPermissions(m_settings.path, QFile::ReadOwner | QFile::WriteOwner);
                openDb();
                return;
            }
            QFile::remove(m_settings.path);
            keep = false;
        }
        // Made in this test's own file; kept for the others only when it worked.
        openDb();
        if (!m_db)
            return;
        plantilla.hace(*m_db);
        if (!keep || testFailed())
            return;
        m_db.reset();
        const QString partial = made + QStringLiteral(".part");
        QFile::remove(partial);
        if (QFile::copy(m_settings.path, partial) && QFile::rename(partial, made)) {
            const auto older = store.entryList({names.family + QStringLiteral("_*.sqlite")}, QDir::Files);
            for (const QString &f : older)
                if (store.filePath(f) != made)
                    QFile::remove(store.filePath(f));
        }
        openDb();
        return;
    }

    const auto pg = postgresSettings();
    if (!pg) {
        m_reason = QStringLiteral("TELORINA_PG is not set: PostgreSQL case skipped");
        return;
    }
    auto opened = Db::open(*pg);
    if (!opened) {
        m_reason = opened.error().text();
        return;
    }
    Db &admin = **opened;
    (void)admin.exec(QStringLiteral("SET client_min_messages TO warning"));
    const QString made = QStringLiteral("tpl_") + names.name;
    // Tests of one binary run in parallel processes: one makes the template while the others wait.
    // The lock ends with the session, also when the process dies.
    // Where the lock or the look-up fails, the test makes its own as before.
    const QString lockKey = QStringLiteral("hashtext('tpl_%1')").arg(names.family);
    const auto exists =
        admin.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(lockKey))
            ? admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {made})
            : platform::Result<QVariant>(QVariant());
    bool keep = exists.ok() && exists->isValid();
    m_settings = *pg;
    m_settings.schema = QStringLiteral("prueba");
    m_copiedDatabase = uniqueName();
    m_settings.database = m_copiedDatabase;
    if (keep && exists->toInt() > 0) {
        (void)admin.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(lockKey));
        if (copyDatabase(admin, made, m_copiedDatabase)) {
            openDb();
            return;
        }
        keep = false;
    }
    // Made in this test's own database; when it worked, that is copied into the template, which
    // nobody may connect to (a connection would stop every copy of it).
    if (auto r = admin.exec(QStringLiteral("CREATE DATABASE ") + m_copiedDatabase); !r) {
        m_reason = r.error().text();
        m_copiedDatabase.clear();
        return;
    }
    {
        ConnSettings inDatabase = m_settings;
        inDatabase.schema.clear();
        auto fresh = Db::open(inDatabase);
        if (!fresh) {
            m_reason = fresh.error().text();
            return;
        }
        if (auto r = (*fresh)->exec(QStringLiteral("CREATE SCHEMA ") + m_settings.schema); !r) {
            m_reason = r.error().text();
            return;
        }
    }
    openDb();
    if (!m_db)
        return;
    plantilla.hace(*m_db);
    if (!keep || testFailed())
        return;
    m_db.reset();
    const auto older = admin.query(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE ?"),
                                   {QStringLiteral("tpl_%1_%").arg(names.family)});
    if (older)
        for (const auto &row : *older) {
            const QString name = row.text(QStringLiteral("datname"));
            (void)admin.exec(QStringLiteral("ALTER DATABASE %1 IS_TEMPLATE false").arg(name));
            (void)admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        }
    const QString partial = made + QStringLiteral("_p");
    if (copyDatabase(admin, m_copiedDatabase, partial) &&
        admin.exec(
            QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false IS_TEMPLATE true").arg(partial)))
        (void)admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(partial, made));
    (void)admin.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(lockKey));
    openDb();
}

ScratchDb::~ScratchDb()
{
    m_db.reset();
    if (m_settings.engine != platform::db::Engine::PostgreSQL)
        return;
    if (!m_copiedDatabase.isEmpty()) {
        auto admin = postgresSettings();
        if (!admin)
            return;
        if (auto db = Db::open(*admin))
            (void)(*db)->exec(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_copiedDatabase));
    } else if (!m_settings.schema.isEmpty()) {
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
    const auto hecha = estadoInicial();
    m_scratch =
        hecha ? std::make_unique<ScratchDb>(GetParam(), *hecha) : std::make_unique<ScratchDb>(GetParam());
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
