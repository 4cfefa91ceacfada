/*
 * Drives the invoice line editor and the grid that hosts it as an operator would, with clicks and
 * keys, over a scratch database. A line goes from the article search into the editor, through its
 * checks on acceptance, and then into the item grid, the staged tax and customs tables and the
 * totals. Tests look at each of those ends, and read refusals from a recording sink that must be
 * emptied between steps for its message count to mean anything.
 */
#include "CapturaFixture.h"

#include "capture/ui/CajaImporte.h"
#include "capture/ui/DetalleArticulos.h"
#include "capture/ui/PanelImpuestos.h"
#include "capture/ui/frmDetFactura.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"
#include "shell/NumeroALetras.h"
#include "support/ContextoForma.h"
#include "support/TextoCortado.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using capturatest::d;
using capture::ui::DetalleArticulos;
using capture::ui::frmDetFactura;
using capture::ui::PanelImpuestos;

namespace {

// A cell without an item reads as an empty string, so a check for emptiness holds both for a blank
// cell and for one that was never filled.
QString celda(const QTableWidget *g, int r, int c)
{
    const auto *i = g->item(r, c);
    return i ? i->text() : QString();
}

// Builds one article with two default taxes and a bare host window holding the item grid, so the
// editor is reached through the same button the operator uses.
class frmDetFacturaTest : public capturatest::CapturaTest {
protected:
    void SetUp() override
    {
        CapturaTest::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so both outcomes are
        // tested before its database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        settings =
            std::make_unique<platform::settings::Settings>(scratch().tempPath() + QStringLiteral("/s.ini"));
        ctx = std::make_unique<shell::Contexto>(sink, *settings);
        ctx->cnSistema = scratch().reopen();
        ASSERT_TRUE(ctx->cnSistema);
        // Staged rows are signed with this name; a later test counts them by QUIEN = 'CAJA1'.
        ctx->UsuarioActual = QStringLiteral("CAJA1");
        ctx->PermisosUsuario.asigna(shell::Permiso::p_todo, 1);

        exec("INSERT INTO ARTICULOS (ARTICULO, DESCRIPCION, UNIDAD, PRECIO, GRAVADO, PGRAVADO, PDESCUENTO, "
             "CLAVEPRODSERV, CLAVEUNIDAD, OBJETOIMP) VALUES ('LOC1', 'LOCAL COMERCIAL', 'SERV', 100, 1, 16, "
             "0, "
             "'80131500', 'Unidad de servicio', '02')");
        const qint64 id = cuenta(QStringLiteral("SELECT MAX(ID) FROM ARTICULOS"));
        // The withholding goes in first but carries PARTIDA 2, and the VAT goes in second with
        // PARTIDA 1. A grid that followed insertion order would show them reversed, which is what
        // the order check in the first test relies on.
        exec("INSERT INTO IMPUESTOS_ARTICULOS (IDARTICULO, PARTIDA, ARTICULO, RETENCIONOTRASLADO, IMPUESTO, "
             "TIPOFACTOR, TASAOCUOTA) VALUES (?, 2, 'LOC1', 'Retencion', 'ISR', 'Tasa', 0.1)",
             {id});
        exec("INSERT INTO IMPUESTOS_ARTICULOS (IDARTICULO, PARTIDA, ARTICULO, RETENCIONOTRASLADO, IMPUESTO, "
             "TIPOFACTOR, TASAOCUOTA) VALUES (?, 1, 'LOC1', 'Traslado', 'IVA', 'Tasa', 0.16)",
             {id});

        // The capture form's stand-in: the tab that hosts the grids and the totals.
        host = std::make_unique<QWidget>();
        auto *capa = new QVBoxLayout(host.get());
        detalle = new DetalleArticulos(*ctx, host.get());
        capa->addWidget(detalle);
        // The currency decides the word used in the amount in letters (PESOS) and the mask gives
        // the boxes their "$200.00" form, so both are set before a line is captured.
        detalle->fijaMoneda(QStringLiteral("MXN - Peso Mexicano"), QStringLiteral("$##,###,###,##0.00"));
        detalle->fijaPorcentajeIva(d("16"));
        host->show();
    }
    // The widgets were built on the context, so the host and its children go first and the context
    // after them. Both resets do nothing when SetUp stopped early and left the pointers null.
    void TearDown() override
    {
        host.reset();
        ctx.reset();
        CapturaTest::TearDown();
    }

