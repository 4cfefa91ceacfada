// The capture form's hand-overs through the program's own forms: a complement captured in its
// form is saved with the receipt and written into its string and stamped file; the foreign-trade
// question; the Liverpool addendum staged under the capture and moved at the save; the issuer's
// legends.

#include "FormaCaptura.h"
#include "addenda/Liverpool.h"
#include "addenda/ui/frmAddendaLiverpool.h"
#include "complements/Complementos.h"
#include "complements/ui/FormaComplemento.h"
#include "shell/ui/Formularios.h"
#include "support/ContextoForma.h"
#include "support/Literales.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QPointer>
#include <QToolButton>

namespace complements::ui {
// Declared by hand, so the signature has to match the definition in the complements' library, or
// the test stops linking.
void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e);
}
namespace addenda::ui {
// It has the same name and signature as the complements' function, which is why SetUp calls both
// with their namespace.
void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e);
}

using capture::TipoLeyenda;
using platform::Answer;
using pruebacaptura::d;
using testsupport::hijo;

namespace {

using testsupport::t;

// Opens the capture form with the real complement and addendum forms behind it. A test picks a
// form from one of the capture's lists, fills and closes it, then generates the receipt and looks
// at the tables, the original string and the stamped file.
class ModulosCapturaTest : public pruebacaptura::frmFacturarTest {
protected:
    // The base set-up runs first because the context and the database come from it. When it skips
    // or fails, the rest would work on a fixture that is not ready, so this returns at once.
    void SetUp() override
    {
        frmFacturarTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(t("INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES ('MEX', 'México')"));
        // The program's own registration of the complement and addendum forms.
        const shell::ui::EntornoFormularios entorno{*ctx, {}, nullptr};
        // Both registrations fill the same map, so one lookup by name serves complements and
        // addenda alike.
        complements::ui::registraFormularios(formas, entorno);
        addenda::ui::registraFormularios(formas, entorno);
        // The first function opens a form by name and the second tells whether the name is
        // registered. An unknown name yields an empty creator from the map, so it is tested before
        // the call and the capture gets null. The form is shown here because elige() passes over
        // hidden widgets.
        modulos = {[this](const QString &nombre) -> QWidget * {
                       abiertas << nombre;
                       const auto crea = formas.value(nombre);
                       QWidget *w = crea ? crea() : nullptr;
                       if (w)
                           w->show();
                       return w;
                   },
                   [this](const QString &nombre) { return formas.contains(nombre); }, nullptr};
        // The form has to be opened again now: the one from the base set-up was built before these
        // modules were filled in.
        reabre(modulos);
    }

