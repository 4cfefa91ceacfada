// What the tax authority refuses beyond its schema is refused before the folio, by the form's
// checks and by the save alike, naming the form's field: the payment method against the payment
// form, the export code against the foreign-trade complement, the receiver's use of the CFDI
// against its regime (a generic receiver goes out as 616 and S01), a foreign receiver's
// registration number against its country's pattern imported with the country catalog, and an
// addendum the stamped file could not carry.

#include "addenda/Clientes.h"
#include "capture/BaseRecibo.h"
#include "capture/ValidaDocumento.h"
#include "complements/OtrosComplementos.h"
#include "complements/ui/frmComercioExterior.h"
#include "support/ContextoForma.h"
#include "support/PaisesPrueba.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

using capture::CamposDocumento;
using capture::DocumentoCaptura;
using pruebarecibo::kSesion;
using testsupport::hijo;

namespace reglassat {

// The parse result is dereferenced unchecked, so this is for well-formed literals written in the
// tests.
platform::Decimal d(const char *t)
{
    return *platform::Decimal::parse(QString::fromLatin1(t));
}

// Literals here hold accents and are compared with the operator's messages, so they are read as
// UTF-8; fromLatin1 would turn each accented letter into two characters.
QString t(const char *s)
{
    return QString::fromUtf8(s);
}

// The uses of the CFDI and the receivers' regimes each admits, as the tax authority publishes
// them in its c_UsoCFDI catalog.
const char *const kUsos[][2] = {
    {"G01", "601, 603, 606, 612, 620, 621, 622, 623, 624, 625, 626"},
    {"G03", "601, 603, 606, 612, 620, 621, 622, 623, 624, 625, 626"},
    {"D01", "605, 606, 608, 611, 612, 614, 607, 615, 625"},
    {"S01", "601, 603, 605, 606, 608, 610, 611, 612, 614, 616, 620, 621, 622, 623, 624, 607, 615, 625, 626"},
};

// The receipt of one case: what the form shows and what the save receives, from one description.
struct Receptor {
    // The defaults describe a receiver that passes: regime 601 is in the list of use G03. A case
    // written as {} therefore starts from an accepted receipt and changes just the one thing it
    // tests.
    const char *rfc = "URE180429TM6";
    const char *nombre = "UNIVERSIDAD ROBOTICA ESPAÑOLA";
    const char *regimen = "601";
    const char *uso = "G03";
};

// Puts one receipt through two gates, the form's RevisaDocumento and the save's GeneraRecibo, and
// requires the same verdict, field and wording from both. A case calls nuevaCaptura(), stages what
// it needs, builds campos() and hands them to revisaYGuarda(), which derives the save's document
// from those same values.
class ReglasSatTest : public pruebarecibo::BaseGeneracion {
protected:
    void SetUp() override
    {
        BaseGeneracion::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function only, so it is
        // checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The check of use against regime reads this table, so the rows must be in place before
        // the first receipt is revised.
        for (const auto &u : kUsos)
            ejecuta(t("INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION, C_REGIMENFISCALRECEPTOR) "
                      "VALUES (?, 'Uso', ?)"),
                    {t(u[0]), t(u[1])});
        nuevaCaptura();
    }

    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        // close() on a window marked WA_DeleteOnClose merely posts its deletion, and no event loop
        // runs here. The deletions are delivered by hand so that windows are gone before the base
        // takes down what they use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BaseGeneracion::TearDown();
    }

    // A capture of one line of 1000 without taxes, as the capture stages it.
    void nuevaCaptura()
    {
        // Complements are staged under login and capture, so a new capture per case keeps the
        // foreign-trade data of one case from being found by the next. The previous object is
        // destroyed once the new one is in place.
        partidas = std::make_unique<capture::PartidasCaptura>(db(), kSesion.usuario);
        capture::EdicionPartida e;
        e.linea.articulo = t("RENTA");
        e.linea.descripcion = t("Renta del local 5");
        e.linea.unidad = t("SERV");
        e.linea.cantidad = d("1");
        e.linea.precio = d("1000");
        e.linea.claveProdServ = t("80131500");
        e.linea.claveUnidad = t("E48");
        // Code 01, no object of tax, keeps the receipt at subtotal 1000 and total 1000, the
        // amounts documento() writes into the header.
        e.linea.objetoImp = t("01");
        CalcularValores(e.linea, e.impuestos);
        auto r = partidas->acepta(e, capture::ParametrosTotales{});
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }

