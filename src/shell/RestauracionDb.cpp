#include "shell/Restauracion.h"

#include "platform/db/BeginCheck.h"
#include "platform/db/SessionHold.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <atomic>

namespace shell {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Engine;

const QString kRestaurandoEnOtra = QStringLiteral(
    "La base de datos se está restaurando en otra estación de trabajo; no se guardó nada. Espere a que "
    "termine la restauración y después cierre el programa y vuelva a abrirlo.");

const QString kRestauradaEnOtra = QStringLiteral(
    "La base de datos se restauró en otra estación de trabajo: lo que esta estación leyó antes puede ya "
    "no corresponder a ella, y no se guardó nada. La llave de datos de la empresa se renovó con la "
    "restauración: un administrador debe iniciar sesión en esta estación antes de seguir (o cierre el "
    "programa y vuelva a abrirlo).");

// What a watched connection knows about restores.
struct Vigilancia {
    QString visto; // the restore mark when the connection began to watch
    bool hayRegistro = false;
    bool propia = false;        // this connection holds the restore's turn
    std::atomic<int> turnos{0}; // writers' turns this connection holds (SQLite)
};

namespace {

// The advisory lock's name on PostgreSQL, keyed with the schema the connection works in.
const QString kTurno = QStringLiteral("telorina.restauracion");
// The row of REGISTROESQUEMA that a restore changes.
const QString kMarca = QStringLiteral("RESTAURACION");

QMutex g_mutex;
QHash<const Db *, std::shared_ptr<Vigilancia>> g_vigiladas;

std::shared_ptr<Vigilancia> vigilancia(const Db &db)
{
    QMutexLocker l(&g_mutex);
    return g_vigiladas.value(&db);
}

Error negado(const char *code, const QString &texto)
{
    return Error{ErrorKind::Validation, QString::fromLatin1(code), texto, {}};
}

// SQLite: the restore's lock file, and the files of the writers' turns, beside the database; a
// file's holder is found by its process id, so the turns this process holds are kept here too.
QString archivoTurno(const Db &db)
{
    return db.settings().path + QStringLiteral(".restaurando.lock");
}
QString prefijoEscritura(const Db &db)
{
    return QFileInfo(db.settings().path).fileName() + QStringLiteral(".escribiendo-");
}
QString prefijoPropio(const Db &db)
{
    return prefijoEscritura(db) + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
}
QSet<QString> g_restaurandoAqui;       // the databases this process restores
QHash<QString, int> g_escribiendoAqui; // this process's writers' turns, by database

QString clave(const Db &db)
{
    return QFileInfo(db.settings().path).absoluteFilePath();
}

// Whether a restore of a SQLite database runs (in this process or another); a dead holder's file
// is taken away here.
bool restaurandoSqlite(const Db &db)
{
    {
        QMutexLocker l(&g_mutex);
        if (g_restaurandoAqui.contains(clave(db)))
            return true;
    }
    const QString ruta = archivoTurno(db);
    if (!QFileInfo::exists(ruta))
        return false;
    QLockFile prueba(ruta);
    prueba.setStaleLockTime(0);
    if (prueba.tryLock(0)) {
        prueba.unlock();
        return false;
    }
    return prueba.error() == QLockFile::LockFailedError;
}

// Whether a writer's turn of a SQLite database is held, in this process or another.
bool escribiendoSqlite(const Db &db)
{
    {
        QMutexLocker l(&g_mutex);
        if (g_escribiendoAqui.value(clave(db)) > 0)
            return true;
    }
    const QDir carpeta = QFileInfo(db.settings().path).absoluteDir();
    const QString propio = prefijoPropio(db);
    bool alguno = false;
    for (const QFileInfo &fi :
         carpeta.entryInfoList({prefijoEscritura(db) + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        if (fi.fileName().startsWith(propio))
            continue; // counted above
        QLockFile otro(fi.absoluteFilePath());
        otro.setStaleLockTime(0);
        if (otro.tryLock(0))
            otro.unlock(); // a dead writer's
        else
            alguno = true;
    }
    return alguno;
}

Result<QString> leeMarca(Db &db, Vigilancia &v)
{
    if (!v.hayRegistro) {
        const auto hay = db.tableExists(QStringLiteral("REGISTROESQUEMA"));
        if (!hay)
            return hay.error();
        if (!*hay)
            return QString();
        v.hayRegistro = true;
    }
    const auto r = db.scalar(QStringLiteral("SELECT VALOR FROM REGISTROESQUEMA WHERE CLAVE = ?"), {kMarca});
    if (!r)
        return r.error();
    return r->isValid() ? r->toString() : QString();
}

Status compruebaAlEmpezar(Db &db, Vigilancia &v)
{
    if (v.propia)
        return {};
    if (db.engine() == Engine::SQLite) {
        // Inside the write lock: a restore that takes its file later waits for this transaction,
        // and one that took it waits for the writers' turns held, this connection's too.
        if (v.turnos == 0 && restaurandoSqlite(db))
            return negado("restauracion.curso", kRestaurandoEnOtra);
    } else {
        // Shared with every other writer, held to the transaction's end: the restore's exclusive
        // turn waits for it, and one held (or awaited) refuses it.
        const auto libre = db.scalar(QStringLiteral("SELECT pg_try_advisory_xact_lock_shared(hashtext(?), "
                                                    "hashtext(coalesce(current_schema(), '')))"),
                                     {kTurno});
        if (!libre)
            return libre.error();
        if (!libre->toBool())
            return negado("restauracion.curso", kRestaurandoEnOtra);
    }
    const auto marca = leeMarca(db, v);
    if (!marca)
        return marca.error();
    if (*marca != v.visto)
        return negado("restauracion.hecha", kRestauradaEnOtra);
    return {};
}

} // namespace

Status VigilaRestauraciones(Db &db)
{
    auto v = std::make_shared<Vigilancia>();
    const auto marca = leeMarca(db, *v);
    if (!marca)
        return marca.error();
    v->visto = *marca;
    {
        QMutexLocker l(&g_mutex);
        g_vigiladas.insert(&db, v);
    }
    platform::db::setBeginCheck(db, [v](Db &d) { return compruebaAlEmpezar(d, *v); });
    return {};
}

AdoptaRestauracion::AdoptaRestauracion(Db &db) : m_vigilancia(vigilancia(db))
{
    if (!m_vigilancia)
        return;
    m_visto = m_vigilancia->visto;
    if (const auto marca = leeMarca(db, *m_vigilancia))
        m_vigilancia->visto = *marca;
}

AdoptaRestauracion::~AdoptaRestauracion()
{
    if (m_vigilancia && !m_confirmada)
        m_vigilancia->visto = m_visto;
}

Result<std::unique_ptr<TurnoRestauracion>> TurnoRestauracion::toma(Db &db, int esperaMs)
{
    std::unique_ptr<TurnoRestauracion> turno(new TurnoRestauracion(db));
    const QDeadlineTimer plazo(esperaMs);
    const auto ocupada = [] {
        return negado("restauracion.ocupada",
                      QStringLiteral("Otra estación de trabajo está guardando o timbrando documentos y no "
                                     "terminó a tiempo; no se restauró nada. Intente de nuevo en unos "
                                     "momentos."));
    };
    if (db.engine() == Engine::SQLite && restaurandoSqlite(db))
        return negado("restauracion.otra", QStringLiteral("Otra estación de trabajo está restaurando esta "
                                                          "base de datos; no se restauró nada."));
    if (db.engine() == Engine::SQLite) {
        turno->m_archivo = std::make_unique<QLockFile>(archivoTurno(db));
        turno->m_archivo->setStaleLockTime(0);
        if (!turno->m_archivo->tryLock(0)) {
            const auto error = turno->m_archivo->error();
            turno->m_archivo.reset();
            if (error == QLockFile::LockFailedError)
                return negado("restauracion.otra",
                              QStringLiteral("Otra estación de trabajo está restaurando esta base de datos; "
                                             "no se restauró nada."));
            return Error{ErrorKind::Io, QStringLiteral("restauracion.archivo"),
                         QStringLiteral("No se pudo apartar la base de datos para restaurarla; no se "
                                        "restauró nada"),
                         QStringLiteral("no se pudo escribir %1").arg(archivoTurno(db))};
        }
    }
    if (auto v = vigilancia(db))
        v->propia = true;
    if (db.engine() == Engine::SQLite) {
        {
            QMutexLocker l(&g_mutex);
            g_restaurandoAqui.insert(clave(db));
        }
        turno->m_clave = clave(db);
        // The transactions that began before the file was there end first.
        platform::db::Transaction barrera(db);
        if (!barrera.begun())
            return barrera.begun().error();
        if (auto s = barrera.commit(); !s)
            return s.error();
        // And every writer's turn.
        while (escribiendoSqlite(db)) {
            if (plazo.hasExpired())
                return ocupada();
            QThread::msleep(50);
        }
        return turno;
    }
    // Queued behind the writers that hold the turn, so that those that come later are refused
    // rather than passing ahead; for a while only.
    const auto antes = db.scalar(QStringLiteral("SELECT current_setting('lock_timeout')"));
    if (!antes)
        return antes.error();
    if (auto r = db.scalar(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"),
                           {QString::number(qMax(1, esperaMs))});
        !r)
        return r.error();
    const auto r = db.scalar(QStringLiteral("SELECT pg_advisory_lock(hashtext(?), "
                                            "hashtext(coalesce(current_schema(), '')))"),
                             {kTurno});
    (void)db.scalar(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {antes->toString()});
    if (!r)
        return ocupada();
    turno->m_llave = {kTurno};
    platform::db::holdSession(db);
    return turno;
}

TurnoRestauracion::~TurnoRestauracion()
{
    if (!m_clave.isEmpty()) {
        QMutexLocker l(&g_mutex);
        g_restaurandoAqui.remove(m_clave);
    }
    if (auto v = vigilancia(m_db))
        v->propia = false;
    if (!m_llave.isEmpty()) {
        (void)m_db.scalar(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?), "
                                         "hashtext(coalesce(current_schema(), '')))"),
                          m_llave);
        platform::db::releaseSession(m_db);
    }
}

Status TurnoRestauracion::marcaRestaurada(Db &destino)
{
    const auto hay = destino.tableExists(QStringLiteral("REGISTROESQUEMA"));
    if (!hay)
        return hay.error();
    if (!*hay)
        return {};
    const QString marca = QUuid::createUuid().toString(QUuid::WithoutBraces);
    platform::db::Transaction tx(destino);
    if (!tx.begun())
        return tx.begun();
    if (auto r = destino.exec(QStringLiteral("DELETE FROM REGISTROESQUEMA WHERE CLAVE = ?"), {kMarca}); !r)
        return r.error();
    if (auto r = destino.exec(QStringLiteral("INSERT INTO REGISTROESQUEMA (CLAVE, VALOR) VALUES (?, ?)"),
                              {kMarca, marca});
        !r)
        return r.error();
    if (auto s = tx.commit(); !s)
        return s;
    m_marca = marca;
    return {};
}

void TurnoRestauracion::adoptaMarca()
{
    if (m_marca.isEmpty())
        return;
    if (auto v = vigilancia(m_db)) {
        v->visto = m_marca;
        v->hayRegistro = true;
    }
}

TurnoEscritura::TurnoEscritura(Db &db) : m_db(db)
{
    if (auto v = vigilancia(db); v && v->propia)
        return;
    if (db.engine() == Engine::SQLite) {
        // Its own turn first, then the restore's: a restore that takes its file meanwhile finds
        // this one and waits.
        m_clave = clave(db);
        {
            QMutexLocker l(&g_mutex);
            ++g_escribiendoAqui[m_clave];
        }
        m_vigilancia = vigilancia(db);
        if (m_vigilancia)
            ++m_vigilancia->turnos;
        const QDir carpeta = QFileInfo(db.settings().path).absoluteDir();
        m_archivo = std::make_unique<QLockFile>(carpeta.filePath(
            prefijoPropio(db) + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".lock")));
        if (!m_archivo->tryLock(0))
            m_archivo.reset(); // a folder it cannot write in: the transactions' own check remains
        if (restaurandoSqlite(db)) {
            suelta();
            m_tomado = negado("restauracion.curso", kRestaurandoEnOtra);
        }
        return;
    }
    const auto r = db.scalar(QStringLiteral("SELECT pg_try_advisory_lock_shared(hashtext(?), "
                                            "hashtext(coalesce(current_schema(), '')))"),
                             {kTurno});
    if (!r)
        m_tomado = r.error();
    else if (!r->toBool())
        m_tomado = negado("restauracion.curso", kRestaurandoEnOtra);
    else {
        m_sesion = true;
        platform::db::holdSession(db);
    }
}