    // Chooses an entry as the operator would and returns the form that opens. Setting the text
    // does not emit activated(), which Qt keeps for a user's choice, so it is emitted by hand. The
    // result is the first visible top-level window of type F, or null; an earlier form of that
    // type must be closed first, or it could be the one returned.
    template <typename F> F *elige(QComboBox *combo, const char *texto)
    {
        combo->setCurrentText(t(texto));
        emit combo->activated(combo->currentIndex());
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<F *>(w); f && !f->isHidden())
                return f;
        return nullptr;
    }
    QWidget *complemento(const char *texto)
    {
        // Clicked only when clear, since a second click would untick it and a test may call this
        // several times.
        if (!forma->chkComplemento->isChecked())
            forma->chkComplemento->click();
        // Searching by the base class lets one helper serve every complement whose form derives
        // from it.
        return elige<complements::ui::FormaComplemento>(forma->txtComplementos, texto);
    }
    static void pulsa(QWidget *f, const char *nombre)
    {
        hijo<QPushButton>(f, nombre)->click();
        // A test runs no event loop, so a form that closes itself with deleteLater() would stay
        // alive. Delivering the deferred deletions here lets a QPointer turn null at once; after
        // this call a plain pointer to the form may dangle.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A missing or null value converts to 0, so this suits counts and not a check that a row
    // exists with some value.
    int cuenta(const QString &sql, const QVariantList &p = {}) { return valor(sql, p).toInt(); }
    QString cadena(int folio)
    {
        return valor(t("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"), {folio})
            .toString();
    }
    // The file name is the series A followed by the folio, as in A1.xml. A file that cannot be
    // opened gives empty bytes, so the caller's content checks fail instead of reading garbage.
    QByteArray xml(int folio)
    {
        QFile f(carpeta.filePath(QStringLiteral("A%1.xml").arg(folio)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Generates and stamps with prepared answers in place of the real service. A failed ASSERT
    // leaves only this helper, so a test that must not go on afterwards checks HasFatalFailure()
    // itself.
    void genera()
    {
        forma->fijaClientesTimbrado({responde(), responde(), responde()});
        ASSERT_TRUE(forma->GenerarDocumento())
            << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
        ASSERT_TRUE(forma->TimbradoExitoso()) << sink.messages.last().text.toStdString();
    }

    shell::ui::Formularios formas;
    capture::ui::ModulosCaptura modulos;
    QStringList abiertas;
};
TELORINA_DB_TEST_SUITE(ModulosCapturaTest);

} // namespace

// Follows one local tax from its form to the file: the two lines add up to 3,500.00, 2 % of that
// is 70.00, and the capture's total goes from 3,710.00 to 3,780.00.
TEST_P(ModulosCapturaTest, localTaxesCapturedInTheirFormReachTheTotalTheStringAndTheStampedFile)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    QPointer<QWidget> f = complemento("IMPLOCALES");
    ASSERT_TRUE(f) << "the local-taxes form opens linked to the capture";
    auto *tasa = hijo<QLineEdit>(f, "TDBNTasaTraslados");
    tasa->setText(t("2"));
    // setText() does not emit editingFinished(), and the amount is worked out on that signal, so
    // it is sent by hand.
    emit tasa->editingFinished();
    EXPECT_EQ(hijo<QLineEdit>(f, "TDBNImporteTraslado")->text(), t("70.00"))
        << "2 % of the capture's 3,500.00";
    hijo<QLineEdit>(f, "txtDescTraslados")->setText(t("ISH"));
    pulsa(f, "cmdAgregarTraslados");
    forma->chkComplemento->setFocus();
    foto("frmFacturar-complemento.png");
    // Pictures are saved only when the environment variable names a folder. This one has to come
    // before the store button, which destroys the form.
    if (const QString destino = QString::fromLocal8Bit(qgetenv("TELORINA_SHOTS")); !destino.isEmpty())
        f->grab().save(destino + t("/frmImpLocales-enlazado.png"));
    pulsa(f, "cmdAlmacenar");
    EXPECT_TRUE(f.isNull()) << "the form stored and closed";
    EXPECT_EQ(forma->detalle->totales().total, d("3780")) << "3,710.00 and the local tax";

    genera();
    // Read as text and then as a number, so the comparison does not depend on how many decimals
    // the database prints.
    EXPECT_EQ(valor(t("SELECT TOTAL FROM HONORARIOS WHERE FOLIO = 1")).toString().toDouble(), 3780.0);
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM IMPLOCALES WHERE SERIE = 'A' AND FOLIO = 1")), 1);
    // The rate typed as 2 goes into the string with two decimals, like the amount.
    EXPECT_TRUE(cadena(1).contains(t("|ISH|2.00|70.00|"))) << cadena(1).toStdString();
    const QByteArray archivo = xml(1);
    EXPECT_TRUE(archivo.contains("implocal:ImpuestosLocales")) << archivo.left(400).constData();
    // The file and the string saved in the database are checked together, so a difference between
    // them would show as well as a malformed file.
    const auto check = pruebacfdi::satCheck(carpeta.filePath(t("A1.xml")), cadena(1));
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM TEMP_IMPLOCALES")), 0) << "the reset discards the staging";
}

TEST_P(ModulosCapturaTest, aPreviewThenAGenerationKeepsTheComplementOnceAndTheResetClosesItsForm)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    QPointer<QWidget> f = complemento("IMPLOCALES");
    ASSERT_TRUE(f);
    hijo<QLineEdit>(f, "txtDescTraslados")->setText(t("ISH"));
    auto *tasa = hijo<QLineEdit>(f, "TDBNTasaTraslados");
    tasa->setText(t("2"));
    emit tasa->editingFinished();
    pulsa(f, "cmdAgregarTraslados");
    pulsa(f, "cmdAlmacenar");
    // The preview goes through the document without saving a receipt. It must leave the staged
    // rows in place, because the generation below still needs them.
    ASSERT_TRUE(forma->VistaPrevia());
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM HONORARIOS")), 0);
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM TEMP_IMPLOCALES")), 1) << "the preview leaves the staging";

    // This second form is left open on purpose, so that the generation's reset finds one still
    // linked to the capture.
    QPointer<QWidget> otra = complemento("IMPLOCALES");
    ASSERT_TRUE(otra);
    EXPECT_EQ(hijo<complements::ui::GridLista>(otra, "MSFGImpLocales")->rowCount(), 1)
        << "opened again, the form shows what the capture staged";
    genera();
    // genera() does not deliver deferred deletions, so without this the closed form would still
    // exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(otra.isNull()) << "a form linked to the generated capture does not outlive it";
    // One row shows that neither the preview nor reopening the form saved the tax a second time.
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM IMPLOCALES")), 1);
}

TEST_P(ModulosCapturaTest, electoralCancelDropsTheComplementFromTheCapture)
{
    QPointer<QWidget> f = complemento("INE");
    ASSERT_TRUE(f);
    // The choice stays in the list while the form is open, so the empty text after the click comes
    // from the cancel button.
    EXPECT_EQ(forma->txtComplementos->currentText(), t("INE"));
    pulsa(f, "cmdCancelar");
    EXPECT_TRUE(forma->txtComplementos->currentText().isEmpty());
}

// The capture asks whether to edit staged data only when the rows carry its own key. The test
// opens the form once with another key's rows and twice with its own, giving each answer once.
TEST_P(ModulosCapturaTest, foreignTradeAsksOnlyAboutThisCapturesStagedData)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->tdbTipoCambio->setText(t("1"));
    // Staged rows belong to a pair, the user and the capture's identifier; both must match for the
    // data to count as this capture's.
    const complements::ClaveCaptura propia{ctx->UsuarioActual, forma->detalle->partidas().captura()};
    // Writes one staged row under the given key directly, without a form. The remarks are the mark
    // by which the test later tells whose data a form has loaded.
    const auto guarda = [this](const complements::ClaveCaptura &clave, const char *observaciones) {
        ASSERT_TRUE(complements::staging::reemplaza(
                        db(), t("TEMP_COMERCIOEXTERIOR"), clave,
                        {{{t("VERSION"), t("1.1")}, {t("OBSERVACIONES"), t(observaciones)}}})
                        .ok());
    };
    const auto pregunta = t("Tienes datos Guardados en este modulo, ¿Desea editarlo?");
    // Counts over all the messages so far, and the sink is not cleared in this test, so the count
    // accumulates: 0 after the first opening and 2 at the end.
    const auto preguntas = [this, &pregunta] {
        int n = 0;
        for (const auto &m : sink.messages)
            n += m.text == pregunta ? 1 : 0;
        return n;
    };