    // Read anew at each call, since nuevaCaptura() replaces the capture; a key kept from before
    // would point at the previous case's rows.
    complements::ClaveCaptura clave() const { return {kSesion.usuario, partidas->captura()}; }

    // The foreign-trade data as its form stores it when it accepts them.
    void guardaComercioExterior()
    {
        complements::DatosCE ce;
        ce.encabezado = {{t("VERSION"), t("2.0")},
                         {t("CLAVEDEPEDIMENTO"), t("A1")},
                         {t("CERTIFICADOORIGEN"), t("0")},
                         {t("INCOTERM"), t("FOB")},
                         {t("ECALLE"), t("Av. Reforma")},
                         {t("ENUMEXTERIOR"), t("10")},
                         {t("ECOLONIA"), t("Juárez")},
                         {t("EMUNICIPIO"), t("Cuauhtémoc")},
                         {t("EESTADO"), t("Ciudad de México")},
                         {t("EPAIS"), t("México")},
                         {t("ECODIGOPOSTAL"), t("06600")}};
        // The dollar amount follows from the line: 1000 / 17.5 = 57.142..., rounded to 57.14. The
        // one article listed below is the capture's own RENTA, with one unit at that same amount.
        ce.tipoCambioUSD = d("17.5");
        ce.totalUSD = d("57.14");
        ce.mercancias = {{t("RENTA"), t("8471300101"), d("1"), t("06"), d("57.14"), d("57.14")}};
        ASSERT_TRUE(complements::GuardaTempCE(db(), clave(), ce).ok());
    }

    // The foreign-trade form, linked to this capture, refuses what the operator gave it (no
    // Incoterm): it stores nothing and stays open.
    void formaRechazaComercioExterior()
    {
        testsupport::ContextoForma forma(sink, scratch(), kSesion.usuario);
        auto *f = new complements::ui::frmComercioExterior(*forma.ctx);
        f->setAttribute(Qt::WA_DeleteOnClose);
        complements::EnlaceCaptura enlace;
        enlace.clave = clave();
        // These callbacks answer for the capture form, which is not open here. Their values agree
        // with the staged line (RENTA, 1000), so the emptied Incoterm is the one thing left for
        // the form to object to.
        enlace.subtotal = [] { return d("1000"); };
        enlace.recalculaTotales = [] {};
        enlace.tipoDeComprobante = [] { return t("Ingreso"); };
        enlace.quitaComplemento = [] {};
        enlace.partidas = [] { return QList<QPair<QString, platform::Decimal>>{{t("RENTA"), d("1000")}}; };
        enlace.tipoCambio = [] { return d("17.5"); };
        enlace.moneda = [] { return t("MXN"); };
        f->show();
        f->enlaza(enlace);
        hijo<QComboBox>(f, "txtIncoterm")->clearEditText();
        // Counted beforehand because the sink may already hold messages from opening the form;
        // only a message added by the click shows that the refusal was explained.
        const qsizetype antes = sink.messages.size();
        hijo<QPushButton>(f, "cmdAceptar")->click();
        EXPECT_GT(sink.messages.size(), antes) << "the form says why it refused";
        EXPECT_TRUE(f->isVisible());
        f->close();
        // The form was built on the context of the local variable above, so it has to be deleted
        // before this function returns and that context goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto hay = complements::hayStaging(db(), t("TEMP_COMERCIOEXTERIOR"), clave());
        ASSERT_TRUE(hay.ok());
        // Fatal, because the case that follows depends on the capture having no stored data; with
        // rows present it would be testing a different situation.
        ASSERT_FALSE(*hay) << "a refused form stores nothing";
    }

