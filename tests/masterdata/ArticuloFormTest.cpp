/*
 * Drives the article editor and the article list through their widgets and checks the messages
 * shown and the rows left in the database. SetUp builds a workstation context for an operator with
 * full rights and fills small catalogs, on which the expected lists and counts depend. The editor
 * works in mode 1 (add), 2 (modify) or 3 (delete); tax changes are staged inside it and reach the
 * tables when cmdAceptar is clicked. Messages collect in the fixture's sink, so it is cleared
 * before a step whose messages are counted if earlier ones may be there. Editors opened by the
 * list go away through deferred deletion, which the tests have to flush before they open the next
 * one.
 */
#include "masterdata/ArticuloDb.h"
#include "masterdata/ui/frmArticulos.h"
#include "masterdata/ui/frmCatalogoClaves33.h"
#include "masterdata/ui/frmGridArticulos.h"
#include "platform/settings/Settings.h"
#include "schema/Esquema.h"
#include "shell/Contexto.h"
#include "shell/Restauracion.h"
#include "shell/ui/FormHelpers.h"
#include "support/BaseEsquema.h"
#include "support/ContextoForma.h"
#include "support/OperadorPrueba.h"
#include "support/TestDb.h"
#include "support/TextoCortado.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using masterdata::kRango;
using masterdata::kRetencion;
using masterdata::kTraslado;
using masterdata::ui::frmArticulos;
using masterdata::ui::frmGridArticulos;
using platform::Decimal;
using shell::Permiso;

namespace {

// The schema's administrator, who stores the rows a case starts from.
const QString kAdminEsquema = QStringLiteral("ADMIN");

// The background a control has after a check refused its value.
const QColor kAmarillo(255, 255, 128);

using testsupport::teclea;

// Keeps the order of the list, so a comparison also fails when the right entries come in another
// order.
QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Joins the cells of a row with bars, hidden columns included. A stored tax therefore ends in its
// PARTIDA, as in Traslado|IVA|Tasa|0.160000|1, a staged one ends in a bar, and the blank row of an
// empty grid reads as four bars. A cell that holds no item counts as empty text.
QStringList renglones(const QTableWidget *g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList celdas;
        for (int c = 0; c < g->columnCount(); ++c)
            celdas << (g->item(r, c) ? g->item(r, c)->text() : QString());
        out << celdas.join(u'|');
    }
    return out;
}

