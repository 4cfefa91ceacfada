#include "maintenance/Respaldo.h"

namespace maintenance {

platform::Result<QList<QStringList>> LeeTimbrados(platform::db::Db &db)
{
    auto filas = db.query(QStringLiteral("SELECT SERIE, FOLIO, UUID FROM DATOSELECTRONICA "
                                         "WHERE UUID IS NOT NULL AND UUID <> '' ORDER BY SERIE, FOLIO"));
    if (!filas)
        return filas.error();
    QList<QStringList> out;
    for (const auto &f : *filas)
        out << QStringList{f.text(QStringLiteral("SERIE")),
                           QString::number(f.integer(QStringLiteral("FOLIO"))),
                           f.text(QStringLiteral("UUID"))};
    return out;
}

platform::Result<QList<QStringList>> LeeOperadores(platform::db::Db &db)
{
    auto filas = db.query(QStringLiteral("SELECT login, Activado, p_todo FROM USUARIOS ORDER BY login"));
    if (!filas)
        return filas.error();
    QList<QStringList> out;
    for (const auto &f : *filas)
        out << QStringList{
            f.text(QStringLiteral("login")),
            f.isNull(QStringLiteral("Activado")) ? QString()
                                                 : QString::number(f.integer(QStringLiteral("Activado"))),
            f.isNull(QStringLiteral("p_todo")) ? QString()
                                               : QString::number(f.integer(QStringLiteral("p_todo")))};
    return out;
}

} // namespace maintenance
