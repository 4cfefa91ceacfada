// The four TLS modes a PostgreSQL connection offers ("Cifrado" in the connection settings), as the
// program's own connection, pg_dump and pg_restore take them. The client library's names are its
// documented ones, written here, not read from the code under test.
// TELORINA_PG_SSLROOTCERT, when set, names the CA that signed a TLS server's certificate: the
// verified mode is then tried for real.

#include "platform/db/Backup.h"
#include "support/CertificadosPrueba.h"
#include "support/ServidorTls.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using platform::db::ConnSettings;
using platform::db::SslMode;

struct ModoTls {
    SslMode modo;
    const char *libpq;
};
const ModoTls kModosTls[] = {{SslMode::Disable, "disable"},
                             {SslMode::Prefer, "prefer"},
                             {SslMode::Require, "require"},
                             {SslMode::VerifyFull, "verify-full"}};

const QString kCaOficina = QStringLiteral("/etc/oficina/ca del servidor.pem");

// Each mode with each environment a workstation may hold: the connection's own choice wins.
TEST(BackupTls, theToolsRunWithTheConnectionsModeWhateverTheEnvironmentHolds)
{
    const QList<std::pair<const char *, const char *>> heredados = {{nullptr, nullptr},
                                                                    {"disable", nullptr},
                                                                    {"require", "/no/existe/ca.pem"},
                                                                    {"verify-full", "/otra/ca.pem"}};
    for (const auto &m : kModosTls) {
        for (const auto &[modo, raiz] : heredados) {
            SCOPED_TRACE(std::string(m.libpq) + " with PGSSLMODE=" + (modo ? modo : "(none)"));
            QProcessEnvironment heredado;
            heredado.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
            if (modo)
                heredado.insert(QStringLiteral("PGSSLMODE"), QString::fromLatin1(modo));
            if (raiz)
                heredado.insert(QStringLiteral("PGSSLROOTCERT"), QString::fromLatin1(raiz));
            ConnSettings s;
            s.engine = platform::db::Engine::PostgreSQL;
            s.sslMode = m.modo;
            s.sslRootCert = kCaOficina;
            const auto env = platform::db::toolEnvironment(s, heredado);
            EXPECT_EQ(env.value(QStringLiteral("PGSSLMODE")), QString::fromLatin1(m.libpq));
            if (m.modo == SslMode::VerifyFull) {
                EXPECT_EQ(env.value(QStringLiteral("PGSSLROOTCERT")), kCaOficina);
            } else {
                EXPECT_FALSE(env.contains(QStringLiteral("PGSSLROOTCERT")))
                    << env.value(QStringLiteral("PGSSLROOTCERT")).toStdString();
            }
            EXPECT_EQ(env.value(QStringLiteral("PATH")), QStringLiteral("/usr/bin"));
        }
    }
}

class BackupTlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto pg = testsupport::postgresSettings();
        if (!pg)
            GTEST_SKIP() << "TELORINA_PG is not set: PostgreSQL case skipped";
        servidor = *pg;
        auto db = platform::db::Db::open(servidor);
        ASSERT_TRUE(db.ok()) << db.error().text().toStdString();
        ofreceTls = testsupport::servidorOfreceTls(**db);
        caServidor = qEnvironmentVariable("TELORINA_PG_SSLROOTCERT");
        // A CA that signed nothing of the server's, made with openssl.
        caAjena = carpeta.filePath(QStringLiteral("ajena.pem"));
        const auto r =
            pruebapki::openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                                QStringLiteral("-keyout"), carpeta.filePath(QStringLiteral("ajena.key")),
                                QStringLiteral("-out"), caAjena, QStringLiteral("-days"), QStringLiteral("2"),
                                QStringLiteral("-subj"), QStringLiteral("/CN=CA ajena")});
        ASSERT_EQ(r.codigo, 0) << r.texto.toStdString();
    }

    // Tools of the same names first on PATH, each writing the TLS variables it was given.
    struct HerramientasQueAnotan {
        explicit HerramientasQueAnotan(const QString &carpeta)
            : bitacora(carpeta + QStringLiteral("/bitacora"))
        {
            for (const char *nombre : {"pg_dump", "pg_restore"}) {
                QFile f(carpeta + QLatin1Char('/') + QString::fromLatin1(nombre));
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("#!/bin/sh\necho \"$(basename \"$0\") ${PGSSLMODE:-} ${PGSSLROOTCERT:-}\" >> '" +
                        QFile::encodeName(bitacora) + "'\nexit 1\n");
                f.close();
                f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            }
            ruta = qgetenv("PATH");
            qputenv("PATH", QFile::encodeName(carpeta) + ':' + ruta);
        }
        ~HerramientasQueAnotan() { qputenv("PATH", ruta); }
        QStringList lineas() const
        {
            QFile f(bitacora);
            if (!f.open(QIODevice::ReadOnly))
                return {};
            QStringList out;
            for (const QString &l :
                 QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                out << l.trimmed();
            return out;
        }
        QString bitacora;
        QByteArray ruta;
    };

    ConnSettings servidor;
    bool ofreceTls = false;
    QString caServidor;
    QString caAjena;
    QTemporaryDir carpeta;
};

} // namespace

