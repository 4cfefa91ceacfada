/*
 * Builds the short texts, page counts, footer heights and file names that printed documents need,
 * each from its arguments alone. Most functions stand by themselves; a few build on another, as
 * the issuer's lines do on the RFC and street helpers and the amount in words on the currency
 * word. An empty string or an empty optional often means that there is nothing to print or change,
 * so callers have to test for it. Only the PDF name reports an error, because a bad series must
 * stop the export.
 */
#include "printing/TextosImpresion.h"

#include "platform/report/Format.h"
#include "platform/sys/Path.h"
#include "shell/Archivos.h"
#include "shell/NumeroALetras.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace printing {

QString RfcConGuiones(const QString &rfc)
{
    // The length is taken as given, blanks included, so an untrimmed RFC of 12 characters falls
    // into the 4-6-3 case below.
    if (rfc.size() == 12)
        return rfc.mid(0, 3) + QLatin1Char('-') + rfc.mid(3, 6) + QLatin1Char('-') + rfc.mid(9, 3);
    // mid() past the end yields nothing, so a short or empty RFC does not fail: an empty one gives
    // "--". Characters after the 13th are dropped.
    return rfc.mid(0, 4) + QLatin1Char('-') + rfc.mid(4, 6) + QLatin1Char('-') + rfc.mid(10, 3);
}

QString LineaRfcEmisor(const QString &rfc, const QString &cp, const QString &lada, const QString &telefono)
{
    // An optional part the issuer left empty prints as nothing, never as a bare label.
    QString out = QStringLiteral("RFC: ") + RfcConGuiones(rfc);
    if (!cp.trimmed().isEmpty())
        out += QStringLiteral(" C.P. ") + cp.trimmed();
    // The area code is nested in the phone's part, so it never prints without a phone.
    if (!telefono.trimmed().isEmpty())
        out += QStringLiteral(" TEL:") +
               (lada.trimmed().isEmpty() ? QString()
                                         : QLatin1Char('(') + lada.trimmed() + QStringLiteral(") ")) +
               telefono.trimmed();
    return out;
}

QString CalleComoSeEscribe(const QString &direccion)
{
    // The set-up stores the numbers after marks of its own (" Num. Ext.", " Num. Int."); a
    // printout writes them as an address is written.
    QString calle = direccion;
    // The blank after the mark is optional, so "JUAREZ Num. Ext.120" and "JUAREZ Num. Ext. 120"
    // both become "JUAREZ 120".
    calle.replace(QRegularExpression(QStringLiteral(" Num\\. Ext\\. ?")), QStringLiteral(" "));
    calle.replace(QStringLiteral(" Num. Int."), QStringLiteral(" INT. "));
    return calle;
}

QString LineaDireccionEmisor(const QString &almacenada, const QString &colonia)
{
    const QString direccion = CalleComoSeEscribe(almacenada);
    if (colonia.trimmed().isEmpty())
        return direccion;
    // The label is looked for in the first four characters as stored, capitals included. When it
    // is there the two texts are joined with no blank between them.
    if (colonia.left(4) == QLatin1String("COL."))
        return direccion + colonia;
    return direccion + QStringLiteral(" COL. ") + colonia;
}

QString LineaCiudadEmisor(const QString &ciudad, const QString &estado, const QString &delegacion)
{
    QString out = ciudad + QLatin1Char(',') + estado;
    if (!delegacion.isEmpty() && delegacion != ciudad)
        out += QStringLiteral(" DELEG. ") + delegacion;
    return out;
}

QString TasaPagare(const QString &pagare)
{
    const qsizetype barra = pagare.indexOf(QLatin1Char('/'));
    // Without a "/" the whole text is the rate, so "5" gives "5%", while PlazoPagare returns an
    // empty term for the same input.
    return (barra < 0 ? pagare : pagare.left(barra)) + QLatin1Char('%');
}

QString PlazoPagare(const QString &pagare)
{
    const qsizetype barra = pagare.indexOf(QLatin1Char('/'));
    if (barra < 0)
        return {};
    QString plazo = pagare.mid(barra);
    plazo.remove(QLatin1Char('/'));
    return plazo;
}

QString FechaPagare(const QDateTime &fecha)
{
    return platform::report::formatDate(fecha, QStringLiteral("dd")) + QStringLiteral(" de ") +
           platform::report::formatDate(fecha, QStringLiteral("mmm"));
}

QString VencimientoPagare(const QDateTime &fecha, int plazo)
{
    // Calendar days are added, so the date rolls over months: 20 January plus 30 days prints as
    // 19/02.
    return platform::report::formatDate(fecha.addDays(plazo), QStringLiteral("dd/mm/yyyy"));
}