    // Another workstation's staged rows are not this capture's data: no question.
    guarda({t("CAJA2"), t("otra")}, "DE OTRA CAPTURA");
    QPointer<QWidget> f = complemento("COMERCIO EXTERIOR");
    ASSERT_TRUE(f);
    EXPECT_EQ(preguntas(), 0);
    EXPECT_NE(hijo<QLineEdit>(f, "txtObservaciones")->text(), t("DE OTRA CAPTURA"));
    EXPECT_EQ(hijo<QLineEdit>(f, "TDBNcambio")->text(), QString())
        << "a receipt in pesos asks the dollar's rate";
    f->close();
    // The form has to be gone before the next opening, so that complemento() can return only the
    // new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    struct Caso {
        Answer respuesta;
        const char *observaciones;
    };
    const Caso casos[] = {{Answer::Yes, "GUARDADO"}, {Answer::No, ""}};
    guarda(propia, "GUARDADO");
    for (const Caso &c : casos) {
        // The answer is set before the form is opened, because the question comes up while the
        // choice is being handled.
        sink.answers = {c.respuesta};
        QPointer<QWidget> g = complemento("COMERCIO EXTERIOR");
        ASSERT_TRUE(g);
        EXPECT_EQ(sink.messages.last().title, t("Comercio Exterior"));
        EXPECT_EQ(hijo<QLineEdit>(g, "txtObservaciones")->text(), t(c.observaciones))
            << "Yes reloads the staged data, No prepares the form from the document";
        // Closing without accepting leaves the staged row as it was, so the second round is asked
        // the same question again.
        g->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(preguntas(), 2);
}

