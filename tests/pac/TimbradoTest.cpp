#include "pac/Timbrado.h"

#include "PacPrueba.h"
#include "fakes/PacProdigia.h"
#include "pac/TimbreFiscal.h"
#include "platform/net/Soap.h"

#include <QElapsedTimer>
#include <QThread>

#include <map>

using pruebapac::kFolio;
using pruebapac::kSerie;

namespace {

// What a client does when called: its status, result, whether it stored the stamp, its text.
struct Efecto {
    const char *estatus;
    bool resultado;
    // Separate from `resultado` because a client can store the stamp and still return false, as
    // kSinQR does.
    bool timbrado;
    const char *mensaje;
};
// No connection was made, so nothing can have been stamped and the next PAC may be asked.
const Efecto kInalcanzable{"12029", false, false, "Error: 12029: sin conexion"};
// The PAC answered, and a refusal is final: no other PAC is tried. The apostrophes serve to check
// how the dispatch stores the text.
const Efecto kRechazo{"200", false, false, "Problema: el 'sello' no es valido"};
const Efecto kTimbra{"200", true, true, ""};
// The client reports failure after the stamp was stored. The dispatch has to return true, because
// sending the document again could stamp it twice.
const Efecto kSinQR{"200", false, true, "sin imagen"};

struct Llamada {
    QString pac;
    QString soapAction;
    QString direccion;
};

class TimbradoTest : public pruebapac::BasePac {
protected:
    void SetUp() override
    {
        BasePac::SetUp();
        // The return inside the base's SetUp does not end this one, so a skipped test would
        // otherwise go on to run statements.
        if (IsSkipped())
            return;
        // ATEB and DFACTURE get addresses here. PRODIGIA has none unless a test adds its row, and
        // eachPacGetsItsOwnAddresses relies on that.
        ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (1, 'ATEB', 'urn:a', "
                               "'https://a.example/post')"));
        ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (2, 'DFACTURE', 'urn:d', "
                               "'https://d.example/post')"));
    }
    // The name is captured by value because the client outlives this call. The outcome is looked
    // up when the client runs, so a test may still change `efectos` after building its clients; a
    // name not in the map makes at() throw.
    pac::ClienteTimbrado cliente(const QString &pac)
    {
        return [this, pac](pac::EntornoPac &e, const pac::SolicitudTimbrado &s) {
            llamadas.append({pac, s.soapAction, s.direccion});
            const Efecto &f = efectos.at(pac);
            e.estado.EstatusHttpPAC = QString::fromLatin1(f.estatus);
            e.estado.TimbradoExitoso = f.timbrado;
            e.estado.MensajeErrorPAC = QString::fromUtf8(f.mensaje);
            return f.resultado;
        };
    }
    // Filled by position, in the order Ateb, Dfacture, Prodigia.
    pac::ClientesTimbrado clientes()
    {
        return {cliente(pac::kAteb), cliente(pac::kDfacture), cliente(pac::kProdigia)};
    }
    // `principal` is written as the ID too, so the rows of one test take different numbers. FECHA
    // is the current server time, which keeps the list fresh and the directory out of the test.
    void activa(const char *nombre, int activo, int principal)
    {
        ejecuta(QStringLiteral(
                    "INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) VALUES "
                    "(?, ?, ?, ?, ") +
                    db().serverNow() + QStringLiteral(", 24)"),
                {principal, QString::fromLatin1(nombre), activo, principal});
    }
    // The program's own Ateb client pointed at the loopback double, which stamps.
    void atebEnServidor()
    {
        // Changes the row that SetUp inserted and registers the answer, but does not put ATEB on
        // the active list; the test does that with activa.
        ejecuta(QStringLiteral("UPDATE PACS SET URLPOST = ?, URLSOAP = ? WHERE PAC = 'ATEB'"),
                {server.url(QStringLiteral("/timbradov2/ws.asmx")),
                 QStringLiteral("https://ateb.example/timbradov2/GeneraTimbre")});
        server.answer(
            "/timbradov2/ws.asmx",
            {200, "text/xml", fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"), fakes::TimbreFalso()), 0});
    }
    QStringList pacsLlamados() const
    {
        QStringList out;
        for (const auto &l : llamadas)
            out << l.pac;
        return out;
    }

    // By default no PAC can be reached, so a test names just the ones that behave otherwise.
    std::map<QString, Efecto> efectos{
        {pac::kAteb, kInalcanzable}, {pac::kDfacture, kInalcanzable}, {pac::kProdigia, kInalcanzable}};
    QList<Llamada> llamadas;
};

struct Fila {
    const char *pac;
    int activo;
    int principal;
};

// `filas` becomes the ZEV_MULTIPAC list, `efectos` gives the clients that are not unreachable, and
// the last two fields are what DATOS_RESPONSE must hold after the final attempt.
struct CasoOrden {
    const char *why;
    std::vector<Fila> filas;
    std::vector<std::pair<const char *, Efecto>> efectos;
    std::vector<const char *> esperadas;
    bool resultado;
    const char *ultimoPac;
    const char *ultimoError;
};

TEST_P(TimbradoTest, attemptsFollowTheListAndStopOnAnAnswer)
{
    // Four attempts is the limit, whatever the length of the list. With three unreachable PACs the
    // calls are ATEB, DFACTURE, PRODIGIA and then ATEB again; with one they all go to it. In the
    // last case ATEB is inserted first but has PRINCIPAL 5 against 2, so PRODIGIA goes first.
    const CasoOrden casos[] = {
        {"no active PAC: four attempts at the default",
         {{"ATEB", 0, 1}},
         {},
         {"DFACTURE", "DFACTURE", "DFACTURE", "DFACTURE"},
         false,
         "DFACTURE",
         "Error: 12029: sin conexion"},
        {"names upper-cased, unknown names skipped",
         {{"ateb", 1, 1}, {"OTRO", 1, 2}},
         {},
         {"ATEB", "ATEB", "ATEB", "ATEB"},
         false,
         "ATEB",
         "Error: 12029: sin conexion"},
        {"first unreachable, second stamps",
         {{"DFACTURE", 1, 1}, {"ATEB", 1, 2}},
         {{"ATEB", kTimbra}},
         {"DFACTURE", "ATEB"},
         true,
         "ATEB",
         ""},
        {"a PAC that answered ends it, apostrophes stored as double quotes",
         {{"ATEB", 1, 1}, {"DFACTURE", 1, 2}},
         {{"ATEB", kRechazo}},
         {"ATEB"},
         false,
         "ATEB",
         "Problema: el \"sello\" no es valido"},
        {"stamp stored but its image failed: the document is stamped",
         {{"ATEB", 1, 1}, {"DFACTURE", 1, 2}},
         {{"ATEB", kSinQR}},
         {"ATEB"},
         true,
         "ATEB",
         "sin imagen"},
        {"three unreachable: round the list, four at most",
         {{"ATEB", 1, 1}, {"DFACTURE", 1, 2}, {"PRODIGIA", 1, 3}},
         {},
         {"ATEB", "DFACTURE", "PRODIGIA", "ATEB"},
         false,
         "ATEB",
         "Error: 12029: sin conexion"},
        {"order by PRINCIPAL",
         {{"ATEB", 1, 5}, {"PRODIGIA", 1, 2}},
         {{"ATEB", kTimbra}},
         {"PRODIGIA", "ATEB"},
         true,
         "ATEB",
         ""},
    };
    for (const auto &c : casos) {
        // Each case needs a list of its own; rows left from the one before would change the order.
        ejecuta(QStringLiteral("DELETE FROM ZEV_MULTIPAC"));
        for (const auto &f : c.filas)
            activa(f.pac, f.activo, f.principal);
        // Outcomes set by the previous case would otherwise stay in the map, and a PAC meant to be
        // unreachable might stamp.
        efectos = {
            {pac::kAteb, kInalcanzable}, {pac::kDfacture, kInalcanzable}, {pac::kProdigia, kInalcanzable}};
        for (const auto &[k, v] : c.efectos)
            efectos[QString::fromLatin1(k)] = v;
        QStringList esperadas;
        for (const char *p : c.esperadas)
            esperadas << QString::fromLatin1(p);
        llamadas.clear();
        ejecuta(QStringLiteral("UPDATE DATOS_RESPONSE SET PROVEEDORTIMBRADO = NULL, ERRORTIMBRADO = NULL"));

        EXPECT_EQ(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio, clientes()), c.resultado) << c.why;
        EXPECT_EQ(pacsLlamados(), esperadas) << c.why;
        EXPECT_EQ(columna("DATOS_RESPONSE", "PROVEEDORTIMBRADO"), QString::fromLatin1(c.ultimoPac)) << c.why;
        // NULL and an empty text read the same through columna, so the cases that expect no error
        // accept either.
        EXPECT_EQ(columna("DATOS_RESPONSE", "ERRORTIMBRADO"), QString::fromUtf8(c.ultimoError)) << c.why;
    }
}

