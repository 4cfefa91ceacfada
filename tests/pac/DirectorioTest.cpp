/*
 * Covers the provider directory from the wire to the tables: the SOAP request and its answer, the
 * parsing of the bar-separated records, and the refresh that rewrites ZEV_MULTIPAC, PACS and
 * USUARIOSPACS. The plain tests need no database and call the request and parsing functions
 * directly. The ActualizaPacsTest cases register one answer per operation on a loopback server and
 * then read the tables. A rule that runs through them is that an unusable answer is dropped whole,
 * so the previous rows survive.
 */
#include "pac/Directorio.h"
#include "pac/ActualizaPacs.h"

#include "PacPrueba.h"

#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"

using pac::OperacionDirectorio;

namespace {

// A record opens and closes with '||' and separates its fields with '|'. The first one holds 1,
// DFACTURE, 1, 1, two empty fields and 6. Empty fields therefore also produce runs of bars, so
// splitting the text at each '||' would cut a record apart.
const QString kLista = QStringLiteral("||1|DFACTURE|1|1|||6||||2|ATEB|0|2|||6||");

QString urlsRegistro(const char *id, const char *pac, const QString &post)
{
    // %3 is used twice, so the stamping and the cancellation address are the same. The values go
    // through one arg() call, which replaces all places at once and does not search the inserted
    // text for further markers. The closing run of bars holds empty fields plus the end of the
    // record.
    return QStringLiteral("||%1|%2|1|1|urn:timbra|%3|urn:cancela|%3||||||")
        .arg(QLatin1String(id), QLatin1String(pac), post);
}

TEST(Directorio, requestShape)
{
    fakes::LoopbackServer server;
    pac::ConfiguracionPac config;
    // The loopback server speaks plain HTTP, which would be refused without this.
    config.permiteHttp = true;
    // This base ends in a slash and the one in the next test has none. Both must lead to a path
    // with a single slash.
    config.directorio = server.url(QStringLiteral("/"));
    const QString direccion = server.url(QStringLiteral("/varnel/zev/ConsultaUsuariosPacs.php"));
    server.answer("/varnel/zev/ConsultaUsuariosPacs.php",
                  {200, "text/xml",
                   fakes::RespuestaDirectorio(QStringLiteral("ConsultaUsuariosPacs"),
                                              QStringLiteral("  ||A&B010101AAA|ATEB|u|p|c||  ")),
                   0});
    // Starts with old text to show that the answer replaces it and is not appended.
    QString respuesta = QStringLiteral("vieja");
    ASSERT_TRUE(pac::ArmaSolicitudConsultaUsuariosPacs(config, QStringLiteral("A&B010101AAA"), respuesta));
    EXPECT_EQ(respuesta, u"||A&B010101AAA|ATEB|u|p|c||") << "trimmed at both ends, entity resolved";

    const auto req = server.last();
    // The '?wsdl' belongs to the request target only. The action and the namespace checked below
    // use the address without it.
    EXPECT_EQ(req.target, "/varnel/zev/ConsultaUsuariosPacs.php?wsdl");
    EXPECT_EQ(req.headers.value("soapaction"),
              (direccion + QStringLiteral("#ConsultaUsuariosPacs")).toUtf8());
    EXPECT_TRUE(req.body.contains("<rfc>A&amp;B010101AAA</rfc>")) << "the RFC escaped";
    EXPECT_TRUE(req.body.contains(QByteArray("xmlns:ns1=\"" + direccion.toUtf8() + "\"")));
    EXPECT_TRUE(req.body.contains("SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""));
    EXPECT_TRUE(req.body.contains("<SOAP-ENV:Body><ConsultaUsuariosPacs>"));
}

// Each answer must give false and an empty text, whatever the HTTP status says. A fault sent with
// status 200 counts as a failure, and so does a well-formed list under the name of another
// operation. The HTML page also has an unclosed tag, so it is not even valid XML.
TEST(Directorio, answersThatGiveNothing)
{
    struct Caso {
        const char *why;
        int status;
        QByteArray cuerpo;
    };
    const Caso casos[] = {
        {"fault with HTTP 500", 500, fakes::FaultDirectorio(QStringLiteral("caido"))},
        {"fault with HTTP 200", 200, fakes::FaultDirectorio(QStringLiteral("caido"))},
        {"empty Resp", 200,
         fakes::RespuestaDirectorio(QStringLiteral("ConsultaMultipac"), QStringLiteral("   "))},
        {"another operation's answer", 200,
         fakes::RespuestaDirectorio(QStringLiteral("ConsultaURLMultipac"), kLista)},
        {"malformed", 200, "<SOAP-ENV:Envelope>"},
        {"HTML", 200, "<html><body>Error 502<br></body></html>"},
    };
    fakes::LoopbackServer server;
    pac::ConfiguracionPac config;
    config.permiteHttp = true;
    config.directorio = server.url(QString());
    for (const auto &c : casos) {
        server.answer("/varnel/zev/ConsultaMultipac.php", {c.status, "text/xml", c.cuerpo, 0});
        // Old text again, since a failed call has to clear it; otherwise a caller could take the
        // previous answer for a new one.
        QString respuesta = QStringLiteral("vieja");
        EXPECT_FALSE(pac::ArmaSolicitudConsultaMultipac(config, respuesta)) << c.why;
        EXPECT_TRUE(respuesta.isEmpty()) << c.why;
    }
    // Plain HTTP is refused unless allowed; nothing is sent.
    const int antes = server.count();
    config.permiteHttp = false;
    QString respuesta;
    EXPECT_FALSE(pac::ArmaSolicitudConsultaMultipac(config, respuesta));
    EXPECT_EQ(server.count(), antes);
}

TEST(LeeRespuestas, recordsOfTheWireForm)
{
    // kLista already ends in '||', so the four bars that follow leave an empty pair before the
    // third record. The reader passes over it and still finds three records.
    const auto lista = pac::LeeListaPacs(kLista + QStringLiteral("||||3|PRODIGIA|-|-|||12||"));
    ASSERT_TRUE(lista.ok()) << lista.error().text().toStdString();
    ASSERT_EQ(lista->size(), 3);
    EXPECT_EQ(lista->at(0).id, 1);
    EXPECT_EQ(lista->at(0).pac, u"DFACTURE");
    EXPECT_EQ(lista->at(0).activo, 1);
    EXPECT_EQ(lista->at(1).principal, 2);
    EXPECT_EQ(lista->at(2).activo, 0) << "\"-\" is 0";
    EXPECT_EQ(lista->at(2).principal, 0);
    EXPECT_EQ(lista->at(2).horasActualizacion, 12);

    pac::ConfiguracionPac config;
    // Text before the first record is ignored, and a last record without its closing '||' is left
    // out without spoiling the other two. This is milder than a closed record with bad contents,
    // which makes the reader refuse everything.
    const QString urls = QStringLiteral("basura") +
                         urlsRegistro("1", "ATEB", QStringLiteral("https://a.example/t")) +
                         urlsRegistro("12", "DFACTURE", QStringLiteral("https://d.example/t")) +
                         QStringLiteral("||3|PRODIGIA|1|3|s|https://p.example/t|"); // no closing "||"
    const auto endpoints = pac::LeeUrlsPacs(urls, config);
    ASSERT_TRUE(endpoints.ok()) << endpoints.error().text().toStdString();
    ASSERT_EQ(endpoints->size(), 2) << "the unfinished record is dropped";
    EXPECT_EQ(endpoints->at(0).pac, u"ATEB");
    EXPECT_EQ(endpoints->at(0).urlSoap, u"urn:timbra");
    EXPECT_EQ(endpoints->at(0).urlPost, u"https://a.example/t");
    EXPECT_EQ(endpoints->at(0).urlPostCan, u"https://a.example/t");
    EXPECT_EQ(endpoints->at(1).id, 12);
}

// One faulty record makes the reader return an error for the whole text, even when a good record
// comes before it. Callers therefore never see a partial list. Line breaks and tabs inside a field
// count as faults, as does text without any record.
TEST(LeeRespuestas, aBadRecordSpoilsTheWholeAnswer)
{
    // Left at its defaults, so the plain-HTTP address in the table is refused.
    pac::ConfiguracionPac config;
    struct Caso {
        const char *why;
        QString lista, urls, usuarios;
    };
    const Caso casos[] = {
        {"ID not a number",
         QStringLiteral("||1|ATEB|1|1|||6||||X|DFACTURE|1|2|||6||"),
         urlsRegistro("1", "ATEB", QStringLiteral("https://a.example")) + urlsRegistro("1x", "D", {}),
         {}},
        {"fields missing", QStringLiteral("||1|ATEB|1|1||||||2|DFACTURE|1||"),
         QStringLiteral("||1|ATEB||1|s|https://a.example||||||||||"), QStringLiteral("||R|ATEB|u||||")},
        {"plain-HTTP address", {}, urlsRegistro("1", "ATEB", QStringLiteral("http://a.example/t")), {}},
        {"address that is none", {}, urlsRegistro("1", "ATEB", QStringLiteral("file:///etc/passwd")), {}},
        {"control character", QStringLiteral("||1|AT\nEB|1|1|||6||"),
         urlsRegistro("1", "ATEB", QStringLiteral("https://a.example/\r\nX: y")),
         QStringLiteral("||R\t|ATEB|u|p|c||")},
        {"no record at all", QStringLiteral("||||"), QStringLiteral("||"), QStringLiteral("|")},
    };
    for (const auto &c : casos) {
        // A null string marks a reader that the case does not concern. An empty text would not be
        // null and would be tested.
        if (!c.lista.isNull()) {
            EXPECT_FALSE(pac::LeeListaPacs(c.lista).ok()) << c.why;
        }
        if (!c.urls.isNull()) {
            EXPECT_FALSE(pac::LeeUrlsPacs(c.urls, config).ok()) << c.why;
        }
        if (!c.usuarios.isNull()) {
            EXPECT_FALSE(pac::LeeUsuariosPacs(c.usuarios).ok()) << c.why;
        }
    }
}

// Points the directory at the loopback server, so the refresh functions run their full way from
// request to table. Tests may change config after SetUp, and the next call sees the change.
class ActualizaPacsTest : public pruebapac::BasePac {
protected:
    void SetUp() override
    {
        BasePac::SetUp();
        if (IsSkipped())
            return;
        config.directorio = server.url(QString());
    }
    // The operation name gives both the script path and the answer's element name. They have to
    // match, because an answer under another operation's name is rejected.
    void responde(const char *operacion, const QString &resp, int status = 200)
    {
        const QString op = QString::fromLatin1(operacion);
        server.answer(QString(QStringLiteral("/varnel/zev/") + op + QStringLiteral(".php")).toUtf8(),
                      {status, "text/xml", fakes::RespuestaDirectorio(op, resp), 0});
    }
    int filas(const char *tabla)
    {
        // The table name is joined into the statement because it cannot be bound; callers pass
        // fixed literals.
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabla)).toInt();
    }
};

// Runs the download twice to show that accounts are fetched only when USUARIOSPACS already has a
// row. The same three answers serve both runs, so the difference comes from the inserted row
// alone.
TEST_P(ActualizaPacsTest, listEndpointsAndAccountsAreRewritten)
{
    responde("ConsultaMultipac", kLista);
    responde("ConsultaURLMultipac", urlsRegistro("1", "ATEB", server.url(QStringLiteral("/ateb"))) +
                                        urlsRegistro("2", "DFACTURE", server.url(QStringLiteral("/dfac"))));
    // The apostrophe in the first password shows that the value survives storing and reading back
    // without upsetting any quoting.
    responde("ConsultaUsuariosPacs",
             QStringLiteral("||EKU9003173C9|ATEB|uateb|p'ateb|C-1||||EKU9003173C9|DFACTURE|"
                            "udfac|pdfac|C-2||"));
    auto store = platform::settings::SecretStore::open(carpeta.filePath(QStringLiteral("llaves")));
    ASSERT_TRUE(store.ok());
    platform::settings::Settings ajustes(carpeta.filePath(QStringLiteral("ajustes.ini")));
    entorno->secretos = &*store;
    entorno->settings = &ajustes;
    // Stands for the password of an account that is no longer listed; the refresh of the accounts
    // has to remove it.
    ajustes.setValue(QStringLiteral("PasswordPac_vieja"), QStringLiteral("x"));

    // No account row yet: the download leaves the accounts alone.
    pac::DescargaPacs(*entorno);
    EXPECT_EQ(filas("ZEV_MULTIPAC"), 2);
    EXPECT_EQ(filas("PACS"), 2);
    EXPECT_EQ(filas("USUARIOSPACS"), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT ACTIVO FROM ZEV_MULTIPAC WHERE PAC = 'ATEB'")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT PRINCIPAL FROM ZEV_MULTIPAC WHERE PAC = 'ATEB'")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT HORAACTUALIZACION FROM ZEV_MULTIPAC WHERE ID = 1")).toInt(), 6);
    // The time comes from the database rather than from the local clock. Only moments have passed
    // since the refresh and the interval is 6 hours, so the list must not count as stale.
    auto ahora = db().now();
    ASSERT_TRUE(ahora.ok());
    auto vencida = pac::ListaPacsVencida(db(), *ahora);
    ASSERT_TRUE(vencida.ok());
    EXPECT_FALSE(*vencida) << "FECHA is the time of the refresh";
    EXPECT_EQ(valor(QStringLiteral("SELECT URLPOST FROM PACS WHERE PAC = 'DFACTURE'")).toString(),
              server.url(QStringLiteral("/dfac")));

    // With an account row, the accounts too; passwords only in the secret store.
    ejecuta(QStringLiteral("INSERT INTO USUARIOSPACS (RFC, PAC) VALUES ('EKU9003173C9', 'ATEB')"));
    pac::DescargaPacs(*entorno);
    EXPECT_EQ(filas("USUARIOSPACS"), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT CONTRATO FROM USUARIOSPACS WHERE PAC = 'DFACTURE'")).toString(),
              u"C-2");
    EXPECT_EQ(valor(QStringLiteral("SELECT USUARIOPAC FROM PACS WHERE PAC = 'ATEB'")).toString(), u"uateb");
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOSPACS WHERE PASSWORDPAC IS NOT NULL")).toInt(), 0);
    // The user name is copied to PACS but the password is not: its column stays NULL in both
    // tables, and it can be read only through PasswordCuentaPac.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PACS WHERE PASSWORDPAC IS NOT NULL")).toInt(), 0);
    auto password = pac::PasswordCuentaPac(*entorno, QStringLiteral("EKU9003173C9"), QStringLiteral("ATEB"));
    ASSERT_TRUE(password.ok());
    EXPECT_EQ(*password, u"p'ateb");
    EXPECT_FALSE(ajustes.contains(QStringLiteral("PasswordPac_vieja")))
        << "accounts no longer listed are dropped";
    // Reads the raw file, since going through Settings would not show how the password is stored.
    QFile ini(ajustes.fileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("pdfac")) << "never in clear";

    const auto req = server.last();
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("rfc")), u"EKU9003173C9");
}

