/*
 * Turns a stamped document into its verification text, the text into a PNG QR image, and stores
 * that image in the document's row. GeneraQRDocumento runs the chain: TextoVerificacion takes the
 * UUID and seal from the database and the rest from the XML file, GeneraImagenQR encodes, and
 * GuardaImagenQR stores. The image steps report a failure as False plus a short text in the shared
 * EstadoPac, which GeneraQRDocumento translates for the operator.
 */
#include "pac/ImagenQR.h"

#include "pac/TimbreFiscal.h"
#include "platform/qr/Qr.h"
#include "platform/xml/XmlWriter.h"

#include <QFile>

namespace pac {

QString ArmaTextoVerificacion(const QString &pagina, const QString &uuid, const QString &rfcEmisor,
                              const QString &rfcReceptor, const platform::Decimal &total,
                              const QString &sello)
{
    // Takes its argument by value because replace changes the string in place; "A&B" becomes
    // "A&amp;B" while the caller's RFC stays as it is.
    const auto rfc = [](QString r) { return r.replace(QLatin1Char('&'), QStringLiteral("&amp;")); };
    return pagina + QStringLiteral("?id=") + uuid + QStringLiteral("&re=") + rfc(rfcEmisor) +
           QStringLiteral("&rr=") + rfc(rfcReceptor) + QStringLiteral("&tt=") +
           total.format(QStringLiteral("#################0.00####")) + QStringLiteral("&fe=") +
           sello.right(8);
}

std::optional<ValoresDocumento> LeeValoresDocumento(const QString &archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto raiz = platform::xml::parseDocument(f.readAll());
    // The name is compared with its prefix, so a root bound to the same namespace under another
    // prefix is not accepted.
    if (!raiz || raiz->name != QLatin1String("cfdi:Comprobante"))
        return std::nullopt;
    const auto emisor = raiz->childrenNamed(QStringLiteral("cfdi:Emisor"));
    const auto receptor = raiz->childrenNamed(QStringLiteral("cfdi:Receptor"));
    const auto total = platform::Decimal::parse(raiz->attributeValue(QStringLiteral("Total")));
    // This test has to come before front() below, which needs a non-empty list. The first issuer
    // and the first receiver are the ones used.
    if (emisor.empty() || receptor.empty() || !total)
        return std::nullopt;
    return ValoresDocumento{emisor.front()->attributeValue(QStringLiteral("Rfc")),
                            receptor.front()->attributeValue(QStringLiteral("Rfc")), *total};
}

namespace {

// Gives the refusals found here one kind and code, so only the reason differs; database errors are
// passed on with their own.
platform::Error fallaQR(const QString &razon)
{
    return platform::Error{platform::ErrorKind::Validation, QStringLiteral("pac.qr"), razon, {}};
}

} // namespace

platform::Result<QString> TextoVerificacion(EntornoPac &e, const QString &serie, int folio,
                                            const QString &documento, const QString &tabla)
{
    QString encabezado = tabla;
    // A table given by the caller skips the branch lookup, so the series need not be listed in any
    // branch then.
    if (encabezado.isEmpty()) {
        const auto porSerie = TablaEncabezadoSerie(e.db, serie);
        if (!porSerie)
            return porSerie.error();
        if (porSerie->isEmpty())
            return fallaQR(QStringLiteral("ninguna sucursal tiene la serie %1 entre sus series (Datos del "
                                          "Contribuyente), y por ella se sabe qué clase de documento es")
                               .arg(serie));
        encabezado = *porSerie;
    }
    // The table's name goes into the statement: only the fixed names are taken.
    if (!EsTablaEncabezado(encabezado))
        return fallaQR(QStringLiteral("%1 no es una tabla de documentos").arg(encabezado));
    const auto datos = LeeDatosVerificacion(e.db, encabezado, serie, folio);
    if (!datos)
        return datos.error();
    // Two levels are unwrapped: the result failed if the query did, while an empty optional means
    // that the join found no row. After both tests `**datos` can be read.
    if (!datos->has_value())
        return fallaQR(QStringLiteral("no se encontró el documento %1%2 con sus datos electrónicos en %3")
                           .arg(serie.trimmed())
                           .arg(folio)
                           .arg(encabezado));
    const auto &d = **datos;
    // LeeDatosVerificacion has already trimmed the UUID, so blanks around the stored value do not
    // cause this refusal.
    if (!EsUUID(d.uuid))
        return fallaQR(QStringLiteral("el UUID guardado del documento (\"%1\") no es un UUID").arg(d.uuid));
    const auto valores = LeeValoresDocumento(documento);
    if (!valores)
        return fallaQR(
            QStringLiteral("no se pudo leer el XML %1, del que se toman los RFC y el total").arg(documento));
    return ArmaTextoVerificacion(e.config.paginaVerificacion, d.uuid, valores->rfcEmisor,
                                 valores->rfcReceptor, valores->total, d.sello);
}

platform::Status GeneraQRDocumento(EntornoPac &e, const QString &serie, int folio, const QString &documento,
                                   const QString &tabla)
{
    const auto texto = TextoVerificacion(e, serie, folio, documento, tabla);
    if (!texto)
        return texto.error();
    if (GeneraImagenQR(e, *texto, serie, folio))
        return {};
    // The image step leaves its own short text; the operator reads what it means.
    static const struct {
        // Has to equal, character by character, what the image steps put in MensajeErrorPAC, the
        // double blank of "save file  Error" included. A text that differs falls through to the
        // general reason after the loop.
        const char *texto;
        // Holds accented letters, hence fromUtf8 below, whereas the short texts are plain ASCII
        // and are compared as Latin-1.
        const char *razon;
    } kRazones[] = {
        {"Encode Error", "el texto de verificación no se pudo codificar como código QR"},
        {"save file  Error", "no se pudo escribir la imagen del código QR"},
        {"Error al generar imagen CBB", "no se pudo guardar la imagen del código QR con el documento"},
    };
    for (const auto &r : kRazones)
        if (e.estado.MensajeErrorPAC == QLatin1String(r.texto))
            return fallaQR(QString::fromUtf8(r.razon));
    return fallaQR(QStringLiteral("no se pudo hacer la imagen del código QR"));
}

// MensajeErrorPAC is set only on failure and not cleared on success, so it tells something about
// this call only after a False.
bool GeneraImagenQR(EntornoPac &e, const QString &texto, const QString &serie, int folio)
{
    // The text is ASCII but for an RFC with "Ñ"; readers of the symbol take its bytes as UTF-8.
    auto imagen = platform::qr::encode(texto.toUtf8());
    if (!imagen) {
        e.estado.MensajeErrorPAC = QStringLiteral("Encode Error");
        return false;
    }
    auto png = platform::qr::imageBytes(*imagen, "PNG");
    if (!png) {
        e.estado.MensajeErrorPAC = QStringLiteral("save file  Error");
        return false;
    }
    return GuardaImagenQR(e, serie, folio, *png);
}

bool GuardaImagenQR(EntornoPac &e, const QString &serie, int folio, const QByteArray &imagen)
{
    const auto filas = GuardaImagenDocumento(e.db, serie, folio, imagen);
    // An update that runs but matches no row returns 0 and counts as a failure, because the image
    // would then be stored nowhere.
    if (!filas || *filas < 1) {
        e.estado.MensajeErrorPAC = QStringLiteral("Error al generar imagen CBB");
        return false;
    }
    return true;
}

} // namespace pac