TEST_P(TimbradoTest, eachPacGetsItsOwnAddresses)
{
    activa("ATEB", 1, 1);
    activa("DFACTURE", 1, 2);
    activa("PRODIGIA", 1, 3);
    EXPECT_FALSE(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio, clientes()));
    // Three PACs and four attempts, so the fourth call goes back to the first PAC. The check is
    // fatal because the lines below index the list.
    ASSERT_EQ(llamadas.size(), 4);
    EXPECT_EQ(llamadas[0].soapAction, u"urn:a");
    EXPECT_EQ(llamadas[0].direccion, u"https://a.example/post");
    EXPECT_EQ(llamadas[1].soapAction, u"urn:d");
    EXPECT_EQ(llamadas[1].direccion, u"https://d.example/post");
    EXPECT_TRUE(llamadas[2].soapAction.isEmpty()) << "no PACS row: no address, never another PAC's";
    EXPECT_TRUE(llamadas[2].direccion.isEmpty());
}

// PRODIGIA comes first in the list but has no client. The dispatch has to pass on to ATEB and
// record ATEB as the provider, not the PAC it could not call.
TEST_P(TimbradoTest, aPacWithoutClientFailsOver)
{
    activa("PRODIGIA", 1, 1);
    activa("ATEB", 1, 2);
    efectos[pac::kAteb] = kTimbra;
    auto sinProdigia = clientes();
    sinProdigia.prodigia = nullptr;
    EXPECT_TRUE(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio, sinProdigia));
    EXPECT_EQ(pacsLlamados(), QStringList{pac::kAteb});
    EXPECT_EQ(columna("DATOS_RESPONSE", "PROVEEDORTIMBRADO"), pac::kAteb);
}