    // The form's values of the receipt, as RevisaDocumento reads them.
    CamposDocumento campos(const Receptor &r, const char *exportacion, const char *complemento) const
    {
        // Combo values are given as the form shows them, code and description joined by " - ", so
        // the checks must take the code out themselves. The defaults are acceptable values, and
        // each test overrides the field it is about.
        CamposDocumento c;
        c.sucursal = t("MATRIZ");
        c.serie = t("A");
        c.tipoCambio = d("1");
        c.moneda = t("MXN - Peso Mexicano");
        c.formaPago = t("03 - Transferencia electrónica de fondos");
        c.tipoComprobante = t("I - Ingreso");
        c.metodoPago = t("PUE - Pago en una sola exhibición");
        c.regimenFiscalReceptor = t(r.regimen) + t(" - Régimen");
        c.usoCfdi = t(r.uso) + t(" - Uso");
        c.rfc = t(r.rfc);
        c.nombre = t(r.nombre);
        c.lugarExpedicion = t("06600");
        c.codigoPostal = t("86991");
        c.partidas = 1;
        c.impuestos = 1;
        c.regimen = t("601");
        c.complementos = t(complemento);
        c.exportacion = t(exportacion) + t(" - Exportación");
        c.captura = clave();
        // Wrapped in QByteArray to compare the characters; comparing two const char pointers would
        // compare addresses. A foreign receiver also needs a residence, a registration number and
        // an address abroad, and its postal code replaces the national one set above.
        if (QByteArray(r.rfc) == "XEXX010101000") {
            c.residenciaFiscal = t("USA");
            c.residenciaFiscalTexto = t("Estados Unidos (los)");
            c.numRegIdTrib = t("123456789");
            c.direccion = t("Main St");
            c.colonia = t("Downtown");
            c.delegacion = t("Austin");
            c.estado = t("Texas");
            c.pais = t("USA");
            c.codigoPostal = t("73301");
        }
        return c;
    }

    // The same receipt as the form hands it to the save.
    DocumentoCaptura documento(const CamposDocumento &c) const
    {
        capture::EncabezadoDocumento e = testsupport::encabezadoRecibo();
        e.subtotal = d("1000");
        e.total = d("1000");
        e.rfc = c.rfc;
        e.nombre = c.nombre;
        e.regimen = c.regimen;
        // capture::clave() cuts the code from the shown text, so "601 - Régimen" reaches the save
        // as 601. The issuer's regime two lines up is already a bare code and is copied as it is.
        e.regimenFiscalReceptor = capture::clave(c.regimenFiscalReceptor);
        e.usoCfdi = capture::clave(c.usoCfdi);
        e.exportacion = capture::clave(c.exportacion);
        e.metodoPago = capture::clave(c.metodoPago);
        e.formaPago = capture::clave(c.formaPago);
        e.tipoComprobante = capture::clave(c.tipoComprobante);
        e.complementos = c.complementos;
        e.residenciaFiscal = c.residenciaFiscal;
        e.numRegIdTrib = c.numRegIdTrib;
        e.direccion = c.direccion;
        e.colonia = c.colonia;
        e.delegacion = c.delegacion;
        e.estado = c.estado;
        // The form's field holds the country code, but the header takes the country's name: USA
        // becomes "Estados Unidos (los)". A national receiver has no country in the form, and the
        // header's stays empty.
        e.pais = c.pais.isEmpty() ? QString() : c.residenciaFiscalTexto;
        e.cp = c.codigoPostal;
        e.addenda = c.tituloAddenda.trimmed();
        // The document holds a plain pointer to the capture, which the fixture still owns, so it
        // must be used before nuevaCaptura() replaces that object.
        return DocumentoCaptura{e, partidas.get(), false, {}, c.addenda};
    }

    // A table name cannot be a bound parameter, so it is placed in the text; callers pass fixed
    // names.
    int filas(const char *tabla) { return valor(t("SELECT COUNT(*) FROM %1").arg(t(tabla))).toInt(); }

    struct Generado {
        QByteArray xml; // the stamped file
        QString cadena; // its sealed original string
    };