class ArticuloFormTest : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        // The steps below need the database that the base SetUp prepares, so they must not run
        // after it skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        sink.messages.clear();
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QString());
        // settings and ctx are borrowed from estacion and stay valid until TearDown resets it.
        settings = estacion->settings.get();
        ctx = estacion->ctx.get();
        // A fatal failure in SetUp makes googletest leave out the test body, so no case goes on
        // without this connection.
        ASSERT_TRUE(ctx->cnSistema);
        ctx->UsuarioActual = QStringLiteral("ALMACEN");
        // The rights exist twice. This copy in memory is what the list's Agregar goes by; a test
        // that changes an operator's rights for a save also has to write them to the database.
        ctx->PermisosUsuario.asigna(Permiso::p_todo, 1);
        // The editor's save reads the rights from the database.
        ASSERT_TRUE(
            testsupport::fijaPermisosPrueba(ctx->db(), ctx->UsuarioActual, {QStringLiteral("p_todo")}));

        const char *objetos[][2] = {{"01", "No objeto de impuesto."}, {"02", "Sí objeto de impuesto."}};
        for (const auto &o : objetos)
            exec(QStringLiteral("INSERT INTO CAT_OBJETOIMP (C_OBJETOIMP, DESCRIPCION) VALUES (?, ?)"),
                 {QString::fromUtf8(o[0]), QString::fromUtf8(o[1])});
        // Each pair is a key and a name. The tax box lists the names in this order, but it also
        // accepts the key, so 002 stands for IVA.
        const char *impuestos[][2] = {{"001", "ISR"}, {"002", "IVA"}, {"003", "IEPS"}};
        for (const auto &i : impuestos)
            exec(QStringLiteral("INSERT INTO CAT_IMPUESTO (C_IMPUESTO, DESCRIPCION) VALUES (?, ?)"),
                 {QString::fromUtf8(i[0]), QString::fromUtf8(i[1])});
        for (const char *f : {"Tasa", "Cuota", "Exento"})
            exec(QStringLiteral("INSERT INTO CAT_TIPOFACTOR (C_TIPOFACTOR) VALUES (?)"),
                 {QString::fromUtf8(f)});
        // Several tests count on exactly these rows. Unfiltered they give five rates; transferred
        // IVA gives 0.160000, 0.080000 and 0.000000; withheld IVA gives one range up to 0.16. A
        // row added here changes those lists.
        const char *tasas[][6] = {
            {"Fijo", "0.160000", "IVA", "Tasa", "Sí", "No"},
            {"Fijo", "0.080000", "IVA", "Tasa", "Sí", "No"},
            {"Rango", "0.160000", "IVA", "Tasa", "No", "Sí"},
            {"Fijo", "0.000000", "IVA", "Exento", "Sí", "No"},
            {"Rango", "0.350000", "ISR", "Tasa", "No", "Sí"},
        };
        for (const auto &t : tasas)
            exec(QStringLiteral(
                     "INSERT INTO CAT_TASAOCUOTA (RANGOOFIJO, C_TASAOCUOTA_VALORMAXIMO, IMPUESTO, FACTOR, "
                     "TRASLADO, RETENCION) VALUES (?, ?, ?, ?, ?, ?)"),
                 {QString::fromUtf8(t[0]), QString::fromUtf8(t[1]), QString::fromUtf8(t[2]),
                  QString::fromUtf8(t[3]), QString::fromUtf8(t[4]), QString::fromUtf8(t[5])});
        exec(QStringLiteral("INSERT INTO CAT_CLAVEPRODSERV (C_CLAVEPRODSERV, DESCRIPCION) VALUES (?, ?)"),
             {QStringLiteral("80131500"), QStringLiteral("Alquiler de propiedades")});
        // This is the one unit in the catalog, which lets the key dialog be accepted without
        // choosing a row first.
        exec(QStringLiteral("INSERT INTO CAT_CLAVEUNIDAD (C_CLAVEUNIDAD, NOMBRE) VALUES (?, ?)"),
             {QStringLiteral("E48"), QStringLiteral("Unidad de servicio")});
    }
    void TearDown() override
    {
        // ctx is cleared along with its owner so that exec would not follow a pointer to a
        // destroyed context. The context itself goes before the base tears down the database it
        // works on.
        ctx = nullptr;
        estacion.reset();
        DbTest::TearDown();
    }

    void exec(const QString &sql, const QVariantList &params = {})
    {
        // Uses the context's connection, the one the forms work with, as soon as there is a
        // context, and the fixture's own otherwise.
        auto r = ctx ? ctx->db().exec(sql, params) : db().exec(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }
    // A failed read is recorded as a failure and yields an empty list. Calling first() on that is
    // not allowed in Qt, so where rows might be missing the size has to be checked beforehand.
    QList<masterdata::Articulo> articulos()
    {
        auto r = masterdata::leeArticulos(ctx->db());
        EXPECT_TRUE(r.ok());
        return r.valueOr({});
    }
    // Reads the table and not the editor's grid, which makes it the way to tell staged taxes from
    // saved ones. A line looks like "1 Traslado IVA Tasa 0.160000".
    QStringList impuestosGuardados(qint64 id)
    {
        auto filas = ctx->db().query(
            QStringLiteral("SELECT PARTIDA, RETENCIONOTRASLADO, IMPUESTO, TIPOFACTOR, TASAOCUOTA "
                           "FROM IMPUESTOS_ARTICULOS WHERE IDARTICULO = ? ORDER BY PARTIDA"),
            {id});
        EXPECT_TRUE(filas.ok());
        QStringList out;
        for (const auto &r : filas.valueOr({}))
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(r.text(QStringLiteral("PARTIDA")), r.text(QStringLiteral("RETENCIONOTRASLADO")),
                            r.text(QStringLiteral("IMPUESTO")), r.text(QStringLiteral("TIPOFACTOR")),
                            Decimal::fromVariant(r.value(QStringLiteral("TASAOCUOTA"))).value().toFixed(6));
        return out;
    }
    // An article with three taxes, stored as PARTIDA 1, 2 and 3.
    qint64 guardaConTres()
    {
        masterdata::Articulo a;
        a.articulo = QStringLiteral("RENTA");
        a.descripcion = QStringLiteral("RENTA DE LOCAL");
        a.unidad = QStringLiteral("SERV");
        a.precio = Decimal::parse(QStringLiteral("1234.5")).value();
        a.descripDescuento = QStringLiteral("Descuento:");
        a.claveProdServ = QStringLiteral("80131500");
        a.claveUnidad = QStringLiteral("E48");
        a.objetoImp = QStringLiteral("02");
        masterdata::ImpuestosArticulo imp;
        imp.agrega({kTraslado, QStringLiteral("IVA"), QStringLiteral("Tasa"), QStringLiteral("0.16"), {}});
        imp.agrega({kRetencion, QStringLiteral("ISR"), QStringLiteral("Tasa"), QStringLiteral("0.1"), {}});
        // This rate lies inside the withheld IVA range of 0 to 0.16 and is no fixed rate, so the
        // editor has to show it as Rango with a value beside it.
        imp.agrega(
            {kRetencion, QStringLiteral("IVA"), QStringLiteral("Tasa"), QStringLiteral("0.106667"), {}});
        // Saved in the administrator's name and without the form, so the rights that a test gives
        // or takes from ALMACEN play no part. A failed save returns 0, and the caller's own checks
        // then fail.
        return guardaArticulo(ctx->db(), {kAdminEsquema, shell::MarcaLectura(ctx->db())},
                              masterdata::ModoArticulo::Agregar, a, imp)
            .valueOr(0);
    }

    // Supplies what an add requires, so that a test can spoil a single field. ObjetoImp is not
    // touched because a new editor already stands on its first entry. The code and description are
    // typed in lower case to pass through the key filters, which turn loc-1 into LOC-1; the two
    // keys are set directly.
    void llena(frmArticulos &f)
    {
        teclea(f.txtArticulo, QStringLiteral("loc-1"));
        teclea(f.txtDescripcion, QStringLiteral("renta local 1"));
        f.txtClaveProdServ->setText(QStringLiteral("80131500"));
        f.txtClaveUnidad->setText(QStringLiteral("E48"));
    }
    // A tax entered through the combos and "Agregar".
    void agregaImpuesto(frmArticulos &f, const QString &tipo, const QString &impuesto, const QString &factor,
                        const QString &tasa)
    {
        // The order matters. Choosing a type empties the tax and renews the factors, and the tax
        // and the factor each renew the rates, so a rate set earlier could be lost. An empty tipo
        // is not found, which gives index -1 and leaves no type chosen.
        f.txtTipoImpuesto->setCurrentIndex(f.txtTipoImpuesto->findText(tipo));
        f.txtImpuesto->setEditText(impuesto);
        f.txtTipoFactor->setEditText(factor);
        f.txtTasaOCuota->setEditText(tasa);
        QTest::mouseClick(f.cmdAgregaImpuesto, Qt::LeftButton);
    }

    // Declared before estacion and therefore destroyed after it, because the context was given
    // this sink.
    platform::RecordingSink sink;
    std::unique_ptr<testsupport::ContextoForma> estacion;
    platform::settings::Settings *settings = nullptr;
    shell::Contexto *ctx = nullptr;
};

