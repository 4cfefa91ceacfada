// The capture's header boxes after a change that changes their lists: each shows an entry of its
// list or nothing, and the operator is told what was taken away and why; a payment method changes
// only the payment form that contradicts it. The use of payment receipts is no lease receipt's; a
// foreign currency's rate is typed, with the decimals the schema takes; a foreign receiver's number
// that cannot be checked is said to be so.

#include "CajasEncabezado.h"
#include "capture/ReglasSat.h"
#include "masterdata/CatalogosInicio.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "support/PaisesPrueba.h"

#include <QAbstractItemView>

using testsupport::hijo;

namespace listasencabezado {

using pruebacaptura::u;

class ListasEncabezadoTest : public pruebacaptura::CajasEncabezado {
protected:
    // The uses and the regimes each allows, as the authority's catalog lists them: a receiver
    // without obligations (616) takes only CP01, G02 and S01.
    std::vector<const char *> catalogos() const override
    {
        return {
            "UPDATE CAT_USOCFDI SET C_REGIMENFISCALRECEPTOR = '601, 603' WHERE C_USOCFDI = 'G03'",
            "INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION, C_REGIMENFISCALRECEPTOR) VALUES "
            "('G02', 'Devoluciones, descuentos o bonificaciones', '601, 616'), "
            "('S01', 'Sin efectos fiscales', '601, 616'), ('CP01', 'Pagos', '601, 616')",
            "UPDATE CAT_REGIMENFISCAL SET DESCRIPCION = 'General de Ley Personas Morales' WHERE "
            "C_REGIMENFISCAL = '601'",
            "UPDATE CAT_REGIMENFISCAL SET DESCRIPCION = 'Sin obligaciones fiscales' WHERE C_REGIMENFISCAL "
            "= "
            "'616'",
            "UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Efectivo' WHERE C_FORMAPAGO = '01'",
            "UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Transferencia electrónica de fondos' WHERE "
            "C_FORMAPAGO = '03'",
            "UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Por definir' WHERE C_FORMAPAGO = '99'",
            "UPDATE CAT_METODOPAGO SET DESCRIPCION = 'Pago en una sola exhibición' WHERE C_METODOPAGO = "
            "'PUE'",
            "UPDATE CAT_METODOPAGO SET DESCRIPCION = 'Pago en parcialidades o diferido' WHERE "
            "C_METODOPAGO = 'PPD'",
            "UPDATE CAT_MONEDA SET DESCRIPCION = 'Peso Mexicano' WHERE C_MONEDA = 'MXN'",
            "UPDATE CAT_MONEDA SET DESCRIPCION = 'Dólar americano' WHERE C_MONEDA = 'USD'"};
    }
    // A customer who pays by transfer under the general regime, one without obligations, and a
    // foreign one in the United States.
    void antesDeAbrir() override
    {
        clienteGuardado("URE180429TM6", "UNIVERSIDAD ROBOTICA ESPAÑOLA", "MEXICO", "601", "03", "86991");
        clienteGuardado("XOJI740919U48", "INGRID XODAR JIMENEZ", "MEXICO", "616", "", "88965");
        clienteGuardado("XEXX010101000", "ACME INC", "ESTADOS UNIDOS", "616", "03", "06600");
    }
    void alAbrir() override { forma->fijaClientesTimbrado({responde(), responde(), responde()}); }

    // The key of the entry a box shows whole; "" when it shows none.
    static QString clave(const QComboBox *c)
    {
        const int i = c->findText(c->currentText());
        if (c->currentText().isEmpty() || i < 0)
            return QString();
        const QString dato = c->itemData(i).toString();
        return dato.isEmpty() ? capture::clave(c->itemText(i)) : dato;
    }