TEST_P(TimbradoTest, aFailingStatementEndsTheDispatch)
{
    activa("ATEB", 1, 1);
    // Without this table the dispatch cannot record an attempt. ATEB is unreachable, which alone
    // would lead to four attempts, so a single call shows that the failed statement ended the
    // round.
    ASSERT_TRUE(db().dropTable(QStringLiteral("DATOS_RESPONSE")).ok());
    EXPECT_FALSE(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio, clientes()));
    EXPECT_EQ(llamadas.size(), 1) << "no further attempts";
}

// No PAC is activated here: the list starts empty, which counts as out of date, and has to be
// filled from the directory before the first attempt.
TEST_P(TimbradoTest, aStaleListIsRefreshedFirst)
{
    config.directorio = server.url(QString());
    server.answer(
        "/varnel/zev/ConsultaMultipac.php",
        {200, "text/xml",
         fakes::RespuestaDirectorio(QStringLiteral("ConsultaMultipac"), QStringLiteral("||1|ATEB|1|1|||6||")),
         0});
    server.answer("/varnel/zev/ConsultaURLMultipac.php",
                  {200, "text/xml",
                   fakes::RespuestaDirectorio(
                       QStringLiteral("ConsultaURLMultipac"),
                       QStringLiteral("||1|ATEB|1|1|urn:nueva|https://nueva.example/t|||||||||")),
                   0});
    efectos[pac::kAteb] = kTimbra;
    EXPECT_TRUE(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio, clientes()));
    ASSERT_EQ(llamadas.size(), 1);
    EXPECT_EQ(llamadas[0].pac, pac::kAteb);
    // The address comes from the directory's answer and has replaced the one SetUp inserted for
    // ATEB.
    EXPECT_EQ(llamadas[0].direccion, u"https://nueva.example/t");
    // Two requests: one for the list of PACs and one for their addresses.
    EXPECT_EQ(server.count(), 2);

    // Fresh now: no question to the directory.
    llamadas.clear();
    EXPECT_TRUE(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio, clientes()));
    EXPECT_EQ(server.count(), 2);

    // A refresh that fails leaves the tables in force.
    ejecuta(QStringLiteral("UPDATE ZEV_MULTIPAC SET FECHA = ?"), {QStringLiteral("2020-01-01 00:00:00")});
    // The list has just been given an old date, so the directory is asked again, and now both
    // services fail. The count of 4 below is the first two requests plus these two, and ATEB is
    // still called from the stored list.
    server.answer("/varnel/zev/ConsultaMultipac.php",
                  {500, "text/xml", fakes::FaultDirectorio(QStringLiteral("x")), 0});
    server.answer("/varnel/zev/ConsultaURLMultipac.php", {500, "text/xml", "", 0});
    llamadas.clear();
    EXPECT_TRUE(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio, clientes()));
    EXPECT_EQ(pacsLlamados(), QStringList{pac::kAteb});
    EXPECT_EQ(server.count(), 4);
}

