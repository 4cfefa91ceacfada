// The capture form's catalog boxes as an office types into them: what names an entry chooses it,
// what names none or several is refused before the folio, naming the field. A customer chosen
// after another brings his own country, residence, tax number, regime and payment form, on screen
// and into the stamped file.

#include "CajasEncabezado.h"
#include "capture/ValidaDocumento.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "support/CasoCajaCatalogo.h"

#include <QAbstractItemView>

using testsupport::hijo;

namespace cajascaptura {

using pruebacaptura::u;

class CajasCapturaTest : public pruebacaptura::CajasEncabezado {
protected:
    // Names as the catalogs have them, and neighbours sharing their first letters.
    std::vector<const char *> catalogos() const override
    {
        return {
            "UPDATE CAT_MONEDA SET DESCRIPCION = 'Peso Mexicano' WHERE C_MONEDA = 'MXN'",
            "UPDATE CAT_MONEDA SET DESCRIPCION = 'Dólar americano' WHERE C_MONEDA = 'USD'",
            "INSERT INTO CAT_MONEDA (C_MONEDA, DESCRIPCION, DECIMALES) VALUES ('CAD', 'Dólar canadiense', "
            "2)",
            "UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Efectivo' WHERE C_FORMAPAGO = '01'",
            "UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Transferencia electrónica de fondos' WHERE C_FORMAPAGO "
            "= '03'",
            "UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Por definir' WHERE C_FORMAPAGO = '99'",
            "UPDATE CAT_METODOPAGO SET DESCRIPCION = 'Pago en una sola exhibición' WHERE C_METODOPAGO = "
            "'PUE'",
            "UPDATE CAT_METODOPAGO SET DESCRIPCION = 'Pago en parcialidades o diferido' WHERE C_METODOPAGO "
            "= "
            "'PPD'",
            "UPDATE CAT_REGIMENFISCAL SET DESCRIPCION = 'Sin obligaciones fiscales' WHERE C_REGIMENFISCAL = "
            "'616'",
            "UPDATE CAT_EXPORTACION SET DESCRIPCION = 'Definitiva con clave A1' WHERE C_EXPORTACION = '02'",
            "INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('S01', 'Sin efectos fiscales')",
            // The use of a domestic receipt narrows the regimes to its own.
            "UPDATE CAT_USOCFDI SET C_REGIMENFISCALRECEPTOR = '601' WHERE C_USOCFDI = 'G03'",
            "INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES ('EST', 'Estonia'), ('UKR', 'Ucrania'), "
            "('GBR', "
            "'Reino Unido (el)'), ('GRD', 'Granada'), ('KOR', 'Corea (la República de)'), ('PRK', 'Corea "
            "(la "
            "República Popular Democrática de)')",
            "INSERT INTO CAT_MONEDA (C_MONEDA, DESCRIPCION, DECIMALES) VALUES ('MNT', 'Tugrik', 2)",
            "INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('D01', 'Honorarios médicos, dentales "
            "y "
            "gastos hospitalarios.'), ('D10', 'Pagos por servicios educativos (colegiaturas).')",
            "UPDATE CAT_REGIMENFISCAL SET DESCRIPCION = 'General de Ley Personas Morales' WHERE "
            "C_REGIMENFISCAL = '601'",
            "INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES ('603', 'Personas Morales "
            "con Fines no Lucrativos')",
            "UPDATE CAT_EXPORTACION SET DESCRIPCION = 'No aplica' WHERE C_EXPORTACION = '01'"};
    }

