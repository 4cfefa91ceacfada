/*
 * Checks the shape of an RFC and serves small text needs of the capture: the message for a value
 * outside its catalog, and the code and description halves of a combo text.
 */
#include "capture/ValidaDocumento.h"

#include <QHash>

namespace capture {

// The text is taken as it comes, neither trimmed nor upper-cased, so small letters or surrounding
// blanks fail.
bool RfcValido(const QString &rfc)
{
    static const QString kLetras = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÑ&");
    static const QString kDigitos = QStringLiteral("1234567890");
    const int n = int(rfc.size());
    if (n != 12 && n != 13)
        return false;
    const int letras = n == 12 ? 3 : 4;
    for (int i = 0; i < n; ++i) {
        const QChar ch = rfc.at(i);
        const bool letra = kLetras.contains(ch);
        const bool digito = kDigitos.contains(ch);
        // With 13 characters, positions 0 to 3 must be letters, 4 to 9 digits and 10 to 12 either;
        // with 12, each range starts one earlier and the letters are three.
        if (i < letras ? !letra : i < letras + 6 ? !digito : !(letra || digito))
            return false;
    }
    return true;
}

QString mensajeCatalogo(const QString &campo)
{
    static const QHash<QString, QString> mensajes = {
        {QStringLiteral("FormaPago"), QStringLiteral("La Forma de Pago no es Válido.")},
        {QStringLiteral("TipoDeComprobante"), QStringLiteral("El Tipo de Comprobante no es Válido.")},
        {QStringLiteral("MetodoPago"), QStringLiteral("El Metodo de Pago no es Válido.")},
        {QStringLiteral("LugarExpedicion"), QStringLiteral("El Lugar de Expedición no es Válido.")},
        {QStringLiteral("ResidenciaFiscal"), QStringLiteral("La Residencia Fiscal no es Válido.")},
        {QStringLiteral("UsoCFDI"), QStringLiteral("El Uso CFDI no es Válido.")},
        {QStringLiteral("Moneda"), QStringLiteral("La Moneda no es Válido.")},
        {QStringLiteral("TipoRelacion"), QStringLiteral("El Tipo Relacion no es Válido.")},
    };
    return mensajes.value(campo);
}

QString clave(const QString &textoCombo)
{
    return textoCombo.section(QLatin1Char('-'), 0, 0).trimmed();
}

QString descripcion(const QString &textoCombo)
{
    // Only the first " - " splits, so later ones stay in the description; a hyphen without blanks
    // around it does not split here, though it does in clave.
    const qsizetype guion = textoCombo.indexOf(QStringLiteral(" - "));
    return guion < 0 ? textoCombo.trimmed() : textoCombo.mid(guion + 3).trimmed();
}

} // namespace capture
