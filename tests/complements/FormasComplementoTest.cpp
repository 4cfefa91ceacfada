// The complement forms through their own widgets, linked to a capture as the capture form links
// them.

#include "complements/ImpLocales.h"
#include "complements/Notarios.h"
#include "complements/OtrosComplementos.h"
#include "complements/ui/frmComercioExterior.h"
#include "complements/ui/frmComplementoIEDU.h"
#include "complements/ui/frmComplementoINE.h"
#include "complements/ui/frmImpLocales.h"
#include "complements/ui/frmNotariosPublicos.h"
#include "complements/ui/frmServParConstruccion.h"
#include "shell/ui/FormHelpers.h"
#include "support/BaseEsquema.h"
#include "support/ContextoForma.h"
#include "support/Literales.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using complements::ui::frmComercioExterior;
using complements::ui::frmImpLocales;
using complements::ui::frmNotariosPublicos;
using complements::ui::frmServParConstruccion;
using complements::ui::GridLista;
using testsupport::hijo;

namespace {

using testsupport::t;

using testsupport::d;

// Seeds the catalogs the forms read and gives each test one capture link. Every form opened
// through abre() gets the same link and so the same staging key, which is why a form opened later
// in a test can show what an earlier one stored. The two counters record how often a form called
// back into the capture.
class FormasComplementoTest : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so this one
        // has to look for itself. Without the check the inserts below would run with no database
        // prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests rely on exactly these two states: the construction form must list two entries,
        // and EDOMEX must match neither of them.
        for (const auto &[clave, desc] : {std::pair{"09", "CIUDAD DE MEXICO"}, std::pair{"15", "MEXICO"}})
            ejecuta(t("INSERT INTO CAT_ENTIDADESFEDERATIVAS (CLAVE, DESCRIPCION) VALUES (?, ?)"),
                    {t(clave), t(desc)});
        ejecuta(t("INSERT INTO CAT_TIPOINMUEBLE (CLAVE, DESCRIPCION) VALUES ('03', 'Casa habitación')"));
        // México comes second here and also by alphabet, so a form that shows it on opening has
        // not merely taken the first country.
        for (const auto &[clave, desc] : {std::pair{"AFG", "Afganistán"}, std::pair{"MEX", "México"}})
            ejecuta(t("INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES (?, ?)"), {t(clave), t(desc)});
        // The issuer's address, which foreign trade checks against the catalogs.
        ejecuta(
            t("INSERT INTO VARSIS (RFC, DIRECCION, ESTADO, PAIS, CP) VALUES ('EKU9003173C9', 'AV. REFORMA', "
              "'CIUDAD DE MEXICO', 'MEXICO', '06600')"));
        // The issuer's address and the two catalog rows have to agree. Postal code 06600 points to
        // CMX, and the description of CMX is the state in VARSIS except for case and accent.
        // Change one of them and the others must follow.
        ejecuta(t("INSERT INTO CAT_ESTADOS (C_ESTADO, C_PAIS, C_DESCRIPCION) VALUES ('CMX', 'MEX', "
                  "'Ciudad de México')"));
        ejecuta(t("INSERT INTO CAT_CODIGOPOSTAL (C_CODIGOPOSTAL, C_ESTADO) VALUES ('06600', 'CMX')"));
        // FOB and FCA both begin with FRANCO, so that word alone names two entries. The Incoterm
        // test needs this ambiguity, while "franco a bordo" still leads to FOB only.
        ejecuta(t("INSERT INTO CAT_INCOTERM (C_INCOTERM, DESCRIPCION) VALUES ('CIF', 'COSTE, SEGURO Y FLETE "
                  "(PUERTO DE DESTINO CONVENIDO).'), ('FOB', 'FRANCO A BORDO (PUERTO DE CARGA CONVENIDO).'), "
                  "('FCA', 'FRANCO TRANSPORTISTA (LUGAR DESIGNADO).')"));
        // The context needs the scratch database, which is ready only after the base SetUp, so it
        // is created here and not with the fixture's members.
        forma.emplace(sink, scratch(), t("CAJA1"));
        // Staged rows are written and read back under this pair. A test that wants the rows of
        // another capture must use a different pair.
        enlace.clave = {t("CAJA1"), t("captura-1")};
        // A round base for rates: 3% of it is 30.00.
        enlace.subtotal = [] { return d("1000"); };
        // This callback and the next capture the fixture, so no form holding the link may call
        // them after the test has ended.
        enlace.recalculaTotales = [this] { ++recalculos; };
        enlace.quitaComplemento = [this] { ++quitados; };
        // An income voucher is what makes the foreign trade form disable its transfer motive.
        enlace.tipoDeComprobante = [] { return t("Ingreso"); };
    }
    // The form is created without a parent. One that closes is deleted through its own deferred
    // deletion, and one still open at the end must be deleted by the test. Callers keep the result
    // in a QPointer, which turns null when the form goes, so they can tell the two cases apart.
    template <typename F> F *abre()
    {
        auto *f = new F(*forma->ctx);
        f->enlaza(enlace);
        return f;
    }
    // setText() does not emit editingFinished, which Qt sends on Enter or loss of focus. It is
    // emitted by hand so that a form reacting to the end of an edit recomputes its dependent
    // boxes.
    static void escribe(QWidget *f, const char *nombre, const QString &texto)
    {
        auto *e = hijo<QLineEdit>(f, nombre);
        e->setText(texto);
        emit e->editingFinished();
    }
    // A click, and the deletion of a form it closed.
    static void pulsa(QWidget *f, const char *nombre)
    {
        hijo<QPushButton>(f, nombre)->click();
        // No event loop runs between the steps of a test, so a deferred deletion would stay
        // queued. Delivering it here makes the QPointer null as soon as the click returns. The raw
        // pointer f may be dangling from this point on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Gives an empty text when nothing was reported, so a comparison fails with a readable
    // difference and last() is not called on an empty list.
    QString ultimo() const { return sink.messages.isEmpty() ? QString() : sink.messages.last().text; }

    // Declared before the context that uses it, since members are destroyed in reverse order.
    platform::RecordingSink sink;
    std::optional<testsupport::ContextoForma> forma;
    complements::EnlaceCaptura enlace;
    int recalculos = 0;
    int quitados = 0;
};
TELORINA_DB_TEST_SUITE(FormasComplementoTest);

} // namespace