    // The receipt through the form's checks and then the save. Accepted: the stamped file.
    // Refused: both name `campo`, and nothing is saved.
    Generado revisaYGuarda(const CamposDocumento &c, const char *campo)
    {
        // An empty field name stands for "accepted", which also matches the empty focus the form's
        // checks return when they find nothing to correct.
        const bool acepta = *campo == 0;
        sink.messages.clear();
        sink.answers.clear();
        auto revision = capture::RevisaDocumento(db(), sink, c, false);
        EXPECT_TRUE(revision.ok()) << (revision ? "" : revision.error().text().toStdString());
        if (!revision)
            return {};
        EXPECT_EQ(revision->continua, acepta) << testsupport::mensajes(sink);
        EXPECT_EQ(revision->foco, t(campo)) << testsupport::mensajes(sink);
        // Kept before the save runs, to be compared further down with the save's own error;
        // operator and caller must read the same sentence whichever gate stops the receipt.
        const QString mensajeForma = sink.messages.isEmpty() ? QString() : sink.messages.last().text;

        // Accepted cases earlier in the same test leave their rows behind, so a refusal is judged
        // by an unchanged count and not by an empty table.
        const int honorarios = filas("HONORARIOS");
        const int sellos = filas("DATOSELECTRONICA");
        // Each stamp its own UUID.
        auto e = entorno(responde(QStringLiteral("5A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C%1")
                                      .arg(++m_timbres, 2, 10, QLatin1Char('0'))));
        // The stamping reply above was prepared before the verdict is known, so the UUID counter
        // also moves on for refused cases. Its two digits complete the last group of twelve: the
        // first case ends in 01.
        const DocumentoCaptura doc = documento(c);
        auto r = capture::GeneraRecibo(e, doc);
        if (acepta) {
            EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
            if (!r)
                return {};
            EXPECT_GT(r->folio, 0);
            EXPECT_TRUE(r->timbrado) << r->aviso.toStdString();
            return {pruebacfdi::leeArchivo(r->xml), cadena(r->folio)};
        }
        EXPECT_FALSE(r.ok()) << "the save refuses it too";
        if (r)
            return {};
        // The error carries the field's name in detail and the operator's sentence in message. The
        // row counts that follow show that the refusal came before a header was written or a folio
        // sealed.
        EXPECT_EQ(r.error().detail, t(campo));
        EXPECT_EQ(r.error().message, mensajeForma) << "the save says what the form said";
        EXPECT_EQ(filas("HONORARIOS"), honorarios) << "no header row";
        EXPECT_EQ(filas("DATOSELECTRONICA"), sellos) << "no folio sealed";
        return {};
    }

    // Starts at zero in each test, because the framework builds a new fixture object for every
    // one.
    int m_timbres = 0;
};
TELORINA_DB_TEST_SUITE(ReglasSatTest);

TEST_P(ReglasSatTest, theExportCodeAndTheForeignTradeComplementGoTogether)
{
    const Receptor extranjero{"XEXX010101000", "ACME INC", "616", "S01"};
    const Receptor nacional{};
    // Tells apart two ways of having no stored data: the complement's form was never accepted, or
    // it was opened and refused. Both must end in the same message, since what counts is the
    // staged rows.
    enum class Datos { Ninguno, Guardados, Rechazados };
    // The field named depends on what has to be corrected. Code 02 without the complement points
    // at Exportacion; with the complement chosen but nothing stored, the code is right and the
    // focus goes to Complementos.
    const struct Caso {
        const char *caso;
        Receptor receptor;
        const char *exportacion;
        const char *complemento;
        Datos datos;
        const char *campo; // "" accepted
        const char *mensaje;
    } kCasos[] = {
        {"01 with nothing staged", nacional, "01", "", Datos::Ninguno, "", ""},
        {"02 with foreign trade staged", extranjero, "02", "COMERCIO EXTERIOR", Datos::Guardados, "", ""},
        {"02 without the complement", extranjero, "02", "", Datos::Ninguno, "Exportacion",
         "La Exportación 02 (definitiva) requiere el complemento de Comercio Exterior: elija \"COMERCIO "
         "EXTERIOR\" en Complementos y capture sus datos, o elija otra Exportación."},
        {"02 with the complement chosen and nothing stored", extranjero, "02", "COMERCIO EXTERIOR",
         Datos::Ninguno, "Complementos",
         "El complemento de Comercio Exterior no tiene datos guardados en esta captura: ábralo en "
         "Complementos, capture sus datos y pulse Aceptar."},
        {"02 after the foreign-trade form refused its data", extranjero, "02", "COMERCIO EXTERIOR",
         Datos::Rechazados, "Complementos",
         "El complemento de Comercio Exterior no tiene datos guardados en esta captura: ábralo en "
         "Complementos, capture sus datos y pulse Aceptar."},
        {"01 with foreign trade staged", extranjero, "01", "COMERCIO EXTERIOR", Datos::Guardados,
         "Exportacion",
         "El complemento de Comercio Exterior solo se incluye con la Exportación 02 (definitiva): elija la "
         "Exportación 02 o quite el complemento."},
    };
    for (const Caso &k : kCasos) {
        SCOPED_TRACE(k.caso);
        nuevaCaptura();
        if (k.datos == Datos::Guardados)
            guardaComercioExterior();
        if (k.datos == Datos::Rechazados)
            formaRechazaComercioExterior();
        // A fatal assertion in the helpers returns from the helper alone, so the loop asks for it
        // here; otherwise the case would go on with a capture only half prepared.
        if (HasFatalFailure())
            return;
        const QByteArray xml = revisaYGuarda(campos(k.receptor, k.exportacion, k.complemento), k.campo).xml;
        if (*k.campo == 0) {
            EXPECT_TRUE(xml.contains(QByteArray(QByteArray("Exportacion=\"") + k.exportacion + '"')))
                << xml.toStdString();
            // Checked in both directions: the node must be there when data were stored, and must
            // be absent from the plain 01 receipt.
            EXPECT_EQ(xml.contains("<cce20:ComercioExterior"), k.datos == Datos::Guardados);
        } else {
            EXPECT_EQ(sink.messages.isEmpty() ? QString() : sink.messages.last().text, t(k.mensaje));
        }
    }
}