TEST_P(ArticuloFormTest, loadPreparesTheEditorByMode)
{
    const qint64 id = guardaConTres();
    const struct {
        int accion;
        const char *titulo;
        int filas;
        bool entradas;
    } casos[] = {{1, "Agregando un artículo", 1, true},
                 {2, "Modificando un artículo", 3, true},
                 {3, "Eliminando un artículo", 3, false}};
    // Adding takes ID 0 and shows a grid of one row although no tax exists: an empty grid keeps
    // one blank line. Count taxes with NumImpuestos and not with rowCount.
    for (const auto &c : casos) {
        frmArticulos f(*ctx, c.accion, c.accion == 1 ? 0 : id);
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_FALSE(f.tdbClave->isEnabled());
        // PZA also appears in modes 2 and 3, although the stored unit is SERV, and the tax object
        // likewise stands on 01 instead of 02. The constructor loads just the taxes for the ID;
        // the article's own fields arrive later through EscribeArticulo.
        EXPECT_EQ(f.cmbUnidad->currentText(), QStringLiteral("PZA"));
        EXPECT_EQ(f.cmbUnidad->count(), 10);
        EXPECT_EQ(f.txtDescuento->text(), QStringLiteral("Descuento:"));
        EXPECT_EQ(f.txtObjetoImp->currentText(), QStringLiteral("01 - No objeto de impuesto."))
            << "first item";
        EXPECT_EQ(items(f.txtImpuesto),
                  (QStringList{QStringLiteral("ISR"), QStringLiteral("IVA"), QStringLiteral("IEPS")}));
        EXPECT_EQ(f.txtImpuesto->currentText(), QString());
        EXPECT_EQ(items(f.txtTipoFactor).size(), 3);
        EXPECT_EQ(f.txtTasaOCuota->count(), 5) << "one rate per catalog row, no Rango item";
        EXPECT_FALSE(items(f.txtTasaOCuota).contains(kRango));
        EXPECT_EQ(f.txtTipoImpuesto->currentIndex(), -1);
        EXPECT_FALSE(f.tdbRangoTasaOCuota->isEnabled());
        EXPECT_FALSE(f.updRangoTasaOCuota->isEnabled());
        EXPECT_EQ(f.lblRangoTasaOCuota->text(), QStringLiteral("- - -"));
        EXPECT_EQ(f.MSFGImpuestosArticulo->rowCount(), c.filas);
        // Column 4 carries the PARTIDA that ties a grid row to its stored row. It is hidden from
        // the operator but still read by renglones.
        EXPECT_TRUE(f.MSFGImpuestosArticulo->isColumnHidden(4));
        for (QWidget *w : std::initializer_list<QWidget *>{f.txtArticulo, f.cmbUnidad, f.txtDescripcion,
                                                           f.tdbPrecio, f.cmdBuscarClaveProdServ,
                                                           f.fraImpuestos, f.txtObjetoImp, f.fraDescuento})
            EXPECT_EQ(w->isEnabled(), c.entradas) << w->objectName().toStdString() << " mode " << c.accion;
        EXPECT_TRUE(f.cmdAceptar->isEnabled());
        EXPECT_TRUE(f.cmdCancelar->isEnabled());
        // The form is never shown here, so isVisible would be false for any child. isVisibleTo
        // asks whether the frame would appear together with the form.
        EXPECT_FALSE(f.fraGravado->isVisibleTo(&f));
    }
    frmArticulos f(*ctx, 2, id);
    EXPECT_EQ(renglones(f.MSFGImpuestosArticulo).first(), QStringLiteral("Traslado|IVA|Tasa|0.160000|1"));
}

// The editor and its tax grid as the list opens them, in each mode.
TEST_P(ArticuloFormTest, theEditorAndItsTaxGridOpenWithTheirTextUncut)
{
    // The stored taxes matter here: without them the grid in modes 2 and 3 would have no text that
    // could be cut.
    const qint64 id = guardaConTres();
    for (int accion : {1, 2, 3}) {
        frmArticulos f(*ctx, accion, accion == 1 ? 0 : id);
        EXPECT_TRUE(testsupport::muestraSinCortes(&f, QStringLiteral("frmArticulos-%1").arg(accion)));
    }
}