// Follows one transferred and one withheld tax from the boxes to the grid, through a change of the
// withheld row, into staging, and back into a second form opened with the same key.
TEST_P(FormasComplementoTest, localTaxesFromTheRateToTheCapturesTotals)
{
    QPointer<frmImpLocales> f = abre<frmImpLocales>();
    f->show();
    // The amount comes from the rate and the link's subtotal: 1000 x 3 / 100 = 30.00. It appears
    // once editingFinished is emitted, so a bare setText would not do here.
    escribe(f, "TDBNTasaTraslados", t("3"));
    EXPECT_EQ(hijo<QLineEdit>(f, "TDBNImporteTraslado")->text(), t("30.00"))
        << "3% of the capture's 1,000.00";
    hijo<QLineEdit>(f, "txtDescTraslados")->setText(t("ISH"));
    pulsa(f, "cmdAgregarTraslados");
    hijo<QLineEdit>(f, "txtDescRetencion")->setText(t("Estatal"));
    // Here the amount is typed and no rate is given, which is why the grid row below shows a rate
    // of 0.
    escribe(f, "TDBNImporteRetencion", t("100"));
    pulsa(f, "cmdAgregarRetenciones");
    auto *grid = hijo<GridLista>(f, "MSFGImpLocales");
    // Rows keep the order in which they were added: the transferred tax is row 0 and the withheld
    // one row 1. The checks below index by that order.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->fila(1), (QStringList{t("Retenciones"), t("Estatal"), t("0"), t("$100.00")}));
    EXPECT_EQ(hijo<QLineEdit>(f, "TDBNTotalTraslados")->text(), t("$30.00"));

    // A withheld row of 100.00 changed to 80.00 keeps its place and kind.
    grid->selectRow(1);
    // From this click until the row is added again a change is pending, and deleting is refused in
    // the meantime.
    pulsa(f, "cmdModificarPartida");
    // Taken before the click so that the refusal can be counted as exactly one message.
    const qsizetype antes = sink.messages.size();
    pulsa(f, "cmdEliminaParitda");
    EXPECT_EQ(ultimo(),
              t("Está modificando una partida, asegurese de guardar la partida y vuelva a intentarlo"));
    EXPECT_EQ(grid->rowCount(), 2) << "nothing is deleted while a change is pending";
    EXPECT_EQ(sink.messages.size(), antes + 1);
    hijo<QLineEdit>(f, "TDBNImporteRetencion")->setText(t("80"));
    // The button that adds a row now writes the pending change back. Row 1 holds 80.00 and the
    // total is 80.00; a row appended beside the old one would have made it 180.00.
    pulsa(f, "cmdAgregarRetenciones");
    EXPECT_EQ(grid->fila(1).at(3), t("$80.00"));
    EXPECT_EQ(hijo<QLineEdit>(f, "TDBNTotalRetencion")->text(), t("$80.00"));

    // Storing does four things seen below: it stages the rows, reports it, asks the capture to
    // recompute once and closes the form.
    pulsa(f, "cmdAlmacenar");
    EXPECT_EQ(ultimo(), t("Información de Impuestos Locales Almacenada."));
    EXPECT_EQ(recalculos, 1) << "the capture recomputes its total with the staged taxes";
    EXPECT_TRUE(f.isNull()) << "the form closes";
    // The function is found through the type of its arguments, so no namespace is written. A
    // failed read has to stop the test before the result is dereferenced.
    auto staged = CargaTempImpLocales(db(), enlace.clave);
    ASSERT_TRUE(staged.ok());
    ASSERT_EQ(staged->size(), 2);
    EXPECT_EQ(staged->at(1).importe, d("80"));

    // Opened again during the same capture, it shows what was staged.
    QPointer<frmImpLocales> otra = abre<frmImpLocales>();
    EXPECT_EQ(hijo<GridLista>(otra, "MSFGImpLocales")->rowCount(), 2);
    // This form was never closed by a button, so nothing else deletes it.
    delete otra;
}