void TurnoEscritura::suelta()
{
    if (m_vigilancia) {
        --m_vigilancia->turnos;
        m_vigilancia.reset();
    }
    m_archivo.reset();
    if (!m_clave.isEmpty()) {
        QMutexLocker l(&g_mutex);
        if (--g_escribiendoAqui[m_clave] <= 0)
            g_escribiendoAqui.remove(m_clave);
        m_clave.clear();
    }
}

TurnoEscritura::~TurnoEscritura()
{
    suelta();
    if (m_sesion) {
        (void)m_db.scalar(QStringLiteral("SELECT pg_advisory_unlock_shared(hashtext(?), "
                                         "hashtext(coalesce(current_schema(), '')))"),
                          {kTurno});
        platform::db::releaseSession(m_db);
    }
}

} // namespace shell

namespace shell {

const QString kLeidaAntesDeRestaurar = QStringLiteral(
    "La base de datos se restauró después de que esta ventana leyó sus datos: lo que muestra puede ya no "
    "corresponder a ella, y no se guardó nada. La ventana se volvió a cargar con lo que guarda ahora la base "
    "de datos; revísela antes de guardar.");

QString MarcaLectura(Db &db)
{
    if (const auto v = vigilancia(db))
        return v->visto;
    Vigilancia suelta;
    return leeMarca(db, suelta).valueOr(QString());
}

Status CompruebaLectura(Db &db, const QString &marca)
{
    const auto v = vigilancia(db);
    Vigilancia suelta;
    const auto ahora = leeMarca(db, v ? *v : suelta);
    if (!ahora)
        return ahora.error();
    if (*ahora != marca)
        return negado(kCodigoLeidaAntes, kLeidaAntesDeRestaurar);
    return {};
}

} // namespace shell
