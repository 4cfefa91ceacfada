/*
 * Drives the cancellation query window through its widgets, found by object name, while a local
 * double of the PAC plays the remote service. SetUp installs the double's replies, forma() builds
 * a window from the fixture's context, configuration and options, and the tests pick a query,
 * press a button and read the grids back with columna(). What was sent is judged by respondidos
 * and the double's request count, what the operator is told by sink, and what was stored by
 * queries on the test database. Changes to the configuration or the operator's starting rights
 * come before forma(), so that the window opens with them.
 */
#include "cancellation/ui/frmConsultaCancelacion.h"
#include "cancellation/ConsultaSAT.h"
#include "cancellation/FormaCancelacionPrueba.h"
#include "cancellation/SolicitudOperador.h"
#include "support/FallasRed.h"
#include "support/OperadorPrueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Serves both as the double's listing and as the expected grid column, so its order matters: row 0
// is U-1 and row 2 is U-3 in the clicks below. The window's own constant of the same name is
// something else, the entry to choose in the query combo.
const QStringList kPendientes = {QStringLiteral("U-1"), QStringLiteral("U-2"), QStringLiteral("U-3")};

// The receiver-side window against a double of the PAC that lists three waiting requests,
// accepts every answer and knows one child and one parent of every UUID.
class frmConsultaCancelacion : public pruebapac::BaseFormaCancelacion {
protected:
    void SetUp() override
    {
        // A return inside the base SetUp does not stop this one, so the check that follows keeps a
        // skipped or failed set-up from going on to use ctx and seguro.
        BaseFormaCancelacion::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Answering a request reads the operator's right from the database.
        ctx->UsuarioActual = QStringLiteral("ADMIN");
        // The reply is chosen by the tail of the SOAP action, whatever precedes the operation's
        // name. The lambda captures the fixture and runs for each request, so it reads
        // codigoPendientes as it stands at that moment and adds to respondidos as answers arrive.
        // An action that matches no branch gets status 200 with an empty body.
        seguro->answerWith(pruebapac::kRutaServicio.toUtf8(), [this](const fakes::Recorded &r) {
            const QByteArray accion = r.headers.value("soapaction");
            QByteArray cuerpo;
            if (accion.endsWith("/ConsultarPendientesCFDI")) {
                cuerpo = fakes::RespuestaPendientesDfacture(codigoPendientes, {}, kPendientes);
            } else if (accion.endsWith("/AceptacionRechazoCFDI")) {
                // The UUID is looked for as an acceptance first and as a rejection only if that
                // comes back empty. respondidos keeps just the UUID, so a test that cares which
                // answer was given has to look in the MSFAR grid.
                QString uuid = fakes::ValorEnSolicitud(r.body, QStringLiteral("aceptacion"));
                if (uuid.isEmpty())
                    uuid = fakes::ValorEnSolicitud(r.body, QStringLiteral("rechazo"));
                respondidos << uuid;
                cuerpo = fakes::RespuestaAceptacionRechazoDfacture(QStringLiteral("1000"), {},
                                                                   {{QStringLiteral("1000"), uuid}});
            } else if (accion.endsWith("/ConsultarRelacionadosCFDI")) {
                cuerpo = fakes::RespuestaRelacionadosDfacture(
                    QStringLiteral("2000"), {{QStringLiteral("H-1"), QStringLiteral("AAA010101AAA")}},
                    {{QStringLiteral("P-1"), QStringLiteral("BBB010101BBB")}});
            }
            return fakes::Canned{200, "text/xml", cuerpo, 0};
        });
    }
    // Each call builds a new window that the caller owns, on the same context and database, so
    // stored data carries over from one window to the next but ticks and selections do not.
    std::unique_ptr<cancellation::ui::frmConsultaCancelacion> forma()
    {
        return std::make_unique<cancellation::ui::frmConsultaCancelacion>(
            *ctx, config, cancellation::ClientesCancelacion(opciones, {}));
    }
    static void elige(QWidget *f, const QString &consulta)
    {
        auto *c = f->findChild<QComboBox *>(QStringLiteral("CmbCon"));
        c->setCurrentText(consulta);
    }
    // Gives one string per row, in row order. A cell without an item becomes an empty string
    // rather than being skipped, so the list's length still equals the row count; an empty grid
    // gives an empty list.
    static QStringList columna(QWidget *f, const char *grid, int col)
    {
        auto *g = f->findChild<QTableWidget *>(QString::fromLatin1(grid));
        QStringList l;
        for (int i = 0; i < g->rowCount(); ++i)
            l << (g->item(i, col) ? g->item(i, col)->text() : QString());
        return l;
    }
    // QPushButton::click() emits its signal before returning, so directly connected handlers have
    // finished when the next line runs. A disabled button ignores the call.
    static void click(QWidget *f, const char *boton)
    {
        f->findChild<QPushButton *>(QString::fromLatin1(boton))->click();
    }