// Parties are added first without and then with co-ownership, then the form is accepted once
// without a property and once with it. The stored data must come back when the form is opened
// again.
TEST_P(FormasComplementoTest, notariesCoOwnershipThroughTheWidgets)
{
    QPointer<frmNotariosPublicos> f = abre<frmNotariosPublicos>();
    EXPECT_EQ(hijo<QComboBox>(f, "txtPais")->currentText(), t("México"));
    // The widget names are put together from a prefix and the party, as in txtNombre + Enajenante,
    // so one lambda fills either side. Each call ends by pressing that party's add button.
    const auto persona = [&](const char *parte, const char *nombre, const char *rfc) {
        hijo<QLineEdit>(f, QByteArray("txtNombre").append(parte).constData())->setText(t(nombre));
        hijo<QLineEdit>(f, QByteArray("txtApellidoPat").append(parte).constData())->setText(t("PEREZ"));
        hijo<QLineEdit>(f, QByteArray("txtRfc").append(parte).constData())->setText(t(rfc));
        hijo<QLineEdit>(f, QByteArray("txtCurp").append(parte).constData())->setText(t("PEPJ800101HDFRRN01"));
        pulsa(f, QByteArray("cmdAgrega").append(parte).constData());
    };
    persona("Enajenante", "JUAN", "PEPJ800101AB1");
    // Co-ownership is not ticked for this side, so a second person is refused: the grid stays at
    // one row and the boxes keep PEDRO for the operator to correct.
    persona("Enajenante", "PEDRO", "PEPP800101AB1");
    EXPECT_EQ(ultimo(),
              t("No puede agregar más de un Enajenante si no está seleccionada la opción Copropiedad o "
                "Sociedad Conyugal."));
    EXPECT_EQ(hijo<GridLista>(f, "MSFGEnajenantes")->rowCount(), 1);
    EXPECT_EQ(hijo<QLineEdit>(f, "txtNombreEnajenante")->text(), t("PEDRO")) << "the entry keeps its text";

    auto *copro = hijo<QCheckBox>(f, "chkCopropiedadAdquiriente");
    // Ticked before anyone is added, because it is what lets the second acquirer in and enables
    // the percentage box.
    copro->setChecked(true);
    EXPECT_TRUE(hijo<QLineEdit>(f, "tdbPorcentajeAdquiriente")->isEnabled());
    persona("Adquiriente", "ANA", "PEPA800101AB1");
    persona("Adquiriente", "LUIS", "PEPL800101AB1");
    // With two acquirers in the grid the option cannot be withdrawn: the form reports it and ticks
    // the box again.
    copro->setChecked(false);
    EXPECT_EQ(ultimo(), t("Ya se ha ingresado más de un Adquiriente."));
    EXPECT_TRUE(copro->isChecked());

    // Aceptar with no property: the first thing missing is named.
    hijo<QLineEdit>(f, "txtNumInstNotarial")->setText(t("1234"));
    // The notary's data is completed first, so that the missing property is the first thing
    // Aceptar has to complain about.
    hijo<QLineEdit>(f, "txtCURP")->setText(t("AAAA800101HDFLRN09"));
    hijo<QLineEdit>(f, "txtNumNotaria")->setText(t("12"));
    hijo<QComboBox>(f, "txtEntidadFederativa")->setCurrentText(t("CIUDAD DE MEXICO"));
    pulsa(f, "cmdAceptar");
    EXPECT_EQ(ultimo(), t("No se han insertado partidas de Inmuebles."));
    // The refusal also marks the box where the missing entry starts, with the colour for required
    // fields.
    EXPECT_EQ(shell::ui::fondo(hijo<QComboBox>(f, "txtTipoInmueble")), shell::ui::kAmarilloRequerido);

    hijo<QComboBox>(f, "txtTipoInmueble")->setCurrentText(t("Casa habitación"));
    hijo<QLineEdit>(f, "txtCalle")->setText(t("Insurgentes"));
    hijo<QLineEdit>(f, "txtMunicipio")->setText(t("Cuauhtémoc"));
    hijo<QLineEdit>(f, "txtCodigoPostal")->setText(t("06700"));
    hijo<QComboBox>(f, "txtEstado")->setCurrentText(t("CIUDAD DE MEXICO"));
    pulsa(f, "cmdAgregaInmueble");
    EXPECT_EQ(hijo<GridLista>(f, "MSFGInmuebles")->rowCount(), 1);
    EXPECT_EQ(hijo<QComboBox>(f, "txtPais")->currentText(), t("México")) << "the country stays for the next";
    // The property was all that was missing, so this second attempt stores and closes.
    pulsa(f, "cmdAceptar");
    EXPECT_TRUE(f.isNull());
    auto staged = CargaTempNotarios(db(), enlace.clave);
    // Two conditions: the read succeeded, and it found a staged record. The dereferences below
    // need both.
    ASSERT_TRUE(staged.ok() && staged->has_value());
    EXPECT_EQ((*staged)->adquirientes.personas.size(), 2);
    EXPECT_TRUE((*staged)->adquirientes.copropiedad);

    QPointer<frmNotariosPublicos> otra = abre<frmNotariosPublicos>();
    EXPECT_EQ(hijo<GridLista>(otra, "MSFGAdquirientes")->rowCount(), 2);
    EXPECT_TRUE(hijo<QCheckBox>(otra, "chkCopropiedadAdquiriente")->isChecked());
    EXPECT_EQ(otra->folioTemp(), 1);
    delete otra;
}

