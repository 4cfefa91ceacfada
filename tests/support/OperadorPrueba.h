#pragma once

// An operator row as the operators' editor leaves one, for the tests whose binaries do not link
// the editor: active, every flag 0 but all permissions as given.

#include "platform/db/Db.h"

#include <QStringList>

namespace testsupport {

inline platform::Status agregaOperadorPrueba(platform::db::Db &db, const QString &login, bool todo)
{
    const auto columnas = db.columns(QStringLiteral("USUARIOS"));
    if (!columnas)
        return columnas.error();
    QStringList nombres{QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("nombre"),
                        QStringLiteral("sucursal"), QStringLiteral("activado")};
    QVariantList valores{login, QStringLiteral("x"), login, 0, 1};
    for (const auto &c : *columnas)
        if (c.name.startsWith(QLatin1String("p_"), Qt::CaseInsensitive) ||
            c.name.compare(QLatin1String("PIMPORTACAT"), Qt::CaseInsensitive) == 0) {
            nombres << c.name;
            valores << (c.name.compare(QLatin1String("p_todo"), Qt::CaseInsensitive) == 0 && todo ? 1 : 0);
        }
    QStringList marcas;
    for (qsizetype i = 0; i < nombres.size(); ++i)
        marcas << QStringLiteral("?");
    const auto r = db.exec(QStringLiteral("INSERT INTO USUARIOS (%1) VALUES (%2)")
                               .arg(nombres.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                           valores);
    if (!r)
        return r.error();
    return {};
}

// The operator's row made anew holding exactly the flags named by their columns ("p_todo" too):
// the rights an action reads from the database when it acts.
inline platform::Status fijaPermisosPrueba(platform::db::Db &db, const QString &login,
                                           const QStringList &columnas)
{
    if (const auto r = db.exec(QStringLiteral("DELETE FROM USUARIOS WHERE login = ?"), {login}); !r)
        return r.error();
    if (auto s = agregaOperadorPrueba(db, login, false); !s)
        return s;
    for (const QString &c : columnas)
        if (const auto r =
                db.exec(QStringLiteral("UPDATE USUARIOS SET %1 = 1 WHERE login = ?").arg(c), {login});
            !r)
            return r.error();
    return {};
}

// A change an administrator makes to an operator at another workstation: the statement that makes
// it and the words the operator's next action is refused with.
struct CambioOperador {
    std::string caso;
    QString sql;
    QString mensaje;
};
// `login`'s right of column `columna` taken (refused with `sinDerecho`), `login` deactivated and
// removed.
inline QList<CambioOperador> cambiosOperador(const QString &login, const char *columna,
                                             const QString &sinDerecho)
{
    const QString donde = QStringLiteral(" WHERE login = '%1'").arg(login);
    return {
        {"right taken",
         QStringLiteral("UPDATE USUARIOS SET %1 = 0").arg(QString::fromLatin1(columna)) + donde, sinDerecho},
        {"deactivated", QStringLiteral("UPDATE USUARIOS SET activado = 0") + donde,
         QStringLiteral("El usuario %1 fue desactivado; no se realizó la acción").arg(login)},
        {"removed", QStringLiteral("DELETE FROM USUARIOS") + donde,
         QStringLiteral("El usuario %1 ya no existe en la base de datos; no se realizó la acción")
             .arg(login)},
    };
}

// The same for an action only an administrator takes, and last the case of his standing left as
// it was (no statement), in which the action goes through.
inline QList<CambioOperador> cambiosAdministrador(const QString &login)
{
    auto cambios =
        cambiosOperador(login, "p_todo", QStringLiteral("%1 no tiene permisos para este modulo").arg(login));
    cambios.append({"unchanged", {}, {}});
    return cambios;
}

// `login` made anew as an active administrator.
inline platform::Status administradorPrueba(platform::db::Db &db, const QString &login)
{
    if (const auto r = db.exec(QStringLiteral("DELETE FROM USUARIOS WHERE login = ?"), {login}); !r)
        return r.error();
    return agregaOperadorPrueba(db, login, true);
}

} // namespace testsupport
