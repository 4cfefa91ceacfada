/*
 * Turns stamped documents and operator accounts into lists of text, and keeps the record that says
 * a restore was left pending. The two list readers return rows in a fixed column and sort order
 * and pass a query's error on. Marking and clearing the record share one writer, so both follow
 * the same transaction path, while reading it first opens a transaction to learn whether the
 * database can be entered.
 */
#include "companykey/LlaveEmpresa.h"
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
    // The order matters to LeeOperadores, which takes the first entry as the login and adds the
    // rest by position: PASSWORD lands at index 3 and the permissions start at index 4.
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
        // A null permission becomes an empty string, so it stays distinct from a stored 0, which
        // gives "0".
        for (const QString &c : columnas.mid(1))
            fila << (c == QLatin1String("PASSWORD") ? f.text(c)
                     : f.isNull(c)                  ? QString()
                                                    : QString::number(f.integer(c)));
        out << fila;
    }
    return out;
}

namespace {

// The pending record replaced (with `seguridad`) or removed, in a transaction of its own or the caller's.
platform::Status escribePendiente(platform::db::Db &db, const std::optional<QString> &seguridad)
{
    const auto hay = db.tableExists(QStringLiteral("REGISTROESQUEMA"));
    if (!hay)
        return hay.error();
    // Without the table there is nothing to mark or clear, and that counts as success.
    if (!*hay)
        return {};
    const QString &clave = companykey::kRegistroRestauracionPendiente;
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // Deleting first leaves at most one row for the key; clearing needs no more than this step.
    if (auto r = db.exec(QStringLiteral("DELETE FROM REGISTROESQUEMA WHERE CLAVE = ?"), {clave}); !r)
        return r.error();
    if (seguridad)
        if (auto r = db.exec(QStringLiteral("INSERT INTO REGISTROESQUEMA (CLAVE, VALOR) VALUES (?, ?)"),
                             {clave, *seguridad});
            !r)
            return r.error();
    return tx.commit();
}

} // namespace

platform::Status MarcaRestauracionPendiente(platform::db::Db &db, const QString &seguridad)
{
    return escribePendiente(db, seguridad);
}

platform::Status QuitaRestauracionPendiente(platform::db::Db &db)
{
    return escribePendiente(db, std::nullopt);
}

platform::Result<std::optional<QString>> RestauracionPendiente(platform::db::Db &db)
{
    platform::db::Transaction tx(db);
    if (!tx.begun()) {
        // This one code is answered as "no pending record"; other begin errors go back to the
        // caller.
        if (tx.begun().error().code == QLatin1String("restauracion.curso"))
            return std::optional<QString>();
        return tx.begun().error();
    }
    return companykey::RestauracionSinTerminar(db);
}

} // namespace maintenance