    // Opens the editor for a new line and picks the article, quantity 2.
    frmDetFactura *capturaLinea()
    {
        QTest::mouseClick(detalle->cmdAgregar, Qt::LeftButton);
        frmDetFactura *e = detalle->editor();
        EXPECT_TRUE(e && e->isVisible());
        // EXPECT lets the function go on, so a missing editor has to be returned as null here;
        // callers check for it before using the pointer.
        if (!e)
            return nullptr;
        e->cmbBuscar->setCurrentText(QStringLiteral("Descripcion"));
        e->cmbBuscarFiltros->setCurrentText(QStringLiteral("Buscar en Medio"));
        // "comer" sits inside LOCAL COMERCIAL and not at its start, so finding the row depends on
        // the "Buscar en Medio" filter chosen just before, and on the search ignoring case.
        QTest::keyClicks(e->TxtBusqueda, QStringLiteral("comer"));
        EXPECT_EQ(e->DataGridPartidas->rowCount(), 1);
        emit e->DataGridPartidas->cellDoubleClicked(0, 0);
        e->tdbCantidad->setText(QStringLiteral("2"));
        // Setting the text from code does not raise editingFinished, so it is emitted by hand;
        // otherwise the amount and taxes would not be recalculated for the new quantity.
        emit e->tdbCantidad->editingFinished();
        return e;
    }

    // Collects the messages the form would show, so a test can read their title and text and no
    // dialog waits for an answer.
    platform::RecordingSink sink;
    std::unique_ptr<platform::settings::Settings> settings;
    std::unique_ptr<shell::Contexto> ctx;
    std::unique_ptr<QWidget> host;
    // Owned by host through the Qt parent link; it must not be deleted separately.
    DetalleArticulos *detalle = nullptr;
};

TEST_P(frmDetFacturaTest, aPickedArticleReachesTheGridTheTaxesAndTheTotals)
{
    frmDetFactura *e = capturaLinea();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->txtDescripcion->text(), u"LOCAL COMERCIAL");
    EXPECT_EQ(e->txtClaveUnidad->text(), u"E48") << "the stored name turned into its key";
    // Quantity 2 at 100 gives 200; VAT at 16% adds 32 and the ISR withholding at 10% takes 20.
    EXPECT_EQ(e->tdbImporte->text(), u"$200.00");
    EXPECT_EQ(e->tdbImpuesto->text(), u"$32.00");
    ASSERT_EQ(e->impuestosPartida->MSFGDetImpuestos->rowCount(), 2);
    EXPECT_EQ(celda(e->impuestosPartida->MSFGDetImpuestos, 0, 1), u"Traslado")
        << "default taxes in their order";
    EXPECT_EQ(celda(e->impuestosPartida->MSFGDetImpuestos, 0, 6), u"$32.000000");
    EXPECT_EQ(celda(e->impuestosPartida->MSFGDetImpuestos, 1, 6), u"$20.000000");

