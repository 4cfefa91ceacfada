/*
 * Checks how a stamped document is cancelled and how the receiver-side queries are routed, using a
 * database fixture and PAC clients replaced by lambdas that append their name and arguments to a
 * shared log. A test fills ZEV_MULTIPAC to set the order of providers, chooses what the clients
 * return, calls the pac function, and then compares the log, the result and sometimes the
 * CANCELADA column. The log and the programmed answers live in the fixture, so a test that loops
 * over cases has to reset them before each call.
 */
#include "pac/Cancelacion.h"
#include "shell/Restauracion.h"

#include "PacPrueba.h"

using pruebapac::kUUID;

namespace {

class CancelacionTest : public pruebapac::BasePac {
protected:
    void SetUp() override
    {
        BasePac::SetUp();
        // A GTest skip only leaves the function that raised it, so a skip inside the base SetUp
        // returns here. Without this check the inserts below would still run for a skipped test.
        if (IsSkipped())
            return;
        // PRODIGIA is the only provider that gets addresses here. That is why the expected logs
        // show 'urn:p' and its URL for Prodigia, while Dfacture and Ateb are logged with two empty
        // arguments.
        ejecuta(QStringLiteral(
            "INSERT INTO PACS (ID, PAC, URLSOAPCAN, URLPOSTCAN) VALUES (1, 'PRODIGIA', 'urn:p', "
            "'https://p.example/cancela')"));
        // Starts from a known 0, so that a later 1 can only come from the cancellation under test.
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET CANCELADA = 0"));
    }
    void activa(const char *nombre, int principal)
    {
        // The number serves as both ID and PRINCIPAL, so calls with 1, 2, ... create distinct rows
        // whose order of preference is the order of the calls. ACTIVO is fixed at 1.
        ejecuta(QStringLiteral("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL) VALUES (?, ?, 1, ?)"),
                {principal, QString::fromLatin1(nombre), principal});
    }
    // Clients that log their calls; `exito` says what each returns, `codigo` what the status
    // query leaves in CODIGOCANCELACION.
    pac::ClientesCancelacion clientes()
    {
        // The lambdas capture this and read exito, codigo and estatusConsulta when they are
        // called, not when the set is built. They must therefore not outlive the fixture.
        pac::ClientesCancelacion c;
        c.CreaXMLCancelacion = [this](pac::EntornoPac &, const QString &, int, const QString &) {
            log << QStringLiteral("CreaXMLCancelacion");
            // A client without an entry in exito succeeds, so a test names only the one that
            // should fail.
            return exito.value(QStringLiteral("CreaXMLCancelacion"), true);
        };
        c.CancelaCFDIsAteb = [this](pac::EntornoPac &, const QString &, const QString &, int,
                                    const QString &s, const QString &d) {
            log << QStringLiteral("CancelaCFDIsAteb ") + s + QLatin1Char(' ') + d;
            return exito.value(QStringLiteral("CancelaCFDIsAteb"), true);
        };
        // Builds one lambda per provider because these two clients take the same arguments. The
        // name is captured by value, since the lambda runs after this call has ended. Two empty
        // addresses leave two trailing spaces, as in 'CancelaDfacture  ', and the expected strings
        // count on them.
        const auto cancela = [this](const QString &nombre) {
            return [this, nombre](pac::EntornoPac &, const QString &, const QString &, int, const QString &,
                                  const QString &s, const QString &d) {
                log << nombre + QLatin1Char(' ') + s + QLatin1Char(' ') + d;
                return exito.value(nombre, true);
            };
        };
        c.CancelaDfacture = cancela(QStringLiteral("CancelaDfacture"));
        c.CancelaProdigia = cancela(QStringLiteral("CancelaProdigia"));
        c.ConsultaEstatusSAT = [this](pac::EntornoPac &e, const QString &serie, int folio,
                                      const QString &tabla, const QString &modo) {
            log << QStringLiteral("ConsultaEstatusSAT ") + tabla + u' ' + modo;
            // Plays the part of the tax authority's answer by storing the code in the document's
            // row, where the cancellation can find it afterwards. A null codigo leaves the column
            // untouched. The client itself reports success in either case, so the verdict has to
            // come from the stored code.
            if (!codigo.isNull())
                (void)e.db.exec(
                    QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ? WHERE SERIE = ? AND "
                                   "FOLIO = ?"),
                    {codigo, serie, folio});
            return true;
        };
        c.ConsultaPendientesDfacture = [this](pac::EntornoPac &e, const QString &rfc) {
            log << QStringLiteral("ConsultaPendientesDfacture ") + rfc;
            // Leaves a chosen status and always fails, so the number of log entries shows how the
            // caller decides between trying again and giving up.
            e.estado.EstatusHttpPAC = estatusConsulta;
            return false;
        };
        c.AceptacionRechazoDfacture = [this](pac::EntornoPac &, const QString &rfc, const QString &uuid,
                                             const QString &r) {
            log << QStringLiteral("AceptacionRechazoDfacture ") + rfc + QLatin1Char(' ') + uuid +
                       QLatin1Char(' ') + r;
            return true;
        };
        c.ConsultaRelacionadosDfacture = [this](pac::EntornoPac &, const QString &rfc, const QString &uuid) {
            // The brackets make stray blanks around the UUID visible in the log, which a plain
            // space as separator would hide.
            log << QStringLiteral("ConsultaRelacionadosDfacture ") + rfc + QLatin1Char('[') + uuid +
                       QLatin1Char(']');
            return true;
        };
        c.ConsultaPendientesAteb = [this](pac::EntornoPac &e, const QString &rfc) {
            log << QStringLiteral("ConsultaPendientesAteb ") + rfc;
            e.estado.EstatusHttpPAC = estatusConsulta;
            return false;
        };
        c.AceptacionRechazoAteb = [this](pac::EntornoPac &, const QString &rfc, const QString &uuid,
                                         const QString &r) {
            log << QStringLiteral("AceptacionRechazoAteb ") + rfc + QLatin1Char(' ') + uuid +
                       QLatin1Char(' ') + r;
            return true;
        };
        c.ConsultaRelacionadosAteb = [this](pac::EntornoPac &, const QString &rfc, const QString &uuid) {
            log << QStringLiteral("ConsultaRelacionadosAteb ") + rfc + QLatin1Char('[') + uuid +
                       QLatin1Char(']');
            return true;
        };
        return c;
    }
    // Runs one cancellation of the fixture's document in HONORARIOS with a fresh set of clients.
    // It appends to log without clearing it, so the caller clears it first.
    bool cancela()
    {
        return pac::CancelaDocumento(*entorno, {QStringLiteral("ADMIN"), shell::MarcaLectura(db())},
                                     carpeta.filePath(QStringLiteral("CancelXMLA12.xml")), pruebapac::kSerie,
                                     pruebapac::kFolio, QStringLiteral("HONORARIOS"), clientes());
    }
    // Has no WHERE clause, just as the UPDATEs that reset CANCELADA have none, so it stands for
    // the one document the tests work on.
    int cancelada() { return valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS")).toInt(); }

    QStringList log;
    QMap<QString, bool> exito;
    QString codigo = QStringLiteral("201");
    QString estatusConsulta;
};

// Each case fixes the provider order, one failing client and the code the status query stores,
// then checks the exact sequence of calls. Codes 201 and 202 end in true and 211 in false. A
// failed Prodigia or Ateb sending still goes on to the status query, while a failed Dfacture
// sending or a request that could not be created stops there.
TEST_P(CancelacionTest, goesToTheFirstPacOnlyAndFollowsTheTaxAuthority)
{
    struct Caso {
        const char *why;
        std::vector<const char *> pacs;
        const char *falla; // the client that fails, or nullptr
        const char *codigo;
        std::vector<const char *> llamadas;
        bool resultado;
    };
    const Caso casos[] = {
        {"Prodigia first: Dfacture never asked",
         {"PRODIGIA", "DFACTURE"},
         nullptr,
         "201",
         {"CancelaProdigia urn:p https://p.example/cancela", "ConsultaEstatusSAT HONORARIOS MASIVO"},
         true},
        {"Prodigia fails: the status still decides",
         {"PRODIGIA"},
         "CancelaProdigia",
         "202",
         {"CancelaProdigia urn:p https://p.example/cancela", "ConsultaEstatusSAT HONORARIOS MASIVO"},
         true},
        {"the directory never answered: the first provider row of the program",
         {},
         nullptr,
         "201",
         {"CancelaProdigia urn:p https://p.example/cancela", "ConsultaEstatusSAT HONORARIOS MASIVO"},
         true},
        {"Dfacture fails: no status query",
         {"DFACTURE"},
         "CancelaDfacture",
         "201",
         {"CancelaDfacture  "},
         false},
        {"Ateb: request, sending, status",
         {"ATEB"},
         "CancelaCFDIsAteb",
         "201",
         {"CreaXMLCancelacion", "CancelaCFDIsAteb  ", "ConsultaEstatusSAT HONORARIOS MASIVO"},
         true},
        {"Ateb's request cannot be made",
         {"ATEB"},
         "CreaXMLCancelacion",
         "201",
         {"CreaXMLCancelacion"},
         false},
        {"accepted, not carried out yet",
         {"PRODIGIA"},
         nullptr,
         "211",
         {"CancelaProdigia urn:p https://p.example/cancela", "ConsultaEstatusSAT HONORARIOS MASIVO"},
         false},
    };
    for (const auto &c : casos) {
        // The cases share one database, so the provider list, the mark and the stored code are all
        // wiped. A leftover 201 could otherwise make a later case succeed without its own status
        // query.
        ejecuta(QStringLiteral("DELETE FROM ZEV_MULTIPAC"));
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET CANCELADA = 0"));
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = NULL"));
        int n = 0;
        // The pre-increment numbers the providers from 1, so {PRODIGIA, DFACTURE} gives PRODIGIA
        // principal 1 and DFACTURE principal 2. An empty list leaves the table empty, which is the
        // case that falls back to the row in PACS.
        for (const char *p : c.pacs)
            activa(p, ++n);
        exito.clear();
        if (c.falla)
            exito[QString::fromLatin1(c.falla)] = false;
        codigo = QString::fromLatin1(c.codigo);
        log.clear();
        QStringList esperadas;
        for (const char *l : c.llamadas)
            esperadas << QString::fromLatin1(l);

        // This call has to come first, because the two checks after it read the log and the row it
        // leaves behind.
        EXPECT_EQ(cancela(), c.resultado) << c.why;
        EXPECT_EQ(log, esperadas) << c.why;
        // The mark must agree with the returned value. With code 211 the provider accepted the
        // request, yet CANCELADA has to stay 0.
        EXPECT_EQ(cancelada(), c.resultado ? 1 : 0) << c.why;
    }
}

// The table name ends up in SQL, where it cannot be bound as a parameter, so a name that is not a
// known header table must give false. The row count shows that the second statement inside the
// name was not run.
TEST_P(CancelacionTest, onlyHeaderTablesAreMarked)
{
    activa("PRODIGIA", 1);
    EXPECT_FALSE(pac::CancelaDocumento(*entorno, {QStringLiteral("ADMIN"), shell::MarcaLectura(db())}, {},
                                       pruebapac::kSerie, pruebapac::kFolio,
                                       QStringLiteral("HONORARIOS; DROP TABLE PACS"), clientes()));
    EXPECT_EQ(cancelada(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PACS")).toInt(), 1);
}

// The first active provider decides which client family serves the receiver side, with Dfacture as
// the fallback. The log length then counts the attempts, because the fake queries fail every time
// and differ only in the status they leave.
TEST_P(CancelacionTest, queriesGoToTheIssuersPacAndRetry)
{
    struct Caso {
        const char *pac; // first of the order list; nullptr for none active
        const char *cliente;
    };
    const Caso casos[] = {
        {"ATEB", "Ateb"},
        {"DFACTURE", "Dfacture"},
        {"PRODIGIA", "Dfacture"}, // Prodigia serves no receiver side
        {nullptr, "Dfacture"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.pac ? c.pac : "none");
        ejecuta(QStringLiteral("DELETE FROM ZEV_MULTIPAC"));
        if (c.pac)
            activa(c.pac, 1);
        const QString cliente = QString::fromLatin1(c.cliente);
        log.clear();
        // With this status the call is repeated until four attempts are logged. A status of 200
        // stops after one, although the client returns false there too.
        estatusConsulta = QStringLiteral("12029");
        EXPECT_FALSE(pac::ConsultaPeticionesPendientes(*entorno, QStringLiteral("EKU9003173C9"), clientes()));
        EXPECT_EQ(log.size(), 4) << "four attempts while unreachable";
        EXPECT_EQ(log.first(),
                  QStringLiteral("ConsultaPendientes") + cliente + QStringLiteral(" EKU9003173C9"));

        log.clear();
        estatusConsulta = QStringLiteral("200");
        EXPECT_FALSE(pac::ConsultaPeticionesPendientes(*entorno, QStringLiteral("EKU9003173C9"), clientes()));
        EXPECT_EQ(log.size(), 1) << "an answer ends the attempts";

        log.clear();
        estatusConsulta.clear(); // nothing was sent
        EXPECT_FALSE(pac::ConsultaPeticionesPendientes(*entorno, QStringLiteral("EKU9003173C9"), clientes()));
        // An empty status separates the families: Ateb stops after 1 attempt, Dfacture goes on to
        // 4.
        EXPECT_EQ(log.size(), cliente == u"Ateb" ? 1 : 4)
            << "an Ateb request that could not be made is not tried again";

        log.clear();
        // The result carries either a value or an error, and valueOr(false) turns an error into a
        // failed expectation.
        EXPECT_TRUE(pac::EnviaAceptacionRechazo(*entorno, QStringLiteral("ADMIN"),
                                                QStringLiteral("EKU9003173C9"), kUUID,
                                                QStringLiteral("Rechazo"), clientes())
                        .valueOr(false));
        // The blanks around the UUID must be gone when the client receives it, so the log has to
        // show it tight between the brackets.
        EXPECT_TRUE(pac::ConsultaDocumentosRelacionados(*entorno, QStringLiteral("EKU9003173C9"),
                                                        u"  " + kUUID + u" ", clientes()));
        EXPECT_EQ(log, (QStringList{QStringLiteral("AceptacionRechazo") + cliente +
                                        QStringLiteral(" EKU9003173C9 ") + kUUID + QStringLiteral(" Rechazo"),
                                    QStringLiteral("ConsultaRelacionados") + cliente +
                                        QStringLiteral(" EKU9003173C9[") + kUUID + QStringLiteral("]")}));
    }
}

// TEST_P bodies run only for an instantiated suite, so a new parameterised fixture needs a line
// like this too.
TELORINA_DB_TEST_SUITE(CancelacionTest);

} // namespace