TEST_P(TimbradoTest, failsOverFromAnUnreachablePacToOneThatStamps)
{
    // The program's own clients: Dfacture cannot be reached, Ateb stamps.
    QString cerrada;
    {
        // The server's port is free again once the scope ends, so the address refuses the
        // connection at once. A server that kept silent would not do, because after a time-out the
        // dispatch does not move on to another PAC.
        fakes::LoopbackServer cerrado;
        cerrada = cerrado.url(QStringLiteral("/WSTimbradoSOAP.svc"));
    } // nobody listens there any more
    ejecuta(QStringLiteral("UPDATE PACS SET URLPOST = ? WHERE PAC = 'DFACTURE'"), {cerrada});
    activa("DFACTURE", 1, 1);
    activa("ATEB", 1, 2);
    atebEnServidor();
    // Called without clients, so the dispatch uses the program's own.
    EXPECT_TRUE(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio));
    EXPECT_TRUE(estado.TimbradoExitoso);
    EXPECT_EQ(estado.EstatusHttpPAC, u"200");
    EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), pruebapac::kUUID);
    EXPECT_EQ(columna("DATOS_RESPONSE", "PROVEEDORTIMBRADO"), pac::kAteb);
    // The text of the first PAC's failure must not stay behind once another has stamped.
    EXPECT_TRUE(columna("DATOS_RESPONSE", "ERRORTIMBRADO").isEmpty());
    EXPECT_EQ(qrGuardado(), pruebapac::VerificacionEsperada());
    EXPECT_EQ(server.count(), 1) << "one request reached Ateb";
}

// The first PAC stamps but its answer comes too late; asked again it returns that stamp (506),
// and the second PAC is never asked, so the document keeps the first PAC's one UUID.
TEST_P(TimbradoTest, aTimeOutNeverGivesTheDocumentASecondUUID)
{
    const QString uuidPrimero = QStringLiteral("11111111-2222-4333-8444-555555555555");
    fakes::DatosTimbre primero;
    primero.uuid = uuidPrimero;
    fakes::DatosTimbre segundo; // the fixture's UUID
    activa("DFACTURE", 1, 1);
    activa("PRODIGIA", 1, 2);
    ejecuta(QStringLiteral("UPDATE PACS SET URLPOST = ? WHERE PAC = 'DFACTURE'"),
            {server.url(QStringLiteral("/dfacture"))});
    ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (3, 'PRODIGIA', '', ?)"),
            {server.url(QStringLiteral("/prodigia"))});
    fakes::Registro registro;
    // Prodigia stands ready with a stamp of a different UUID, so a wrong move to it would show in
    // the stored UUID as well as in the register.
    server.answerWith("/prodigia", [&](const fakes::Recorded &r) {
        registro.guarda(r);
        return fakes::Canned{
            200, "text/xml",
            fakes::RespuestaProdigia(
                QStringLiteral("timbrado"),
                fakes::ServicioTimbradoProdigia(QStringLiteral("true"), QStringLiteral("200"), {},
                                                fakes::DocumentoTimbradoProdigia(segundo), segundo)),
            0};
    });
    // The late answers take 1500 ms, well beyond this limit, so the client has given up before
    // they arrive.
    config.soap.timeoutMs = 400;

    struct Caso {
        const char *why;
        bool respondeAlPreguntar;
        bool resultado;
        const char *uuid;
    };
    const Caso casos[] = {
        {"asked again, the PAC returns its earlier stamp", true, true,
         "11111111-2222-4333-8444-555555555555"},
        {"silent again: no other PAC is tried", false, false, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.why);
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = NULL, TIMBRADO = NULL"));
        int llamadasDfacture = 0;
        // The register keeps the requests of both cases, so each one counts from where the last
        // ended.
        const auto antes = registro.de("/dfacture").size();
        // The handler refers to this turn's counter and case by reference, so it has to be
        // registered anew in each turn before the dispatch runs.
        server.answerWith("/dfacture", [&](const fakes::Recorded &r) {
            registro.guarda(r);
            ++llamadasDfacture;
            // The first request is answered with a stamp, but too late to be read. The second gets
            // code 506 with that same stamp at once, or in the other case the same late answer
            // again.
            if (llamadasDfacture == 1 || !c.respondeAlPreguntar)
                return fakes::Canned{200, "text/xml",
                                     fakes::RespuestaDfacture(QStringLiteral("100"), {}, {}, &primero), 1500};
            return fakes::Canned{200, "text/xml",
                                 fakes::RespuestaDfacture(QStringLiteral("506"),
                                                          QStringLiteral("Previamente timbrado"), {}, nullptr,
                                                          fakes::DocumentoTimbradoProdigia(primero)),
                                 0};
        });
        EXPECT_EQ(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio), c.resultado);
        // The request that timed out and one more that asks again, in both cases.
        EXPECT_EQ(registro.de("/dfacture").size() - antes, 2);
        EXPECT_TRUE(registro.de("/prodigia").isEmpty());
        EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), QString::fromLatin1(c.uuid));
        // Dfacture stays the recorded provider even when it gave no usable answer, since it is the
        // PAC that may hold the stamp.
        EXPECT_EQ(columna("DATOS_RESPONSE", "PROVEEDORTIMBRADO"), pac::kDfacture);
        // When the PAC stays silent the operator has to learn that a stamp may exist, so the text
        // must not read like a plain failure.
        if (!c.resultado) {
            EXPECT_TRUE(
                estado.MensajeErrorPAC.startsWith(u"El PAC no respondió y pudo haber timbrado el documento"))
                << estado.MensajeErrorPAC.toStdString();
        }
    }
}

