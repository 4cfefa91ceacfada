#pragma once

#include "platform/Progress.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "platform/settings/SecretStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform::settings {
class Settings;
}

namespace maintenance {

// The tables a file must hold to count as a backup of this program's database.
QStringList TablasRespaldo();

// The folder in which backups are made before the operator copies one elsewhere, and where the
// safety backup taken before a restore is kept: "Respaldos" in the user's data folder.
QString CarpetaRespaldos();

// The name of a backup of the connection's database: the database's own name (for SQLite the
// file's name without its extension) followed by ".bak".
QString NombreRespaldo(const platform::db::ConnSettings &conexion);

// Restoring replaces every table, the operators and their rights included, so it takes both the
// operator's restore right (or all rights) and an administrator's login and password typed
// again: an active operator holding all rights, whose password need not change, checked as the
// sign-in checks it at this workstation (`equipo`; shell::AutorizaAdministrador). Fails with the
// message to show.
platform::Status AutorizaRestauracion(platform::db::Db &db, const QString &usuarioActual,
                                      const QString &loginAdministrador, const QString &passwordAdministrador,
                                      const QString &equipo, const platform::settings::Settings *ajustes);

// The stamped documents of the live database that the backup `archivo` lacks (by UUID), which a
// restore takes out of the database: "A14 (UUID ...)" each.
platform::Result<QStringList> TimbradosQueSalen(platform::db::Db &db, const QString &archivo);
// SERIE, FOLIO and UUID of every stamped document of the live database.
platform::Result<QList<QStringList>> LeeTimbrados(platform::db::Db &db);

// Who a restore of the backup `archivo` lets in again, by login: `regresan`, the operators active in
// the backup who are absent from the live database or deactivated in it; `administradores`, those
// who are administrators in the backup and not active administrators now (brought back or raised).
// `contrasenas`, those active in both whose password in the backup is not today's (it comes back);
// `permisos`, those active in both whose rights differ, "LOGIN: vuelve a tener ...; deja de tener ...".
struct OperadoresQueRegresan {
    QStringList regresan;
    QStringList administradores;
    QStringList contrasenas;
    QStringList permisos;
};
platform::Result<OperadoresQueRegresan> OperadoresDelRespaldo(platform::db::Db &db, const QString &archivo);
// The columns LeeOperadores reads: LOGIN, ACTIVADO, P_TODO, PASSWORD and every right's flag in the
// order of shell::Permiso.
QStringList ColumnasOperador();
// Those columns of every operator of the live database, as text.
platform::Result<QList<QStringList>> LeeOperadores(platform::db::Db &db);

// What a restore changes that its operator must accept before anything is replaced.
struct CambiosRestauracion {
    QStringList timbrados; // TimbradosQueSalen
    OperadoresQueRegresan operadores;
    bool llave = false; // the database has a company key, which goes back to the backup's
    bool vacio() const
    {
        return timbrados.isEmpty() && operadores.regresan.isEmpty() && operadores.administradores.isEmpty() &&
               operadores.contrasenas.isEmpty() && operadores.permisos.isEmpty() && !llave;
    }
};

// Removes what a restore that was stopped dead (a killed program, a lost connection) left behind:
// its working copies "restaurando-*.tmp" in `carpeta` and, on PostgreSQL, the server's scratch
// databases of this database. Leaves alone what a restore still running uses. Answers what it
// removed, one line each, for the operator (AvisoRestosRestauracion); nothing when there was none.
platform::Result<QStringList> LimpiaRestauracionesInterrumpidas(platform::db::Db &db, const QString &carpeta);
// What the operator is told about those lines.
QString AvisoRestosRestauracion(const QStringList &quitados);

// After a restore, with the authorising administrator's login and password: the backup's company
// key is opened and renewed, so that the copies of it that stayed with removed administrators and
// workstations open nothing written afterwards. Nothing for a backup without a key, which gets a
// new one at the next administrator's sign-in.
platform::Status RenuevaLlaveTrasRestaurar(platform::db::Db &db,
                                           const platform::settings::SecretStore &secretos,
                                           const QString &login, const QString &password);

// A restore killed (or whose company key could not be renewed) after it replaced the database: the
// replacement records, in its own commit, the safety backup it made; the restore's end removes the
// record. Written and removed in a transaction of its own, or of the caller's.
platform::Status MarcaRestauracionPendiente(platform::db::Db &db, const QString &seguridad);
platform::Status QuitaRestauracionPendiente(platform::db::Db &db);
// The safety backup of a restore that did not end, nothing when none is pending. Read in a
// transaction of its own: while a restore still runs (at any workstation) its question is refused
// and nothing is reported pending.
platform::Result<std::optional<QString>> RestauracionPendiente(platform::db::Db &db);
// What the next start says of it, naming the safety backup, and the two roads it offers.
QString AvisoRestauracionInterrumpida(const QString &seguridad);
// Ends a restore found pending: the company key renewed with an administrator's login and
// password (RenuevaLlaveTrasRestaurar), then the record removed.
platform::Status TerminaRestauracionInterrumpida(platform::db::Db &db,
                                                 const platform::settings::SecretStore &secretos,
                                                 const QString &login, const QString &password);

// Who restores: the operator at the workstation and the administrator who authorised it.
struct QuienRestaura {
    QString usuario;
    QString administrador;
};
// Both as the database holds them now (shell::CompruebaPermiso): the operator with "Restaurar Base
// de Datos", the administrator active with every right. Refused with its words.
platform::Status CompruebaQuienRestaura(platform::db::Db &db, const QuienRestaura &quien);

// A backup of the database into `archivo` by `usuario`, who holds "Respaldo" as the database holds
// him when it starts (refused with shell::CompruebaPermiso's words, no file written).
platform::Status Respalda(platform::db::Db &db, const QString &usuario, const QString &archivo,
                          platform::Progress *avance = nullptr);

// The error code of a restore the operator called off.
inline constexpr const char *kRestauracionCancelada = "restaurar.cancelado";

// Checks the file, backs the current database up into `carpetaSeguridad` and only then restores
// the file. Answers the safety backup's path. A file that is not a backup of this program is
// refused before anything is written; a failed restore leaves the database as it was. On SQLite
// the backup is first copied and brought up to date with the program's steps (a backup of an
// earlier version), and the copy is what is checked and restored. From the question on the restore
// has the database to itself (shell::TurnoRestauracion): the other workstations' saves are refused
// until it ends, and afterwards they are told it was restored. When the restore takes stamped
// documents out, lets operators or administrators in again or takes the company key back,
// `confirmaSalientes` is asked with all of it (CambiosRestauracion); a "no" restores nothing (Error
// kRestauracionCancelada). `trasRestaurar`, when given, runs once the database was replaced, with it
// still held (the company key renewed there); its failure is told, the restore stands. `avance` hears each
// stage by name
// ("Preparando el respaldo", "Poniendo al día el respaldo" for one of an earlier layout on
// PostgreSQL and for every one on SQLite, "Revisando el respaldo", "Respaldo de seguridad", "Restaurando la
// base de datos") and its steps; it may stop the restore up to the safety backup's end, leaving the database
// and the backup folder as they were (platform::stopped()). The replacement itself cannot be stopped:
// `avance` is told so before it starts. What an interrupted restore left is removed first
// (LimpiaRestauracionesInterrumpidas) and `avisa` told of it. Two restores at once in one backups folder are
// refused. `antesDePreguntar`, when given, runs with the backup as checked (brought up to date) before
// the question and before the database is held: its refusal restores nothing. Turns found with
// nobody behind them are taken away and `avisa` told. `quien`, when given, is checked once the
// database is held (CompruebaQuienRestaura), before the question: refused, nothing is restored. The
// other workstations' saves and stamps that run are waited for up to `esperaEscritoresMs`; then the
// restore is refused naming who holds the database, nothing changed.
inline constexpr int kEsperaEscritoresMs = 120000;
platform::Result<QString>
RestauraBaseDatos(platform::db::Db &db, const QString &archivo, const QString &carpetaSeguridad,
                  const std::function<bool(const CambiosRestauracion &)> &confirmaSalientes = {},
                  platform::Progress *avance = nullptr,
                  const std::function<void(const QString &)> &avisa = {},
                  const std::function<platform::Status()> &trasRestaurar = {},
                  const std::function<platform::Status(const QString &)> &antesDePreguntar = {},
                  const QuienRestaura *quien = nullptr, int esperaEscritoresMs = kEsperaEscritoresMs);

} // namespace maintenance