// A state outside the catalog must keep the form open and stage nothing. Correcting only that box
// is then enough to store.
TEST_P(FormasComplementoTest, constructionServicesRefuseAStateOutsideTheCatalog)
{
    QPointer<frmServParConstruccion> f = abre<frmServParConstruccion>();
    EXPECT_EQ(hijo<QComboBox>(f, "TxtImbEstado")->count(), 2);
    hijo<QLineEdit>(f, "txtNumPerLicoAut")->setText(t("LIC-77"));
    hijo<QLineEdit>(f, "txtImbDireccion")->setText(t("JUAREZ"));
    hijo<QLineEdit>(f, "TxtImbMunicipio")->setText(t("TOLUCA"));
    hijo<QLineEdit>(f, "TxtImbCodigoPostal")->setText(t("50000"));
    // The box is editable, so the text stays in it although no entry matches. That puts the
    // decision on the store button.
    hijo<QComboBox>(f, "TxtImbEstado")->setCurrentText(t("EDOMEX"));
    pulsa(f, "cmdAlmacenar");
    EXPECT_EQ(ultimo(), t("El Estado no es válido."));
    EXPECT_FALSE(f.isNull());
    // If the query itself fails, valueOr(true) makes the expectation fail too, so an error cannot
    // pass for an empty table.
    EXPECT_FALSE(hayStaging(db(), t("TEMP_REGSPCONSTRUCCION"), enlace.clave).valueOr(true));
    hijo<QComboBox>(f, "TxtImbEstado")->setCurrentText(t("MEXICO"));
    pulsa(f, "cmdAlmacenar");
    EXPECT_TRUE(f.isNull());
    auto staged = CargaTempSPConstruccion(db(), enlace.clave);
    ASSERT_TRUE(staged.ok() && staged->has_value());
    EXPECT_EQ((*staged)->estado, t("MEXICO"));
    QPointer<frmServParConstruccion> otra = abre<frmServParConstruccion>();
    EXPECT_EQ(hijo<QLineEdit>(otra, "txtNumPerLicoAut")->text(), t("LIC-77")) << "reloaded";
    delete otra;
}