// A stamp is kept once stored: another UUID never replaces it, the same one may be stored again.
TEST_P(TimbradoTest, aStoredUUIDIsNeverReplaced)
{
    struct Caso {
        const char *guardado;
        const char *nuevo;
        // Rows changed by the statement: 1 when the stamp was stored, 0 when another UUID was
        // already there. The refusal is not a database error, so the result is ok in both cases.
        int filas;
        const char *queda;
    };
    // NULL and an empty UUID both count as unstamped. Storing the same UUID again changes the row
    // once more, which lets a repeated answer be saved.
    const Caso casos[] = {
        {nullptr, "AAAAAAAA-0000-4000-8000-000000000001", 1, "AAAAAAAA-0000-4000-8000-000000000001"},
        {"", "AAAAAAAA-0000-4000-8000-000000000001", 1, "AAAAAAAA-0000-4000-8000-000000000001"},
        {"AAAAAAAA-0000-4000-8000-000000000001", "AAAAAAAA-0000-4000-8000-000000000001", 1,
         "AAAAAAAA-0000-4000-8000-000000000001"},
        {"AAAAAAAA-0000-4000-8000-000000000001", "BBBBBBBB-0000-4000-8000-000000000002", 0,
         "AAAAAAAA-0000-4000-8000-000000000001"},
    };
    for (const auto &c : casos) {
        // A QVariant built from a type alone is null and is bound as NULL, which keeps the first
        // case apart from the empty text of the second.
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = ?"),
                {c.guardado ? QVariant(QString::fromLatin1(c.guardado))
                            : QVariant(QMetaType(QMetaType::QString))});
        pac::ValoresTimbre v;
        v.UUID = QString::fromLatin1(c.nuevo);
        const auto r = pac::GuardaDatosTimbre(db(), kSerie, kFolio, QStringLiteral("<tfd/>"), v);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(*r, c.filas) << c.nuevo;
        EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), QString::fromLatin1(c.queda));
    }
}

