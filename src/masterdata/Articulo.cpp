/*
 * Holds the article rules that need no database: the units offered, the filter for typed keys, the
 * column lengths and the price text. The length check walks one table that ties each control to a
 * member of Articulo, so a new limit is one more row there.
 */
#include "masterdata/Articulo.h"

namespace masterdata {

namespace {

struct Longitud {
    const char *control;
    const char *nombre;
    int maximo;
    QString Articulo::*campo;
};

// The first row that fails is the one reported, so the order of the rows decides which notice the
// operator sees.
const Longitud kLongitudes[] = {
    {"txtArticulo", "Articulo", 25, &Articulo::articulo},
    {"cmbUnidad", "Unidad", 10, &Articulo::unidad},
    {"txtClaveProdServ", "ClaveProdServ", 200, &Articulo::claveProdServ},
    {"txtClaveUnidad", "ClaveUnidad", 200, &Articulo::claveUnidad},
    {"txtDescripcion", "Descripcion", 1500, &Articulo::descripcion},
    {"txtDescuento", "Descuento", 50, &Articulo::descripDescuento},
    {"txtObjetoImp", "ObjetoImp", 20, &Articulo::objetoImp},
};

} // namespace

QStringList unidadesArticulo()
{
    return {QStringLiteral("PZA"), QStringLiteral("SERV"),     QStringLiteral("MTS"), QStringLiteral("LTS"),
            QStringLiteral("KGS"), QStringLiteral("PULG"),     QStringLiteral("M2"),  QStringLiteral("M3"),
            QStringLiteral("TON"), QStringLiteral("NO APLICA")};
}

int SoloLetrasArticulo(int tecla, const QString &textoActual)
{
    if (tecla == 13 || tecla == 8)
        return tecla;
    // Nine characters still let a tenth in, which agrees with the limit of 10 for Unidad in
    // kLongitudes.
    if (textoActual.trimmed().size() > 9)
        return 0;
    static const QString permitidos = QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZÁÉÍÓÚÜ1234567890-. ");
    // The range is tested before the cast because char16_t keeps 16 bits: 0x10041 would otherwise
    // pass as "A".
    if (tecla <= 0 || tecla > 0xFFFF || !permitidos.contains(QChar(char16_t(tecla))))
        return 0;
    return tecla;
}

std::optional<AvisoCampo> revisaLongitudesArticulo(const Articulo &a)
{
    // A text of exactly the maximum passes: 25 characters are accepted in Articulo, 26 are not.
    for (const auto &l : kLongitudes)
        if ((a.*l.campo).size() > l.maximo)
            return avisoLongitud(QLatin1String(l.control), QLatin1String(l.nombre), l.maximo);
    return std::nullopt;
}

QString precioLista(const platform::Decimal &precio)
{
    return precio.format(QStringLiteral("$#,###,##0.00"));
}

} // namespace masterdata