// The foreign-trade road through the forms: the foreign customer brings its country into the
// capture by the catalog's key, the complement's form is filled from the capture, and a value the
// tax authority's schema refuses (an Incoterm outside its list) is named as the form labels it,
// with no folio taken; once mended, each good with its customs quantity, the receipt is stamped and
// its file passes the checks.
TEST_P(ModulosCapturaTest, foreignTradeThroughTheFormsNamesTheFieldTheSchemaRefuses)
{
    // The country is stored by its name and the state as Texas; the capture and the file have to
    // turn them into the keys USA and TX.
    inserta(t("CLIENTES"), {{t("RFC"), t("XEXX010101000")},
                            {t("CONTRIBUYENTE"), t("ACME INC")},
                            {t("DIRECCION"), t("MAIN ST 100")},
                            {t("ESTADO"), t("Texas")},
                            {t("PAIS"), t("Estados Unidos (los)")},
                            {t("CP"), t("73301")},
                            {t("REGIMENFISCALRECEPTOR"), t("616")}});
    // The form open until now was built before this customer existed.
    reabre(modulos);
    forma->txtRFC->setEditText(t("XEXX010101000"));
    // Setting the text alone brings nothing in: the customer's data are looked up when the box
    // loses the focus.
    foco(forma->txtRFC, QEvent::FocusOut);
    ASSERT_EQ(forma->txtPais->currentData().toString(), t("USA"));
    ASSERT_EQ(forma->txtResidenciaFiscal->currentData().toString(), t("USA"));
    forma->txtNumIdentificadorReceptor->setText(t("123456789"));
    forma->txtRegimenFiscalReceptor->setCurrentText(t("616"));
    forma->txtUsoCFDI->setCurrentText(t("G03 - Gastos en general"));
    forma->txtMetodoPago->setCurrentText(t("PUE"));
    forma->txtFormaPago->setCurrentText(t("03"));
    forma->txtMoneda->setCurrentText(t("MXN"));
    forma->tdbTipoCambio->setText(t("1"));
    forma->txtExportacion->setCurrentText(t("02"));
    forma->txtTipoDeComprobante->setCurrentText(t("I - Ingreso"));
    lineas();
    ASSERT_FALSE(HasFatalFailure());

    // The complement as the capture prepares it: one good per line, the dollars from the rate.
    QPointer<QWidget> f = complemento("COMERCIO EXTERIOR");
    ASSERT_TRUE(f);
    const std::pair<const char *, const char *> emisor[] = {{"txtECalle", "Av. Reforma"},
                                                            {"txtENumExterior", "10"},
                                                            {"txtEColonia", "Juárez"},
                                                            {"txtELocalidad", ""},
                                                            {"txtEReferencia", ""},
                                                            {"txtEMunicipio", "Cuauhtémoc"},
                                                            {"txtEEstado", "Ciudad de México"},
                                                            {"txtEPais", "México"},
                                                            {"txtECodigoPostal", "06600"}};
    // The issuer's address is typed in full, blanks included, so the result does not depend on
    // what the form brought from the set-up.
    for (const auto &[campo, texto] : emisor)
        hijo<QLineEdit>(f, campo)->setText(t(texto));
    // Without the Incoterm catalog imported the box has no list to judge by: the schema does.
    testsupport::entraYTeclea(hijo<QComboBox>(f, "txtIncoterm"), t("FOBX"));
    auto *cambio = hijo<QLineEdit>(f, "TDBNcambio");
    cambio->setText(t("17.5"));
    // setText() does not emit textEdited(), the signal of a user's typing, and the dollar amounts
    // are recalculated on it: 3,500 / 17.5 = 200.
    emit cambio->textEdited(cambio->text());
    ASSERT_EQ(hijo<QLineEdit>(f, "TDBNTUSD")->text(), t("200")) << "1,000 and 2,500 pesos at 17.5";
    // The form accepts FOBX and closes, so the refusal checked below comes from the generation.
    pulsa(f, "cmdAceptar");
    ASSERT_TRUE(f.isNull()) << testsupport::mensajes(sink);

    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    // Cleared so that the last message read below can only come from this generation.
    sink.messages.clear();
    EXPECT_FALSE(forma->GenerarDocumento());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text,
              t("El campo \"Incoterm\" de la Operación (Comercio Exterior) no es válido: el valor "
                "\"FOBX\" no es uno de los valores que admite el esquema del SAT."));
    EXPECT_FALSE(sink.messages.last().text.contains(t("cce20:"))) << "no XML names for the operator";
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM HONORARIOS")), 0) << "a refused receipt takes no folio";

    // Each good again with its customs quantity, then the receipt goes.
    sink.answers = {Answer::Yes};
    QPointer<QWidget> g = complemento("COMERCIO EXTERIOR");
    ASSERT_TRUE(g);
    testsupport::entraYTeclea(hijo<QComboBox>(g, "txtIncoterm"), t("FOB"));
    auto *mercancias = hijo<complements::ui::GridLista>(g, "MSFlexMerc");
    ASSERT_EQ(mercancias->rowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // Row 0 each time, because the rows below move up after a removal: two rows become one,
        // then none.
        mercancias->setCurrentCell(0, 0);
        pulsa(g, "cmdEliminaMercancia");
    }
    // The lines in dollars at 17.5: 1,000 gives 57.14 and 2,500 gives 142.86, which add up to the
    // 200.00 of the operation. With a quantity of 1, the unit value and the total value are the
    // same.
    for (const char *dolares : {"57.14", "142.86"}) {
        hijo<QLineEdit>(g, "txtNoIdentificacion")->setText(t("RENTA"));
        hijo<QLineEdit>(g, "txtCantidadAduana")->setText(t("1"));
        hijo<QLineEdit>(g, "txtValorUnitarioAduana")->setText(t(dolares));
        hijo<QLineEdit>(g, "txtValorDolares")->setText(t(dolares));
        pulsa(g, "cmdAgregaMercancia");
    }
    pulsa(g, "cmdAceptar");
    ASSERT_TRUE(g.isNull()) << testsupport::mensajes(sink);
    genera();
    const QByteArray archivo = xml(1);
    EXPECT_EQ(archivo.count("CantidadAduana=\"1\""), 2) << archivo.toStdString();
    EXPECT_TRUE(archivo.contains("Estado=\"TX\" Pais=\"USA\" CodigoPostal=\"73301\""))
        << archivo.toStdString();
    // The receipt's row keeps the catalog's key and not the name stored with the customer.
    EXPECT_EQ(valor(t("SELECT PAIS FROM HONORARIOS WHERE FOLIO = 1")).toString(), t("USA"));
    const auto check = pruebacfdi::satCheck(carpeta.filePath(t("A1.xml")), cadena(1));
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
}