TEST_P(ReglasSatTest, aGenericReceiverGoesOutAs616AndS01AndAUseMustFitTheRegime)
{
    // The receiver holds what the form shows, while regimen and uso are what the file must say.
    // With a generic RFC they differ: 601 and G03 on the form go out as 616 and S01. The last case
    // shows that a named RFC with 616 is not rewritten but refused, because the list of G03 lacks
    // 616.
    const struct Caso {
        const char *caso;
        Receptor receptor;
        const char *regimen; // as written ("" refused)
        const char *uso;
        const char *mensaje = "";
    } kCasos[] = {
        {"generic national RFC of a named customer",
         {"XAXX010101000", "MOSTRADOR NORTE", "601", "G03"},
         "616",
         "S01"},
        {"generic foreign RFC without foreign trade",
         {"XEXX010101000", "ACME INC", "601", "G03"},
         "616",
         "S01"},
        {"legal person, general expenses", {}, "601", "G03"},
        {"natural person under fees, medical expenses",
         {"PEPJ800101AB1", "JUAN PEREZ", "612", "D01"},
         "612",
         "D01"},
        {"wage earner with general expenses",
         {"PEPJ800101AB1", "JUAN PEREZ", "605", "G03"},
         "",
         "",
         "El Uso CFDI G03 no corresponde al Régimen Fiscal del Receptor 605: el catálogo lo admite solo con "
         "los regímenes 601, 603, 606, 612, 620, 621, 622, 623, 624, 625, 626. Elija otro Uso CFDI o corrija "
         "el régimen."},
        {"legal person with medical expenses",
         {"URE180429TM6", "UNIVERSIDAD ROBOTICA ESPAÑOLA", "601", "D01"},
         "",
         "",
         "El Uso CFDI D01 no corresponde al Régimen Fiscal del Receptor 601: el catálogo lo admite solo con "
         "los regímenes 605, 606, 608, 611, 612, 614, 607, 615, 625. Elija otro Uso CFDI o corrija el "
         "régimen."},
        {"a named RFC without obligations, general expenses",
         {"PEPJ800101AB1", "JUAN PEREZ", "616", "G03"},
         "",
         "",
         "El Uso CFDI G03 no corresponde al Régimen Fiscal del Receptor 616: el catálogo lo admite solo con "
         "los regímenes 601, 603, 606, 612, 620, 621, 622, 623, 624, 625, 626. Elija otro Uso CFDI o corrija "
         "el régimen."},
    };
    for (const Caso &k : kCasos) {
        SCOPED_TRACE(k.caso);
        nuevaCaptura();
        const bool acepta = *k.regimen != 0;
        const QByteArray xml = revisaYGuarda(campos(k.receptor, "01", ""), acepta ? "" : "UsoCFDI").xml;
        if (HasFatalFailure())
            return;
        if (acepta) {
            // Both attributes are sought as one string, so the test also fixes that UsoCFDI
            // directly follows RegimenFiscalReceptor in the file.
            EXPECT_TRUE(xml.contains(QByteArray(QByteArray("RegimenFiscalReceptor=\"") + k.regimen +
                                                "\" UsoCFDI=\"" + k.uso + '"')))
                << xml.toStdString();
        } else {
            EXPECT_EQ(sink.messages.isEmpty() ? QString() : sink.messages.last().text, t(k.mensaje));
        }
    }
}