    // Every catalog box of the header shows an entry of its list or nothing.
    void cadaCajaEnSuLista()
    {
        for (QComboBox *c : {forma->txtUsoCFDI, forma->txtRegimenFiscalReceptor, forma->txtFormaPago,
                             forma->txtMetodoPago, forma->txtMoneda, forma->txtExportacion})
            EXPECT_TRUE(c->currentText().isEmpty() || c->findText(c->currentText()) >= 0)
                << c->objectName().toStdString() << " shows \"" << c->currentText().toStdString()
                << "\", not in its list";
    }
};
TELORINA_DB_TEST_SUITE(ListasEncabezadoTest);

TEST_P(ListasEncabezadoTest, eachBoxShowsAnEntryOfItsListOrNothingAfterTheNextCustomerOrField)
{
    struct Caso {
        const char *cliente; // chosen first
        const char *caja;    // then typed into ("" none)
        const char *valor;
        const char *siguienteCliente; // then chosen ("" none)
        const char *siguienteCaja;    // or typed into
        const char *siguienteValor;
        const char *revisada; // the box looked at after
        const char *clave;    // the key it ends with ("" nothing)
        const char *aviso;    // what the operator is told (in the last message; "" nothing)
    };
    const Caso casos[] = {
        // A use the next customer's regime does not allow is taken away, with a word.
        {"URE180429TM6", "txtUsoCFDI", "G03", "XOJI740919U48", "", "", "txtUsoCFDI", "",
         "El Uso CFDI \"G03 - Gastos en general\" no está en la lista que admite el Régimen Fiscal del "
         "Receptor 616: se quitó; elija uno de la lista."},
        // One it allows stays.
        {"URE180429TM6", "txtUsoCFDI", "S01", "XOJI740919U48", "", "", "txtUsoCFDI", "S01", ""},
        // The regime typed after a use that allows it: the use stays.
        {"URE180429TM6", "txtUsoCFDI", "G02", "", "txtRegimenFiscalReceptor", "616", "txtUsoCFDI", "G02", ""},
        // The customer's own payment form survives a PUE typed after it.
        {"URE180429TM6", "", "", "", "txtMetodoPago", "pue", "txtFormaPago", "03", ""},
        {"URE180429TM6", "txtFormaPago", "01", "", "txtMetodoPago", "PUE", "txtFormaPago", "01", ""},
        // PUE takes away only what contradicts it.
        {"URE180429TM6", "txtFormaPago", "99", "", "txtMetodoPago", "pue", "txtFormaPago", "",
         "Con el Método de Pago PUE la Forma de Pago no puede ser \"99 - Por definir\": se quitó; elija la "
         "forma en que se pagó."},
        // PPD goes with 99 alone.
        {"URE180429TM6", "", "", "", "txtMetodoPago", "ppd", "txtFormaPago", "99",
         "Con el Método de Pago PPD la Forma de Pago no puede ser \"03 - Transferencia electrónica de "
         "fondos\": queda 99 (Por definir); la forma en que se pague la dirá el recibo de pago."},
        // A customer without a payment form leaves the chosen one.
        {"URE180429TM6", "txtMoneda", "USD", "XOJI740919U48", "", "", "txtMoneda", "USD", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.cliente) + " " + c.caja + " " + c.valor + " > " + c.siguienteCliente +
                     c.siguienteCaja + " " + c.siguienteValor);
        reabre();
        forma->txtTipoDeComprobante->setCurrentText(u("I - Ingreso"));
        eligeCliente(c.cliente);
        if (*c.caja)
            teclea(hijo<QComboBox>(forma.get(), c.caja), u(c.valor));
        cadaCajaEnSuLista();
        sink.messages.clear();
        if (*c.siguienteCliente)
            eligeCliente(c.siguienteCliente);
        else
            teclea(hijo<QComboBox>(forma.get(), c.siguienteCaja), u(c.siguienteValor));
        auto *revisada = hijo<QComboBox>(forma.get(), c.revisada);
        EXPECT_EQ(clave(revisada), u(c.clave)) << revisada->currentText().toStdString();
        if (!*c.clave) {
            EXPECT_TRUE(revisada->currentText().isEmpty()) << revisada->currentText().toStdString();
        }
        cadaCajaEnSuLista();
        if (*c.aviso) {
            EXPECT_EQ(ultimo(), u(c.aviso).toStdString());
        } else {
            EXPECT_EQ(sink.messages.size(), 0) << ultimo();
        }
    }
}

// The use of payment receipts: never offered to a lease receipt, refused before the folio when it
// comes anyway (typed, or stored with a receipt the save takes).
TEST_P(ListasEncabezadoTest, theUseOfPaymentReceiptsIsNoLeaseReceipts)
{
    const auto ofrece = [this] {
        for (const auto &e : masterdata::ui::entradasCaja(forma->txtUsoCFDI))
            if (e.clave == u("CP01"))
                return true;
        return false;
    };
    EXPECT_FALSE(ofrece()) << "at the start";
    eligeCliente("XOJI740919U48");
    EXPECT_GT(forma->txtUsoCFDI->count(), 0);
    EXPECT_FALSE(ofrece()) << "in the uses of regime 616";
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    eligeCliente("XOJI740919U48");
    teclea(forma->txtUsoCFDI, u("CP01"));
    sink.messages.clear();
    EXPECT_FALSE(forma->GenerarDocumento());
    EXPECT_EQ(recibos(), 0) << ultimo();

    // The rule itself, as the save asks it before the folio.
    const struct {
        const char *tipo;
        const char *uso;
        bool refusa;
    } reglas[] = {{"I", "CP01", true},  {"I - Ingreso", "cp01", true}, {"E", "CP01", true},
                  {"P", "CP01", false}, {"I", "G03", false},           {"I", "", false}};
    for (const auto &r : reglas) {
        auto hallazgo = capture::revisaUsoPagos(db(), u(r.tipo), u(r.uso));
        ASSERT_TRUE(hallazgo) << hallazgo.error().text().toStdString();
        EXPECT_EQ(hallazgo->has_value(), r.refusa) << r.tipo << " " << r.uso;
        if (*hallazgo) {
            EXPECT_EQ((*hallazgo)->campo, u("UsoCFDI"));
        }
    }
    // Among the header's rules the save asks.
    capture::EncabezadoSat e;
    e.regimenEmisor = u("601");
    e.tipoComprobante = u("I");
    e.metodoPago = u("PUE");
    e.formaPago = u("03");
    e.exportacion = u("01");
    e.rfc = u("URE180429TM6");
    e.usoCfdi = u("CP01");
    e.regimenReceptor = u("601");
    auto encabezado = capture::revisaEncabezadoSat(db(), e);
    ASSERT_TRUE(encabezado) << encabezado.error().text().toStdString();
    ASSERT_TRUE(encabezado->has_value());
    EXPECT_EQ((*encabezado)->mensaje,
              u("El Uso CFDI CP01 (Pagos) es solo de los recibos de pago: elija el Uso "
                "CFDI que el receptor da a este recibo."));
}