QString PalabraMoneda(const QString &moneda)
{
    if (moneda == QLatin1String("MXN") || moneda == QLatin1String("Peso Mexicano"))
        return QStringLiteral("PESOS");
    if (moneda == QLatin1String("Dolar Americano") || moneda == QLatin1String("USD"))
        return QStringLiteral("DOLARES");
    if (moneda == QLatin1String("Euros") || moneda == QLatin1String("EUR"))
        return QStringLiteral("EUROS");
    return {};
}

QString ImporteConLetra(const platform::Decimal &total, const QString &moneda)
{
    const QString palabra = PalabraMoneda(moneda);
    // An unknown currency prints no words at all, rather than an amount without its unit.
    return palabra.isEmpty() ? QString() : shell::NumeroALetras(total, palabra);
}

QString FolioConEspacio(int folio)
{
    return folio < 0 ? QString::number(folio) : QLatin1Char(' ') + QString::number(folio);
}

QString TituloDocumento(const QString &serie, int folio)
{
    // The folio brings its own blank when it is not negative, which makes two after the series; a
    // folio of -3 gives "A -3" with one.
    return serie + QLatin1Char(' ') + FolioConEspacio(folio);
}

int PaginasDe(double registros, int porPagina)
{
    // The count is a double, so the division keeps its fraction for ceil(): 17 lines at 16 a page
    // give 1.06 and so 2 pages, 32 give exactly 2. Zero lines still make one page. porPagina must
    // be positive.
    if (registros > porPagina)
        return int(std::ceil(registros / porPagina));
    return 1;
}

bool EsMonedaEuro(const QString &moneda)
{
    // Not the set PalabraMoneda accepts: "EUR" and "Euros" are false here.
    const QString m = moneda.trimmed();
    return m == QLatin1String("Euro") || m == QLatin1String("EUROS") || m == QLatin1String("E");
}

std::optional<int> AlturaPiePago(bool pagare, bool garantia, bool cupon, bool servicio, bool promocion)
{
    const std::pair<bool, int> elementos[] = {
        {garantia, 7500}, {cupon, 8925}, {servicio, 9450}, {promocion, 10895}};
    int presentes = 0;
    int mayor = 0;
    for (const auto &[esta, altura] : elementos)
        if (esta) {
            ++presentes;
            mayor = std::max(mayor, altura);
        }
    // Each item is taller than 6855, so that height wins only when the note stands alone; a note
    // with a coupon gives 8925.
    if (pagare)
        return std::max(6855, mayor);
    if (presentes == 0)
        return 3570;
    if (presentes == 1 || presentes == 4)
        return mayor;
    // Coupon and service without a note count as two and end here, so the caller must keep the
    // height it has.
    return std::nullopt;
}

platform::Result<QString> ArchivoPdf(const QString &ruta, const QString &serie, int folio)
{
    // Only the series is checked, since it becomes part of the file name; the folder is taken as
    // the caller gives it.
    for (const QChar c : serie)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.category() == QChar::Other_Control)
            return platform::Error{platform::ErrorKind::Validation, QStringLiteral("printing.serie"),
                                   QStringLiteral("La serie no puede formar parte de un nombre de archivo"),
                                   serie};
    if (serie.contains(QStringLiteral("..")))
        return platform::Error{platform::ErrorKind::Validation, QStringLiteral("printing.serie"),
                               QStringLiteral("La serie no puede formar parte de un nombre de archivo"),
                               serie};
    QString carpeta = ruta;
    carpeta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return platform::sys::joinPath(carpeta, serie + QString::number(folio) + QStringLiteral(".PDF"));
}

QString ChangeFileExtension(const QString &archivo, const QString &extension, bool agrega)
{
    // The search runs from the end and stops at the first separator, so a dot in a folder's name
    // is not taken for the extension: "v1.2/nota" with "PDF" becomes "v1.2/nota.PDF" if agrega is
    // true and stays unchanged if not.
    for (qsizetype i = archivo.size() - 1; i >= 0; --i) {
        const QChar c = archivo.at(i);
        if (c == QLatin1Char('.'))
            return archivo.left(i + 1) + extension;
        if (c == QLatin1Char(':') || c == QLatin1Char('\\') || c == QLatin1Char('/'))
            break;
    }
    return agrega ? archivo + QLatin1Char('.') + extension : archivo;
}

QString RutaImagen(const QString &carpetaPrograma, const QString &nombre)
{
    QString limpio = nombre;
    // Must come before QFileInfo, which does not split at "\" on every platform; "fotos\logo.png"
    // is thus reduced to "logo.png".
    limpio.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString archivo = QFileInfo(limpio).fileName();
    // "." and ".." would name a folder instead of a picture, and a name ending in a separator
    // leaves nothing.
    if (archivo.isEmpty() || archivo == QLatin1String(".") || archivo == QLatin1String(".."))
        return {};
    return QDir(shell::RutaArchivoPrograma(QStringLiteral("imagenes"), carpetaPrograma)).filePath(archivo);
}

} // namespace printing