// The catalog boxes of the complement forms typed as an office types, each left with Enter: the entry
// the text names, in any case or accent, by the start of its name, is what is kept; a text that
// names none stays on screen and is refused in the form's own words.
TEST_P(FormasComplementoTest, theCatalogBoxesKeepTheEntryTheOfficeTyped)
{
    // Real key events are sent, so the box's own handling of typing and Enter takes part.
    // Selecting everything first makes the typed text replace what the box already shows, such as
    // a state reloaded from staging.
    const auto escribe = [](QComboBox *c, const char *texto) {
        c->lineEdit()->selectAll();
        testsupport::teclea(c->lineEdit(), t(texto));
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
    };
    // The accepted texts differ from the catalog in case, accent or length: "Ciudad" is enough
    // because only one state starts with it.
    const struct {
        const char *tecleado;
        const char *guardado; // nullptr: refused
    } estados[] = {
        {"mexico", "MEXICO"},
        {"ciudad de méxico", "CIUDAD DE MEXICO"},
        {"Ciudad", "CIUDAD DE MEXICO"},
        {"EDOMEX", nullptr},
    };
    for (const auto &c : estados) {
        SCOPED_TRACE(c.tecleado);
        // Messages from the earlier case are dropped, so ultimo() speaks only of this one.
        sink.messages.clear();
        // Staging is not cleared between cases, so from the second on the form finds the record of
        // the case before under the same key. Every box is therefore filled again.
        QPointer<frmServParConstruccion> f = abre<frmServParConstruccion>();
        hijo<QLineEdit>(f, "txtNumPerLicoAut")->setText(t("LIC-77"));
        hijo<QLineEdit>(f, "txtImbDireccion")->setText(t("JUAREZ"));
        hijo<QLineEdit>(f, "TxtImbMunicipio")->setText(t("TOLUCA"));
        hijo<QLineEdit>(f, "TxtImbCodigoPostal")->setText(t("50000"));
        escribe(hijo<QComboBox>(f, "TxtImbEstado"), c.tecleado);
        pulsa(f, "cmdAlmacenar");
        if (c.guardado) {
            EXPECT_TRUE(f.isNull()) << ultimo().toStdString();
            auto staged = CargaTempSPConstruccion(db(), enlace.clave);
            ASSERT_TRUE(staged.ok() && staged->has_value());
            EXPECT_EQ((*staged)->estado, t(c.guardado));
        } else {
            EXPECT_EQ(ultimo(), t("El Estado no es válido."));
            // The lines after this use the form and then delete it, so it has to be still open.
            ASSERT_FALSE(f.isNull());
            EXPECT_EQ(hijo<QComboBox>(f, "TxtImbEstado")->currentText(), t(c.tecleado));
            delete f;
        }
    }

    // A property of the notaries' complement: its type, state and country as typed.
    QPointer<frmNotariosPublicos> n = abre<frmNotariosPublicos>();
    // The grid must receive the catalog's own spelling, "Casa habitación", not the one typed. The
    // state and the country below are held to the same rule.
    escribe(hijo<QComboBox>(n, "txtTipoInmueble"), "casa habitacion");
    hijo<QLineEdit>(n, "txtCalle")->setText(t("Insurgentes"));
    hijo<QLineEdit>(n, "txtMunicipio")->setText(t("Cuauhtémoc"));
    hijo<QLineEdit>(n, "txtCodigoPostal")->setText(t("06700"));
    escribe(hijo<QComboBox>(n, "txtEstado"), "ciudad de mexico");
    escribe(hijo<QComboBox>(n, "txtPais"), "MEXICO");
    // Cleared just before the click, so an empty list afterwards means the property was accepted
    // without complaint.
    sink.messages.clear();
    pulsa(n, "cmdAgregaInmueble");
    EXPECT_TRUE(sink.messages.isEmpty()) << ultimo().toStdString();
    ASSERT_EQ(hijo<GridLista>(n, "MSFGInmuebles")->rowCount(), 1);
    // Columns 0, 9 and 10 hold the type, the state and the country. value() gives an empty text
    // for a column that is not there, so a short row fails the comparison instead of stopping the
    // program.
    const QStringList fila = hijo<GridLista>(n, "MSFGInmuebles")->fila(0);
    EXPECT_EQ(fila.value(0), t("Casa habitación"));
    EXPECT_EQ(fila.value(9), t("CIUDAD DE MEXICO"));
    EXPECT_EQ(fila.value(10), t("México"));
    delete n;
}

