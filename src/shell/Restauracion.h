#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace shell {

// A restore replaces the whole database, so it has it to itself from the moment it asks the
// operator until it ends: every other connection's transactions are refused meanwhile, and after
// it every connection that was open before is refused too, for what its forms read is gone.

// What a workstation is told while a restore runs at another.
extern const QString kRestaurandoEnOtra;
// What a workstation that was working when another restored the database is told.
extern const QString kRestauradaEnOtra;

struct Vigilancia;

// Watches the connection for restores: each transaction it begins is refused (kRestaurandoEnOtra)
// while a restore of its database runs at another workstation, and (kRestauradaEnOtra) once one
// ran after this call. Called when the program's connection opens.
platform::Status VigilaRestauraciones(platform::db::Db &db);

// The operator who works on the connection from now on, named with the workstation and the process
// to the other workstations that find the database held by it (on PostgreSQL, the session's
// application_name too).
void NombraOperador(platform::db::Db &db, const QString &operador);

// What holds the database apart from this connection, as measured now: a restore's turn, a
// writer's, or (PostgreSQL) another program's session holding the turn. On SQLite a turn whose
// holder is gone (its process ended, its file empty or unreadable) holds nothing: it is taken away
// and said in `quitados`; another computer's cannot be looked at, and holds.
struct Retencion {
    QString quien;             // named as measured: workstation, operator, process; server session
    bool restauracion = false; // a restore of this program
    QString archivo;           // SQLite: the turn file
    QByteArray contenido;      // SQLite: what it said when measured
    qint64 sesion = 0;         // PostgreSQL: the server's session
};
platform::Result<QList<Retencion>> Retenciones(platform::db::Db &db, QStringList *quitados = nullptr);
// An administrator's way out of a hold that will never end (a workstation switched off in the
// middle, another computer's turn file, a session of another program): each turn file is taken away
// unless another turn took its place meanwhile; each server session is ended, its unfinished work
// rolled back. Answers who was released. Only after the administrator confirmed it in words.
platform::Result<QStringList> LiberaRetenciones(platform::db::Db &db, const QList<Retencion> &retenciones);

// The database to one restore, until dropped: the other connections' transactions are refused
// while it is held, and it is taken only once those that began, and every TurnoEscritura held,
// have ended. On PostgreSQL an advisory lock of the session (a killed program's ends with its
// connection); on SQLite a turn file beside the database that names its holder (workstation,
// operator, process). Each refusal names who holds the database, as measured.
class TurnoRestauracion {
public:
    // Waits up to `esperaMs` for the writers that run to end; refused with a plain message then.
    static platform::Result<std::unique_ptr<TurnoRestauracion>> toma(platform::db::Db &db, int esperaMs);
    ~TurnoRestauracion();
    TurnoRestauracion(const TurnoRestauracion &) = delete;
    TurnoRestauracion &operator=(const TurnoRestauracion &) = delete;

    // Marks `destino`, the database that replaces this one, as restored, in the transaction that
    // replaces it (or in its own): every other workstation that had the database open is told.
    platform::Status marcaRestaurada(platform::db::Db &destino);
    // Once the replacement committed: this connection goes on with the new mark.
    void adoptaMarca();

    // The turns found with nobody behind them and taken away meanwhile, one line each.
    const QStringList &quitados() const { return m_quitados; }

private:
    explicit TurnoRestauracion(platform::db::Db &db) : m_db(db) {}
    platform::db::Db &m_db;
    QVariantList m_llave;
    QString m_clave;
    QString m_marca;
    QString m_archivo;
    QByteArray m_datos;
    QStringList m_quitados;
};

// A turn kept in a file of its own (the backups folder's, held for a restore's whole run), of the
// same kind as the database's turn files: written whole, naming its holder (workstation, operator,
// process); one found empty, unreadable or whose holder is gone is taken away and said.
class TurnoArchivo {
public:
    // Waits up to `esperaMs` while a holder that is there keeps it; refused then with the code
    // kTurnoOcupado and the holder named as the message, or (ErrorKind::Io) when the file cannot be
    // written. `db`, when given, names the operator who works on it. What was taken away is said in
    // `quitados`, one line each.
    static platform::Result<std::unique_ptr<TurnoArchivo>>
    toma(const QString &ruta, int esperaMs, platform::db::Db *db = nullptr, QStringList *quitados = nullptr);
    ~TurnoArchivo(); // its own file only: one taken away and taken again since stays
    TurnoArchivo(const TurnoArchivo &) = delete;
    TurnoArchivo &operator=(const TurnoArchivo &) = delete;

private:
    TurnoArchivo() = default;
    QString m_ruta;
    QByteArray m_datos;
};
inline constexpr const char *kTurnoOcupado = "turno.ocupado";

// A restore made at another workstation taken as seen by this connection, for as long as this
// lives (an administrator signs in here after it, which writes): unless confirmed, the connection
// goes back to refusing its transactions when this ends, so an abandoned sign-in changes nothing.
class AdoptaRestauracion {
public:
    explicit AdoptaRestauracion(platform::db::Db &db);
    ~AdoptaRestauracion();
    AdoptaRestauracion(const AdoptaRestauracion &) = delete;
    AdoptaRestauracion &operator=(const AdoptaRestauracion &) = delete;
    void confirma() { m_confirmada = true; }

private:
    std::shared_ptr<Vigilancia> m_vigilancia;
    QString m_visto;
    bool m_confirmada = false;
};

// Held by a road that writes in several transactions with a request to the outside between them
// (a document saved, stamped and its stamp stored): a restore waits for it to end, and it is
// refused (kRestaurandoEnOtra) while one runs.
class TurnoEscritura {
public:
    explicit TurnoEscritura(platform::db::Db &db);
    ~TurnoEscritura();
    TurnoEscritura(const TurnoEscritura &) = delete;
    TurnoEscritura &operator=(const TurnoEscritura &) = delete;
    const platform::Status &tomado() const { return m_tomado; }

private:
    void suelta();
    platform::db::Db &m_db;
    std::shared_ptr<Vigilancia> m_vigilancia;
    bool m_sesion = false;
    QString m_clave;
    QString m_archivo;
    QByteArray m_datos;
    platform::Status m_tomado;
};

} // namespace shell

namespace shell {

// What a save of rows a form read before a restore (here or at another workstation) is told.
extern const QString kLeidaAntesDeRestaurar;
inline constexpr const char *kCodigoLeidaAntes = "restauracion.leida";

// The restore mark under which a form reads the rows it may write back: kept by the form when it
// reads them, and given to its save, which checks it (CompruebaLectura).
QString MarcaLectura(platform::db::Db &db);

// In the transaction that writes rows read under `marca`: refused (kLeidaAntesDeRestaurar, code
// kCodigoLeidaAntes) when the database was restored since, so that nothing read from the database
// before is written over the one restored.
platform::Status CompruebaLectura(platform::db::Db &db, const QString &marca);

} // namespace shell