    // The key the box holds: its chosen entry's, shown whole; "" when it holds none.
    static QString clave(const QComboBox *c)
    {
        const int i = c->currentIndex();
        if (i < 0 || c->currentText() != c->itemText(i))
            return QString();
        const QString dato = c->itemData(i).toString();
        return dato.isEmpty() ? capture::clave(c->itemText(i)) : dato;
    }
};
TELORINA_DB_TEST_SUITE(CajasCapturaTest);

TEST_P(CajasCapturaTest, everyCatalogBoxTakesAnEntryOrIsRefusedBeforeTheFolio)
{
    // Each box is entered with a click at the end of what it shows, typed into and left with Enter.
    using Caso = testsupport::CasoCajaCatalogo;
    const Caso casos[] = {
        {"txtMoneda", "USD", "USD", ""},
        {"txtMoneda", "usd", "USD", ""},
        {"txtMoneda", "mxn", "MXN", ""},
        {"txtMoneda", "Dólar americano", "USD", ""},
        {"txtMoneda", "dolar americano", "USD", ""},
        {"txtMoneda", "Dólar", "", "La Moneda no es Válido."}, // the American and the Canadian
        {"txtMoneda", "MN", "", "La Moneda no es Válido."},    // the beginning of MNT
        {"txtMoneda", "XYZ", "", "La Moneda no es Válido."},
        {"txtMoneda", "MXN - Peso MexicanoUSD", "", "La Moneda no es Válido."},
        {"txtFormaPago", "03", "03", ""},
        {"txtFormaPago", "EFECTIVO", "01", ""},
        {"txtFormaPago", "transferencia", "03", ""},
        {"txtFormaPago", "transferencia electronica de fondos", "03", ""},
        {"txtFormaPago", "0", "", "La Forma de Pago no es Válido."},
        {"txtFormaPago", "XYZ", "", "La Forma de Pago no es Válido."},
        {"txtMetodoPago", "PPD", "PPD", ""},
        {"txtMetodoPago", "PAGO EN PARCIALIDADES O DIFERIDO", "PPD", ""},
        {"txtMetodoPago", "PAGO", "", "El Metodo de Pago no es Válido."},
        {"txtMetodoPago", "PU", "", "El Metodo de Pago no es Válido."},
        {"txtRegimenFiscalReceptor", "616", "616", ""},
        {"txtRegimenFiscalReceptor", "sin obligaciones", "616", ""},
        {"txtRegimenFiscalReceptor", "personas morales", "", "RegimenFiscalReceptor"}, // 601 and 603
        {"txtRegimenFiscalReceptor", "999", "", "RegimenFiscalReceptor"},
        {"txtUsoCFDI", "g03", "G03", ""},
        {"txtUsoCFDI", "Gastos en general", "G03", ""},
        {"txtUsoCFDI", "D1", "", "El Uso CFDI no es Válido."}, // the beginning of D10
        {"txtUsoCFDI", "XYZ", "", "El Uso CFDI no es Válido."},
        {"txtExportacion", "02", "02", ""}, // over "01 - No aplica"
        {"txtExportacion", "definitiva con clave a1", "02", ""},
        {"txtExportacion", "EUA", "", "Exportacion"},
        {"txtPais", "Gran Bretaña", "", "Pais"},
        {"txtResidenciaFiscal", "Corea del Sur", "", "La Residencia Fiscal no es Válido."},
        {"txtComplementos", "comercio", "COMERCIO EXTERIOR", ""},
        {"txtComplementos", "comercio interior", "", "Tipo de Complemento"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.caja) + " " + c.tecleado);
        reabre();
        auto *caja = hijo<QComboBox>(forma.get(), c.caja);
        if (caja == forma->txtComplementos)
            forma->chkComplemento->click();
        if (caja == forma->txtResidenciaFiscal)
            caja->setCurrentIndex(caja->findData(u("USA")));
        testsupport::entraYTeclea(caja, u(c.tecleado));
        if (*c.clave) {
            const QString tomado = caja == forma->txtComplementos ? caja->currentText() : clave(caja);
            EXPECT_EQ(tomado, u(c.clave)) << caja->currentText().toStdString();
            continue;
        }
        EXPECT_EQ(caja->currentIndex(), -1) << "no entry is left chosen";
        EXPECT_EQ(caja->currentText(), u(c.tecleado)) << "what was typed stays to be mended";
        sink.messages.clear();
        EXPECT_FALSE(forma->GenerarDocumento());
        EXPECT_EQ(ultimo(), c.rechazo().toStdString());
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().title, c.propio() ? u("TELORINRH") : u("TELORINA"));
        EXPECT_TRUE(caja->styleSheet().contains(u("255, 255, 128")));
        EXPECT_EQ(recibos(), 0);
    }
}

