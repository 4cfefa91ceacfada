/*
 * Tests the browser that lists fiscal documents and cancels them, and the function that turns a
 * row's data into a status. The fixture stores five receipts in different states, forma() opens
 * the browser on their kind, and a search fills the grid. A double click then leads to the request
 * window, an internal cancellation, a status query or a refusal, depending on the row. The later
 * tests look at window stacking, column widths and an operator whose rights change while the
 * browser is open.
 */
#include "cancellation/ui/frmCancelacionV20.h"
#include "cancellation/Buscador.h"
#include "cancellation/FormaCancelacionPrueba.h"
#include "cancellation/ui/frmCancelacionMotivoV20.h"
#include "support/OperadorPrueba.h"
#include "support/TextoCortado.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <algorithm>

namespace {

using pruebapac::kSerie;
using pruebapac::kUUID;

const QByteArray kRutaSAT = "/ConsultaCFDIService.svc";

// Only the state varies in this answer. The cancellation's progress is left empty, since these
// tests need no pending reply.
QByteArray respuestaSAT(const QByteArray &estado)
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><ConsultaResponse>"
           "<ConsultaResult xmlns:a=\"urn:a\"><a:CodigoEstatus>S - Comprobante obtenido satisfactoriamente."
           "</a:CodigoEstatus><a:Estado>" +
           estado +
           "</a:Estado><a:EstatusCancelacion></a:EstatusCancelacion></ConsultaResult>"
           "</ConsultaResponse></s:Body></s:Envelope>";
}

// A plain TEST, since the function works on values alone and needs no database.
TEST(EstadoDocumento, FollowsTheMarkTheUUIDAndTheCode)
{
    struct Caso {
        QVariant cancelada;
        QString uuid;
        QString codigo;
        QString estado;
    };
    // The cases fix the order of precedence. A mark of 1 or NULL means cancelled even with a UUID;
    // then a blank UUID means never stamped, even with code 211; only then does the code count.
    // "214 " shows that trailing blanks are ignored, and 205 that not every code means in process.
    const QList<Caso> casos{
        {1, kUUID, QString(), cancellation::kCancelada},
        {QVariant(), kUUID, QString(), cancellation::kCancelada},
        {0, QString(), QStringLiteral("211"), cancellation::kSinTimbrar},
        {0, QStringLiteral("  "), QString(), cancellation::kSinTimbrar},
        {0, kUUID, QStringLiteral("211"), cancellation::kEnProcesoCancelacion},
        {0, kUUID, QStringLiteral("214 "), cancellation::kEnProcesoCancelacion},
        {0, kUUID, QStringLiteral("205"), cancellation::kTimbrada},
        {0, kUUID, QString(), cancellation::kTimbrada},
    };
    for (const auto &c : casos)
        EXPECT_EQ(cancellation::EstadoDocumento(c.cancelada, c.uuid, c.codigo), c.estado)
            << c.uuid.toStdString() << " " << c.codigo.toStdString();
}