TEST_P(TimbradoTest, aFileTheSchemaRefusesNeverReachesAPac)
{
    activa("ATEB", 1, 1);
    // Ateb would stamp any request, so a document left unstamped was held back before sending.
    atebEnServidor();
    // The end of the one cfdi:Concepto. The first case swaps its self-closing end for a child
    // element and a closing tag, which keeps the XML well formed.
    const QByteArray concepto = "ObjetoImp=\"01\"/>";
    struct Caso {
        const char *por;
        QByteArray busca;
        QByteArray pon;
        const char *mensaje;
    };
    // Each case changes one fragment and expects a message that names the attribute or element,
    // with the value where there is one. Renaming Sello yields an attribute the schema does not
    // know, and that is what gets reported, not the missing seal. Receptor has no closing tag, so
    // renaming its opening leaves well-formed XML.
    const Caso casos[] = {
        {"a property account typed as on the tax bill", concepto,
         "ObjetoImp=\"01\"><cfdi:CuentaPredial Numero=\"12-345-678-9\"/></cfdi:Concepto>",
         "El atributo Numero de cfdi:CuentaPredial no es válido: el valor \"12-345-678-9\" tiene caracteres "
         "o "
         "una forma que el esquema del SAT no admite"},
        {"a line description holding the separator", "Descripcion=\"Renta.\"", "Descripcion=\"Renta | mayo\"",
         "El atributo Descripcion de cfdi:Concepto no es válido: el valor \"Renta | mayo\" tiene caracteres "
         "o "
         "una forma que el esquema del SAT no admite"},
        {"an exchange rate with eight decimals", "Moneda=\"MXN\"",
         "Moneda=\"USD\" TipoCambio=\"18.45670001\"",
         "El atributo TipoCambio de cfdi:Comprobante no es válido: el valor \"18.45670001\" tiene más "
         "decimales "
         "de los que admite el esquema del SAT"},
        {"no seal at all", "Sello=\"", "SinSello=\"",
         "El atributo SinSello no está permitido en cfdi:Comprobante"},
        {"a missing receiver", "<cfdi:Receptor ", "<cfdi:Otro ",
         "El elemento cfdi:Otro no está permitido ahí o le falta un elemento que el esquema del SAT pide"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        QByteArray xml = pruebapac::kXmlPrevio;
        // If the fixture's text changed and the fragment were no longer found, replace would leave
        // a valid document and the case would test nothing.
        ASSERT_TRUE(xml.contains(c.busca));
        xml.replace(c.busca, c.pon);
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        f.close();
        estado.MensajeErrorPAC.clear();
        EXPECT_FALSE(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio));
        EXPECT_EQ(estado.MensajeErrorPAC, QString::fromUtf8(c.mensaje));
        EXPECT_FALSE(estado.TimbradoExitoso);
        // The count runs over the whole loop, so it also shows that no earlier case sent anything.
        EXPECT_EQ(server.count(), 0) << "no request reached the PAC";
        EXPECT_EQ(columna("DATOS_RESPONSE", "ERRORTIMBRADO"), QString::fromUtf8(c.mensaje));
        EXPECT_TRUE(columna("DATOSELECTRONICA", "UUID").isEmpty());
    }

    // The valid file goes out.
    QFile f(ruta);
    // The same list, server and client now let the document through, so the refusals above came
    // from the content of the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pruebapac::kXmlPrevio);
    f.close();
    EXPECT_TRUE(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio)) << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(server.count(), 1);
}

TEST_P(TimbradoTest, aSilentPacCostsOneBudgetNotOneTimeOutPerAttempt)
{
    activa("DFACTURE", 1, 1);
    activa("ATEB", 1, 2);
    // The limit for one request is 60 seconds and the budget for the whole dispatch 1.5, so the
    // dispatch has to shorten each request's limit to what is left.
    config.soap.timeoutMs = 60000;
    config.presupuestoTimbradoMs = 1500;
    QList<int> plazos;
    // A PAC that never answers: the call lasts exactly its time-out.
    const pac::ClienteTimbrado silencioso = [&plazos](pac::EntornoPac &e, const pac::SolicitudTimbrado &) {
        // Notes the limit the dispatch allowed, then sleeps for exactly that long. If the 60
        // seconds were passed on unchanged, the checks on elapsed time and on each limit would
        // both fail.
        plazos.append(e.config.soap.timeoutMs);
        QThread::msleep(e.config.soap.timeoutMs);
        e.estado.EstatusHttpPAC = QStringLiteral("12002");
        e.estado.MensajeErrorPAC = QStringLiteral("Error: 12002: tiempo agotado");
        return false;
    };
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_FALSE(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio, {silencioso, silencioso, silencioso}));
    // Twice the budget, which leaves room for database work and a slow machine.
    EXPECT_LT(reloj.elapsed(), 3000);
    ASSERT_FALSE(plazos.isEmpty());
    for (int plazo : plazos)
        EXPECT_LE(plazo, 1500);
    EXPECT_LT(plazos.size(), 4) << "no attempt starts once the budget is spent";
    // The silent PAC was asked again, never replaced by another, and the operator is told why.
    const QString error = columna("DATOS_RESPONSE", "ERRORTIMBRADO");
    EXPECT_TRUE(error.startsWith(u"El PAC no respondió y pudo haber timbrado el documento"))
        << error.toStdString();
    // The explanation comes first and the client's own text is kept at the end, so the cause is
    // not lost.
    EXPECT_TRUE(error.endsWith(u"Error: 12002: tiempo agotado")) << error.toStdString();
}