TEST_P(ArticuloFormTest, keyFilters)
{
    frmArticulos f(*ctx, 1);
    // Letters become capitals, the hyphen, slash and digits pass, and the braces are dropped as
    // they are typed.
    teclea(f.txtArticulo, QStringLiteral("ren-ta/01{}"));
    EXPECT_EQ(f.txtArticulo->text(), QStringLiteral("REN-TA/01"));
    teclea(f.txtDescripcion, QStringLiteral("renta ñ @"));
    // The at sign is refused but the blank before it was accepted, hence the space at the end.
    EXPECT_EQ(f.txtDescripcion->toPlainText(), QStringLiteral("RENTA Ñ "));
    // The box starts on PZA, which would otherwise use up three of the ten characters.
    f.cmbUnidad->setEditText(QString());
    // The comma is dropped, which leaves KGS Ñ-1.23 as the first ten accepted characters; the
    // digits 4 to 8 find no room.
    teclea(f.cmbUnidad->lineEdit(), QStringLiteral("kg,s ñ-1.2345678"));
    EXPECT_EQ(f.cmbUnidad->currentText(), QStringLiteral("KGS Ñ-1.23"))
        << "ten characters at most, the Ñ kept";
    // Backspace has to work in a full box too, so the length limit must not swallow editing keys.
    QTest::keyClick(f.cmbUnidad->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(f.cmbUnidad->currentText(), QStringLiteral("KGS Ñ-1.2"));
    f.cmbUnidad->setCurrentIndex(f.cmbUnidad->findText(QStringLiteral("NO APLICA")));
    EXPECT_EQ(f.cmbUnidad->currentText(), QStringLiteral("NO APLICA")) << "a list item can always be chosen";
}

TEST_P(ArticuloFormTest, checksBeforeTheSave)
{
    guardaConTres(); // code "RENTA"
    const struct {
        const char *control;
        const char *valor;
        const char *titulo;
        const char *mensaje;
    } casos[] = {
        {"txtDescripcion", "  ", "VARNEL (Validando  el campo Descripcion)",
         "El campo Descripcion es requerido"},
        {"txtClaveProdServ", "   ", "VARNEL (Validando  el campo ClaveProdServ)",
         "El campo ClaveProdServ es requerido"},
        {"txtClaveUnidad", "", "VARNEL (Validando  el campo ClaveUnidad)",
         "El campo ClaveUnidad es requerido"},
        {"txtClaveProdServ", "99999999", "TELORINR", "La Clave Producto/Servicio no es Válido."},
        {"txtClaveUnidad", "XYZ", "TELORINR", "La Clave Unidad no es Válido."},
        {"txtObjetoImp", "", "TELORINR (Validando  el campo ObjetoImp)", "El campo ObjetoImp es requerido"},
        // Typed after the entry the box showed, or naming none: never the value.
        {"txtObjetoImp", "01 - No objeto de impuesto.02", "TELORINR",
         "El campo ObjetoImp no es válido: \"01 - No objeto de impuesto.02\" no está en la lista; elija uno "
         "de la lista."},
        {"txtObjetoImp", "XYZ", "TELORINR",
         "El campo ObjetoImp no es válido: \"XYZ\" no está en la lista; elija uno de la lista."},
        {"txtObjetoImp", "No obj", "TELORINR",
         "El campo ObjetoImp no es válido: \"No obj\" no está en la lista; elija uno de la lista."},
        {"txtArticulo", "renta", "Agregando Articulos TELORIn",
         "Ya existe un producto con la misma clave de Articulo, Intente nuevamente"},
    };
    // Each case gets a fresh editor, because a colour or focus left by the case before could pass
    // for the result of this one. Starting from valid fields and spoiling one means that the
    // single message belongs to that field.
    for (const auto &c : casos) {
        frmArticulos f(*ctx, 1);
        llena(f);
        QWidget *control = f.findChild<QWidget *>(QString::fromUtf8(c.control));
        ASSERT_TRUE(control);
        // Setting the text directly goes round the key filters. That keeps "renta" in lower case,
        // so the clash with the stored RENTA also shows that the check for a used code ignores
        // letter case.
        if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setEditText(QString::fromUtf8(c.valor));
        else if (auto *texto = qobject_cast<QPlainTextEdit *>(control))
            texto->setPlainText(QString::fromUtf8(c.valor));
        else
            qobject_cast<QLineEdit *>(control)->setText(QString::fromUtf8(c.valor));
        sink.messages.clear();
        QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
        ASSERT_EQ(sink.messages.size(), 1) << c.mensaje;
        EXPECT_EQ(sink.messages.first().title, QString::fromUtf8(c.titulo));
        EXPECT_EQ(sink.messages.first().text, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(sink.messages.first().icon, platform::Icon::Warning);
        // focusWidget gives the child that was last given the focus inside the form, even while
        // the window is not active. hasFocus would need an active window, which this form is not.
        EXPECT_EQ(f.focusWidget(), control) << c.control;
        if (control != f.txtArticulo) {
            EXPECT_EQ(shell::ui::fondo(control), kAmarillo) << c.control;
        }
        // The one article is the RENTA stored at the start, so the refused save added nothing.
        EXPECT_EQ(articulos().size(), 1) << c.control;
    }
}

TEST_P(ArticuloFormTest, addStoresTheArticleAndItsStagedTaxes)
{
    frmArticulos f(*ctx, 1);
    llena(f);
    // A description instead of a code, in mixed case and padded with blanks. It passes because the
    // catalog is searched by name as well, but the field is stored trimmed and is not replaced by
    // 80131500.
    f.txtClaveProdServ->setText(QStringLiteral("  alquiler DE propiedades "));
    f.txtClaveUnidad->setText(QStringLiteral(" E48 "));
    // The currency sign and the thousands comma belong to the display; the save has to read this
    // text as 1234.5.
    f.tdbPrecio->setText(QStringLiteral("$1,234.50"));
    f.tdbPorcentajeDscto->setValue(10);
    // The tax object typed by its name, in capitals and without its accent.
    f.txtObjetoImp->setEditText(QStringLiteral("SI OBJETO DE IMPUESTO."));
    agregaImpuesto(f, kTraslado, QStringLiteral("IVA"), QStringLiteral("Tasa"), QStringLiteral("0.160000"));
    // An exempt tax needs no rate: the empty text passes the checks, stands in the grid as 0 and
    // is stored as 0.000000.
    agregaImpuesto(f, kTraslado, QStringLiteral("IVA"), QStringLiteral("Exento"), QString());
    // Rango is a choice and not a rate. As no value is entered in the range box, the row takes the
    // lower end, 0.000000.
    agregaImpuesto(f, kRetencion, QStringLiteral("ISR"), QStringLiteral("Tasa"), QStringLiteral("Rango"));
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
    EXPECT_EQ(
        renglones(f.MSFGImpuestosArticulo),
        (QStringList{QStringLiteral("Traslado|IVA|Tasa|0.160000|"), QStringLiteral("Traslado|IVA|Exento|0|"),
                     QStringLiteral("Retencion|ISR|Tasa|0.000000|")}));
    EXPECT_EQ(f.txtImpuesto->currentText(), QString()) << "the entry combos are emptied";
    EXPECT_EQ(f.txtTipoImpuesto->currentText(), kRetencion) << "the tax type stays";
    // The form has to be visible first; otherwise the check that saving closes it would pass for a
    // form that was never open.
    f.show();
    QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(testsupport::soloInforma(sink, "Datos Almacenados Correctamente."));
    EXPECT_FALSE(f.isVisible());
    const auto lista = articulos();
    ASSERT_EQ(lista.size(), 1);
    const masterdata::Articulo &a = lista.first();
    EXPECT_EQ(a.articulo, QStringLiteral("LOC-1"));
    EXPECT_EQ(a.descripcion, QStringLiteral("RENTA LOCAL 1"));
    EXPECT_EQ(a.unidad, QStringLiteral("PZA"));
    EXPECT_EQ(a.precio, Decimal::parse(QStringLiteral("1234.5")).value());
    EXPECT_EQ(a.pdescuento, Decimal(10));
    EXPECT_EQ(a.claveProdServ, QStringLiteral("alquiler DE propiedades")) << "trimmed, stored as typed";
    EXPECT_EQ(a.claveUnidad, QStringLiteral("E48"));
    EXPECT_EQ(a.objetoImp, QStringLiteral("02"));
    EXPECT_EQ(a.gravado, 0);
    EXPECT_EQ(impuestosGuardados(a.id), (QStringList{QStringLiteral("1 Traslado IVA Tasa 0.160000"),
                                                     QStringLiteral("2 Traslado IVA Exento 0.000000"),
                                                     QStringLiteral("3 Retencion ISR Tasa 0.000000")}));
}

TEST_P(ArticuloFormTest, taxListsFollowTypeTaxAndFactor)
{
    frmArticulos f(*ctx, 1);
    f.txtTipoImpuesto->setCurrentIndex(f.txtTipoImpuesto->findText(kRetencion));
    EXPECT_EQ(items(f.txtTipoFactor), (QStringList{QStringLiteral("Tasa"), QStringLiteral("Cuota")}))
        << "no Exento";
    f.txtTipoImpuesto->setCurrentIndex(f.txtTipoImpuesto->findText(kTraslado));
    EXPECT_EQ(items(f.txtTipoFactor).size(), 3);
    f.txtImpuesto->setEditText(QStringLiteral("IVA"));
    // No factor is chosen yet, so the three transferred IVA rows are listed whatever their factor.
    // The IVA range is missing because it applies to withheld tax alone.
    EXPECT_EQ(items(f.txtTasaOCuota), (QStringList{QStringLiteral("0.160000"), QStringLiteral("0.080000"),
                                                   QStringLiteral("0.000000")}));
    f.txtTipoFactor->setEditText(QStringLiteral("Exento"));
    EXPECT_EQ(items(f.txtTasaOCuota), QStringList{QStringLiteral("0.000000")});
    EXPECT_FALSE(f.txtTasaOCuota->isEnabled());
    f.txtTipoFactor->setEditText(QStringLiteral("Tasa"));
    EXPECT_TRUE(f.txtTasaOCuota->isEnabled());

    // The range of a withheld IVA.
    f.txtTipoImpuesto->setCurrentIndex(f.txtTipoImpuesto->findText(kRetencion));
    EXPECT_EQ(f.txtImpuesto->currentText(), QString()) << "a new type empties the tax";
    f.txtImpuesto->setEditText(QStringLiteral("IVA"));
    EXPECT_EQ(items(f.txtTasaOCuota), QStringList{kRango});
    f.txtTipoFactor->setEditText(QStringLiteral("Tasa"));
    EXPECT_EQ(items(f.txtTasaOCuota), QStringList{kRango});
    f.txtTasaOCuota->setCurrentIndex(0);
    // The upper end comes from the catalog row, 0.160000, while the lower end is zero.
    EXPECT_EQ(f.lblRangoTasaOCuota->text(), QStringLiteral("0.000000 - 0.160000"));
    EXPECT_TRUE(f.tdbRangoTasaOCuota->isEnabled());
    EXPECT_TRUE(f.updRangoTasaOCuota->isEnabled());
    // Values outside the range are pulled to the nearer end: 0.5 becomes 0.160000 and -0.2 becomes
    // 0.000000, whereas 0.106667 lies inside and stays as it is.
    const struct {
        const char *tecleado;
        const char *queda;
    } valores[] = {{"0.5", "0.160000"}, {"-0.2", "0.000000"}, {"0.106667", "0.106667"}};
    for (const auto &v : valores) {
        f.tdbRangoTasaOCuota->setText(QString::fromUtf8(v.tecleado));
        // Setting the text from code does not raise editingFinished, so the signal is sent by hand
        // as if the operator had left the box.
        emit f.tdbRangoTasaOCuota->editingFinished();
        EXPECT_EQ(f.tdbRangoTasaOCuota->text(), QString::fromUtf8(v.queda)) << v.tecleado;
    }
    // The buttons move by 0.001. Up from 0.159500 would give 0.160500 and is cut to the maximum of
    // 0.160000; down from there gives 0.159000.
    f.tdbRangoTasaOCuota->setText(QStringLiteral("0.159500"));
    QTest::mouseClick(f.cmdSubeRango, Qt::LeftButton);
    EXPECT_EQ(f.tdbRangoTasaOCuota->text(), QStringLiteral("0.160000"));
    QTest::mouseClick(f.cmdBajaRango, Qt::LeftButton);
    EXPECT_EQ(f.tdbRangoTasaOCuota->text(), QStringLiteral("0.159000"));
    // No editingFinished is sent this time, so Agregar itself has to apply the limits before it
    // takes the value.
    f.tdbRangoTasaOCuota->setText(QStringLiteral("0.9"));
    QTest::mouseClick(f.cmdAgregaImpuesto, Qt::LeftButton);
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
    ASSERT_EQ(f.impuestos().NumImpuestos(), 1);
    EXPECT_EQ(f.impuestos().filas().first().tasa, QStringLiteral("0.160000"))
        << "the range rule ran before Agregar";

    // A tax the catalog does not know is accepted; its rate list is empty.
    f.txtImpuesto->setEditText(QStringLiteral("LOCAL"));
    EXPECT_EQ(f.txtTasaOCuota->count(), 0);
    // With no catalog row behind it, a typed Rango has no maximum, and both ends of the range are
    // zero.
    f.txtTasaOCuota->setEditText(QStringLiteral("Rango"));
    EXPECT_EQ(f.lblRangoTasaOCuota->text(), QStringLiteral("0.000000 - 0.000000"));
}

TEST_P(ArticuloFormTest, agregarChecksTheEntryCombos)
{
    // The cases follow the order of the boxes: type, tax, factor, rate. "16%" and "0.5" end in
    // different messages because the first is no number, while the second is one that the
    // transferred IVA rates do not include. "I" begins the names of all three taxes, "IV" that of
    // one, and both are refused.
    const struct {
        const char *tipo, *impuesto, *factor, *tasa;
        const char *control;
        const char *mensaje;
    } casos[] = {
        {"", "IVA", "Tasa", "0.16", "txtTipoImpuesto", "El tipo de Impuesto es requerido."},
        {"Traslado", " ", "Tasa", "0.16", "txtImpuesto", "El Impuesto es requerido."},
        {"Traslado", "IVA", "", "0.16", "txtTipoFactor", "El Tipo Factor es requerido."},
        {"Traslado", "IVA", "Tasa", "", "txtTasaOCuota", "La Tasa O Cuota es requerido."},
        {"Traslado", "IVA", "Tasa", "16%", "txtTasaOCuota", "La Tasa O Cuota no es válida."},
        // Texts of the catalog boxes that name no entry of their lists, or several.
        {"Traslado", "XYZ", "Tasa", "0.16", "txtImpuesto",
         "El campo Impuesto no es válido: \"XYZ\" no está en la lista; elija uno de la lista."},
        {"Traslado", "I", "Tasa", "0.16", "txtImpuesto",
         "El campo Impuesto no es válido: \"I\" no está en la lista; elija uno de la lista."},
        {"Traslado", "IVA", "Porcentaje", "0.16", "txtTipoFactor",
         "El campo TipoFactor no es válido: \"Porcentaje\" no está en la lista; elija uno de la lista."},
        {"Traslado", "IVA", "Tasa", "0.5", "txtTasaOCuota",
         "El campo TasaOCuota no es válido: \"0.5\" no está en la lista; elija uno de la lista."},
        // The beginning of one entry's key or name is none.
        {"Traslado", "IV", "Tasa", "0.16", "txtImpuesto",
         "El campo Impuesto no es válido: \"IV\" no está en la lista; elija uno de la lista."},
        {"Traslado", "IVA", "Tas", "0.16", "txtTipoFactor",
         "El campo TipoFactor no es válido: \"Tas\" no está en la lista; elija uno de la lista."},
    };
    for (const auto &c : casos) {
        frmArticulos f(*ctx, 1);
        sink.messages.clear();
        agregaImpuesto(f, QString::fromUtf8(c.tipo), QString::fromUtf8(c.impuesto),
                       QString::fromUtf8(c.factor), QString::fromUtf8(c.tasa));
        ASSERT_EQ(sink.messages.size(), 1) << c.mensaje;
        EXPECT_EQ(sink.messages.first().title, QStringLiteral("TELORIN"));
        EXPECT_EQ(sink.messages.first().text, QString::fromUtf8(c.mensaje));
        QWidget *control = f.findChild<QWidget *>(QString::fromUtf8(c.control));
        EXPECT_EQ(f.focusWidget(), control) << c.control;
        EXPECT_EQ(shell::ui::fondo(control), kAmarillo) << c.control;
        EXPECT_EQ(f.impuestos().NumImpuestos(), 0) << "a failing check changes no row";
        // The one row left is the blank line of the empty grid.
        EXPECT_EQ(f.MSFGImpuestosArticulo->rowCount(), 1);
    }
}

// The tax boxes typed as an office types, each left with Enter: a key, a name in any case, a rate
// without its zeros; the entries chosen are what is stored.
TEST_P(ArticuloFormTest, theTaxBoxesTakeAKeyOrANameAsTyped)
{
    frmArticulos f(*ctx, 1);
    llena(f);
    f.txtObjetoImp->setCurrentIndex(1);
    // Selecting the old text first makes the typed text replace it. The keys go to the inner line
    // edit, and Return ends the entry so that the box can settle on the list entry it names.
    const auto escribe = [](QComboBox *c, const char *texto) {
        c->lineEdit()->selectAll();
        teclea(c->lineEdit(), QString::fromUtf8(texto));
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
    };
    // The type is chosen once, outside the loop, because Agregar empties the other entry boxes but
    // leaves the type.
    f.txtTipoImpuesto->setCurrentIndex(f.txtTipoImpuesto->findText(kTraslado));
    // "iva" finds the tax by name and "002" by key, and both rows are stored as IVA. The rates are
    // matched by value, so 0.16 picks the entry 0.160000.
    const char *tecleados[][3] = {{"iva", "tasa", "0.16"}, {"002", "TASA", "0.08"}};
    for (const auto &t : tecleados) {
        escribe(f.txtImpuesto, t[0]);
        escribe(f.txtTipoFactor, t[1]);
        escribe(f.txtTasaOCuota, t[2]);
        QTest::mouseClick(f.cmdAgregaImpuesto, Qt::LeftButton);
    }
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
    EXPECT_EQ(renglones(f.MSFGImpuestosArticulo),
              (QStringList{QStringLiteral("Traslado|IVA|Tasa|0.160000|"),
                           QStringLiteral("Traslado|IVA|Tasa|0.080000|")}));
    QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
    ASSERT_EQ(articulos().size(), 1);
    EXPECT_EQ(impuestosGuardados(articulos().first().id),
              (QStringList{QStringLiteral("1 Traslado IVA Tasa 0.160000"),
                           QStringLiteral("2 Traslado IVA Tasa 0.080000")}));
}

TEST_P(ArticuloFormTest, modifyWritesTheTaxGridBack)
{
    const qint64 id = guardaConTres();
    frmArticulos f(*ctx, 2, id);
    // Does what the list does when it opens an editor: it hands over the article's fields, which
    // the constructor does not load. Without it the save would write the empty fields of a new
    // form.
    f.EscribeArticulo(articulos().first(), shell::MarcaLectura(ctx->db()));

    // Row 2 removed, row 3 changed, one row added.
    f.MSFGImpuestosArticulo->setCurrentCell(1, 0);
    QTest::mouseClick(f.cmdEliminaImpuesto, Qt::LeftButton);
    // Row 1 was removed just before, so the same index now points at the row with PARTIDA 3.
    f.MSFGImpuestosArticulo->setCurrentCell(1, 0);
    QTest::mouseClick(f.cmdModificaImpuesto, Qt::LeftButton);
    EXPECT_EQ(f.txtTipoImpuesto->currentText(), kRetencion);
    EXPECT_EQ(f.txtImpuesto->currentText(), QStringLiteral("IVA"));
    EXPECT_EQ(f.txtTipoFactor->currentText(), QStringLiteral("Tasa"));
    EXPECT_EQ(f.txtTasaOCuota->currentText(), kRango) << "a stored rate within a range";
    EXPECT_EQ(f.tdbRangoTasaOCuota->text(), QStringLiteral("0.106667"));
    f.tdbRangoTasaOCuota->setText(QStringLiteral("0.04"));
    // A change is pending, so this click replaces the chosen row and keeps its PARTIDA 3; the next
    // tax is appended and has no number until the save.
    QTest::mouseClick(f.cmdAgregaImpuesto, Qt::LeftButton);
    agregaImpuesto(f, kTraslado, QStringLiteral("IVA"), QStringLiteral("Tasa"), QStringLiteral("0.080000"));
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();
    EXPECT_EQ(renglones(f.MSFGImpuestosArticulo),
              (QStringList{QStringLiteral("Traslado|IVA|Tasa|0.160000|1"),
                           QStringLiteral("Retencion|IVA|Tasa|0.040000|3"),
                           QStringLiteral("Traslado|IVA|Tasa|0.080000|")}));

    // Closing without saving leaves the table as it was.
    {
        // A second editor on the same article, which reads its taxes from the table. It starts
        // with three rows because the changes staged in f are not stored yet.
        frmArticulos otro(*ctx, 2, id);
        otro.MSFGImpuestosArticulo->setCurrentCell(0, 0);
        QTest::mouseClick(otro.cmdEliminaImpuesto, Qt::LeftButton);
        QTest::mouseClick(otro.cmdCancelar, Qt::LeftButton);
        EXPECT_EQ(impuestosGuardados(id).size(), 3);
    }

    QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(testsupport::soloInforma(sink, "Datos Modificados Correctamente."));
    // The added tax gets 4, one above the highest stored PARTIDA, and 2 stays unused.
    EXPECT_EQ(impuestosGuardados(id), (QStringList{QStringLiteral("1 Traslado IVA Tasa 0.160000"),
                                                   QStringLiteral("3 Retencion IVA Tasa 0.040000"),
                                                   QStringLiteral("4 Traslado IVA Tasa 0.080000")}));
}

TEST_P(ArticuloFormTest, removingTheLastTaxAndPendingEdits)
{
    frmArticulos f(*ctx, 1);
    QTest::mouseClick(f.cmdModificaImpuesto, Qt::LeftButton);
    // ModoImpuesto tells whether a row is being changed: 0 when none is, 2 after Modificar has put
    // one into the entry boxes.
    EXPECT_EQ(f.impuestos().ModoImpuesto(), 0) << "Modificar on an empty grid does nothing";
    QTest::mouseClick(f.cmdEliminaImpuesto, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().title, QStringLiteral("VARNEL (validando partidas)"));
    EXPECT_EQ(sink.messages.first().text, QStringLiteral("No existen Impuestos"));
    EXPECT_EQ(f.MSFGImpuestosArticulo->rowCount(), 1);

    agregaImpuesto(f, kTraslado, QStringLiteral("IVA"), QStringLiteral("Tasa"), QStringLiteral("0.160000"));
    agregaImpuesto(f, kTraslado, QStringLiteral("IVA"), QStringLiteral("Tasa"), QStringLiteral("0.080000"));
    f.MSFGImpuestosArticulo->setCurrentCell(0, 0);
    QTest::mouseClick(f.cmdModificaImpuesto, Qt::LeftButton);
    EXPECT_EQ(f.impuestos().ModoImpuesto(), 2);
    // The row removed is not the one being changed. Removal still ends the pending change, since
    // the positions in the list may have moved.
    f.MSFGImpuestosArticulo->setCurrentCell(1, 0);
    sink.messages.clear();
    QTest::mouseClick(f.cmdEliminaImpuesto, Qt::LeftButton);
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(f.impuestos().ModoImpuesto(), 0) << "the pending edit is dropped";
    // One row is left at this point, so appending makes two. Had the change to row 0 survived,
    // this click would have replaced that row and the count would be one.
    agregaImpuesto(f, kRetencion, QStringLiteral("ISR"), QStringLiteral("Tasa"), QStringLiteral("Rango"));
    EXPECT_EQ(f.impuestos().NumImpuestos(), 2) << "the next Agregar appends";
    f.MSFGImpuestosArticulo->setCurrentCell(0, 0);
    QTest::mouseClick(f.cmdEliminaImpuesto, Qt::LeftButton);
    EXPECT_TRUE(sink.messages.isEmpty());
    // Removing one of two rows was silent, but taking away the last one gives a message. It is
    // removed all the same, and the grid returns to its blank line.
    QTest::mouseClick(f.cmdEliminaImpuesto, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1) << "removing the only row";
    EXPECT_EQ(f.impuestos().NumImpuestos(), 0);
    EXPECT_EQ(renglones(f.MSFGImpuestosArticulo), QStringList{QStringLiteral("||||")});
}

TEST_P(ArticuloFormTest, changeAndDeleteNeedTheirFlags)
{
    // One right does not stand in for another: adding does not allow changing, and changing does
    // not allow deleting. p_todo allows the delete without the specific flag.
    const struct {
        int accion;
        std::initializer_list<Permiso> flags;
        bool permitido;
    } casos[] = {
        {2, {Permiso::p_agregar_articulos}, false},
        {2, {Permiso::p_modificar_articulos}, true},
        {3, {Permiso::p_modificar_articulos}, false},
        {3, {Permiso::p_eliminar_articulos}, true},
        {3, {Permiso::p_todo}, true},
    };
    for (const auto &c : casos) {
        // guardaConTres stores the same code each time, and the checks below read first(), so
        // nothing may remain from the case before.
        exec(QStringLiteral("DELETE FROM ARTICULOS"));
        exec(QStringLiteral("DELETE FROM IMPUESTOS_ARTICULOS"));
        const qint64 id = guardaConTres();
        ctx->PermisosUsuario = {};
        QStringList columnas;
        for (Permiso p : c.flags) {
            // The same flags go into the copy in memory and, by their column names, into the
            // database. If one were left out, the two would disagree and the result would depend
            // on which of them the editor asks.
            ctx->PermisosUsuario.asigna(p, 1);
            columnas << QString::fromLatin1(shell::columnaPermiso(p));
        }
        ASSERT_TRUE(testsupport::fijaPermisosPrueba(ctx->db(), ctx->UsuarioActual, columnas));
        frmArticulos f(*ctx, c.accion, id);
        f.EscribeArticulo(articulos().first(), shell::MarcaLectura(ctx->db()));
        // A visible change, so that a refused save and a completed one leave different
        // descriptions in the table.
        f.txtDescripcion->setPlainText(QStringLiteral("OTRA"));
        sink.messages.clear();
        QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
        if (!c.permitido) {
            // An operator without the right can still open the editor; the refusal comes when the
            // save is requested, and neither the article nor its taxes may have changed.
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_EQ(sink.messages.first().text,
                      QStringLiteral("ALMACEN no tiene permisos para este modulo"));
            EXPECT_EQ(articulos().first().descripcion, QStringLiteral("RENTA DE LOCAL"));
            EXPECT_EQ(impuestosGuardados(id).size(), 3);
            continue;
        }
        EXPECT_TRUE(testsupport::soloInforma(sink, c.accion == 2 ? "Datos Modificados Correctamente."
                                                                 : "Datos Eliminados Correctamente."));
        if (c.accion == 2) {
            EXPECT_EQ(articulos().first().descripcion, QStringLiteral("OTRA"));
        } else {
            EXPECT_TRUE(articulos().isEmpty());
            EXPECT_TRUE(impuestosGuardados(id).isEmpty());
        }
    }
}

TEST_P(ArticuloFormTest, searchButtonsOpenTheKeyDialogOnTheirCatalog)
{
    frmArticulos f(*ctx, 1);
    QTest::mouseClick(f.cmdBuscarClaveUnidad, Qt::LeftButton);
    auto *dialogo = f.buscadorClaves();
    ASSERT_TRUE(dialogo);
    EXPECT_EQ(dialogo->CATALOGO, QStringLiteral("ClaveUnidad"));
    EXPECT_EQ(dialogo->FORMULARIO, &f);
    // Nothing was chosen in the dialog. E48 is the only unit in the catalog, so the row it stands
    // on is known.
    QTest::mouseClick(dialogo->cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(f.txtClaveUnidad->text(), QStringLiteral("E48"))
        << "the dialog writes the code into the editor";
    QTest::mouseClick(f.cmdBuscarClaveProdServ, Qt::LeftButton);
    ASSERT_TRUE(f.buscadorClaves());
    EXPECT_EQ(f.buscadorClaves()->CATALOGO, QStringLiteral("ClaveProdServ"));
}

TEST_P(ArticuloFormTest, listShowsSearchesAndHandsTheRowToTheEditor)
{
    const qint64 id = guardaConTres();
    // Written with SQL to get values the editor would refuse or not find: a description in place
    // of a product key, and a unit key and a tax object that the catalogs lack.
    exec(QStringLiteral(
             "INSERT INTO ARTICULOS (ARTICULO, DESCRIPCION, PRECIO, CLAVEPRODSERV, CLAVEUNIDAD, ObjetoImp) "
             "VALUES (?, ?, ?, ?, ?, ?)"),
         {QStringLiteral("VIEJO"), QStringLiteral("MANTENIMIENTO"), QStringLiteral("10"),
          QStringLiteral("Alquiler de propiedades"), QStringLiteral("X99"), QStringLiteral("07")});
    exec(QStringLiteral("UPDATE ARTICULOS SET GRAVADO = NULL, PGRAVADO = NULL, DESCRIPDESCUENTO = NULL, "
                        "PDESCUENTO = NULL "
                        "WHERE ARTICULO = ?"),
         {QStringLiteral("VIEJO")});
    frmGridArticulos lista(*ctx);
    auto *m = lista.DataGrid1->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CLAVE"));
    EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("$1,234.50"));
    // The role holds several alignment flags combined, so the horizontal one is masked out before
    // it is compared.
    EXPECT_EQ(m->index(0, 3).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    EXPECT_EQ(m->index(1, 5).data().toString(), QStringLiteral("0"));
    EXPECT_EQ(m->index(1, 7).data().toString(), QStringLiteral("Descuento:"));
    EXPECT_TRUE(lista.DataGrid1->isColumnHidden(4));
    EXPECT_TRUE(lista.DataGrid1->isColumnHidden(11));
    EXPECT_EQ(lista.cmbBuscar->currentText(), QStringLiteral("Articulo"));

    // Typing is enough to filter the list, with no button to press, and "vie" finds VIEJO whatever
    // the case.
    teclea(lista.Text1, QStringLiteral("vie"));
    ASSERT_EQ(m->rowCount(), 1);
    lista.cmbBuscar->setCurrentIndex(1);
    lista.Text1->clear();
    teclea(lista.Text1, QStringLiteral("renta de"));
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("RENTA"));

    // Coming back to the window is imitated by sending the event directly. The list has to read
    // everything again, so both articles return and the search box is back on its first field.
    QEvent activa(QEvent::WindowActivate);
    QApplication::sendEvent(&lista, &activa);
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(lista.cmbBuscar->currentText(), QStringLiteral("Articulo"));

    // Modify the first article, then delete the other: the delete editor shows the second one.
    lista.DataGrid1->setCurrentIndex(m->index(0, 0));
    QTest::mouseClick(lista.cmdModificar, Qt::LeftButton);
    ASSERT_TRUE(lista.editor());
    EXPECT_EQ(lista.editor()->ACTION, 2);
    EXPECT_EQ(lista.editor()->ClaveArt, id);
    EXPECT_EQ(lista.editor()->tdbPrecio->text(), QStringLiteral("$1,234.50"));
    EXPECT_EQ(lista.editor()->impuestos().NumImpuestos(), 3);
    EXPECT_EQ(lista.editor()->txtObjetoImp->currentText(), QStringLiteral("02 - Sí objeto de impuesto."));
    // A QPointer turns null when the editor is deleted, where a plain pointer would be left
    // dangling.
    QPointer<frmArticulos> primero = lista.editor();
    lista.DataGrid1->setCurrentIndex(m->index(1, 0));
    QTest::mouseClick(lista.cmdEliminar, Qt::LeftButton);
    EXPECT_EQ(lista.editor(), primero.data()) << "while the editor is open the list keeps it";
    primero->close();
    // Closing merely posts the deletion, and no event loop runs here to carry it out. Until it is
    // delivered, the list would still hold the first editor and refuse to open another.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(lista.cmdEliminar, Qt::LeftButton);
    frmArticulos *e = lista.editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ACTION, 3);
    EXPECT_EQ(e->txtArticulo->text(), QStringLiteral("VIEJO"));
    EXPECT_EQ(e->txtClaveProdServ->text(), QStringLiteral("80131500"))
        << "a stored description reaches it as the code";
    EXPECT_EQ(e->txtClaveUnidad->text(), QString()) << "a key the catalog lacks reaches it empty";
    EXPECT_EQ(e->txtObjetoImp->currentText(), QStringLiteral("01 - No objeto de impuesto."))
        << "no match: first item";
    EXPECT_EQ(e->txtDescuento->text(), QStringLiteral("Descuento:"));
    EXPECT_EQ(e->impuestos().NumImpuestos(), 0);
    e->close();
}

TEST_P(ArticuloFormTest, theListShowsWhatItsEditorStoredAtOnce)
{
    // Added while the list is filtered, then changed: each time the list is read again without
    // the operator searching or coming back to it, and the stored article is the chosen row.
    const qint64 otro = guardaConTres();
    frmGridArticulos lista(*ctx);
    lista.show();
    // No article matches this text, so the new one can appear later only if the list drops the
    // filter when it reads again.
    teclea(lista.Text1, QStringLiteral("zzz"));
    ASSERT_EQ(lista.DataGrid1->model()->rowCount(), 0);
    QTest::mouseClick(lista.cmdAgregar, Qt::LeftButton);
    ASSERT_TRUE(lista.editor());
    frmArticulos *e = lista.editor();
    llena(*e);
    e->tdbPrecio->setText(QStringLiteral("$10.00"));
    e->txtObjetoImp->setCurrentIndex(0);
    QTest::mouseClick(e->cmdAceptar, Qt::LeftButton);
    ASSERT_TRUE(testsupport::soloInforma(sink, "Datos Almacenados Correctamente."));
    auto *m = lista.DataGrid1->model();
    // The stored LOC-1 does not match the typed zzz either, so two rows show that the filter is
    // gone.
    ASSERT_EQ(m->rowCount(), 2);
    ASSERT_TRUE(lista.articuloActual());
    EXPECT_EQ(lista.articuloActual()->articulo, QStringLiteral("LOC-1"));
    const qint64 nuevo = lista.articuloActual()->id;
    EXPECT_NE(nuevo, otro);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(lista.cmdModificar, Qt::LeftButton);
    ASSERT_TRUE(lista.editor());
    lista.editor()->txtDescripcion->setPlainText(QStringLiteral("RENTA LOCAL UNO"));
    QTest::mouseClick(lista.editor()->cmdAceptar, Qt::LeftButton);
    // The row is found again by its ID after the second read, and the new description comes from
    // the database and not from the old list.
    ASSERT_TRUE(lista.articuloActual());
    EXPECT_EQ(lista.articuloActual()->id, nuevo);
    EXPECT_EQ(lista.articuloActual()->descripcion, QStringLiteral("RENTA LOCAL UNO"));
}

TEST_P(ArticuloFormTest, listAddNeedsItsFlagAndTheWindowIsOne)
{
    frmGridArticulos lista(*ctx);
    // Only the rights in memory are taken away; those in the database remain. The list therefore
    // refuses before any editor opens, in contrast to the modify and delete checks made on saving.
    ctx->PermisosUsuario = {};
    QTest::mouseClick(lista.cmdAgregar, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().title, QStringLiteral("TELORIN"));
    EXPECT_FALSE(lista.editor());
    ctx->PermisosUsuario.asigna(Permiso::p_agregar_articulos, 1);
    QTest::mouseClick(lista.cmdAgregar, Qt::LeftButton);
    ASSERT_TRUE(lista.editor());
    EXPECT_EQ(lista.editor()->ACTION, 1);
    lista.editor()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The operator also lacks the right to modify, but nothing is stored in this test, so there is
    // no row to hand to an editor in any case.
    QTest::mouseClick(lista.cmdModificar, Qt::LeftButton);
    EXPECT_FALSE(lista.editor()) << "an empty grid opens no editor";

    // Muestra returns the open window if there is one, and makes a new one once the old has been
    // closed and deleted. The pointers a and b are not compared, since a new window may get the
    // address of the deleted one.
    frmGridArticulos *a = frmGridArticulos::Muestra(*ctx);
    EXPECT_EQ(frmGridArticulos::Muestra(*ctx), a);
    a->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmGridArticulos *b = frmGridArticulos::Muestra(*ctx);
    ASSERT_TRUE(b);
    b->close();
    // The last window has to be gone before TearDown destroys the context it was opened with.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TELORINA_DB_TEST_SUITE(ArticuloFormTest);

} // namespace