// Four lease receipts of series A: 12 stamped, 13 never stamped, 14 in process, 15 with its mark
// NULL; one of series B.
class frmCancelacionV20 : public pruebapac::BaseFormaCancelacion {
protected:
    void SetUp() override
    {
        BaseFormaCancelacion::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // This update has no WHERE clause, so it must run before the rows below are added, or it
        // would wipe their marks, names and dates.
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET CANCELADA = 0, NOMBRE = 'PEÑA', FECHA = ?"),
                {QDateTime(QDate(2024, 3, 5), QTime(10, 0))});
        // A document lives in two tables, the receipt and its electronic data, joined by series
        // and folio. Both rows are written, so an unstamped document is one with an empty UUID and
        // not one with a missing row.
        const auto agrega = [this](const QString &serie, int folio, const QVariant &cancelada,
                                   const QString &uuid, const QString &codigo, const QDateTime &fecha) {
            ejecuta(QStringLiteral(
                        "INSERT INTO HONORARIOS (SUCURSAL, SERIE, FOLIO, RFC, TOTAL, CANCELADA, NOMBRE, "
                        "FECHA) VALUES ('1', ?, ?, 'XAXX010101000', 100, ?, 'OTRO', ?)"),
                    {serie, folio, cancelada, fecha});
            ejecuta(
                QStringLiteral("INSERT INTO DATOSELECTRONICA (FOLIO, SERIE, UUID, CODIGOCANCELACION) VALUES "
                               "(?, ?, ?, ?)"),
                {folio, serie, uuid, codigo});
        };
        // Half a minute before midnight: a search that ended at the start of the last day, or at
        // 23:59:00, would lose these documents.
        const QDateTime dia(QDate(2024, 3, 6), QTime(23, 59, 30));
        agrega(kSerie, 13, 0, QString(), QString(), dia);
        agrega(kSerie, 14, 0, QStringLiteral("6FB2822E-396D-4725-8521-CDC4BDD20CCF"), QStringLiteral("211"),
               dia);
        // A null QVariant of type int binds as SQL NULL, which is different from the 0 of the
        // other rows: this receipt counts as cancelled.
        agrega(kSerie, 15, QVariant(QMetaType::fromType<int>()), kUUID, QString(), dia);
        agrega(QStringLiteral("B"), 1, 0, kUUID, QString(), dia);
        seguro->answer(kRutaSAT, {200, "text/xml; charset=utf-8", respuestaSAT("Cancelado")});
        consulta.direccion = seguro->url(QString::fromLatin1(kRutaSAT));
    }

    // Builds a browser with its kind of document already chosen. The callback hands over a new
    // request window and notes that it was asked for, which lets the tests tell an opened window
    // from a merely answered question.
    std::unique_ptr<cancellation::ui::frmCancelacionV20> forma()
    {
        auto f = std::make_unique<cancellation::ui::frmCancelacionV20>(*ctx, config, consulta, [this]() {
            abiertos << QStringLiteral("frmCancelacionMotivoV20");
            // The browser becomes the window's parent, so the window goes away with it. The
            // QPointer then turns null by itself instead of dangling.
            dialogo = new cancellation::ui::frmCancelacionMotivoV20(*ctx, config, consulta, opciones);
            return dialogo.data();
        });
        auto *tipo = f->findChild<QComboBox *>(QStringLiteral("cmbDocumento"));
        tipo->setCurrentIndex(1);
        // Selecting an index from code doesn't emit activated(), so the signal is sent by hand as
        // if the operator had chosen the kind.
        emit tipo->activated(1);
        return f;
    }
    // Series, folio and status of every listed row.
    static QStringList filas(QWidget *f)
    {
        auto *g = f->findChild<QTableWidget *>(QStringLiteral("GridDocumentos"));
        QStringList l;
        // A row without items gives an empty string. That is how an empty search shows: one blank
        // row, expected as a list holding a single empty text.
        for (int i = 0; i < g->rowCount(); ++i)
            l << (g->item(i, 1) ? g->item(i, 1)->text() + g->item(i, 2)->text() + u' ' + g->item(i, 5)->text()
                                : QString());
        return l;
    }

    cancellation::ConfiguracionConsultaSAT consulta;
    QPointer<cancellation::ui::frmCancelacionMotivoV20> dialogo; // the browser's own window
    QStringList abiertos;
};