TEST_P(ModulosCapturaTest, theLiverpoolAddendumIsStagedUnderTheCaptureAndMovedAtTheSave)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->chkAddenda->click();
    auto *f = elige<addenda::ui::frmAddendaLiverpool>(forma->txtTitulo, "LIVERPOOL");
    ASSERT_NE(f, nullptr);
    // Zero means that nothing has been staged yet; storing assigns the folio and hands it back to
    // the capture.
    EXPECT_EQ(f->FolioTemp, 0);
    hijo<QComboBox>(f, "cmbfac")->setCurrentIndex(0);
    hijo<QLineEdit>(f, "TxtOrden")->setText(t("OC-77"));
    hijo<QComboBox>(f, "CMBTOKEN")->setCurrentIndex(4);
    hijo<QLineEdit>(f, "TXTTOKEN")->setText(t("R1"));
    hijo<QLineEdit>(f, "TxtContraRecibo")->setText(t("CR-9"));
    hijo<QLineEdit>(f, "TxtCtoCompras")->setText(t("Compras 4"));
    // Typed short on purpose: the file and the string carry it filled with zeros on the left to 13
    // digits, 0000000000123.
    hijo<QLineEdit>(f, "TxtglnVendedor")->setText(t("123"));
    hijo<QLineEdit>(f, "Text1")->setText(t("V-55"));
    hijo<QComboBox>(f, "cmbgenerado")->setCurrentIndex(0);
    hijo<QComboBox>(f, "CmbTDes")->setCurrentIndex(4);
    hijo<QLineEdit>(f, "TDBNdesc")->setText(t("5"));
    hijo<QComboBox>(f, "CmbDescCGlobal")->setCurrentIndex(1);
    hijo<QLineEdit>(f, "TDBNdescglobal")->setText(t("12.5"));
    pulsa(f, "cmdGuardar");
    EXPECT_EQ(forma->FolioTempAddLiverpool(), 1);
    EXPECT_EQ(forma->Liverpool().orden, t("OC-77"));
    const QString staged = t("SELECT COUNT(*) FROM TEMP_ADDENDA WHERE CAPTURA = ? AND QUIEN = 'CAJA1'");
    // The number of rows depends on the receipt's lines: 39 and 8 are fixed and each line adds 24,
    // so two lines give 39 + 48 + 8 = 95.
    EXPECT_EQ(cuenta(staged, {forma->detalle->partidas().captura()}), 39 + 2 * 24 + 8);

    // Chosen again, the form gets the same folio, so storing again replaces the rows.
    auto *otra = elige<addenda::ui::frmAddendaLiverpool>(forma->txtTitulo, "LIVERPOOL");
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(otra->FolioTemp, 1);
    // Closed without storing, so the 95 staged rows remain as the first form left them.
    otra->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(forma->VistaPrevia());
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM TEMP_ADDENDA")), 95) << "the preview leaves the staging";
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM ADDENDA")), 0);

    genera();
    ASSERT_FALSE(HasFatalFailure());
    // The same 95 rows, now under the receipt's series and folio; the staging table must be empty
    // after the move.
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM ADDENDA WHERE SERIE = 'A' AND FOLIO = 1 AND "
                       "NOMBREADDENDA = 'LIVERPOOL'")),
              95);
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM TEMP_ADDENDA")), 0);
    EXPECT_EQ(forma->FolioTempAddLiverpool(), 0) << "the reset forgets the folio";
    EXPECT_TRUE(xml(1).contains("<detallista:gln>0000000000123</detallista:gln>"));
    EXPECT_TRUE(cadena(1).contains(t("|0000000000123|"))) << cadena(1).toStdString();
    const auto check = pruebacfdi::satCheck(carpeta.filePath(t("A1.xml")), cadena(1));
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
}