    QTest::mouseClick(e->cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
    EXPECT_TRUE(e->isVisible()) << "a new line leaves the editor open";
    EXPECT_TRUE(e->txtArticulo->text().isEmpty()) << "and cleared";
    EXPECT_EQ(e->tdbCantidad->valor(), d("0"));
    EXPECT_EQ(e->cmbUnidad->currentText(), u"SERV") << "the combos keep their texts";
    // An empty tax grid still holds one blank row, so the row count alone does not tell an empty
    // grid from a grid with one tax; the cell has to be read too.
    EXPECT_EQ(e->impuestosPartida->MSFGDetImpuestos->rowCount(), 1);
    EXPECT_TRUE(celda(e->impuestosPartida->MSFGDetImpuestos, 0, 1).isEmpty());

    EXPECT_EQ(celda(detalle->MSFGFactura, 0, 0), u"LOC1");
    EXPECT_EQ(celda(detalle->MSFGFactura, 0, 2), u"2");
    EXPECT_EQ(celda(detalle->MSFGFactura, 0, 7), u"$200.000000");
    EXPECT_EQ(celda(detalle->MSFGFactura, 0, 13), u"1");
    EXPECT_EQ(celda(detalle->MSFGFactura, 0, 15), u"02");
    ASSERT_EQ(detalle->MSFGImpuestos->rowCount(), 2);
    EXPECT_EQ(celda(detalle->MSFGImpuestos, 0, 3), u"IVA");
    // The staged grid writes the tax amount without the currency sign that the editor's grid shows
    // for the same tax.
    EXPECT_EQ(celda(detalle->MSFGImpuestos, 0, 6), u"32.000000");
    EXPECT_EQ(celda(detalle->MSFGImpuestos, 1, 3), u"ISR");
    EXPECT_EQ(detalle->tdbSubtotal->text(), u"$200.00");
    EXPECT_EQ(detalle->TDBTotalImpuestosTraslados->text(), u"$32.00");
    EXPECT_EQ(detalle->TDBTotalImpuestosRetenidos->text(), u"$20.00");
    // 200 + 32 - 20, the withholding being subtracted; the amount in words must follow this same
    // figure.
    EXPECT_EQ(detalle->tdbTotal->text(), u"$212.00");
    EXPECT_EQ(detalle->txtImporteLetra->text(), shell::NumeroALetras(d("212"), QStringLiteral("PESOS")));
    EXPECT_TRUE(detalle->tdbTotal->isReadOnly());
}

// The line editor and its tax grid with an article picked, as "Agregar" opens it.
TEST_P(frmDetFacturaTest, theEditorOpensWithItsTextUncut)
{
    frmDetFactura *e = capturaLinea();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(testsupport::muestraSinCortes(e, QStringLiteral("frmDetFactura")));
}

TEST_P(frmDetFacturaTest, changeAndDeleteThroughTheItemGrid)
{
    frmDetFactura *e = capturaLinea();
    ASSERT_TRUE(e);
    QTest::mouseClick(e->cmdAceptar, Qt::LeftButton);
    e->close();
    // Deferred deletions wait for an event loop that the test never enters, so they are delivered
    // by hand. Without this the closed editor could still be the one found when the line is
    // reopened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    detalle->MSFGFactura->setCurrentCell(0, 0);
    // Return on the current row opens that line for change, so the cell must be selected first.
    QTest::keyClick(detalle->MSFGFactura, Qt::Key_Return);
    e = detalle->editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->estado().modo(), capture::ModoEditor::Modificar);
    EXPECT_EQ(e->impuestosPartida->MSFGDetImpuestos->rowCount(), 2);
    EXPECT_EQ(celda(e->impuestosPartida->MSFGDetImpuestos, 0, 8), u"1") << "the staged PARTIDA";

    // "Agregar partida" while a line is being changed leaves the editor's mode alone.
    QTest::mouseClick(detalle->cmdAgregar, Qt::LeftButton);
    EXPECT_EQ(e->estado().modo(), capture::ModoEditor::Modificar);