// Compares the whole list, in order, for combinations of series, folio and dates. No search here
// may raise a message, not even the one that finds nothing.
TEST_P(frmCancelacionV20, ListsWhatTheFiltersAsk)
{
    struct Caso {
        QString serie;
        int folio;
        bool conFecha;
        QDate desde;
        QStringList filas;
    };
    // Folio 0 means any folio, and the blanks around " A " are ignored. The quote in "A'B" must be
    // treated as data: it finds nothing and doesn't break the query. With dates, the four
    // documents of 6 March come by folio, so B1 precedes A13.
    const QList<Caso> casos{
        {QString(),
         0,
         false,
         {},
         {QStringLiteral("A12 Timbrada"), QStringLiteral("A13 Sin Timbrar"),
          QStringLiteral("A14 En Proceso De Cancelación"), QStringLiteral("A15 Cancelada"),
          QStringLiteral("B1 Timbrada")}},
        {QStringLiteral(" A "), 14, false, {}, {QStringLiteral("A14 En Proceso De Cancelación")}},
        // The last day counts up to its last second.
        {QString(),
         0,
         true,
         QDate(2024, 3, 6),
         {QStringLiteral("B1 Timbrada"), QStringLiteral("A13 Sin Timbrar"),
          QStringLiteral("A14 En Proceso De Cancelación"), QStringLiteral("A15 Cancelada")}},
        {QStringLiteral("A'B"), 0, false, {}, {QString()}},
    };
    // One browser serves all the cases, so each pass sets every filter again; a value left from
    // the previous search would narrow the next one.
    auto f = forma();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.serie.toStdString());
        f->findChild<QComboBox *>(QStringLiteral("txtSerie"))->setEditText(c.serie);
        f->findChild<QSpinBox *>(QStringLiteral("TDBFolio"))->setValue(c.folio);
        f->findChild<QCheckBox *>(QStringLiteral("CHKFECHA"))->setChecked(c.conFecha);
        // Both ends get the same day, which makes a range of one day. Where the case has no date,
        // a valid filler is set that the cleared check box leaves out of the search.
        f->findChild<QDateEdit *>(QStringLiteral("dtpfecha"))
            ->setDate(c.desde.isValid() ? c.desde : QDate(2024, 1, 1));
        f->findChild<QDateEdit *>(QStringLiteral("dtpfechafin"))
            ->setDate(c.desde.isValid() ? c.desde : QDate(2024, 1, 1));
        f->cmdbuscar_Click();
        EXPECT_EQ(filas(f.get()), c.filas);
    }
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_P(frmCancelacionV20, RefusesASearchWithoutKindOrWithReversedDates)
{
    // Built directly and not through forma(), which would choose the kind. The callback can be
    // empty because the search is refused before any window is needed.
    cancellation::ui::frmCancelacionV20 sinTipo(*ctx, config, consulta, {});
    sinTipo.cmdbuscar_Click();
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(
        sink.messages.last().text,
        QStringLiteral("Seleccione un Tipo de Documento para realizar la busqueda del Documento Fiscal."));
    auto f = forma();
    f->findChild<QCheckBox *>(QStringLiteral("CHKFECHA"))->setChecked(true);
    // The first date is one day after the last, 7 March against 6 March, so the range is reversed
    // by the smallest step.
    f->findChild<QDateEdit *>(QStringLiteral("dtpfecha"))->setDate(QDate(2024, 3, 7));
    f->findChild<QDateEdit *>(QStringLiteral("dtpfechafin"))->setDate(QDate(2024, 3, 6));
    f->cmdbuscar_Click();
    ASSERT_EQ(sink.messages.size(), 2);
    EXPECT_EQ(sink.messages.last().text,
              QStringLiteral("La Fecha Inicial no puede ser mayor que la Fecha Final."));
}

TEST_P(frmCancelacionV20, ADoubleClickTakesTheRoadOfTheRow)
{
    struct Caso {
        int fila;
        QString estado;  // of the row after the action
        QString mensaje; // the last message shown
        bool abreDialogo;
        int consultas; // requests that reached the status service
    };
    // The rows are A12 to A15 as an unfiltered search lists them. No answer is queued for the
    // questions, and the expected results are those of an accepted one. Only A14 reaches the
    // status service, which answers "Cancelado", and so its row changes from in process to
    // cancelled.
    const QList<Caso> casos{
        {0, QStringLiteral("A12 Timbrada"),
         QStringLiteral("¿Esta Seguro de Cancelar el Documento con Serie A y Folio 12 de Arrendamiento ?"),
         true, 0},
        {1, QStringLiteral("A13 Cancelada"),
         QStringLiteral(
             "El Documento no cuenta con un Folio Fiscal. ¿Desea realizar una Cancelación Interna al "
             "Documento con Serie A y Folio 13 de Arrendamiento ?"),
         false, 0},
        {2, QStringLiteral("A14 Cancelada"),
         QStringLiteral(
             "El Documento se encuentra en Proceso de Cancelación. ¿Desea Consultar el Nuevo Status en "
             "el SAT del Documento con Serie A y Folio 14 de Arrendamiento ?"),
         false, 1},
        {3, QStringLiteral("A15 Cancelada"), QStringLiteral("El Documento ya ha sido Cancelado."), false, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.estado.toStdString());
        abiertos.clear();
        // The server's count runs on through the loop, so each case is measured by its difference.
        const int antes = seguro->count();
        auto f = forma();
        f->cmdbuscar_Click();
        auto *g = f->findChild<QTableWidget *>(QStringLiteral("GridDocumentos"));
        emit g->cellDoubleClicked(c.fila, 0);
        ASSERT_FALSE(sink.messages.isEmpty());
        // Picks the message to print if the check fails: a question comes first, while a plain
        // notice comes last.
        const bool pregunta = c.mensaje.endsWith(u'?');
        const auto &m = pregunta ? sink.messages.first() : sink.messages.last();
        // An accepted question can be followed by a notice of the outcome, so the expected text is
        // looked for among all the messages and not only at the end.
        EXPECT_TRUE(std::any_of(sink.messages.begin(), sink.messages.end(), [&c](const auto &x) {
            return x.text == c.mensaje;
        })) << m.text.toStdString();
        EXPECT_EQ(filas(f.get()).value(c.fila), c.estado);
        EXPECT_EQ(abiertos.size(), c.abreDialogo ? 1 : 0);
        EXPECT_EQ(seguro->count() - antes, c.consultas);
        // f is still alive here and owns the window, so its fields can be read; at the end of the
        // pass both are destroyed.
        if (c.abreDialogo) {
            ASSERT_TRUE(dialogo);
            EXPECT_EQ(dialogo->findChild<QLineEdit *>(QStringLiteral("txtUUID"))->text(), kUUID);
            EXPECT_EQ(dialogo->findChild<QLineEdit *>(QStringLiteral("txtSerie"))->text(), kSerie);
        }
        sink.messages.clear();
    }
    // Only the never-stamped and the tax authority's cancelled one were marked.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS WHERE CANCELADA = 1")).toInt(), 2);
}

