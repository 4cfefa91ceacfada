/*
 * Holds text rules for captured documents: normalizing text, checking the header and lines before
 * use, choosing the complement's word and wording the notice for an unknown series.
 */
#include "capture/Documento.h"

#include "cfdi/ValoresSat.h"

#include <QRegularExpression>

namespace capture {

// Each pass halves a run of spaces, rounding up, so five passes reduce up to 32 spaces to one; 33
// go 17, 9, 5, 3 and end as 2.
QString ConvertirMay(const QString &texto)
{
    QString t = texto;
    // Five passes of "  " -> " ", as stored documents have always been written.
    for (int i = 0; i < 5; ++i)
        t.replace(QStringLiteral("  "), QStringLiteral(" "));
    return t.toUpper();
}

platform::Status RevisaTextosDocumento(const DocumentoCaptura &doc)
{
    const auto refusal = [](const QString &mensaje) {
        return platform::Error{platform::ErrorKind::Validation, QStringLiteral("capture.texto"), mensaje, {}};
    };
    // The header is checked before the lines, and the first refusal ends the check.
    if (auto m = cfdi::ValidaTextosCapturados(cfdi::textosEncabezado(doc.encabezado)))
        return refusal(*m);
    if (doc.partidas) {
        // Counts lines from 1, so a fault in the first one reads "Partida 1: ...".
        int renglon = 0;
        for (const LineaCaptura &l : doc.partidas->partidas()) {
            ++renglon;
            if (auto a = revisaTextosPartida(l.datos))
                return refusal(QStringLiteral("Partida %1: ").arg(renglon) + a->texto);
        }
    }
    return {};
}

QString palabraComplemento(const QString &addenda, const QString &complementos)
{
    static const QList<QPair<QString, QString>> kPalabras = {
        {QStringLiteral("INE"), QStringLiteral("INE")},
        {QStringLiteral("COMERCIO EXTERIOR"), QStringLiteral("CExterior")},
        {QStringLiteral("SER. PAR. CONSTRUCCION"), QStringLiteral("SPCONSTRUCCION")},
        {QStringLiteral("IEDU"), QStringLiteral("IEDU")},
    };
    // The complement must match exactly, and it wins over the addenda, which is returned trimmed
    // when nothing matches.
    for (const auto &p : kPalabras)
        if (complementos == p.first)
            return p.second;
    return addenda.trimmed();
}

platform::Message avisoSinSerie(const QString &serie)
{
    return {QStringLiteral("TELORINRH (validando folios)"),
            QStringLiteral("No existe la Serie:\" ") + serie +
                QStringLiteral("\" para  , Ingrese la Serie en Foliacion por favor."),
            platform::Icon::Warning, platform::Buttons::Ok};
}

} // namespace capture
