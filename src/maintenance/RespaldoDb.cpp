#include "maintenance/Respaldo.h"
#include "shell/Permisos.h"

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

QStringList ColumnasOperador()
{
    QStringList c{QStringLiteral("login"), QStringLiteral("Activado"), QStringLiteral("p_todo"),
                  QStringLiteral("PASSWORD")};
    for (int i = 0; i < shell::kNumPermisos; ++i)
        c << QString::fromLatin1(shell::columnaPermiso(shell::Permiso(i)));
    return c;
}

platform::Result<QList<QStringList>> LeeOperadores(platform::db::Db &db)
{
    const QStringList columnas = ColumnasOperador();
    auto filas = db.query(QStringLiteral("SELECT %1 FROM USUARIOS ORDER BY login").arg(columnas.join(u',')));
    if (!filas)
        return filas.error();
    QList<QStringList> out;
    for (const auto &f : *filas) {
        QStringList fila{f.text(columnas.first())};
        for (const QString &c : columnas.mid(1))
            fila << (c == QLatin1String("PASSWORD") ? f.text(c)
                     : f.isNull(c)                  ? QString()
                                                    : QString::number(f.integer(c)));
        out << fila;
    }
    return out;
}

} // namespace maintenance