TEST_P(FormasComplementoTest, cancellingEducationOrElectoralDropsWhatTheyStaged)
{
    // The records are staged directly, not through the forms, so each form has something to load
    // on opening and to drop on cancelling.
    ASSERT_TRUE(GuardaTempIEDU(db(), enlace.clave,
                               {t("1.0"), t("MARIA"), t("LODM100101MDFPZR09"), t("Primaria"), t("RVOE"), {}})
                    .ok());
    ASSERT_TRUE(GuardaTempINE(db(), enlace.clave, {t("Ordinario"), t("Ejecutivo Nacional"), {}, {}}).ok());
    // A record of another capture, which must survive both cancellations. The namespace is written
    // out because a braced key has no type through which the function could be found.
    ASSERT_TRUE(complements::GuardaTempIEDU(
                    db(), {t("CAJA2"), t("otra")},
                    {t("1.0"), t("JUAN"), t("LODM100101MDFPZR09"), t("Primaria"), t("RVOE"), {}})
                    .ok());
    QPointer<complements::ui::frmComplementoIEDU> iedu = abre<complements::ui::frmComplementoIEDU>();
    EXPECT_EQ(hijo<QLineEdit>(iedu, "txtNombreAlumno")->text(), t("MARIA"));
    pulsa(iedu, "cmdCancelar");
    QPointer<complements::ui::frmComplementoINE> ine = abre<complements::ui::frmComplementoINE>();
    EXPECT_EQ(hijo<QComboBox>(ine, "cmbTipoComite")->currentText(), t("Ejecutivo Nacional"));
    pulsa(ine, "cmdCancelar");
    EXPECT_TRUE(iedu.isNull() && ine.isNull());
    // One call for each cancelled form.
    EXPECT_EQ(quitados, 2);
    EXPECT_FALSE(hayStaging(db(), t("TEMP_REGIEDU"), enlace.clave).valueOr(true));
    EXPECT_FALSE(hayStaging(db(), t("TEMP_REGINE"), enlace.clave).valueOr(true));
    // Here the row must exist, so the fallback is false: a failed query counts as a missing row
    // and fails the check.
    EXPECT_TRUE(complements::hayStaging(db(), t("TEMP_REGIEDU"), {t("CAJA2"), t("otra")}).valueOr(false));
}