TEST_P(ReglasSatTest, thePaymentMethodAndThePaymentFormGoTogether)
{
    // The authority's rule: paid at once (PUE) says how, never "99 - Por definir"; paid in parts
    // or later (PPD) does not know it yet, so only "99".
    const char *const kPue = "Con el Método de Pago PUE (Pago en una sola exhibición) la Forma de Pago no "
                             "puede ser 99 (Por definir): elija la forma en que se pagó, o el Método de Pago "
                             "PPD.";
    // Only the codes decide: the bare pair "PUE" and "99" gets the same refusal as the full texts.
    // Whichever of the two the operator got wrong, the field named is FormaPago.
    const struct Caso {
        const char *metodo;
        const char *forma;
        const char *mensaje; // "" accepted
    } kCasos[] = {
        {"PUE - Pago en una sola exhibición", "03 - Transferencia electrónica de fondos", ""},
        {"PUE - Pago en una sola exhibición", "01 - Efectivo", ""},
        {"PPD - Pago en parcialidades o diferido", "99 - Por definir", ""},
        {"PUE - Pago en una sola exhibición", "99 - Por definir", kPue},
        {"PUE", "99", kPue},
        {"PPD - Pago en parcialidades o diferido", "03 - Transferencia electrónica de fondos",
         "Con el Método de Pago PPD (Pago en parcialidades o diferido) la Forma de Pago debe ser 99 (Por "
         "definir): la forma en que se pague la dirá el recibo de pago. La Forma de Pago 03 va con el Método "
         "de Pago PUE."},
        {"PPD - Pago en parcialidades o diferido", "01 - Efectivo",
         "Con el Método de Pago PPD (Pago en parcialidades o diferido) la Forma de Pago debe ser 99 (Por "
         "definir): la forma en que se pague la dirá el recibo de pago. La Forma de Pago 01 va con el Método "
         "de Pago PUE."},
    };
    for (const Caso &k : kCasos) {
        SCOPED_TRACE(std::string(k.metodo) + " / " + k.forma);
        nuevaCaptura();
        CamposDocumento c = campos({}, "01", "");
        // Set after campos(), whose own pair is PUE with 03; the remaining fields stay acceptable,
        // so a refusal can come from this pair alone.
        c.metodoPago = t(k.metodo);
        c.formaPago = t(k.forma);
        const bool acepta = *k.mensaje == 0;
        const QByteArray xml = revisaYGuarda(c, acepta ? "" : "FormaPago").xml;
        if (HasFatalFailure())
            return;
        if (acepta) {
            // The file carries just the code: "03 - Transferencia electrónica de fondos" must be
            // written as FormaPago="03".
            const QByteArray forma = capture::clave(c.formaPago).toUtf8();
            const QByteArray metodo = capture::clave(c.metodoPago).toUtf8();
            EXPECT_TRUE(xml.contains(QByteArray("FormaPago=\"" + forma + '"'))) << xml.toStdString();
            EXPECT_TRUE(xml.contains(QByteArray("MetodoPago=\"" + metodo + '"'))) << xml.toStdString();
        } else {
            EXPECT_EQ(sink.messages.isEmpty() ? QString() : sink.messages.last().text, t(k.mensaje));
        }
    }
}

TEST_P(ReglasSatTest, aForeignReceiversNumberMustHaveItsCountrysPatternFromTheCatalog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(testsupport::importaPaisesConFormato(db(), sink, dir.path())) << testsupport::mensajes(sink);
    // Makes sure the import stored the pattern. Without one the number is not judged, and the
    // refused cases below would fail for a reason hard to see.
    ASSERT_EQ(valor(t("SELECT FORMATOREGIDTRIB FROM CAT_PAIS WHERE C_PAIS = 'USA'")).toString(),
              t("[0-9]{9}"));

    const char *const kMensaje = "El Registro Fiscal Receptor (NumRegIdTrib) %1 no tiene la forma que el "
                                 "catálogo de países del SAT da para la Residencia Fiscal %2 (%3): corríjalo "
                                 "como lo da el registro tributario de ese país.";
    const Receptor extranjero{"XEXX010101000", "ACME INC", "616", "S01"};
    // formato is both the verdict and the pattern quoted in the message. The whole number has to
    // match: 1234567890 contains nine digits in a row but has ten, so [0-9]{9} refuses it.
    const struct Caso {
        const char *residencia;
        const char *numero;
        const char *formato; // "" accepted
    } kCasos[] = {
        {"USA", "123456789", ""},
        {"USA", "12-3456789", "[0-9]{9}"}, // the EIN as it is usually written
        {"USA", "1234567890", "[0-9]{9}"}, // a match inside is no match
        {"USA", "x123456789", "[0-9]{9}"},
        {"CAN", "123456789", ""},
        {"CAN", "123456789RC0001", "[0-9]{9}"}, // the business number with its program account
        {"DEU", "DE 123/456/78901", ""},        // no pattern: not judged
        {"ZZZ", "cualquiera", ""},              // a pattern that is no regular expression judges nothing
    };
    for (const Caso &k : kCasos) {
        SCOPED_TRACE(std::string(k.residencia) + " " + k.numero);
        nuevaCaptura();
        CamposDocumento c = campos(extranjero, "01", "");
        // Replaces the USA and 123456789 that campos() gives to a foreign receiver. The receipt
        // goes out with code 01 and no complement, so the pattern is judged without any foreign
        // trade.
        c.residenciaFiscal = t(k.residencia);
        c.numRegIdTrib = t(k.numero);
        const bool acepta = *k.formato == 0;
        revisaYGuarda(c, acepta ? "" : "NumIdentificadorReceptor");
        if (HasFatalFailure())
            return;
        if (!acepta) {
            EXPECT_EQ(sink.messages.isEmpty() ? QString() : sink.messages.last().text,
                      t(kMensaje).arg(t(k.numero), t(k.residencia), t(k.formato)));
        }
    }
}

