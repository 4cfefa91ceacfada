#include "schema/Esquema.h"
#include "schema/Tablas.h"
#include "shell/Sesion.h"

namespace schema {

using platform::Error;
using platform::ErrorKind;
using platform::db::Db;
using platform::db::Transaction;

platform::Result<bool> CreaBaseDatos(Db &db, const QString &hashAdministrador)
{
    if (hashAdministrador.isEmpty())
        return Error{ErrorKind::Validation,
                     QStringLiteral("admin-password"),
                     QStringLiteral("No hay contraseña inicial para el administrador"),
                     {}};
    // Two workstations starting on one empty database take turns; the second finds the tables.
    platform::db::SessionLock turno(db, kTurnoEsquema);
    if (!turno.taken())
        return turno.taken().error();
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    for (const auto &t : tablasBase()) {
        auto existe = db.tableExists(t.name);
        if (!existe)
            return existe.error();
        if (*existe)
            return false;
    }
    for (const auto &t : tablasBase()) {
        if (auto s = db.createTable(t); !s)
            return s.error();
    }
    // The administrator of the first operators layout: every flag 0 but PTODOS and ACTIVADO.
    QStringList columnas;
    QStringList marcas;
    QVariantList valores = {QStringLiteral("ADMIN"), hashAdministrador, QStringLiteral("Administrador")};
    for (const auto &c : tabla(QStringLiteral("USUARIOS")).columns) {
        columnas.append(c.name);
        marcas.append(QStringLiteral("?"));
        if (columnas.size() > 3)
            valores.append(c.name == QLatin1String("PTODOS") || c.name == QLatin1String("ACTIVADO") ? 1 : 0);
    }
    if (auto r = db.exec(QStringLiteral("INSERT INTO USUARIOS (%1) VALUES (%2)")
                             .arg(columnas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                         valores);
        !r)
        return r.error();
    // The seeded password is one its workstation's settings hold: every workstation asks for a
    // new one before anything else.
    if (auto s = shell::CreaCambiarPassword(db); !s)
        return s.error();
    if (auto r = db.exec(QStringLiteral("UPDATE USUARIOS SET ") +
                         QString::fromLatin1(shell::kColumnaCambiarPassword) + QStringLiteral(" = 1"));
        !r)
        return r.error();
    if (auto s = tx.commit(); !s)
        return s.error();
    return true;
}

QString MarcaPostgres()
{
    return QStringLiteral("TELORINA %1 %2").arg(kIdAplicacion).arg(kVersionEsquema);
}

platform::Status MarcaBaseDatos(Db &db)
{
    if (db.engine() != platform::db::Engine::SQLite) {
        const auto esquema = db.scalar(QStringLiteral("SELECT current_schema()"));
        if (!esquema)
            return esquema.error();
        // Written once: a start that finds the mark issues no schema statement.
        const auto actual =
            db.scalar(QStringLiteral("SELECT coalesce(obj_description(n.oid, 'pg_namespace'), '') FROM "
                                     "pg_namespace n WHERE n.nspname = current_schema()"));
        if (actual && actual->toString() == MarcaPostgres())
            return {};
        QString nombre = esquema->toString();
        nombre.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        // The mark's text is ours and holds no quote.
        if (auto r = db.exec(QStringLiteral("COMMENT ON SCHEMA \"%1\" IS '%2'").arg(nombre, MarcaPostgres()));
            !r)
            qCWarning(lcSchema).noquote() << r.error().text();
        return {};
    }
    for (const QString &marca : {QStringLiteral("PRAGMA application_id = %1").arg(kIdAplicacion),
                                 QStringLiteral("PRAGMA user_version = %1").arg(kVersionEsquema)})
        if (auto r = db.exec(marca); !r)
            return r.error();
    return {};
}

} // namespace schema