// After "Sí" the request comes in front of the browser, active, as a window the browser holds and
// that keeps it from coming over it.
TEST_P(frmCancelacionV20, theRequestOpensInFrontOfTheBrowser)
{
    auto f = forma();
    f->show();
    // Exposure and activation come from the window system, so they are waited for; checking at
    // once could fail on a slower desktop.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->cmdbuscar_Click();
    emit f->findChild<QTableWidget *>(QStringLiteral("GridDocumentos"))->cellDoubleClicked(0, 0);
    ASSERT_TRUE(dialogo);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_TRUE(dialogo->isWindow());
    EXPECT_EQ(dialogo->parentWidget(), f.get());
    // Modality is what blocks the browser, and the transient parent is what tells the window
    // system to keep the request above it. Both are checked because either can be lost without the
    // other.
    EXPECT_NE(dialogo->windowModality(), Qt::NonModal);
    ASSERT_TRUE(dialogo->windowHandle());
    EXPECT_EQ(dialogo->windowHandle()->transientParent(), f->windowHandle());
    EXPECT_EQ(QApplication::activeModalWidget(), dialogo.data());
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialogo.data()));
    EXPECT_EQ(QApplication::activeWindow(), dialogo.data());
    // The browser brought forward again (as when the question closes) stays behind it.
    f->activateWindow();
    f->raise();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), dialogo.data());
    dialogo->close();
}

// At the browser's own size every listed column shows its caption and values whole, the status
// among them.
TEST_P(frmCancelacionV20, theColumnsShowTheirCaptionsAndValuesWhole)
{
    auto f = forma();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->cmdbuscar_Click();
    // The grid settles its column widths after the rows arrive, so pending events are handled
    // before measuring.
    QCoreApplication::processEvents();
    auto *g = f->findChild<QTableWidget *>(QStringLiteral("GridDocumentos"));
    ASSERT_GE(g->rowCount(), 2);
    const QStringList cortado = testsupport::textoCortado(f.get());
    EXPECT_TRUE(cortado.isEmpty()) << cortado.join(QStringLiteral("\n")).toStdString();
    const int status = 5;
    EXPECT_EQ(g->horizontalHeaderItem(status)->text(), QStringLiteral("Status"));
    // The column's left edge plus its width is its right edge, which must lie within the visible
    // part of the grid: a column could show its text whole and still need scrolling.
    EXPECT_LE(g->columnViewportPosition(status) + g->columnWidth(status), g->viewport()->width())
        << "the status is out of sight";
    // The first column must also be wide enough for the word "Cancelar" in the grid's own font.
    EXPECT_GE(g->columnWidth(0), g->fontMetrics().horizontalAdvance(QStringLiteral("Cancelar")));
}

TEST_P(frmCancelacionV20, OffersTheStatusOfADocumentInProcess)
{
    // No comes first because it must leave A14 in process for the second pass. After Yes the
    // document is cancelled and there would be nothing left to ask about.
    for (const auto respuesta : {platform::Answer::No, platform::Answer::Yes}) {
        sink.answers = {respuesta};
        const int antes = seguro->count();
        auto f = forma();
        f->ofreceConsulta();
        EXPECT_EQ(seguro->count() - antes, respuesta == platform::Answer::Yes ? 1 : 0);
    }
    // The accepted query replaces the stored 211 with 201, which is what stops the offer below.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT CODIGOCANCELACION FROM DATOSELECTRONICA WHERE FOLIO = 14")).toString(),
        QStringLiteral("201"));
    // Nothing is in process any more: no question.
    sink.messages.clear();
    forma()->ofreceConsulta();
    EXPECT_TRUE(sink.messages.isEmpty());
}

