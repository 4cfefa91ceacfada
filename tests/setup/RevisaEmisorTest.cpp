/*
 * Starts from an issuer that passes and spoils it in one way per case, then compares the control,
 * message and title that setup::RevisaEmisor reports. The function answers on two levels: an error
 * when the check itself could not be carried out, and otherwise an optional finding that is empty
 * when the issuer may be saved. The catalog of regimes is handed in as a function, so no database
 * is needed, and the second test uses that to make the look-up fail.
 */
#include "setup/Emisor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using setup::ValoresEmisor;

namespace {

// An issuer whose save passes every check.
ValoresEmisor completo()
{
    ValoresEmisor v;
    auto &e = v.emisor;
    e.empresa = QStringLiteral("KEMPER");
    e.denominacion = QStringLiteral("ESCUELA KEMPER URGATE");
    e.contribuyente = QStringLiteral("ESCUELA KEMPER URGATE SA DE CV");
    e.direccion = QStringLiteral("AV UNO 1");
    e.colonia = QStringLiteral("CENTRO");
    e.ciudad = QStringLiteral("MEXICO");
    e.cp = QStringLiteral("06600");
    e.delegacion = QStringLiteral("CUAUHTEMOC");
    e.estado = QStringLiteral("CDMX");
    e.pais = QStringLiteral("MEXICO");
    e.rfc = QStringLiteral("EKU9003173C9");
    // The text starts with the catalog's key. The look-ups in the tests know only bare keys such
    // as 601, so the check has to cut the key from the description.
    v.regimen = QStringLiteral("601 - General de Ley Personas Morales");
    // The cases below show position 0 to be the invoice series and position 4 the payment series.
    // The empty ones between them are accepted.
    v.sucursal.series = {QStringLiteral("A"), QStringLiteral("NC"), QString(), QString(),
                         QStringLiteral("P")};
    return v;
}

TEST(RevisaEmisor, theFirstFailingCheckNamesItsControl)
{
    QTemporaryDir carpeta;
    const QString existe = carpeta.filePath(QStringLiteral("logo.gif"));
    QFile f(existe);
    // The write is compared with 6, the length of the text, so a short write fails here and not
    // later as a puzzling refusal of the picture.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("GIF89a") == 6);
    f.close();

    struct Caso {
        const char *que;
        // Applied to a fresh issuer for each case, so the changes never add up.
        std::function<void(ValoresEmisor &)> cambia;
        const char *campo; // "" when the message names no control
        // Null when the issuer must pass; campo is then not looked at.
        const char *mensaje;
        // The title expected unless a case gives its own.
        const char *titulo = "TELORINA";
    };
    // Two of the bad values are one character away from good ones. The RFC EKU900317C9 has eleven
    // characters where the accepted EKU9003173C9 has twelve. The payment series "A " differs from
    // the invoice series A only by a trailing blank, and must still count as a clash.
    const Caso casos[] = {
        {"nothing wrong", [](ValoresEmisor &) {}, nullptr, nullptr},
        {"blank trade name", [](ValoresEmisor &v) { v.emisor.empresa = QStringLiteral("  "); }, "txtEmpresa",
         "El campo Empresa es requerido"},
        {"two blanks: the first in the form's order",
         [](ValoresEmisor &v) {
             // The country is cleared first, yet colonia is the one reported: the order of the
             // checks decides, not the order of the changes.
             v.emisor.pais.clear();
             v.emisor.colonia.clear();
         },
         "txtColonia", "El campo Colonia es requerido"},
        {"blank regime", [](ValoresEmisor &v) { v.regimen = QStringLiteral(" "); }, "CmbRegimen",
         "El Régimen es requerido."},
        {"regime not in the catalog", [](ValoresEmisor &v) { v.regimen = QStringLiteral("999 - OTRO"); },
         "CmbRegimen", "El Régimen no es Válido."},
        {"short postal code", [](ValoresEmisor &v) { v.emisor.cp = QStringLiteral("0660"); }, "txtCP",
         "El campo CP debe ser de 5 digitos"},
        {"lease series missing", [](ValoresEmisor &v) { v.sucursal.series[0].clear(); }, "txtSerieFactura",
         "El campo SerieFactura es requerido"},
        {"lease series missing but marked as used without one",
         [](ValoresEmisor &v) {
             v.sucursal.series[0].clear();
             // With this mark the same empty series that the case above refuses is let through.
             v.sucursal.sinSerie = setup::SerieSucursal::Factura;
         },
         nullptr, nullptr},
        {"malformed RFC", [](ValoresEmisor &v) { v.emisor.rfc = QStringLiteral("EKU900317C9"); }, "txtRFC",
         "Configuracíon del RFC no valida"},
        {"clashing series", [](ValoresEmisor &v) { v.sucursal.series[4] = QStringLiteral("A "); }, "",
         "La Serie de Factura y Serie Pago deben ser Diferentes", "TELORIN Ingreso de Series Foliacion"},
        {"promissory note without interest", [](ValoresEmisor &v) { v.emisor.pagare = true; }, "txtPinteres",
         "Debe Ingresar el Valor de Porcentaje de Interes", "Validacion de Pagare"},
        {"promissory note with interest 0",
         [](ValoresEmisor &v) {
             v.emisor.pagare = true;
             // An interest of 0 is refused with the same message as an empty one.
             v.emisor.pinteres = QStringLiteral("0");
         },
         "txtPinteres", "Debe Ingresar el Valor de Porcentaje de Interes", "Validacion de Pagare"},
        {"logo ticked and empty", [](ValoresEmisor &v) { v.logotipo = true; }, "txtlogo",
         "El campo logo es requerido"},
        {"mail server without a port",
         [](ValoresEmisor &v) {
             v.correo = true;
             // The server is filled in so that the check gets past it and arrives at the missing
             // port.
             v.emisor.dominio = QStringLiteral("smtp.x.mx");
         },
         "txtPuerto", "El campo Puerto es requerido"},
        {"malformed sender",
         [](ValoresEmisor &v) {
             v.correo = true;
             v.emisor.dominio = QStringLiteral("smtp.x.mx");
             v.emisor.puertoCorreo = QStringLiteral("25");
             v.emisor.remitente = QStringLiteral("ventas@empresa");
         },
         "txtEmail", "El campo Email esta mal escrito o es incorrecto"},
        {"authentication without a server", [](ValoresEmisor &v) { v.emisor.requiereAutenticacion = true; },
         "",
         "Si usa Autenticacion de Correo, debe Especificar el Servidor SMTP de Correo y el Correo Saliente",
         "Ventana de Confirmacion de Datos"},
        {"authentication without its password",
         [](ValoresEmisor &v) {
             v.correo = true;
             v.emisor.dominio = QStringLiteral("smtp.x.mx");
             v.emisor.puertoCorreo = QStringLiteral("25");
             v.emisor.remitente = QStringLiteral("ventas@empresa.mx");
             // All that the mail settings ask for is present except the password, so that is the
             // field named.
             v.emisor.requiereAutenticacion = true;
             v.emisor.usuarioCorreo = QStringLiteral("ventas");
         },
         "txtPasswordCorreo", "El campo PasswordCorreo es requerido"},
        {"warranty ticked and empty", [](ValoresEmisor &v) { v.emisor.garantia = true; }, "txtGarantia",
         "El campo Garantia es requerido"},
        {"picture whose file is gone",
         [](ValoresEmisor &v) {
             v.emisor.tcupones = QStringLiteral("cupon.gif");
             // The issuer holds the bare file name and the route beside it holds the full path.
             // The path is what must exist, since the name alone is also filled in here.
             v.rutaCupones = QStringLiteral("/no/existe/cupon.gif");
         },
         "txtCupones", "La Ruta Especificada en la Imagen Cupones No es Correcta", "Imagen para Cupones"},
        {"picture whose file is there",
         [existe](ValoresEmisor &v) {
             v.logotipo = true;
             v.emisor.logotipo = QStringLiteral("logo.gif");
             // This path was written at the start of the test, so the folder has to outlive the
             // loop.
             v.rutaLogotipo = existe;
         },
         nullptr, nullptr},
    };
    // Stands in for the table of regimes: 601 is the key of the good issuer, and 999 is in neither
    // comparison, which gives the case of a regime that is not valid.
    const auto catalogo = [](const QString &clave) -> platform::Result<bool> {
        return clave == u"601" || clave == u"612";
    };
    for (const auto &c : casos) {
        ValoresEmisor v = completo();
        c.cambia(v);
        const auto r = setup::RevisaEmisor(v, catalogo);
        // Holds for refused issuers too: a refusal is a successful check with a finding, not an
        // error.
        ASSERT_TRUE(r.ok()) << c.que;
        if (!c.mensaje) {
            EXPECT_FALSE(r->has_value()) << c.que << ": " << (*r ? (*r)->mensaje.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(r->has_value()) << c.que;
        // Control names are plain ASCII, while the messages and titles below carry accents and are
        // read as UTF-8.
        EXPECT_EQ((*r)->campo, QString::fromLatin1(c.campo)) << c.que;
        EXPECT_EQ((*r)->mensaje, QString::fromUtf8(c.mensaje)) << c.que;
        EXPECT_EQ((*r)->titulo, QString::fromUtf8(c.titulo)) << c.que;
    }
}

TEST(RevisaEmisor, aFailedCatalogLookUpIsAnError)
{
    const auto falla = [](const QString &) -> platform::Result<bool> {
        return platform::Error{
            platform::ErrorKind::Database, QStringLiteral("x"), QStringLiteral("sin base"), {}};
    };
    // The issuer is the one that passes everything, so only the look-up can stop it. Its error
    // must come back as it was, and not be turned into a message about the regime.
    const auto r = setup::RevisaEmisor(completo(), falla);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, u"sin base");
}

} // namespace