// The wait window as the dispatch sees it: what it showed, and the operator's button.
struct EsperaPrueba : platform::net::WaitNotice {
    // Each new wait starts with the button not pressed, so a stop asked for during one request
    // does not carry over to the next.
    void started(const QString &caption) override
    {
        abiertas << caption;
        detenida = false;
    }
    void finished() override {}
    bool stopRequested() const override { return detenida; }
    QStringList abiertas;
    bool detenida = false;
};

TEST_P(TimbradoTest, theOperatorStopsWaitingAndNoOtherRequestGoesOut)
{
    activa("ATEB", 1, 1);
    activa("DFACTURE", 1, 2);
    EsperaPrueba espera;
    // A pointer to a local object: it is cleared at the end of the test because `entorno` lives on
    // in the fixture after `espera` is gone.
    entorno->espera = &espera;
    // The operator presses the button while Ateb's request waits: it ends as a time-out would.
    const pac::ClienteTimbrado detenido = [&](pac::EntornoPac &e, const pac::SolicitudTimbrado &) {
        llamadas.append({pac::kAteb, {}, {}});
        // Set while the request is under way, after started() could have cleared it; the dispatch
        // sees it when the client returns.
        espera.detenida = true;
        e.estado.EstatusHttpPAC = QStringLiteral("12030");
        e.estado.MensajeErrorPAC =
            QStringLiteral("Error: 12030: Se dejó de esperar la respuesta del servicio web");
        return false;
    };
    // The third client is empty, which does no harm here because PRODIGIA is not on the list.
    EXPECT_FALSE(
        pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio, {detenido, cliente(pac::kDfacture), {}}));
    EXPECT_EQ(pacsLlamados(), QStringList{pac::kAteb}) << "no second attempt, no other PAC";
    EXPECT_TRUE(estado.MensajeErrorPAC.startsWith(u"Se dejó de esperar la respuesta del PAC ATEB"))
        << estado.MensajeErrorPAC.toStdString();
    // The client left 12030 as its status. The dispatch clears it, and the message alone tells
    // that the operator stopped the wait.
    EXPECT_TRUE(estado.EstatusHttpPAC.isEmpty());
    entorno->espera = nullptr;
}

TEST_P(TimbradoTest, aSilentDirectoryTakesSecondsAndTheStoredListServes)
{
    activa("ATEB", 1, 1);
    // Sets the date back on the row just inserted: the list is out of date but usable, so the
    // directory is asked and the stored row has to serve when it stays silent.
    ejecuta(QStringLiteral("UPDATE ZEV_MULTIPAC SET FECHA = ?"), {QStringLiteral("2020-01-01 00:00:00")});
    // Answers every path that has no answer of its own, after 30 seconds.
    server.answerOthers({200, "text/xml", "<x/>", 30000});
    config.directorio = server.url(QString());
    // These limits would let the directory's 30-second answer arrive, so the bound of 10 seconds
    // below holds only if the dispatch gives the directory a much shorter limit of its own.
    config.soap.connectTimeoutMs = 15000;
    config.soap.timeoutMs = 60000;
    config.presupuestoTimbradoMs = 60000;
    efectos[pac::kAteb] = kTimbra;
    EsperaPrueba espera;
    entorno->espera = &espera;
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_TRUE(pac::TimbraDocumento(*entorno, ruta, kSerie, kFolio, clientes()));
    EXPECT_LT(reloj.elapsed(), 10000) << "a few seconds for the directory, not the budget";
    EXPECT_EQ(pacsLlamados(), QStringList{pac::kAteb});
    ASSERT_FALSE(espera.abiertas.isEmpty());
    EXPECT_TRUE(espera.abiertas.first().contains(u"directorio")) << "the wait window says what it waits for";
    entorno->espera = nullptr;
}

TELORINA_DB_TEST_SUITE(TimbradoTest);

} // namespace