    e->tdbCantidad->setText(QStringLiteral("3"));
    emit e->tdbCantidad->editingFinished();
    // Row 1 is the ISR withholding. With it gone and quantity 3 the line is worth 300 + 48 = 348;
    // had it stayed, 30 would be withheld and the total would be 318.
    e->impuestosPartida->MSFGDetImpuestos->setCurrentCell(1, 0);
    QTest::mouseClick(e->impuestosPartida->cmdEliminaImpuesto, Qt::LeftButton);
    QTest::mouseClick(e->cmdAceptar, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(detalle->editor()) << "an accepted change closes the editor";
    // Still one line: accepting a change replaces the line and does not add a second one.
    EXPECT_EQ(detalle->partidas().Partida(), 1);
    EXPECT_EQ(detalle->MSFGImpuestos->rowCount(), 1);
    EXPECT_EQ(detalle->tdbTotal->text(), u"$348.00");

    // Deleting the last line also has to clear its staged taxes, or they would outlive the line
    // they belong to. The operator is told that no lines are left.
    QTest::mouseClick(detalle->cmdEliminar, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.at(0).text, u"No existen partidas en la factura");
    EXPECT_EQ(detalle->MSFGFactura->rowCount(), 1) << "one blank row stays";
    EXPECT_TRUE(celda(detalle->MSFGFactura, 0, 0).isEmpty());
    EXPECT_EQ(detalle->tdbTotal->text(), u"$0.00");
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_IMPUESTOS")), 0);
}

TEST_P(frmDetFacturaTest, taxAndCustomsEntryOfTheEditor)
{
    frmDetFactura *e = capturaLinea();
    ASSERT_TRUE(e);
    // A withheld IVA at a range rate: two steps of the spinner.
    e->impuestosPartida->txtTipoImpuesto->setCurrentText(QStringLiteral("Retencion"));
    EXPECT_EQ(e->impuestosPartida->txtTipoFactor->findText(QStringLiteral("Exento")), -1)
        << "a withholding is never exempt";
    e->impuestosPartida->txtImpuesto->setEditText(QStringLiteral("IVA"));
    e->impuestosPartida->txtTipoFactor->setEditText(QStringLiteral("Tasa"));
    // The rates on offer depend on the three choices before it, so type, tax and factor are set
    // first; "Rango" is listed for a withheld IVA by rate.
    ASSERT_NE(e->impuestosPartida->txtTasaOCuota->findText(QStringLiteral("Rango")), -1);
    e->impuestosPartida->txtTasaOCuota->setEditText(QStringLiteral("Rango"));
    EXPECT_EQ(e->impuestosPartida->lblRangoTasaOCuota->text(), u"0.000000 - 0.160000");
    // Each click moves the value by 0.001 from the bottom of the range, so two clicks reach
    // 0.002000.
    QTest::mouseClick(e->impuestosPartida->cmdSubeRango, Qt::LeftButton);
    QTest::mouseClick(e->impuestosPartida->cmdSubeRango, Qt::LeftButton);
    EXPECT_EQ(e->impuestosPartida->tdbRangoTasaOCuota->text(), u"0.002000");
    EXPECT_EQ(e->impuestosPartida->tdbImporteImpuesto->text(), u"$0.40") << "0.002 x 200";
    // The range's box shows the top of its range whole, with its six decimals, at the least width
    // any layout may give it (a small screen squeezed it to a sliver showing "000").
    {
        const QLineEdit *rango = e->impuestosPartida->tdbRangoTasaOCuota;
        const QString tope = e->impuestosPartida->lblRangoTasaOCuota->text().section(u' ', -1);
        ASSERT_EQ(tope, u"0.160000");
        // The larger of the fixed minimum and the style's own hint, from which the margins and the
        // frame on both sides are taken off. What remains must be at least as wide as the text
        // "0.160000" in the box's font.
        const int menor = std::max(rango->minimumWidth(), rango->minimumSizeHint().width());
        const QMargins m = rango->textMargins() + rango->contentsMargins();
        const int marco = rango->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, rango);
        EXPECT_GE(menor - m.left() - m.right() - 2 * marco, rango->fontMetrics().horizontalAdvance(tope))
            << "a layout may squeeze the box to " << menor << " px";
    }
    QTest::mouseClick(e->impuestosPartida->cmdAgregaImpuesto, Qt::LeftButton);
    ASSERT_EQ(e->impuestosPartida->MSFGDetImpuestos->rowCount(), 3);
    EXPECT_EQ(celda(e->impuestosPartida->MSFGDetImpuestos, 2, 5), u"0.002000")
        << "the range's value, never the word";

    // A missing tax is refused and painted.
    e->impuestosPartida->txtTipoImpuesto->setCurrentText(QStringLiteral("Traslado"));
    // No tax has been chosen since the row was added, so the Impuesto box is empty and this click
    // must add nothing but a message.
    QTest::mouseClick(e->impuestosPartida->cmdAgregaImpuesto, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.at(0).text, u"El Impuesto es requerido.");
    sink.messages.clear();

    e->txtAduana->setEditText(QStringLiteral("AEROPUERTO"));
    // Setting the edit text does not raise activated, so it is emitted by hand to make the form
    // load the patentes that belong to this customs office.
    emit e->txtAduana->activated(0);
    EXPECT_EQ(e->txtPatente->count(), 1) << "the office's patentes";
    e->txtPatente->setEditText(QStringLiteral("123"));
    e->txtNumPedimento->setText(QStringLiteral("0001234"));
    QTest::mouseClick(e->cmdAgregarAduana, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1) << "a patente the office's list does not hold";
    EXPECT_EQ(sink.messages.at(0).text,
              u"El campo Patente no es válido: \"123\" no está en la lista; elija uno de la lista.");
    EXPECT_TRUE(celda(e->MSFGAduana, 0, 3).isEmpty());
    EXPECT_EQ(e->txtPatente->currentText(), u"123") << "kept for the operator to mend";
    sink.messages.clear();
    e->txtPatente->setEditText(QStringLiteral("3429"));
    QTest::mouseClick(e->cmdAgregarAduana, Qt::LeftButton);
    EXPECT_EQ(celda(e->MSFGAduana, 0, 3), u"3429");
    EXPECT_TRUE(e->txtNumPedimento->text().isEmpty());
    // The accepted entry cleared the pedimento number, so a second click finds data missing and
    // cannot add the same entry twice.
    QTest::mouseClick(e->cmdAgregarAduana, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.at(0).text, u"Ingrese la información faltante.");