// The capture's lines become the goods; their dollars follow the dollar's exchange rate, which
// only a receipt in dollars knows: a receipt in pesos asks for it rather than take 1.
TEST_P(FormasComplementoTest, foreignTradeStartsFromTheCapturesLines)
{
    // Set before the form is opened, since the goods must already be in its grid when the test
    // first looks. Each pair is an identifier and an amount in the receipt's currency.
    enlace.partidas = [] {
        return QList<QPair<QString, platform::Decimal>>{{t("RENTA-01"), d("1000")}, {t("SERV"), d("750")}};
    };
    const struct Caso {
        const char *moneda;
        const char *tipoDocumento;
        const char *tipoEscrito; // typed by the operator ("" none)
        const char *tipoUsd;     // the dollar's rate the form shows
        const char *dolares[2];
        const char *total;
    } casos[] = {
        // 10,000 pesos at 20 pesos a dollar are 500 dollars, not 10,000.
        {"MXN", "1", "20", "20", {"50", "37.5"}, "87.5"},
        {"USD", "17.5", "", "17.5", {"1000", "750"}, "1750"},
    };
    // In pesos, 1000 / 20 = 50 and 750 / 20 = 37.5, together 87.5. In dollars the amounts are
    // taken as they are, 1000 + 750 = 1750, and 17.5 is only shown and stored as the rate.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.moneda);
        // Both lambdas refer to the current case and must be replaced before each form is opened,
        // or it would work with the currency of the case before.
        enlace.moneda = [&c] { return t(c.moneda); };
        enlace.tipoCambio = [&c] { return d(c.tipoDocumento); };
        QPointer<frmComercioExterior> f = abre<frmComercioExterior>();
        EXPECT_FALSE(hijo<QComboBox>(f, "cmbMtraslado")->isEnabled())
            << "an income voucher has no transfer motive";
        auto *tipo = hijo<QLineEdit>(f, "TDBNcambio");
        auto *total = hijo<QLineEdit>(f, "TDBNTUSD");
        // Filled in ahead of the first Aceptar, so that in the peso case the rate is what gets
        // refused and not the Incoterm.
        testsupport::entraYTeclea(hijo<QComboBox>(f, "txtIncoterm"), t("FOB"));
        // True when the text is not empty, which here is the peso case. The document's rate of 1
        // must not be taken for the dollar's, so rate and total start blank.
        if (*c.tipoEscrito) {
            EXPECT_TRUE(tipo->text().isEmpty()) << "no rate of 1 by default";
            EXPECT_TRUE(total->text().isEmpty());
            pulsa(f, "cmdAceptar");
            // The pointers tipo and total belong to the form, so the test can go on only if the
            // refusal left it open.
            ASSERT_FALSE(f.isNull());
            EXPECT_EQ(ultimo(), t("El Tipo de Cambio USD es requerido y debe ser mayor a cero."));
            // No Enter follows, so the total and the goods have to be recomputed while the rate is
            // being typed.
            QTest::keyClicks(tipo, t(c.tipoEscrito));
        }
        EXPECT_EQ(tipo->text(), t(c.tipoUsd));
        EXPECT_EQ(total->text(), t(c.total));
        auto *grid = hijo<GridLista>(f, "MSFlexMerc");
        ASSERT_EQ(grid->rowCount(), 2);
        // Column 5 holds the dollars of each good, in the order of the capture's lines.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(grid->item(i, 5)->text(), t(c.dolares[i])) << i;
        pulsa(f, "cmdAceptar");
        EXPECT_TRUE(f.isNull()) << ultimo().toStdString();
        auto staged = CargaTempCE(db(), enlace.clave);
        ASSERT_TRUE(staged.ok() && staged->has_value());
        ASSERT_EQ((*staged)->mercancias.size(), 2);
        EXPECT_EQ((*staged)->mercancias.at(0).valorDolares, d(c.dolares[0]));
        EXPECT_EQ((*staged)->totalUSD, d(c.total));
        EXPECT_EQ((*staged)->tipoCambioUSD, d(c.tipoUsd));
        EXPECT_EQ((*staged)->valor(t("INCOTERM")), t("FOB"));
        // Without this the next case would find the staged goods of this one under the same key.
        ASSERT_TRUE(BorraComplementos(db(), enlace.clave).ok());
    }
}

TEST_P(FormasComplementoTest, foreignTradeCapturesVersion20)
{
    // A staged capture of the earlier version: its version does not come back to the form.
    complements::DatosCE anterior;
    // The header carries two fields the form no longer shows, and no goods, so the single good
    // expected at the end is the one added below.
    anterior.encabezado = {
        {t("VERSION"), t("1.1")},        {t("TIPOOPERACION"), t("2")},          {t("SUBDIVISION"), t("0")},
        {t("ECALLE"), t("AV. REFORMA")}, {t("EESTADO"), t("CIUDAD DE MEXICO")}, {t("EPAIS"), t("MEXICO")},
        {t("ECODIGOPOSTAL"), t("06600")}};
    ASSERT_TRUE(GuardaTempCE(db(), enlace.clave, anterior).ok());
    QPointer<frmComercioExterior> f = abre<frmComercioExterior>();
    for (const char *fuera : {"cmbTipoOperacion", "cmbSubdivision"})
        EXPECT_EQ(f->findChild<QWidget *>(QString::fromLatin1(fuera)), nullptr) << fuera << " is not in 2.0";
    auto *version = hijo<QLineEdit>(f, "txtVersion");
    EXPECT_EQ(version->text(), t("2.0"));
    EXPECT_TRUE(version->isReadOnly());

    // A good with the decimals 2.0 takes: six in the unit value, four in the dollars.
    hijo<QLineEdit>(f, "txtNoIdentificacion")->setText(t("RENTA-01"));
    hijo<QLineEdit>(f, "txtUnidadAduana")->setText(t("06"));
    hijo<QLineEdit>(f, "txtCantidadAduana")->setText(t("1"));
    // The figures match 1000 pesos at 17.5: 57.142857 to six decimals, 57.1429 to four for the
    // dollars, and 57.14 for the total.
    hijo<QLineEdit>(f, "txtValorUnitarioAduana")->setText(t("57.142857"));
    hijo<QLineEdit>(f, "txtValorDolares")->setText(t("57.1429"));
    pulsa(f, "cmdAgregaMercancia");
    hijo<QLineEdit>(f, "txtClaveDePedimento")->setText(t("A1"));
    testsupport::entraYTeclea(hijo<QComboBox>(f, "txtIncoterm"), t("FOB"));
    hijo<QLineEdit>(f, "TDBNcambio")->setText(t("17.5"));
    hijo<QLineEdit>(f, "TDBNTUSD")->setText(t("57.14"));
    pulsa(f, "cmdAceptar");
    EXPECT_TRUE(f.isNull()) << ultimo().toStdString();
    auto staged = CargaTempCE(db(), enlace.clave);
    ASSERT_TRUE(staged.ok() && staged->has_value());
    EXPECT_EQ((*staged)->valor(t("VERSION")), t("2.0"));
    // It was staged as "2" above, so an empty value proves that the old field was not carried
    // through the form.
    EXPECT_TRUE((*staged)->valor(t("TIPOOPERACION")).isEmpty());
    ASSERT_EQ((*staged)->mercancias.size(), 1);
    // Compared with all their decimals, so rounding anywhere between the box and staging would
    // show.
    EXPECT_EQ((*staged)->mercancias.first().valorUnitarioAduana, d("57.142857"));
    EXPECT_EQ((*staged)->mercancias.first().valorDolares, d("57.1429"));
}