// Every catalog box of the capture, entered by a click while it shows an entry, shows that text
// chosen: what the office types replaces it ("02" over "01 - No aplica", "comercio" over INE).
TEST_P(CajasCapturaTest, everyCatalogBoxEnteredShowsItsTextChosen)
{
    forma->chkComplemento->click();
    QStringList vistas;
    for (QComboBox *caja : forma->findChildren<QComboBox *>()) {
        if (masterdata::ui::campoCaja(caja).isEmpty() || !caja->isEditable() || !caja->isEnabled() ||
            !caja->isVisibleTo(forma.get()))
            continue;
        SCOPED_TRACE(caja->objectName().toStdString());
        int entrada = 0;
        while (entrada < caja->count() && caja->itemText(entrada).trimmed().isEmpty())
            ++entrada;
        if (entrada == caja->count())
            continue; // a catalog this database does not hold
        caja->setCurrentIndex(entrada);
        ASSERT_FALSE(caja->currentText().isEmpty());
        caja->clearFocus();
        QApplication::processEvents();
        QLineEdit *linea = caja->lineEdit();
        QTest::mouseClick(linea, Qt::LeftButton, {}, QPoint(linea->width() - 2, linea->height() / 2));
        QApplication::processEvents();
        EXPECT_EQ(linea->selectedText(), caja->currentText());
        vistas << caja->objectName();
    }
    for (const char *caja : {"txtExportacion", "txtComplementos", "txtMoneda", "txtUsoCFDI"})
        EXPECT_TRUE(vistas.contains(u(caja)))
            << caja << " was not entered: " << vistas.join(u(", ")).toStdString();
}

// The country lists, typed into over the previous customer's country, closed or open: a key
// typed whole or a name finds a country; what names none leaves none chosen.
TEST_P(CajasCapturaTest, theCountryListsFindTheCountryTypedInAnyCaseOrNone)
{
    struct Caso {
        const char *caja;
        const char *tecleado;
        const char *clave; // "" none
    };
    const Caso casos[] = {
        {"txtResidenciaFiscal", "USA", "USA"},
        {"txtResidenciaFiscal", "usa", "USA"},
        {"txtResidenciaFiscal", "Estados Unidos", "USA"},
        {"txtResidenciaFiscal", "ESTADOS UNIDOS", "USA"},
        {"txtResidenciaFiscal", "EUA", ""},
        {"txtResidenciaFiscal", "UK", ""},
        {"txtResidenciaFiscal", "Corea del Sur", ""},
        {"txtResidenciaFiscal", "Gran Bretaña", ""},
        {"txtResidenciaFiscal", "reino unido", "GBR"},
        {"txtResidenciaFiscal", "XYZ", ""},
        {"txtPais", "Estados", "USA"},
        {"txtPais", "ukr", "UKR"},
        {"txtPais", "Mexico", "MEX"},
        {"txtPais", "UK", ""},
        {"txtPais", "Gran Bretaña", ""},
        {"txtPais", "E", ""},
    };
    for (const Caso &c : casos) {
        for (const bool abierta : {false, true}) {
            SCOPED_TRACE(std::string(c.caja) + " " + c.tecleado + (abierta ? " open" : " closed"));
            reabre();
            auto *lista = hijo<QComboBox>(forma.get(), c.caja);
            lista->setCurrentIndex(lista->findData(u("USA")));
            ASSERT_GE(lista->currentIndex(), 0);
            if (abierta) {
                // The open list lights what the text names; Enter chooses it, or nothing.
                lista->setCurrentIndex(-1);
                lista->showPopup();
                testsupport::teclea(lista->view(), u(c.tecleado));
                QTest::keyClick(lista->view(), Qt::Key_Return);
                lista->hidePopup();
                if (!*c.clave) {
                    EXPECT_EQ(lista->currentIndex(), -1);
                    continue;
                }
            } else {
                testsupport::entraYTeclea(lista, u(c.tecleado));
            }
            EXPECT_EQ(lista->currentData().toString(), u(c.clave)) << lista->currentText().toStdString();
        }
    }
}