    QTest::mouseClick(e->cmdAceptar, Qt::LeftButton);
    // The article's two default taxes plus the withheld IVA added here. Its 0.40 joins the 20.00
    // of ISR in the total withheld, 20.40.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_IMPUESTOS WHERE QUIEN = 'CAJA1'")), 3);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_DATOSADUANALES WHERE PATENTE = '3429'")), 1);
    EXPECT_EQ(detalle->TDBTotalImpuestosRetenidos->text(), u"$20.40");
}

// What an office types into the editor's catalog boxes, each box left with Enter: a key, a name in
// any case, the start of one name; a text that names no entry or several adds no row at "Agregar",
// the field named, the text kept.
TEST_P(frmDetFacturaTest, theEditorsCatalogBoxesTakeWhatTheOfficeTypes)
{
    frmDetFactura *e = capturaLinea();
    ASSERT_TRUE(e);
    // Selecting everything first makes the typed text replace what the box held, so no case
    // inherits text from the one before.
    const auto escribe = [](QComboBox *c, const char *texto) {
        c->lineEdit()->selectAll();
        testsupport::teclea(c->lineEdit(), QString::fromUtf8(texto));
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
    };
    // Builds the full refusal, so the comparison covers both the field named and the text quoted
    // back to the operator.
    const auto rechazo = [](const char *campo, const char *texto) {
        return QStringLiteral("El campo %1 no es válido: \"%2\" no está en la lista; elija uno de la lista.")
            .arg(QString::fromUtf8(campo), QString::fromUtf8(texto));
    };
    PanelImpuestos *p = e->impuestosPartida;
    p->txtTipoImpuesto->setCurrentText(QStringLiteral("Traslado"));
    const struct {
        const char *impuesto, *factor, *tasa;
        const char *fila;         // impuesto|factor|tasa of the row added; nullptr: refused
        const char *campo, *malo; // the refusal's field and text
    } impuestos[] = {
        {"iva", "tasa", "0.16", "IVA|Tasa|0.160000", nullptr, nullptr},
        {"002", "TASA", "0.080000", "IVA|Tasa|0.080000", nullptr, nullptr},
        {"I", "Tasa", "0.16", nullptr, "Impuesto", "I"}, // ISR, IVA, IEPS
        {"XYZ", "Tasa", "0.16", nullptr, "Impuesto", "XYZ"},
        {"IVA", "Porcentaje", "0.16", nullptr, "TipoFactor", "Porcentaje"},
        {"IVA", "Tasa", "0.5", nullptr, "TasaOCuota", "0.5"},
    };
    for (const auto &c : impuestos) {
        SCOPED_TRACE(std::string(c.impuesto) + " " + c.factor + " " + c.tasa);
        sink.messages.clear();
        // Taken again for each case, since accepted cases grow the grid. A new row lands at this
        // index, and a refusal must leave the count as it was. The first case repeats the
        // article's own VAT at 16% and is still added as a row of its own.
        const int filas = p->MSFGDetImpuestos->rowCount();
        escribe(p->txtImpuesto, c.impuesto);
        escribe(p->txtTipoFactor, c.factor);
        escribe(p->txtTasaOCuota, c.tasa);
        QTest::mouseClick(p->cmdAgregaImpuesto, Qt::LeftButton);
        if (c.fila) {
            EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
            ASSERT_EQ(p->MSFGDetImpuestos->rowCount(), filas + 1);
            EXPECT_EQ(QStringList({celda(p->MSFGDetImpuestos, filas, 3), celda(p->MSFGDetImpuestos, filas, 4),
                                   celda(p->MSFGDetImpuestos, filas, 5)})
                          .join(u'|'),
                      QString::fromUtf8(c.fila));
        } else {
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_EQ(sink.messages.at(0).text, rechazo(c.campo, c.malo));
            EXPECT_EQ(p->MSFGDetImpuestos->rowCount(), filas);
        }
    }

    const struct {
        const char *aduana, *patente;
        const char *fila; // aduana|patente of the row added; nullptr: refused
        const char *campo, *malo;
    } aduanas[] = {
        {"aeropuerto", "3429", "AEROPUERTO|3429", nullptr, nullptr},
        {"47", "3429", "AEROPUERTO|3429", nullptr, nullptr},
        {"AERO PUERTO", "3429", nullptr, "Aduana", "AERO PUERTO"},
        {"XYZ", "3429", nullptr, "Aduana", "XYZ"},
        {"Aeropuerto", "123", nullptr, "Patente", "123"},
    };
    // Counts the accepted entries and so also points at the next free row, which a refused case
    // must leave blank.
    int agregadas = 0;
    for (const auto &c : aduanas) {
        SCOPED_TRACE(std::string(c.aduana) + " " + c.patente);
        sink.messages.clear();
        // The office goes before the patente because the patentes on offer are those of the chosen
        // office. In the last case the office is right and only the patente is refused.
        escribe(e->txtAduana, c.aduana);
        escribe(e->txtPatente, c.patente);
        // Typed again for every case, because an accepted entry empties this box.
        e->txtNumPedimento->setText(QStringLiteral("6001234"));
        QTest::mouseClick(e->cmdAgregarAduana, Qt::LeftButton);
        if (c.fila) {
            EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
            EXPECT_EQ(celda(e->MSFGAduana, agregadas, 2) + u'|' + celda(e->MSFGAduana, agregadas, 3),
                      QString::fromUtf8(c.fila));
            ++agregadas;
        } else {
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_EQ(sink.messages.at(0).text, rechazo(c.campo, c.malo));
            EXPECT_TRUE(celda(e->MSFGAduana, agregadas, 2).isEmpty());
        }
    }

    // The customs office's key makes the pedimento; the taxes are staged by their keys.
    sink.messages.clear();
    QTest::mouseClick(e->cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
    // Typing the name and typing the key 47 must both end in the same key inside the joined
    // number, hence two rows.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_DATOSADUANALES WHERE NOPEDIMENTOCONCATENADO "
                                    "LIKE '%  47  3429  6001234'")),
              2);
    // The article's default VAT and the two rows added by hand, one typed as "iva" and the other
    // as "002"; the ISR row carries another key.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_IMPUESTOS WHERE C_IMPUESTO = '002'")), 3);
}