// The Incoterm is the one catalog box: what names an entry is staged by its key, what names none is
// refused by the form itself, naming the field, and nothing is staged.
TEST_P(FormasComplementoTest, foreignTradeTakesTheIncotermItsCatalogNames)
{
    // Case does not matter, and the key, the start of a description or both joined by a dash will
    // do. "franco" fits two entries, "CI" is only part of a key, and "Franko" fits nothing, so all
    // three are refused.
    const struct {
        const char *tecleado;
        const char *clave; // "" refused
    } casos[] = {
        {"CIF", "CIF"}, {"cif", "CIF"}, {"franco a bordo", "FOB"}, {"fob - franco a bordo", "FOB"},
        {"franco", ""}, // FOB and FCA
        {"CI", ""},     {"XYZ", ""},    {"Franko a bordo", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tecleado);
        QPointer<frmComercioExterior> f = abre<frmComercioExterior>();
        hijo<QLineEdit>(f, "txtNoIdentificacion")->setText(t("RENTA-01"));
        hijo<QLineEdit>(f, "txtValorDolares")->setText(t("57.14"));
        // The good, the rate and the total are all supplied, which leaves the Incoterm as the only
        // thing Aceptar can object to.
        pulsa(f, "cmdAgregaMercancia");
        hijo<QLineEdit>(f, "TDBNcambio")->setText(t("17.5"));
        hijo<QLineEdit>(f, "TDBNTUSD")->setText(t("57.14"));
        auto *incoterm = hijo<QComboBox>(f, "txtIncoterm");
        // Typed over an entry the box shows: the text entered is chosen, and what is typed replaces it.
        incoterm->setCurrentIndex(incoterm->count() - 1);
        // An empty entry would leave nothing to type over, and the case would no longer test the
        // replacement.
        ASSERT_FALSE(incoterm->currentText().isEmpty());
        testsupport::entraYTeclea(incoterm, t(c.tecleado), true);
        sink.messages.clear();
        pulsa(f, "cmdAceptar");
        auto staged = CargaTempCE(db(), enlace.clave);
        ASSERT_TRUE(staged.ok());
        if (*c.clave) {
            EXPECT_TRUE(f.isNull()) << ultimo().toStdString();
            ASSERT_TRUE(staged->has_value());
            EXPECT_EQ((*staged)->valor(t("INCOTERM")), t(c.clave));
            // Removed so that the next case starts with nothing staged. The refused cases depend
            // on it, because they expect to find no record at all.
            ASSERT_TRUE(BorraComplementos(db(), enlace.clave).ok());
            continue;
        }
        ASSERT_FALSE(f.isNull());
        // The entry chosen before typing must be let go. If its index remained, the key of an
        // Incoterm the operator had overwritten could be stored.
        EXPECT_EQ(incoterm->currentIndex(), -1);
        // The message names the field and quotes the text exactly as typed, so the operator sees
        // what was refused.
        EXPECT_EQ(ultimo(), t("El campo Incoterm no es válido: \"%1\" no está en la lista; elija uno de la "
                              "lista.")
                                .arg(t(c.tecleado)));
        EXPECT_FALSE(staged->has_value());
        // A refused form stays open, so the test deletes it before the next case opens its own.
        delete f;
    }
}
