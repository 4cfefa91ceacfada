/*
 * Holds the customer rules that need no database: checks on typed text, the cleaning done before a
 * save, and the field list given to capture forms. The checks change nothing; they answer with a
 * flag or with a notice naming the control to focus, and an empty result means accepted. Column
 * widths sit in one table that pairs each editor box with its customer field, so the length check
 * is a single loop over it.
 */
#include "masterdata/Cliente.h"

#include "shell/TextoUtil.h"

namespace masterdata {

namespace {

constexpr int kEnter = 13;
constexpr int kRetroceso = 8;

// The member pointer ties a box to the field it edits, so a new width needs only a new row in the
// table below.
struct LongitudCliente {
    const char *control;
    const char *nombre;
    int maximo;
    QString Cliente::*campo;
};

// Widths of the CLIENTES columns, in the editor's tab order.
const LongitudCliente kLongitudesCliente[] = {
    {"txtNombreCliente", "NombreCliente", 200, &Cliente::contribuyente},
    {"txtRFC", "RFC", 15, &Cliente::rfc},
    {"txtDireccion", "Direccion", 200, &Cliente::direccion},
    {"txtColonia", "Colonia", 200, &Cliente::colonia},
    {"txtCiudad", "Ciudad", 200, &Cliente::ciudad},
    {"txtDelegacion", "Delegacion", 100, &Cliente::delegacion},
    {"txtEstado", "Estado", 100, &Cliente::estado},
    {"txtCodigoPostal", "CodigoPostal", 50, &Cliente::cp},
    {"txtPais", "Pais", 150, &Cliente::pais},
    {"txtCorreoElectronico", "CorreoElectronico", 500, &Cliente::correo},
    {"txtMetodoPago", "MetodoPago", 100, &Cliente::metodoPago},
    {"txtNumCtaPag", "NumCtaPag", 100, &Cliente::numCtaPag},
    {"txtRegimenFiscalReceptor", "RegimenFiscalReceptor", 20, &Cliente::regimen},
};

} // namespace

bool ConfiguraRFC(const QString &cadena)
{
    static const QString letras = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÑ&");
    static const QString digitos = QStringLiteral("1234567890");
    static const QString homoclave = digitos + letras;
    qsizetype nLetras = 0;
    // The length alone decides how many letters come first; any other length is refused at once.
    if (cadena.size() == 12)
        nLetras = 3;
    else if (cadena.size() == 13)
        nLetras = 4;
    else
        return true;
    for (qsizetype i = 0; i < cadena.size(); ++i) {
        // With 13 characters, positions 0 to 3 take letters, 4 to 9 digits and 10 to 12 either:
        // XAXX010101000 splits into XAXX, 010101 and 000 and gives false, that is, acceptable.
        const QString &conjunto = i < nLetras ? letras : i < nLetras + 6 ? digitos : homoclave;
        if (!conjunto.contains(cadena.at(i)))
            return true;
    }
    return false;
}

int SoloLetrasCliente(int tecla, const QString &textoActual)
{
    if (tecla == kEnter || tecla == kRetroceso)
        return tecla;
    // The text is measured before the key is added, so at 98 characters one more is still taken
    // and at 99 none.
    if (textoActual.trimmed().size() > 98)
        return 0;
    // The catalog's names are written with their accents ("Transferencia electrónica").
    static const QString permitidos = QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZÁÉÍÓÚÜ1234567890-,. ");
    // The range is tested before the cast, which would otherwise wrap: 0x10041 would turn into
    // 0x41 and pass as "A".
    if (tecla <= 0 || tecla > 0xFFFF || !permitidos.contains(QChar(char16_t(tecla))))
        return 0;
    return tecla;
}

bool CuentaCorta(const QString &numCtaPag)
{
    const qsizetype n = numCtaPag.trimmed().size();
    // An empty account gives no warning, since the range starts at one.
    return n >= 1 && n <= 3;
}

Cliente limpiaCliente(const Cliente &c)
{
    Cliente out = c;
    out.contribuyente = shell::LimpiaTextoXML(c.contribuyente);
    out.direccion = shell::LimpiaTexto(c.direccion);
    out.colonia = shell::LimpiaTexto(c.colonia);
    out.ciudad = shell::LimpiaTexto(c.ciudad);
    out.estado = shell::LimpiaTexto(c.estado);
    out.cp = shell::LimpiaTexto(c.cp);
    out.pais = shell::LimpiaTexto(c.pais);
    // A payment form of blanks alone counts as empty too.
    const QString forma = c.metodoPago.trimmed().isEmpty() ? kFormaPagoNoIdentificada : c.metodoPago;
    out.metodoPago = shell::LimpiaTexto(forma);
    out.numCtaPag = shell::LimpiaTexto(c.numCtaPag);
    return out;
}

std::optional<AvisoCampo> revisaLongitudesCliente(const Cliente &c)
{
    // The first hit in table order is the one reported; a text of exactly the maximum length
    // passes.
    for (const auto &l : kLongitudesCliente)
        if ((c.*l.campo).size() > l.maximo)
            return avisoLongitud(QLatin1String(l.control), QLatin1String(l.nombre), l.maximo);
    return std::nullopt;
}

std::optional<AvisoCampo> revisaNombreCliente(const Cliente &c)
{
    if (!c.contribuyente.contains(QLatin1Char('|')))
        return std::nullopt;
    return AvisoCampo{QStringLiteral("txtNombreCliente"),
                      QStringLiteral("VARNEL (Validando  el campo NombreCliente)"),
                      QStringLiteral("El campo NombreCliente no puede llevar el carácter \"|\"")};
}

QList<QPair<QString, QString>> camposSeleccionCliente(const Cliente &c)
{
    // A customer without a term gives an empty text here, not "0".
    return {
        {QStringLiteral("txtRFC"), c.rfc},
        {QStringLiteral("txtNombreCliente"), c.contribuyente},
        {QStringLiteral("txtCodigoPostal"), c.cp},
        {QStringLiteral("txtDireccion"), c.direccion},
        {QStringLiteral("txtColonia"), c.colonia},
        {QStringLiteral("txtCiudad"), c.ciudad},
        {QStringLiteral("txtEstado"), c.estado},
        {QStringLiteral("txtDelegacion"), c.delegacion},
        {QStringLiteral("txtPais"), c.pais},
        {QStringLiteral("txtPlazo"), c.plazo ? QString::number(*c.plazo) : QString()},
        {QStringLiteral("txtNumCtaPag"), c.numCtaPag},
    };
}

} // namespace masterdata