TEST_P(ReglasSatTest, anIssuerRegimeOutsideTheCatalogIsRefusedBeforeTheFolio)
{
    // A branch restored from an earlier version may carry no regime: the file would go out with
    // RegimenFiscal="" (the schema admits any text there).
    ejecuta(t("INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES ('601', 'General'), "
              "('612', 'Personas Físicas')"));
    // The two refusals have separate texts: an empty regime is to be chosen, an unknown one is to
    // be corrected and is quoted in the message.
    const struct {
        const char *regimen;
        const char *mensaje; // "" accepted
    } kCasos[] = {
        {"601", ""},
        {"", "El Régimen Fiscal del emisor está vacío: elíjalo en los datos del Contribuyente (Formato de "
             "Impresión) y abra de nuevo la captura."},
        {"999", "El Régimen Fiscal del emisor 999 no está en el catálogo de regímenes del SAT: corríjalo en "
                "los datos del Contribuyente (Formato de Impresión) y abra de nuevo la captura."},
    };
    for (const auto &k : kCasos) {
        SCOPED_TRACE(k.regimen);
        nuevaCaptura();
        CamposDocumento c = campos({}, "01", "");
        // This is the issuer's regime, held apart from regimenFiscalReceptor; the receiver keeps
        // its 601 in all three cases, so nothing else can cause the refusal.
        c.regimen = t(k.regimen);
        const bool acepta = *k.mensaje == 0;
        const QByteArray xml = revisaYGuarda(c, acepta ? "" : "Regimen").xml;
        if (HasFatalFailure())
            return;
        if (acepta)
            EXPECT_TRUE(xml.contains("RegimenFiscal=\"601\"")) << xml.toStdString();
        else
            EXPECT_EQ(sink.messages.isEmpty() ? QString() : sink.messages.last().text, t(k.mensaje));
    }
}