TEST_P(ModulosCapturaTest, theResetDiscardsOnlyThisCapturesLiverpoolRows)
{
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    // Staged directly for the same user under another capture identifier, so only the identifier
    // tells the two apart. It takes folio 1, and with no lines it leaves just the 47 fixed rows,
    // 39 + 8.
    ASSERT_TRUE(addenda::GuardaLiverpool(db(), {t("CAJA1"), t("otra-captura")}, 0, {}, {}).ok());
    forma->chkAddenda->click();
    auto *f = elige<addenda::ui::frmAddendaLiverpool>(forma->txtTitulo, "LIVERPOOL");
    ASSERT_NE(f, nullptr);
    for (const char *caja : {"TxtOrden", "TXTTOKEN", "TxtContraRecibo", "TxtCtoCompras", "TxtglnVendedor"})
        hijo<QLineEdit>(f, caja)->setText(t("X1"));
    for (const char *lista : {"cmbfac", "CMBTOKEN", "cmbgenerado", "CmbTDes"})
        hijo<QComboBox>(f, lista)->setCurrentIndex(0);
    pulsa(f, "cmdGuardar");
    EXPECT_EQ(forma->FolioTempAddLiverpool(), 2) << "one above the other capture's folio";
    // Reset without generating, as when a capture is abandoned: this capture's rows go and its
    // folio returns to 0, but nothing is moved to the final table.
    forma->LimpiaCaptura();
    EXPECT_EQ(forma->FolioTempAddLiverpool(), 0);
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM TEMP_ADDENDA WHERE FOLIO = 2")), 0);
    EXPECT_EQ(cuenta(t("SELECT COUNT(*) FROM TEMP_ADDENDA WHERE FOLIO = 1")), 47)
        << "the other workstation's capture keeps its rows";
}