TEST_P(frmDetFacturaTest, acceptanceChecksStopBeforeAnythingIsStaged)
{
    QTest::mouseClick(detalle->cmdAgregar, Qt::LeftButton);
    frmDetFactura *e = detalle->editor();
    ASSERT_TRUE(e);
    // No article is picked here, so the line has no default taxes; that is what makes the second
    // check below fail.
    e->txtDescripcion->setText(QStringLiteral("RENTA"));
    e->tdbCantidad->setText(QStringLiteral("1"));
    e->tdbPrecio->setText(QStringLiteral("100"));
    e->txtClaveProdServ->setText(QStringLiteral("80131500"));
    e->txtClaveUnidad->setText(QStringLiteral("XYZ"));
    QTest::mouseClick(e->cmdAceptar, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.at(0).text, u"La Clave Unidad no es Válido.");
    EXPECT_EQ(sink.messages.at(0).title, u"TELORINR");

    sink.messages.clear();
    e->txtClaveUnidad->setText(QStringLiteral("E48"));
    // With the unit key mended the next check is reached: the line counts as subject to tax, as
    // the untouched ObjetoImp box has it, yet its tax grid is empty.
    QTest::mouseClick(e->cmdAceptar, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1) << "ObjetoImp 02 without taxes";
    EXPECT_EQ(sink.messages.at(0).title, u"Validando Partida");
    EXPECT_EQ(detalle->partidas().Partida(), 0);
    EXPECT_EQ(e->txtDescripcion->text(), u"RENTA") << "the line stays on screen";

    sink.messages.clear();
    // Declared as not subject to tax, the same line passes without any tax row, and its total is
    // just 1 x 100.
    e->txtObjetoImp->setCurrentIndex(
        e->txtObjetoImp->findText(QStringLiteral("01 - No objeto de impuesto.")));
    QTest::mouseClick(e->cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(detalle->partidas().Partida(), 1);
    EXPECT_EQ(detalle->tdbTotal->text(), u"$100.00");
}

// The key boxes take a catalog name as the catalog boxes do, and the line keeps the key: the
// document is sealed with keys, and the stamp refuses a name.
TEST_P(frmDetFacturaTest, aCatalogNameTypedInAKeyBoxStagesItsKey)
{
    QTest::mouseClick(detalle->cmdAgregar, Qt::LeftButton);
    frmDetFactura *e = detalle->editor();
    ASSERT_TRUE(e);
    const struct {
        const char *producto, *unidad;
    } tecleados[] = {
        {"alquiler de propiedades", "unidad de servicio"},
        {"ALQUILER DE PROPIEDADES ", "e48"},
        {"80131500", "Unidad de Servicio"},
    };
    for (const auto &c : tecleados) {
        SCOPED_TRACE(std::string(c.producto) + " / " + c.unidad);
        sink.messages.clear();
        // The editor stays open after each accepted line, so the count grows with every case and
        // is compared with its value just before the click.
        const int antes = detalle->partidas().Partida();
        e->txtDescripcion->setText(QStringLiteral("RENTA"));
        e->tdbCantidad->setText(QStringLiteral("1"));
        e->tdbPrecio->setText(QStringLiteral("100"));
        e->txtClaveProdServ->setText(QString::fromUtf8(c.producto));
        e->txtClaveUnidad->setText(QString::fromUtf8(c.unidad));
        e->txtObjetoImp->setCurrentIndex(
            e->txtObjetoImp->findText(QStringLiteral("01 - No objeto de impuesto.")));
        QTest::mouseClick(e->cmdAceptar, Qt::LeftButton);
        EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
        ASSERT_EQ(detalle->partidas().Partida(), antes + 1);
        // Accepted lines go to the end of the list, so the last one is the line just typed. Its
        // stored keys are checked, not the text in the boxes.
        const capture::CapturaPartida &linea = detalle->partidas().partidas().last().datos;
        EXPECT_EQ(linea.claveProdServ, u"80131500");
        EXPECT_EQ(linea.claveUnidad, u"E48");
    }
}

// What is typed stays as typed; what the authority's pattern refuses is refused with a word naming
// it, in the editor: a "|" in the description, a discount beyond its line's amount (2 x 100).
TEST_P(frmDetFacturaTest, aDescriptionOrDiscountTheAuthorityRefusesIsRefusedInTheEditorNamingIt)
{
    const struct {
        const char *descripcion;
        const char *queda;
        const char *descuento;
        const char *mensaje; // null: the line is taken
    } casos[] = {
        {"renta | local", "RENTA | LOCAL", "0", "El campo Descripcion no puede llevar el carácter \"|\""},
        {"renta müller", "RENTA MÜLLER", "232",
         "El Descuento de la partida ($232.00) no puede ser mayor que su Importe ($200.00)."},
        {"renta müller", "RENTA MÜLLER", "200.000001",
         "El Descuento de la partida ($200.000001) no puede ser mayor que su Importe ($200.00)."},
        {"renta müller", "RENTA MÜLLER", "50", nullptr},
    };
    // One editor serves all the cases: a refusal keeps quantity 2 and price 100 in place, so every
    // discount is measured against 200. The accepted case has to come last, because taking a line
    // clears the editor and ends the run of zero staged lines.
    frmDetFactura *e = capturaLinea();
    ASSERT_TRUE(e);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.descuento);
        e->txtDescripcion->clear();
        testsupport::teclea(e->txtDescripcion, QString::fromUtf8(c.descripcion));
        EXPECT_EQ(e->txtDescripcion->text(), QString::fromUtf8(c.queda));
        // The limit is exact: 200.000001 is over by a millionth and is refused, and the message
        // shows the six decimals, since rounded to cents both amounts would read $200.00.
        e->tdbDescuentoArt->setText(QString::fromLatin1(c.descuento));
        emit e->tdbDescuentoArt->editingFinished();
        sink.messages.clear();
        QTest::mouseClick(e->cmdAceptar, Qt::LeftButton);
        if (!c.mensaje) {
            EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
            EXPECT_EQ(detalle->partidas().Partida(), 1);
            continue;
        }
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages.at(0).text, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(detalle->partidas().Partida(), 0) << "nothing staged";
        EXPECT_EQ(e->txtDescripcion->text(), QString::fromUtf8(c.queda)) << "the line stays on screen";
    }
}

TELORINA_DB_TEST_SUITE(frmDetFacturaTest);

} // namespace