TEST_P(ReglasSatTest, anAddendumTheFileCouldNotCarryIsRefusedBeforeTheFolioNamingItsField)
{
    // The customer's fragment as its form builds it from the values typed.
    const addenda::Cliente *femsa = addenda::clientePorPalabra(t("FEMSA"));
    ASSERT_NE(femsa, nullptr);
    addenda::Captura valores;
    for (const auto &[campo, valor] :
         {std::pair{"TxtVersionAddenda", "1"}, std::pair{"CmbClaseDeDocumento", "1=Factura"},
          std::pair{"TxtNumeroDeSociedad", "2010"}, std::pair{"TxtNumeroDeProveedor", "88123"},
          std::pair{"TxtNumeroDePedido", "4500012345"}, std::pair{"CmbMoneda", "MXN"},
          std::pair{"TxtNumeroDeEntrada", "5000123"}, std::pair{"TxtNumeroDeRemision", "R-77"},
          std::pair{"TxtNumeroDeSocio", "0"}, std::pair{"TxtCentroDeCosto", "CC-10"}})
        valores.valores.insert(t(campo), t(valor));
    ASSERT_EQ(addenda::validaCampos(*femsa, valores), QString());
    const QStringList lineas = addenda::armaAddenda(*femsa, valores).lineas;
    // Fixes the fragment's length, because the row removed below is picked by its position; a
    // change in the builder stops the test here instead of cutting a different line.
    ASSERT_EQ(lineas.size(), 20);
    QList<capture::CampoAddenda> fragmento;
    // For a known customer each row is one line of XML: the label stays empty and the line goes
    // into the content.
    for (const QString &l : lineas)
        fragmento.append({QString(), l});
    QList<capture::CampoAddenda> cortado = fragmento;
    // Index 18 is the nineteenth row. Once it is gone, the old twentieth row becomes row 19 and
    // closes an element while FacturaFemsa is still open, which is why the expected message names
    // row 19.
    cortado.removeAt(18); // "</FacturaFemsa>"

    // The title decides how rows are read. Under FEMSA they are lines of the customer's XML, so a
    // plain content such as 88123 fails at row 1; under a free title each label becomes an element
    // name, and therefore title and labels must be valid XML names.
    const struct Caso {
        const char *caso;
        const char *titulo;
        QList<capture::CampoAddenda> filas;
        const char *campo; // "" accepted
        const char *mensaje;
    } kCasos[] = {
        {"the customer's fields typed as labels and contents",
         "FEMSA",
         {{t("Proveedor"), t("88123")}, {t("Pedido"), t("4500012345")}},
         "addenda",
         "La Addenda FEMSA no es un XML válido: revise el Contenido de la fila 1 (cada fila es una línea "
         "del XML del cliente)."},
        {"the customer's fragment with a line missing", "FEMSA", cortado, "addenda",
         "La Addenda FEMSA no es un XML válido: revise el Contenido de la fila 19 (cada fila es una línea "
         "del XML del cliente)."},
        {"a free title with a blank",
         "Datos del pedido",
         {{t("Pedido"), t("77")}},
         "Titulo",
         "El Título de la Addenda \"Datos del pedido\" no es válido en el XML: use letras, números, guiones, "
         "guiones bajos o puntos, sin espacios, y empiece con una letra."},
        {"a free label that starts with a digit",
         "Pedido",
         {{t("Orden"), t("1")}, {t("1Orden"), t("2")}},
         "addenda",
         "La Etiqueta \"1Orden\" de la fila 2 de la Addenda no es válida en el XML: use letras, números, "
         "guiones, guiones bajos o puntos, sin espacios, y empiece con una letra."},
        {"a free addendum", "Pedido", {{t("Orden"), t("OC-77 & <urgente>")}}, "", ""},
        {"the customer's whole fragment", "FEMSA", fragmento, "", ""},
    };
    for (const Caso &k : kCasos) {
        SCOPED_TRACE(k.caso);
        nuevaCaptura();
        CamposDocumento c = campos({}, "01", "");
        c.tituloAddenda = t(k.titulo);
        c.addenda = k.filas;
        const Generado g = revisaYGuarda(c, k.campo);
        const QByteArray &xml = g.xml;
        if (HasFatalFailure())
            return;
        if (*k.campo != 0) {
            EXPECT_EQ(sink.messages.isEmpty() ? QString() : sink.messages.last().text, t(k.mensaje));
            continue;
        }
        EXPECT_EQ(xml.count("<cfdi:Addenda>"), 1) << xml.toStdString();
        // The stamped file is checked with the addendum set aside, against the original string
        // that was sealed for the same folio, to show that carrying an addendum leaves the receipt
        // itself valid.
        const auto check = pruebacfdi::satCheckSinAddenda(xml, g.cadena);
        EXPECT_TRUE(check.ok) << check.salida.toStdString();
        // The customer's lines go in as they are, while contents under a free title are escaped:
        // OC-77 & <urgente> must arrive as text and not as markup.
        const char *esperado = QByteArray(k.titulo) == "FEMSA" ? "<noProveedor>88123</noProveedor>"
                                                               : "<Orden>OC-77 &amp; &lt;urgente&gt;</Orden>";
        EXPECT_TRUE(xml.contains(esperado)) << xml.toStdString();
    }

    // Rows under the switch need the title the file names them by; with the switch off the title
    // is cleared and the rows stay out of the file.
    for (const bool conAddenda : {true, false}) {
        SCOPED_TRACE(conAddenda ? "switch on, no title" : "switch off");
        CamposDocumento c = campos({}, "01", "");
        // Only the form's checks run in this loop, so it needs no new capture and stamps nothing.
        // The title stays empty in both rounds, which leaves the switch as the one difference
        // between refusal and acceptance.
        c.conAddenda = conAddenda;
        c.addenda = {{t("Pedido"), t("77")}};
        sink.messages.clear();
        auto r = capture::RevisaDocumento(db(), sink, c, false);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->continua, !conAddenda);
        EXPECT_EQ(r->foco, conAddenda ? t("Titulo") : QString());
        if (conAddenda) {
            EXPECT_EQ(sink.messages.last().text,
                      t("El Título de la Addenda es requerido cuando la Addenda tiene filas."));
        }
    }
}

} // namespace reglassat
