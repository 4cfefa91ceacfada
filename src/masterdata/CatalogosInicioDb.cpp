/*
 * Checks whether the CFDI 4.0 catalogs, the countries' registration formats and the stored
 * denomination are filled in, and tells the operator when they are not. Each check queries the
 * database, shows its notice through the message sink and hands a database error back without a
 * box. The meaning of true differs: in the catalog and format checks it stands for something
 * missing or a notice shown, in the denomination check for nothing to warn about. No table is
 * written here; remembering a given notice is left to the caller's functions.
 */
#include "masterdata/CatalogosInicio.h"

namespace masterdata {

platform::Result<bool> ValidaCatalogos40(platform::db::Db &db, platform::MessageSink &sink)
{
    // One row is enough to tell an empty table from a filled one.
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

platform::Result<bool> FaltanFormatosRegistro(platform::db::Db &db)
{
    auto filas = db.query(db.limit(QStringLiteral("SELECT C_PAIS FROM CAT_PAIS"), 1));
    if (!filas)
        return filas.error();
    // An empty country table does not count as lacking the formats, so the answer is false.
    if (filas->isEmpty())
        return false;
    // A format made of blanks counts as none; a single country with a real one is enough for
    // false.
    auto conFormato =
        db.query(db.limit(QStringLiteral("SELECT C_PAIS FROM CAT_PAIS WHERE FORMATOREGIDTRIB IS "
                                         "NOT NULL AND rtrim(FORMATOREGIDTRIB) <> ''"),
                          1));
    if (!conFormato)
        return conFormato.error();
    return conFormato->isEmpty();
}

QString MensajeSinFormatosRegistro(const QString &numero, const QString &pais)
{
    const QString que =
        numero.trimmed().isEmpty()
            ? QStringLiteral("Los Registros Fiscales (NumRegIdTrib) de los receptores "
                             "extranjeros no se pueden revisar")
            : QStringLiteral("El Registro Fiscal Receptor (NumRegIdTrib) %1 no se pudo revisar "
                             "contra el formato de su país %2")
                  .arg(numero.trimmed(), pais.trimmed().toUpper());
    return que + QStringLiteral(": el catálogo de países no tiene los formatos del SAT. Los trae la "
                                "importación de la plantilla con \"Importar Todos\" marcado, en Importar "
                                "Catálogos CFDI 4.0.");
}

platform::Result<bool> AvisaFormatosRegistro(platform::db::Db &db, platform::MessageSink &sink,
                                             bool administrador, const std::function<bool()> &avisado,
                                             const std::function<void()> &marcaAvisado)
{
    if (!administrador || avisado())
        return false;
    auto faltan = FaltanFormatosRegistro(db);
    if (!faltan)
        return faltan.error();
    if (!*faltan)
        return false;
    sink.show({QStringLiteral("Catálogo de Países"), MensajeSinFormatosRegistro(),
               platform::Icon::Information, platform::Buttons::Ok});
    // Marked only after the box was shown: a failed query or a complete catalog leaves the mark
    // unset, so a later call checks again.
    marcaAvisado();
    return true;
}

platform::Result<bool> ValidaDenominacion(platform::db::Db &db, platform::MessageSink &sink,
                                          const std::function<platform::Status()> &cargaPermisos)
{
    if (cargaPermisos)
        if (auto st = cargaPermisos(); !st)
            return st.error();
    // A NULL denomination reads as empty text, so both cases warn alike.
    auto filas = db.query(QStringLiteral("SELECT ") +
                          db.coalesce(QStringLiteral("DENOMINACION"), QStringLiteral("''")) +
                          QStringLiteral(" AS DENOMINACION FROM VARSIS"));
    if (!filas)
        return filas.error();
    // Only the first row counts, and a table without rows passes with no warning.
    if (filas->isEmpty() || !filas->first().text(QStringLiteral("DENOMINACION")).isEmpty())
        return true;
    sink.warning(
        QStringLiteral("Denominación sin Régimen Societario"),
        QStringLiteral("Para el uso del Sistema CFDI Versión 4.0, es necesario Ingresar El Nombre sin "
                       "Régimen Societario."));
    return false;
}

} // namespace masterdata