// A domestic customer's receipt, then a customer in Texas typed as an office types him: each
// brings his own country, residence, tax number, regime and payment form, none left from the
// other; a customer kept without a regime leaves the box empty for the operator.
TEST_P(CajasCapturaTest, theCustomerChosenAfterAnotherBringsHisOwnCatalogEntries)
{
    clienteGuardado("URE180429TM6", "UNIVERSIDAD ROBOTICA ESPAÑOLA", "MEXICO", "601", "TRANSFERENCIA",
                    "86991");
    clienteGuardado("XEXX010101000", "ACME INC", "ESTADOS UNIDOS", "616", "EFECTIVO", "06600");
    clienteGuardado("KEM180429AB1", "KEMPER URGATE", "Mexico", "", "", "86991");
    reabre();
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    struct Caso {
        const char *rfc;
        const char *pais;
        const char *residencia; // "" none
        const char *regimen;
        const char *formaPago;
        const char *enArchivo; // what the file says of the receiver and the payment
    };
    const Caso casos[] = {
        {"URE180429TM6", "MEX", "", "601", "03", "Rfc=\"URE180429TM6\""},
        {"XEXX010101000", "USA", "USA", "616", "01", "ResidenciaFiscal=\"USA\" NumRegIdTrib=\"123456789\""},
    };
    int folio = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rfc);
        eligeCliente(c.rfc);
        EXPECT_EQ(forma->txtPais->currentData().toString(), u(c.pais));
        EXPECT_EQ(forma->txtResidenciaFiscal->currentData().toString(), u(c.residencia));
        EXPECT_EQ(forma->txtRFC->currentText(), u(c.rfc));
        EXPECT_EQ(clave(forma->txtRegimenFiscalReceptor), u(c.regimen));
        EXPECT_EQ(clave(forma->txtFormaPago), u(c.formaPago));
        if (*c.residencia)
            forma->txtNumIdentificadorReceptor->setText(u("123456789"));
        teclea(forma->txtUsoCFDI, *c.residencia ? "S01" : "G03");
        teclea(forma->txtMetodoPago, "PUE");
        teclea(forma->txtFormaPago, c.formaPago);
        teclea(forma->txtMoneda, "MXN");
        teclea(forma->txtExportacion, "01");
        forma->txtTipoDeComprobante->setCurrentText(u("I - Ingreso"));
        lineas();
        ASSERT_FALSE(HasFatalFailure());
        sink.messages.clear();
        ASSERT_TRUE(forma->GenerarDocumento()) << ultimo();
        ASSERT_TRUE(forma->TimbradoExitoso()) << ultimo();
        ++folio;
        const QString xml = carpeta.filePath(u("A%1.xml").arg(folio));
        const QString cadena =
            valor(u("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"), {folio})
                .toString();
        const auto check = pruebacfdi::satCheck(xml, cadena);
        EXPECT_TRUE(check.ok) << check.salida.toStdString();
        const QByteArray archivo = pruebacfdi::leeArchivo(xml);
        EXPECT_TRUE(archivo.contains(c.enArchivo)) << archivo.toStdString();
        EXPECT_TRUE(archivo.contains(u("RegimenFiscalReceptor=\"%1\"").arg(u(c.regimen)).toUtf8()));
        EXPECT_TRUE(archivo.contains(u("FormaPago=\"%1\"").arg(u(c.formaPago)).toUtf8()));
        EXPECT_EQ(archivo.contains("ResidenciaFiscal="), *c.residencia != 0);
    }
    // After the foreign customer, one kept without a regime: the box is left for the operator.
    eligeCliente("KEM180429AB1");
    EXPECT_EQ(forma->txtPais->currentData().toString(), u("MEX"));
    EXPECT_EQ(forma->txtResidenciaFiscal->currentIndex(), 0);
    EXPECT_TRUE(forma->txtRegimenFiscalReceptor->currentText().isEmpty())
        << forma->txtRegimenFiscalReceptor->currentText().toStdString();
}

} // namespace cajascaptura