    QString codigoPendientes = QStringLiteral("1100");
    QStringList respondidos;
};

TEST_P(frmConsultaCancelacion, AnswersTheTickedRequests)
{
    // The old row has to exist before the window is built; otherwise the zero count below would
    // prove nothing about opening.
    ejecuta(QStringLiteral(
        "INSERT INTO PPENDIENTES (UUID, RESPUESTA, STATUS) VALUES ('VIEJO', '', 'Pendientes')"));
    auto f = forma();
    // Opening forgets the requests fetched before.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PPENDIENTES")).toInt(), 0);
    elige(f.get(), cancellation::ui::frmConsultaCancelacion::kPendientes);
    click(f.get(), "CmdConsultar");
    ASSERT_EQ(columna(f.get(), "MSFPeticiones", 1), kPendientes);

    auto *g = f->findChild<QTableWidget *>(QStringLiteral("MSFPeticiones"));
    // The signal is emitted by hand, so no cell position or visible window is needed. After the
    // five clicks rows 0 and 2 are ticked and row 1 is not, which leaves U-1 and U-3 to be
    // answered and U-2 waiting.
    emit g->cellClicked(0, 0);
    emit g->cellClicked(2, 0);
    emit g->cellClicked(1, 1); // not the mark's column: nothing
    emit g->cellClicked(1, 0);
    emit g->cellClicked(1, 0); // twice: unticked again
    f->findChild<QRadioButton *>(QStringLiteral("Opt2"))->setChecked(true);
    click(f.get(), "cmdAceptar");

    EXPECT_EQ(respondidos, (QStringList{QStringLiteral("U-1"), QStringLiteral("U-3")}));
    EXPECT_EQ(columna(f.get(), "MSFPeticiones", 1), QStringList{QStringLiteral("U-2")});
    EXPECT_EQ(columna(f.get(), "MSFAR", 0), (QStringList{QStringLiteral("U-1"), QStringLiteral("U-3")}));
    EXPECT_EQ(columna(f.get(), "MSFAR", 2),
              (QStringList{QStringLiteral("Rechazo"), QStringLiteral("Rechazo")}));

    // The answers sent are found again by status and UUID.
    struct Caso {
        QString status;
        QString uuid;
        QStringList filas;
    };
    const QList<Caso> casos{
        {QStringLiteral("Todos"), QString(), {QStringLiteral("U-1"), QStringLiteral("U-3")}},
        {QStringLiteral("Rechazo"), QStringLiteral(" U-3 "), {QStringLiteral("U-3")}},
        {QStringLiteral("Aceptacion"), QString(), {}},
    };
    elige(f.get(), cancellation::ui::frmConsultaCancelacion::kAceptacionRechazo);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status.toStdString());
        f->findChild<QComboBox *>(QStringLiteral("cmbStatus"))->setCurrentText(c.status);
        f->findChild<QLineEdit *>(QStringLiteral("TxtUuid"))->setText(c.uuid);
        click(f.get(), "CmdConsultar");
        EXPECT_EQ(columna(f.get(), "MSFAR", 0), c.filas);
    }
    // A date range that ends before today finds nothing.
    f->findChild<QLineEdit *>(QStringLiteral("TxtUuid"))->clear();
    f->findChild<QComboBox *>(QStringLiteral("cmbStatus"))->setCurrentText(QStringLiteral("Todos"));
    f->findChild<QCheckBox *>(QStringLiteral("CHKFECHA"))->setChecked(true);
    f->findChild<QDateEdit *>(QStringLiteral("dtpfecha"))->setDate(QDate(2020, 1, 1));
    f->findChild<QDateEdit *>(QStringLiteral("dtpfechafin"))->setDate(QDate(2020, 1, 2));
    click(f.get(), "CmdConsultar");
    EXPECT_TRUE(columna(f.get(), "MSFAR", 0).isEmpty());
}