// The documents were listed by an operator who then, at another workstation, lost the cancelling
// right, was deactivated or removed: the internal cancellation and the status query read him as the
// database holds him when they act, say why in the refusal's words and mark nothing; the query asks
// nothing, and an answer that comes after the change is not written.
TEST_P(frmCancelacionV20, AnOperatorChangedElsewhereMarksNothing)
{
    const auto cambios =
        testsupport::cambiosOperador(QStringLiteral("CAJERO"), "p_cancelar_documentos",
                                     QStringLiteral("CAJERO no tiene el permiso de Cancelar Documentos"));
    // The first two actions meet the change before the double click, so no request goes out. In
    // the third the change happens while the answer is on its way: one request is made, but its
    // result must not be written.
    const struct {
        const char *accion;
        int fila;
        bool alResponder; // the change comes while the tax authority answers
        int consultas;    // requests that reach it
    } acciones[] = {
        {"internal cancellation of A13", 1, false, 0},
        {"status query of A14", 2, false, 0},
        {"status query of A14, changed while it answers", 2, true, 1},
    };
    // NULL and 0 both read as 0 here, which is enough since the two receipts looked at start with
    // 0.
    const auto cancelada = [this](int folio) {
        return valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS WHERE SERIE = 'A' AND FOLIO = ?"),
                     {folio})
            .toInt();
    };
    ctx->UsuarioActual = QStringLiteral("CAJERO");
    QString pendiente;
    seguro->answerWith(kRutaSAT, [&](const fakes::Recorded &) {
        // Taking the statement and clearing it in one step makes the change happen once; later
        // requests find the text empty and just get their answer.
        if (const QString sql = std::exchange(pendiente, QString()); !sql.isEmpty()) {
            // A separate connection stands for the other workstation, so the browser sees the
            // change only by reading the database again.
            auto otra = scratch().reopen();
            EXPECT_TRUE(otra && otra->exec(sql).ok());
        }
        return fakes::Canned{200, "text/xml; charset=utf-8", respuestaSAT("Cancelado"), 0};
    });
    for (const auto &a : acciones) {
        for (const auto &c : cambios) {
            SCOPED_TRACE(std::string(a.accion) + ", " + c.caso);
            // The previous change took the right away, so it is granted again before each search;
            // otherwise the documents would be tried by an operator already refused.
            ASSERT_TRUE(testsupport::fijaPermisosPrueba(db(), QStringLiteral("CAJERO"),
                                                        {QStringLiteral("p_cancelar_documentos")})
                            .ok());
            auto f = forma();
            f->cmdbuscar_Click();
            // The rows start at A12, so row 1 is folio 13 and row 2 is folio 14.
            const int folio = 12 + a.fila;
            const int antes = cancelada(folio);
            if (a.alResponder) {
                pendiente = c.sql;
            } else {
                auto otra = scratch().reopen();
                ASSERT_TRUE(otra && otra->exec(c.sql).ok());
            }
            // Cleared after the search and the change, so whatever is found below was said in
            // response to the double click.
            sink.messages.clear();
            const int pedidos = seguro->count();
            emit f->findChild<QTableWidget *>(QStringLiteral("GridDocumentos"))->cellDoubleClicked(a.fila, 0);
            EXPECT_TRUE(std::any_of(sink.messages.begin(), sink.messages.end(), [&c](const auto &m) {
                return m.text == c.mensaje;
            })) << testsupport::mensajes(sink);
            EXPECT_EQ(seguro->count() - pedidos, a.consultas);
            EXPECT_EQ(cancelada(folio), antes) << "nothing marked";
            // When the change was left to the server's handler, an empty text proves that the
            // handler ran. Without this, a query that never went out could pass for a refusal.
            EXPECT_TRUE(pendiente.isEmpty()) << "the change was made";
        }
    }
    // With the right held, the same presses mark both.
    ASSERT_TRUE(testsupport::fijaPermisosPrueba(db(), QStringLiteral("CAJERO"),
                                                {QStringLiteral("p_cancelar_documentos")})
                    .ok());
    // The counterpart of the loop: the same two rows are marked once the right is back, so the
    // refusals above came from the operator's change and not from the documents.
    auto f = forma();
    f->cmdbuscar_Click();
    for (const int fila : {1, 2})
        emit f->findChild<QTableWidget *>(QStringLiteral("GridDocumentos"))->cellDoubleClicked(fila, 0);
    EXPECT_EQ(cancelada(13), 1) << testsupport::mensajes(sink);
    EXPECT_EQ(cancelada(14), 1) << testsupport::mensajes(sink);
}

TELORINA_DB_TEST_SUITE(frmCancelacionV20);

} // namespace