// The program's connection in each mode: refused where the mode asks what the server cannot give,
// encrypted exactly when the mode and the server agree on it; and the backup and the restore of a
// connection run both tools with its mode.
TEST_F(BackupTlsTest, eachModeIsTheOneTheProgramAndBothToolsUse)
{
    for (const auto &m : kModosTls) {
        // The verified mode with the server's CA (when known) and with one that signed nothing.
        QStringList cas{caServidor};
        if (m.modo == SslMode::VerifyFull) {
            cas = QStringList{caAjena};
            if (!caServidor.isEmpty())
                cas.prepend(caServidor);
        }
        for (const QString &ca : cas) {
            SCOPED_TRACE(std::string(m.libpq) + (ca == caAjena ? " with a CA that signed nothing" : ""));
            ConnSettings s = servidor;
            s.sslMode = m.modo;
            s.sslRootCert = ca;
            const bool cifrada = m.modo != SslMode::Disable && ofreceTls;
            const bool llega = m.modo == SslMode::Disable || m.modo == SslMode::Prefer ||
                               (ofreceTls && !(m.modo == SslMode::VerifyFull && ca == caAjena));
            auto db = platform::db::Db::open(s);
            ASSERT_EQ(db.ok(), llega) << (db ? "reached" : db.error().text().toStdString());
            if (!db) {
                if (!ofreceTls) {
                    EXPECT_TRUE(db.error().message.contains(u"el servidor no ofrece conexión cifrada"))
                        << db.error().text().toStdString();
                }
                continue;
            }
            EXPECT_TRUE((*db)->handle().connectOptions().contains(QStringLiteral("sslmode=") +
                                                                  QString::fromLatin1(m.libpq)))
                << (*db)->handle().connectOptions().toStdString();
            const auto ssl =
                (*db)->scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
            ASSERT_TRUE(ssl.ok()) << ssl.error().text().toStdString();
            EXPECT_EQ(ssl->toBool(), cifrada);

            QTemporaryDir herramientas;
            HerramientasQueAnotan anotan(herramientas.path());
            const QString archivo = carpeta.filePath(QStringLiteral("respaldo.bak"));
            QFile(archivo).open(QIODevice::WriteOnly);
            EXPECT_FALSE(platform::db::backup(**db, archivo).ok());
            EXPECT_FALSE(platform::db::restore(**db, archivo, {}).ok());
            const QString esperada = QString::fromLatin1(m.libpq) +
                                     (m.modo == SslMode::VerifyFull ? QLatin1Char(' ') + ca : QString());
            const QStringList lineas = anotan.lineas();
            EXPECT_EQ(lineas, (QStringList{QStringLiteral("pg_dump ") + esperada,
                                           QStringLiteral("pg_restore ") + esperada}));
        }
        if (m.modo == SslMode::VerifyFull && caServidor.isEmpty() && ofreceTls)
            std::cout << "[ INFO ] TELORINA_PG_SSLROOTCERT is not set: verify-full tried only with a CA "
                         "that signed nothing\n";
    }
}