// Text typed that names no entry (a part of a key, a misspelling) chooses nothing: nothing else
// changes for it, no other field's words come, and the save refuses naming the field; a use of the
// list typed in any case is taken.
TEST_P(ListasEncabezadoTest, aTextThatNamesNoEntryChangesNothingElseAndIsRefusedAtTheSave)
{
    ejecuta(u("INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION, C_REGIMENFISCALRECEPTOR) VALUES "
              "('D10', 'Pagos por servicios educativos', '605, 606')"));
    ejecuta(u("INSERT INTO CAT_MONEDA (C_MONEDA, DESCRIPCION, DECIMALES, PORCENTAJEVARIACION) VALUES "
              "('MNT', 'Tugrik', 2, 35)"));
    ejecuta(u("INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES "
              "('603', 'Personas Morales con Fines no Lucrativos')"));
    reabre();
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    // The box typed into, the text, a word of the field the save names, and another box whose
    // key must stay.
    const struct {
        const char *caja;
        const char *tecleado;
        const char *campo;
        const char *otra;
        const char *claveOtra;
    } casos[] = {{"txtUsoCFDI", "D1", "Uso CFDI", "txtRegimenFiscalReceptor", "601"},
                 {"txtUsoCFDI", "G0", "Uso CFDI", "txtRegimenFiscalReceptor", "601"},
                 {"txtUsoCFDI", "gastos generales", "Uso CFDI", "txtRegimenFiscalReceptor", "601"},
                 {"txtMoneda", "MN", "Moneda", "txtRegimenFiscalReceptor", "601"},
                 {"txtRegimenFiscalReceptor", "personas morales", "gimen", "txtUsoCFDI", "G03"},
                 {"txtRegimenFiscalReceptor", "60", "gimen", "txtUsoCFDI", "G03"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.caja) + " " + c.tecleado);
        reabre();
        llena();
        lineas();
        eligeCliente("URE180429TM6");
        teclea(forma->txtUsoCFDI, u("G03"));
        auto *otra = hijo<QComboBox>(forma.get(), c.otra);
        ASSERT_EQ(clave(otra), u(c.claveOtra));
        auto *caja = hijo<QComboBox>(forma.get(), c.caja);
        sink.messages.clear();
        teclea(caja, u(c.tecleado));
        foco(caja, QEvent::FocusOut);
        EXPECT_EQ(sink.messages.size(), 0) << ultimo();
        EXPECT_EQ(clave(otra), u(c.claveOtra));
        EXPECT_EQ(caja->currentText(), u(c.tecleado));
        sink.messages.clear();
        EXPECT_FALSE(forma->GenerarDocumento());
        EXPECT_EQ(recibos(), 0);
        EXPECT_NE(ultimo().find(c.campo), std::string::npos) << ultimo();
    }
    reabre();
    llena();
    eligeCliente("URE180429TM6");
    teclea(forma->txtUsoCFDI, u("g03"));
    foco(forma->txtUsoCFDI, QEvent::FocusOut);
    EXPECT_EQ(clave(forma->txtUsoCFDI), u("G03"));
    EXPECT_EQ(clave(forma->txtRegimenFiscalReceptor), u("601"));
}