TEST_P(ModulosCapturaTest, theIssuersLegendsAreSwitchedAndSavedWithTheReceipt)
{
    // Three legends are on and two off. SERVICIO has a text but its switch is 0, so the text must
    // not appear.
    ejecuta(t(
        "UPDATE VARSIS SET PAGARE = 1, PINTERES = 16, PPLAZO = '30', SERVICIO = 0, TSERVICIO = 'S', "
        "GARANTIA = 1, TGARANTIA = 'Garantia de 30 dias', PROMOCIONES = 0, CUPONES = 1, TCUPONES = 'Cupon'"));
    // The form takes the issuer's switches when it opens. The table of cases below holds pointers
    // to its check boxes, so it has to be built after this.
    reabre(modulos);
    struct Caso {
        QCheckBox *caja;
        TipoLeyenda tipo;
        bool habilitada;
        const char *leyenda;
    };
    // The promissory note's legend is made of two columns, the interest 16 and the term 30, joined
    // as 16/30; the others are the text as stored.
    const Caso casos[] = {
        {forma->chkPagare, TipoLeyenda::Pagare, true, "16/30"},
        {forma->chkServicio, TipoLeyenda::Servicio, false, ""},
        {forma->chkGarantia, TipoLeyenda::Garantia, true, "Garantia de 30 dias"},
        {forma->chkPromocion, TipoLeyenda::Promocion, false, ""},
        {forma->chkCupon, TipoLeyenda::Cupon, true, "Cupon"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caja->objectName().toStdString());
        EXPECT_EQ(c.caja->isEnabled(), c.habilitada);
        EXPECT_EQ(c.caja->isChecked(), c.habilitada);
        EXPECT_EQ(forma->Leyenda(c.tipo), t(c.leyenda));
    }
    forma->chkGarantia->click();
    EXPECT_EQ(forma->Leyenda(TipoLeyenda::Garantia), QString());
    forma->chkGarantia->click();
    EXPECT_EQ(forma->Leyenda(TipoLeyenda::Garantia), t("Garantia de 30 dias"))
        << "ticked again, it comes back";
    // Left cleared until the generation, so the saved row must have no coupon text although the
    // issuer has one set up.
    forma->chkCupon->click();

    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    genera();
    ASSERT_FALSE(HasFatalFailure());
    auto fila =
        db().query(t("SELECT PAGARE, SERVICIO, GARANTIA, PROMOCION, CUPON FROM HONORARIOS WHERE FOLIO = 1"));
    ASSERT_TRUE(fila.ok() && !fila->isEmpty());
    const auto &r = fila->first();
    EXPECT_EQ(r.text(t("PAGARE")), t("16/30"));
    EXPECT_EQ(r.text(t("SERVICIO")), QString());
    EXPECT_EQ(r.text(t("GARANTIA")), t("Garantia de 30 dias"));
    EXPECT_EQ(r.text(t("PROMOCION")), QString());
    EXPECT_EQ(r.text(t("CUPON")), QString()) << "its switch was cleared";
    // The reset goes back to the issuer's configuration and not to the operator's last choice.
    EXPECT_TRUE(forma->chkCupon->isChecked()) << "the reset switches it on again";
}

TEST_P(ModulosCapturaTest, everyPanelOpensFoldedAndItsToggleFoldsOnlyItself)
{
    const std::pair<const char *, const char *> paneles[] = {
        {"frameDatosCliente", "cmdVerDatosCliente"},  {"frameRelacionados", "cmdVerCompRelacionados"},
        {"frameAddendas", "cmdVerAddenda"},           {"frameComplementos", "cmdVerComplemento"},
        {"frameImpuestos", "cmdVerDetalleImpuestos"},
    };
    // Reads the state of the five panels in the table's order. Comparing the whole list shows a
    // toggle that also moves another panel, which a check of one panel would miss.
    const auto estados = [this, &paneles] {
        QList<bool> out;
        for (const auto &[panel, boton] : paneles)
            out << hijo<capture::ui::PanelPlegable>(forma.get(), panel)->plegado();
        return out;
    };
    const QList<bool> todos(5, true);
    EXPECT_EQ(estados(), todos);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(paneles[i].first);
        auto *boton = hijo<QToolButton>(forma.get(), paneles[i].second);
        boton->click();
        QList<bool> esperado = todos;
        esperado[i] = false;
        EXPECT_EQ(estados(), esperado);
        // Folded again before the next round, so each one starts with all five folded and expects
        // a single difference.
        boton->click();
        EXPECT_EQ(estados(), todos);
    }
    forma->TabControl->setCurrentIndex(1);
    foto("frmFacturar-detalle-plegado.png");
    // This panel stays unfolded on purpose: the reset below must not fold it.
    hijo<QToolButton>(forma.get(), "cmdVerDetalleImpuestos")->click();
    foto("frmFacturar-detalle.png");
    forma->LimpiaCaptura();
    EXPECT_FALSE(forma->detalle->frameImpuestos->plegado()) << "the reset leaves the panels as they are";
}