TEST_P(frmConsultaCancelacion, ListsTheRelativesOfAUUID)
{
    auto f = forma();
    elige(f.get(), cancellation::ui::frmConsultaCancelacion::kRelacionados);
    f->findChild<QLineEdit *>(QStringLiteral("TxtUuid"))->setText(QStringLiteral("  U-9 "));
    click(f.get(), "CmdConsultar");
    // The child comes before the parent: the double's H-1 is shown as HIJO and its P-1 as PADRE,
    // each with the second value of its pair in column 0.
    EXPECT_EQ(columna(f.get(), "MSFDR", 1), (QStringList{QStringLiteral("H-1"), QStringLiteral("P-1")}));
    EXPECT_EQ(columna(f.get(), "MSFDR", 2), (QStringList{QStringLiteral("HIJO"), QStringLiteral("PADRE")}));
    EXPECT_EQ(columna(f.get(), "MSFDR", 0),
              (QStringList{QStringLiteral("AAA010101AAA"), QStringLiteral("BBB010101BBB")}));
}

TEST_P(frmConsultaCancelacion, RefusesWhatItCannotDo)
{
    struct Caso {
        QString consulta;
        const char *boton;
        bool opcion;
        QString mensaje;
    };
    // Each case gets one step further than the one before on its button: no query chosen, then a
    // query without its UUID; no answer chosen, then an answer with no row ticked. The last two
    // never press CmdConsultar, so there is no listed request to tick.
    const QList<Caso> casos{
        {QString(), "CmdConsultar", false, QStringLiteral("Seleccione el Tipo de Consulta a Realizar.")},
        {cancellation::ui::frmConsultaCancelacion::kRelacionados, "CmdConsultar", false,
         QStringLiteral("Debe ingresar un Folio Fiscal.")},
        {cancellation::ui::frmConsultaCancelacion::kPendientes, "cmdAceptar", false,
         QStringLiteral("Debe elegir una accion a realizar Aceptacion o Rechazo.")},
        {cancellation::ui::frmConsultaCancelacion::kPendientes, "cmdAceptar", true,
         QStringLiteral("Debe seleccionar un registro.")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensaje.toStdString());
        // Cleared before the window is built, so a message shown while opening would also break
        // the count of exactly one.
        sink.messages.clear();
        auto f = forma();
        // An empty name leaves the combo untouched, which tests the window just as it opens.
        if (!c.consulta.isEmpty())
            elige(f.get(), c.consulta);
        f->findChild<QRadioButton *>(QStringLiteral("Opt1"))->setChecked(c.opcion);
        click(f.get(), c.boton);
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages.last().text, c.mensaje);
    }
    // Checked once after all the cases: none of the refusals may have cost a request to the PAC.
    EXPECT_EQ(seguro->count(), 0);
}

