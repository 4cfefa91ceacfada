#include "masterdata/CatalogosInicio.h"

namespace masterdata {

platform::Result<bool> ValidaCatalogos40(platform::db::Db &db, platform::MessageSink &sink)
{
    auto filas = db.query(db.limit(QStringLiteral("SELECT C_EXPORTACION FROM CAT_EXPORTACION"), 1));
    if (!filas)
        return filas.error();
    if (!filas->isEmpty())
        return false;
    sink.warning(
        QStringLiteral("Descargar Plantilla"),
        QStringLiteral("Para el uso del Sistema CFDI Versión 4.0, es necesario realizar la Importación "
                       "Completa de la Plantilla de Importación CFDI 4.0 con los Catalogos que el SAT  esta "
                       "Indicando, ¿Desea descargar e Importar la Plantilla?"));
    return true;
}

platform::Result<bool> ValidaDenominacion(platform::db::Db &db, platform::MessageSink &sink,
                                          const std::function<platform::Status()> &cargaPermisos)
{
    if (cargaPermisos)
        if (auto st = cargaPermisos(); !st)
            return st.error();
    auto filas = db.query(QStringLiteral("SELECT ") +
                          db.coalesce(QStringLiteral("DENOMINACION"), QStringLiteral("''")) +
                          QStringLiteral(" AS DENOMINACION FROM VARSIS"));
    if (!filas)
        return filas.error();
    if (filas->isEmpty() || !filas->first().text(QStringLiteral("DENOMINACION")).isEmpty())
        return true;
    sink.warning(
        QStringLiteral("Denominación sin Régimen Societario"),
        QStringLiteral("Para el uso del Sistema CFDI Versión 4.0, es necesario Ingresar El Nombre sin "
                       "Régimen Societario."));
    return false;
}

} // namespace masterdata