// A foreign currency's rate starts empty and is typed; it goes out with its six decimals, and a
// seventh is refused, never cut.
TEST_P(ListasEncabezadoTest, aForeignCurrencysRateIsTypedWithTheDecimalsTheSchemaTakes)
{
    const auto prepara = [this] {
        llena();
        eligeCliente("URE180429TM6");
        teclea(forma->txtUsoCFDI, u("G03"));
        teclea(forma->txtMoneda, u("USD"));
        lineas();
    };
    prepara();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(forma->tdbTipoCambio->text(), QString()) << "the peso's 1 is not the dollar's";
    const struct {
        const char *tecleado;
        const char *aviso;   // "" generated
        const char *archivo; // what the file says of the rate
    } casos[] = {
        {"", "El campo TipoCambio es requerido", ""},
        {"17.1234567",
         "El Tipo de Cambio 17.1234567 tiene más de 6 decimales: el SAT admite hasta 6. Escríbalo con 6 "
         "decimales o menos.",
         ""},
        {"17.123456", "", "TipoCambio=\"17.123456\""},
        {"18.1234560", "", "TipoCambio=\"18.123456\""},
    };
    int folio = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tecleado);
        forma->tdbTipoCambio->setText(u(c.tecleado));
        sink.messages.clear();
        const int antes = recibos();
        const bool generado = forma->GenerarDocumento();
        if (*c.aviso) {
            EXPECT_FALSE(generado);
            EXPECT_EQ(ultimo(), u(c.aviso).toStdString());
            EXPECT_EQ(recibos(), antes);
            continue;
        }
        ASSERT_TRUE(generado) << ultimo();
        ++folio;
        const QByteArray archivo = pruebacfdi::leeArchivo(carpeta.filePath(u("A%1.xml").arg(folio)));
        EXPECT_TRUE(archivo.contains("Moneda=\"USD\"")) << archivo.toStdString();
        EXPECT_TRUE(archivo.contains(c.archivo)) << archivo.toStdString();
        prepara();
        ASSERT_FALSE(HasFatalFailure());
    }
}

// A database upgraded from an edition without the countries' patterns: the foreign receiver's
// number cannot be checked, and the operator is told so and what brings the patterns; an
// administrator is told once. Once the catalog is imported the number is checked.
TEST_P(ListasEncabezadoTest, anUpgradedDatabaseWithoutPatternsSaysTheNumberWasNotChecked)
{
    ejecuta(u("UPDATE CAT_PAIS SET FORMATOREGIDTRIB = NULL"));
    const auto generaExtranjero = [this](const char *numero, QList<platform::Answer> respuestas = {}) {
        reabre();
        forma->fijaClientesTimbrado({responde(), responde(), responde()});
        llena();
        eligeCliente("XEXX010101000");
        forma->txtNumIdentificadorReceptor->setText(u(numero));
        teclea(forma->txtUsoCFDI, u("S01"));
        lineas();
        sink.messages.clear();
        sink.answers = respuestas;
        return forma->GenerarDocumento();
    };
    EXPECT_FALSE(generaExtranjero("12-3456789", {platform::Answer::No})) << testsupport::mensajes(sink);
    EXPECT_EQ(ultimo(),
              u("El Registro Fiscal Receptor (NumRegIdTrib) 12-3456789 no se pudo revisar contra el "
                "formato de su país USA: el catálogo de países no tiene los formatos del SAT. Los "
                "trae la importación de la plantilla con \"Importar Todos\" marcado, en Importar "
                "Catálogos CFDI 4.0. ¿Desea generar el recibo sin revisarlo?")
                  .toStdString());
    EXPECT_EQ(recibos(), 0);

    // The administrator is told once on this workstation; another operator is not.
    bool avisado = false;
    const auto yaAvisado = [&avisado] { return avisado; };
    const auto marca = [&avisado] { avisado = true; };
    sink.messages.clear();
    auto r = masterdata::AvisaFormatosRegistro(db(), sink, false, yaAvisado, marca);
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r) << "not an administrator";
    r = masterdata::AvisaFormatosRegistro(db(), sink, true, yaAvisado, marca);
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().text.contains(u("\"Importar Todos\""))) << ultimo();
    r = masterdata::AvisaFormatosRegistro(db(), sink, true, yaAvisado, marca);
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r) << "once";
    EXPECT_EQ(sink.messages.size(), 1);

    // The catalog imported: the number is checked against its country's pattern.
    ASSERT_TRUE(testsupport::importaPaisesConFormato(db(), sink, carpeta.path()));
    auto faltan = masterdata::FaltanFormatosRegistro(db());
    ASSERT_TRUE(faltan);
    EXPECT_FALSE(*faltan);
    avisado = false;
    r = masterdata::AvisaFormatosRegistro(db(), sink, true, yaAvisado, marca);
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r) << "nothing to tell";
    EXPECT_FALSE(generaExtranjero("12-3456789"));
    EXPECT_TRUE(
        sink.messages.last().text.startsWith(u("El Registro Fiscal Receptor (NumRegIdTrib) 12-3456789 "
                                               "no tiene la forma")))
        << ultimo();
    EXPECT_EQ(recibos(), 0);
}

} // namespace listasencabezado