// Loads good rows first and then tries answers that must change nothing. The count and the address
// are checked after every case, so old rows must not be lost when the new answer turns out to be
// unusable.
TEST_P(ActualizaPacsTest, aBadOrMissingAnswerKeepsTheRows)
{
    responde("ConsultaMultipac", kLista);
    responde("ConsultaURLMultipac", urlsRegistro("1", "ATEB", QStringLiteral("https://a.example/t")));
    ASSERT_TRUE(pac::ActualizaListaPacs(*entorno).ok());
    ASSERT_TRUE(pac::ActualizaUrlsPacs(*entorno).ok());

    struct Caso {
        const char *why;
        int status;
        QString lista, urls;
    };
    const Caso casos[] = {
        {"HTTP 500", 500, kLista, urlsRegistro("1", "X", QStringLiteral("https://x.example"))},
        {"a bad record after good ones", 200, QStringLiteral("||5|PRODIGIA|1|1|||6||||6|ATEB|1||||6||"),
         urlsRegistro("7", "PRODIGIA", QStringLiteral("https://p.example")) +
             urlsRegistro("8", "ATEB", QStringLiteral("ftp://robado.example/t"))},
        {"nothing in the answer", 200, QStringLiteral(" "), QStringLiteral(" ")},
    };
    for (const auto &c : casos) {
        responde("ConsultaMultipac", c.lista, c.status);
        responde("ConsultaURLMultipac", c.urls, c.status);
        EXPECT_FALSE(pac::ActualizaListaPacs(*entorno).ok()) << c.why;
        EXPECT_FALSE(pac::ActualizaUrlsPacs(*entorno).ok()) << c.why;
        EXPECT_EQ(filas("ZEV_MULTIPAC"), 2) << c.why;
        EXPECT_EQ(valor(QStringLiteral("SELECT URLPOST FROM PACS")).toString(), u"https://a.example/t")
            << c.why;
    }
    // No directory configured: nothing is asked and nothing changes.
    config.directorio.clear();
    const int antes = server.count();
    EXPECT_FALSE(pac::ActualizaListaPacs(*entorno).ok());
    EXPECT_EQ(server.count(), antes);
    EXPECT_EQ(filas("ZEV_MULTIPAC"), 2);
}