TEST_P(frmConsultaCancelacion, AQueryOrAnAnswerThatGetsNowhereSaysWhy)
{
    testsupport::DoblesFalla dobles(carpeta.path());
    ASSERT_GT(dobles.seguro->port(), 0);
    // One-second limits, a single attempt and no pause keep each failing case short, even one
    // where no reply arrives.
    config.soap.connectTimeoutMs = 1000;
    config.soap.timeoutMs = 1000;
    config.intentosAcuse = 1;
    config.pausaReintentoMs = 0;
    const fakes::Canned error{500, "text/html", "<html><body>Servicio detenido</body></html>", 0};
    for (const auto &c : testsupport::kFallas) {
        SCOPED_TRACE(c.nombre);
        // The address and the HTTP permission depend on the failure being played, so both are set
        // before forma() hands the configuration to the window.
        config.permiteHttp = testsupport::DoblesFalla::permiteHttp(c.falla);
        config.direccionDfacture = dobles.direccion(c.falla, pruebapac::kRutaServicio.toUtf8(), error);
        sink.messages.clear();
        auto f = forma();
        elige(f.get(), cancellation::ui::frmConsultaCancelacion::kPendientes);
        click(f.get(), "CmdConsultar");
        // Must stop the test here, because last() may not be called on an empty list.
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().icon, platform::Icon::Critical);
        EXPECT_TRUE(sink.messages.last().text.startsWith(QStringLiteral("No se obtuvo respuesta del PAC: ") +
                                                         testsupport::textoPac(c.falla)))
            << sink.messages.last().text.toStdString();
        // Only this failure carries the canned page, whose body text has to reach the operator
        // along with the general wording.
        if (c.falla == testsupport::Falla::ErrorProveedor) {
            EXPECT_TRUE(sink.messages.last().text.contains(u"Servicio detenido")) << "what the provider said";
        }
    }
}

// The window was opened and the requests listed by an operator who then, at another workstation,
// lost the cancelling right, was deactivated or removed: the answer reads him as the database holds
// him now, says why in his refusal's words and sends nothing.
TEST_P(frmConsultaCancelacion, AnOperatorChangedElsewhereAnswersNothing)
{
    auto cambios =
        testsupport::cambiosOperador(QStringLiteral("CAJERO"), "p_cancelar_documentos",
                                     QStringLiteral("CAJERO no tiene el permiso de Cancelar Documentos"));
    // The control case: with no SQL to run, the same steps must answer U-1, which shows that the
    // refusals come from the change and not from the set-up. It goes last so that nothing its
    // answer stores can disturb the zero count of ARECHAZO in the other cases.
    cambios.append({"unchanged", QString(), QString()});
    ctx->UsuarioActual = QStringLiteral("CAJERO");
    for (const auto &c : cambios) {
        SCOPED_TRACE(c.caso);
        // Gives CAJERO the right again on every turn, since the previous case has altered him in
        // the database.
        ASSERT_TRUE(testsupport::fijaPermisosPrueba(db(), QStringLiteral("CAJERO"),
                                                    {QStringLiteral("p_cancelar_documentos")})
                        .ok());
        respondidos.clear();
        auto f = forma();
        elige(f.get(), cancellation::ui::frmConsultaCancelacion::kPendientes);
        click(f.get(), "CmdConsultar");
        ASSERT_EQ(columna(f.get(), "MSFPeticiones", 1), kPendientes);
        emit f->findChild<QTableWidget *>(QStringLiteral("MSFPeticiones"))->cellClicked(0, 0);
        f->findChild<QRadioButton *>(QStringLiteral("Opt1"))->setChecked(true);
        if (!c.sql.isEmpty()) {
            // The change goes through a second connection, closed at the end of this block, so the
            // open window gets no notice of it through its own.
            auto otra = scratch().reopen();
            ASSERT_TRUE(otra && otra->exec(c.sql).ok());
        }
        sink.messages.clear();
        // Taken after the listing, which has already made requests of its own; only the difference
        // made by cmdAceptar counts.
        const int pedidos = seguro->count();
        click(f.get(), "cmdAceptar");
        if (c.sql.isEmpty()) {
            EXPECT_EQ(respondidos, QStringList{QStringLiteral("U-1")}) << "the same press answers";
            continue;
        }
        ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
        EXPECT_EQ(sink.messages[0].text, c.mensaje);
        EXPECT_EQ(seguro->count(), pedidos) << "nothing sent";
        EXPECT_TRUE(respondidos.isEmpty());
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ARECHAZO")).toInt(), 0) << "nothing written";
    }
}

TELORINA_DB_TEST_SUITE(frmConsultaCancelacion);

} // namespace
