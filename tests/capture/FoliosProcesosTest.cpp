// Several programs saving receipts of one series at once on one SQLite file, as workstations
// sharing a database file do: each folio is given once, with no gap. The workers are this test
// binary started again, each on its own connection in its own process.

#include "capture/BaseRecibo.h"
#include "capture/Documento.h"
#include "platform/db/Db.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <memory>
#include <set>

namespace {

// Set in a worker's environment: "<database file>|<user>|<receipts to save>".
const char *const kEncargoFolios = "TELORINA_FOLIOS_PROCESO";

QString encargoFolios()
{
    return qEnvironmentVariable(kEncargoFolios);
}

class FoliosProcesos : public pruebarecibo::BaseRecibo {
protected:
    void SetUp() override
    {
        // A worker saves into its parent's file; it needs no database of its own.
        if (!encargoFolios().isEmpty())
            return;
        if (GetParam() != testsupport::Engine::SQLite)
            GTEST_SKIP() << "several processes on one file: SQLite's own case";
        BaseRecibo::SetUp();
    }

    // A worker: stages one line of rent as its user and saves `n` receipts of series A, printing
    // each folio it got.
    static void trabaja(const QStringList &partes)
    {
        ASSERT_EQ(partes.size(), 3);
        platform::db::ConnSettings s;
        s.path = partes.at(0);
        auto abierta = platform::db::Db::open(s);
        ASSERT_TRUE(abierta.ok()) << abierta.error().text().toStdString();
        platform::db::Db &db = **abierta;
        const cfdi::Sesion sesion{partes.at(1), QStringLiteral("EQUIPO")};
        capture::PartidasCaptura partidas(db, sesion.usuario);
        const auto doc = testsupport::reciboRenta(partidas);
        ASSERT_TRUE(doc.ok()) << doc.error().text().toStdString();
        platform::RecordingSink avisos;
        const int n = partes.at(2).toInt();
        for (int i = 0; i < n; ++i) {
            const auto folio = capture::GuardarDocumento(db, avisos, *doc, sesion);
            ASSERT_TRUE(folio.ok()) << folio.error().text().toStdString();
            ASSERT_GT(*folio, 0) << testsupport::mensajes(avisos);
            std::printf("FOLIO %d\n", *folio);
            std::fflush(stdout);
        }
    }
};
TELORINA_DB_TEST_SUITE(FoliosProcesos);

} // namespace

TEST_P(FoliosProcesos, severalProcessesSavingInOneSeriesOnOneFileGetDistinctFolios)
{
    if (const QString e = encargoFolios(); !e.isEmpty()) {
        trabaja(e.split(u'|'));
        return;
    }
    constexpr int kProcesos = 4;
    constexpr int kPorProceso = 15;
    const auto *prueba = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filtro =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromUtf8(prueba->test_suite_name()), QString::fromUtf8(prueba->name()));
    const QString archivo = scratch().settings().path;

    std::vector<std::unique_ptr<QProcess>> procesos;
    for (int p = 0; p < kProcesos; ++p) {
        auto proceso = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kEncargoFolios),
                   QStringLiteral("%1|CAJA%2|%3").arg(archivo).arg(p + 1).arg(kPorProceso));
        proceso->setProcessEnvironment(env);
        proceso->setProcessChannelMode(QProcess::SeparateChannels);
        proceso->start(QCoreApplication::applicationFilePath(), {filtro});
        procesos.push_back(std::move(proceso));
    }
    std::multiset<int> folios;
    for (auto &proceso : procesos) {
        ASSERT_TRUE(proceso->waitForFinished(240000)) << "a worker did not finish";
        const QByteArray salida = proceso->readAllStandardOutput();
        EXPECT_EQ(proceso->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(proceso->exitCode(), 0)
            << salida.constData() << proceso->readAllStandardError().constData();
        for (const QByteArray &linea : salida.split('\n'))
            if (linea.startsWith("FOLIO "))
                folios.insert(linea.mid(6).toInt());
    }
    constexpr int kTotal = kProcesos * kPorProceso;
    ASSERT_EQ(folios.size(), size_t(kTotal)) << "every save got a folio";
    EXPECT_EQ(std::set<int>(folios.begin(), folios.end()).size(), size_t(kTotal)) << "no folio given twice";
    EXPECT_EQ(*folios.begin(), 1);
    EXPECT_EQ(*folios.rbegin(), kTotal) << "no gap";
    EXPECT_EQ(cuenta(QStringLiteral("HONORARIOS")), kTotal);
}