// A list refreshed at 09:00 with an interval of 6 hours reaches its limit at 15:00. The comparison
// is strict: 14:59 and 15:00 are still current, and 15:01 is stale.
TEST_P(ActualizaPacsTest, staleAfterTheIntervalOfTheLastRefresh)
{
    ejecuta(QStringLiteral(
                "INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) VALUES "
                "(1, 'ATEB', 1, 1, ?, 6)"),
            {QStringLiteral("2024-03-01 09:00:00")});
    const QDate dia(2024, 3, 1);
    struct Caso {
        QTime hora;
        bool vencida;
    };
    for (const Caso &c : {Caso{QTime(14, 59), false}, Caso{QTime(15, 0), false}, Caso{QTime(15, 1), true}}) {
        auto r = pac::ListaPacsVencida(db(), QDateTime(dia, c.hora));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(*r, c.vencida) << c.hora.toString().toStdString();
    }
    ejecuta(QStringLiteral("DELETE FROM ZEV_MULTIPAC"));
    // Taken one minute after the earlier refresh time, when a filled list would still be current,
    // so the result comes from the empty table alone.
    auto vacia = pac::ListaPacsVencida(db(), QDateTime(dia, QTime(9, 1)));
    ASSERT_TRUE(vacia.ok());
    EXPECT_TRUE(*vacia) << "an empty list is always stale";
}

TELORINA_DB_TEST_SUITE(ActualizaPacsTest);

} // namespace
