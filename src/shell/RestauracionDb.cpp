#include "shell/Restauracion.h"

#include "companykey/LlaveEmpresa.h"
#include "platform/db/BeginCheck.h"
#include "platform/db/SessionHold.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include <unistd.h>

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
    QString operador;           // who works on it, named to the others while it holds a turn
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

// SQLite: the restore's turn file, and the files of the writers' turns, beside the database; a
// file's holder is found by what it says of itself, so the turns this process holds are kept here too.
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

// ---- Turn files: who holds them --------------------------------------------------------------

// What a turn file says of its holder, one "clave=valor" a line.
struct Titular {
    QString turno;    // this very turn's name, so that a file taken away is the one judged
    QString equipo;   // the computer
    QString arranque; // the computer's boot: a process of an earlier boot is gone
    qint64 proceso = 0;
    QString programa;
    QString operador;
    QString desde;
    bool legible = false;
};

QString programaPropio()
{
    return QCoreApplication::applicationFilePath();
}

Titular titularPropio(const Db *db)
{
    Titular t;
    t.turno = QUuid::createUuid().toString(QUuid::Id128);
    t.equipo = QSysInfo::machineHostName();
    t.arranque = QString::fromLatin1(QSysInfo::bootUniqueId());
    t.proceso = QCoreApplication::applicationPid();
    t.programa = programaPropio();
    if (const auto v = db ? vigilancia(*db) : nullptr)
        t.operador = v->operador;
    t.desde = QDateTime::currentDateTime().toString(Qt::ISODate);
    t.legible = true;
    return t;
}
Titular titularPropio(const Db &db)
{
    return titularPropio(&db);
}

QByteArray escribeTitular(const Titular &t)
{
    QByteArray out;
    const auto linea = [&out](const char *k, const QString &v) {
        out += k;
        out += '=';
        out += QString(v).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8();
        out += '\n';
    };
    linea("turno", t.turno);
    linea("equipo", t.equipo);
    linea("arranque", t.arranque);
    linea("proceso", QString::number(t.proceso));
    linea("programa", t.programa);
    linea("operador", t.operador);
    linea("desde", t.desde);
    return out;
}

Titular leeTitular(const QByteArray &datos)
{
    Titular t;
    const QStringList lineas = QString::fromUtf8(datos).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lineas.isEmpty() && !lineas.first().contains(QLatin1Char('='))) {
        // The lock file of an earlier version: its process id, program and computer a line.
        bool ok = false;
        t.proceso = lineas.first().trimmed().toLongLong(&ok);
        t.programa = lineas.value(1).trimmed();
        t.equipo = lineas.value(2).trimmed();
        t.legible = ok && t.proceso > 0 && !t.equipo.isEmpty();
        return t;
    }
    for (const QString &l : lineas) {
        const QString k = l.section(QLatin1Char('='), 0, 0);
        const QString v = l.section(QLatin1Char('='), 1);
        if (k == QLatin1String("turno"))
            t.turno = v;
        else if (k == QLatin1String("equipo"))
            t.equipo = v;
        else if (k == QLatin1String("arranque"))
            t.arranque = v;
        else if (k == QLatin1String("proceso"))
            t.proceso = v.toLongLong();
        else if (k == QLatin1String("programa"))
            t.programa = v;
        else if (k == QLatin1String("operador"))
            t.operador = v;
        else if (k == QLatin1String("desde"))
            t.desde = v;
    }
    t.legible = !t.turno.isEmpty() && !t.equipo.isEmpty() && t.proceso > 0;
    return t;
}

// "PC2, operador ADMIN, proceso 1234, desde 17/12/2026 10:31"
QString nombraTitular(const Titular &t)
{
    QStringList partes;
    partes << (t.equipo.isEmpty() ? QStringLiteral("un equipo sin nombre") : t.equipo);
    if (!t.operador.isEmpty())
        partes << QStringLiteral("operador ") + t.operador;
    partes << QStringLiteral("proceso ") + QString::number(t.proceso);
    if (const QDateTime desde = QDateTime::fromString(t.desde, Qt::ISODate); desde.isValid())
        partes << QStringLiteral("desde ") + desde.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    return partes.join(QStringLiteral(", "));
}

// Whether the holder is still there: only this computer's processes can be looked at.
enum class Vida { Vivo, Ido, OtroEquipo };

Vida vidaDe(const Titular &t)
{
    if (t.equipo != QSysInfo::machineHostName())
        return Vida::OtroEquipo;
    if (!t.arranque.isEmpty() && t.arranque != QString::fromLatin1(QSysInfo::bootUniqueId()))
        return Vida::Ido;
    if (t.proceso == QCoreApplication::applicationPid())
        return Vida::Vivo;
    if (t.proceso > std::numeric_limits<pid_t>::max())
        return Vida::Ido;
    if (::kill(pid_t(t.proceso), 0) != 0 && errno == ESRCH)
        return Vida::Ido;
    // The process id taken again by another program since.
    if (t.programa.startsWith(QLatin1Char('/'))) {
        QString suyo = QFileInfo(QStringLiteral("/proc/%1/exe").arg(t.proceso)).symLinkTarget();
        suyo.remove(QStringLiteral(" (deleted)"));
        if (!suyo.isEmpty() && suyo != t.programa)
            return Vida::Ido;
    }
    return Vida::Vivo;
}

enum class Toma { Tomado, Ocupado, Fallo };

// Takes the turn file `ruta`: written whole under a name of its own first, then linked under its
// name, which fails when the file exists, so that nobody ever reads half a file.
Toma creaArchivo(const QString &ruta, const Titular &t, QString *error)
{
    const QFileInfo fi(ruta);
    const QString aparte = fi.dir().filePath(QLatin1Char('.') + fi.fileName() + QLatin1Char('.') + t.turno +
                                             QStringLiteral(".tmp"));
    QFile f(aparte);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = f.errorString();
        return Toma::Fallo;
    }
    const QByteArray datos = escribeTitular(t);
    if (f.write(datos) != datos.size() || !f.flush()) {
        *error = f.errorString();
        f.remove();
        return Toma::Fallo;
    }
    f.close();
    const int r = ::link(QFile::encodeName(aparte).constData(), QFile::encodeName(ruta).constData());
    const int e = errno;
    QFile::remove(aparte);
    if (r == 0)
        return Toma::Tomado;
    if (e == EEXIST)
        return Toma::Ocupado;
    if (e != EPERM && e != ENOTSUP && e != EOPNOTSUPP) {
        *error = QString::fromLocal8Bit(std::strerror(e));
        return Toma::Fallo;
    }
    // A file system without links: created only when missing, and written at once.
    QFile directo(ruta);
    if (!directo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (directo.exists())
            return Toma::Ocupado;
        *error = directo.errorString();
        return Toma::Fallo;
    }
    if (directo.write(datos) != datos.size() || !directo.flush()) {
        *error = directo.errorString();
        directo.remove();
        return Toma::Fallo;
    }
    return Toma::Tomado;
}

enum class Quita { Quitado, Cambio, NoSePudo };

// Takes away the turn file `ruta` judged on `visto` (its contents as read): moved aside first, and
// put back when what was moved is not what was judged (a turn taken meanwhile).
Quita quitaArchivo(const QString &ruta, const QByteArray &visto)
{
    const QFileInfo fi(ruta);
    const QString aparte =
        fi.dir().filePath(QLatin1Char('.') + fi.fileName() + QLatin1Char('.') +
                          QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".quitado"));
    if (::rename(QFile::encodeName(ruta).constData(), QFile::encodeName(aparte).constData()) != 0)
        return errno == ENOENT ? Quita::Cambio : Quita::NoSePudo;
    QFile f(aparte);
    const QByteArray ahora = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    const bool mismo = ahora == visto;
    if (!mismo)
        (void)::link(QFile::encodeName(aparte).constData(), QFile::encodeName(ruta).constData());
    QFile::remove(aparte);
    return mismo ? Quita::Quitado : Quita::Cambio;
}

// A turn file as measured: its holder, or nothing when there is none or it was nobody's (taken
// away then, and said in `quitados`). A file that can be neither read nor taken away holds.
struct Visto {
    Titular titular;
    QByteArray datos;
    QString ruta;
    bool otroEquipo = false;
};

std::optional<Visto> titularVigente(const QString &ruta, QStringList *quitados)
{
    for (int intento = 0; intento < 5; ++intento) {
        QFile f(ruta);
        if (!f.exists())
            return std::nullopt;
        Visto v;
        v.ruta = ruta;
        bool leido = f.open(QIODevice::ReadOnly);
        if (leido)
            v.datos = f.readAll();
        f.close();
        v.titular = leeTitular(v.datos);
        QString porque;
        if (!leido)
            porque = QStringLiteral("no se puede leer");
        else if (v.datos.trimmed().isEmpty())
            porque = QStringLiteral("está vacío");
        else if (!v.titular.legible)
            porque = QStringLiteral("no se entiende");
        else if (const Vida vida = vidaDe(v.titular); vida == Vida::Ido)
            porque = QStringLiteral("su proceso ya no existe");
        else {
            v.otroEquipo = vida == Vida::OtroEquipo;
            return v;
        }
        switch (quitaArchivo(ruta, v.datos)) {
        case Quita::Quitado: {
            const QString dicho =
                v.titular.legible
                    ? QStringLiteral("Se quitó el turno de %1 de la base de datos (%2), que quedó sin "
                                     "terminar: %3.")
                          .arg(nombraTitular(v.titular), ruta, porque)
                    : QStringLiteral("Se quitó el turno %1 de la base de datos, que no era de nadie: %2.")
                          .arg(ruta, porque);
            qWarning("%s", qUtf8Printable(dicho));
            if (quitados)
                *quitados << dicho;
            return std::nullopt;
        }
        case Quita::Cambio: continue;
        case Quita::NoSePudo: return v;
        }
    }
    return std::nullopt;
}

QString nombraVisto(const Visto &v)
{
    return v.titular.legible ? nombraTitular(v.titular)
                             : QStringLiteral("el archivo %1, que no se pudo leer ni quitar").arg(v.ruta);
}

// The restore of a SQLite database that runs in another process, if any; a holder that is gone
// is taken away here.
std::optional<Visto> restaurandoSqlite(const Db &db, QStringList *quitados = nullptr)
{
    return titularVigente(archivoTurno(db), quitados);
}

bool restaurandoAqui(const Db &db)
{
    QMutexLocker l(&g_mutex);
    return g_restaurandoAqui.contains(clave(db));
}

// The writers' turns of a SQLite database held by other processes.
QList<Visto> escritoresSqlite(const Db &db, QStringList *quitados = nullptr)
{
    const QDir carpeta = QFileInfo(db.settings().path).absoluteDir();
    const QString propio = prefijoPropio(db);
    QList<Visto> out;
    for (const QFileInfo &fi :
         carpeta.entryInfoList({prefijoEscritura(db) + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        if (fi.fileName().startsWith(propio))
            continue; // counted apart
        if (auto v = titularVigente(fi.absoluteFilePath(), quitados))
            out << *v;
    }
    return out;
}

// Whether a writer's turn of a SQLite database is held, in this process or another.
bool escribiendoSqlite(const Db &db, QStringList *quitados = nullptr)
{
    {
        QMutexLocker l(&g_mutex);
        if (g_escribiendoAqui.value(clave(db)) > 0)
            return true;
    }
    return !escritoresSqlite(db, quitados).isEmpty();
}

// ---- PostgreSQL: the sessions that hold the turn ----------------------------------------------

const QString kAplicacion = QStringLiteral("TELORINA");

struct Sesion {
    qint64 pid = 0;
    bool exclusiva = false;
    bool concedida = false;
    QString aplicacion;
    QString origen;
};

Result<QList<Sesion>> sesionesDelTurno(Db &db)
{
    const auto filas = db.query(
        QStringLiteral(
            "SELECT l.pid AS sesion, l.mode AS modo, l.granted AS concedida, "
            "coalesce(a.application_name, '') AS aplicacion, coalesce(host(a.client_addr), '') AS origen "
            "FROM pg_locks l LEFT JOIN pg_stat_activity a ON a.pid = l.pid "
            "WHERE l.locktype = 'advisory' "
            "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
            "AND l.classid = hashtext(?)::oid AND l.objid = hashtext(coalesce(current_schema(), ''))::oid "
            "AND l.objsubid = 2 AND l.pid <> pg_backend_pid() ORDER BY l.granted DESC, l.pid"),
        {kTurno});
    if (!filas)
        return filas.error();
    QList<Sesion> out;
    for (const auto &f : *filas) {
        Sesion s;
        s.pid = f.integer(QStringLiteral("sesion"));
        s.exclusiva = f.text(QStringLiteral("modo")) == QLatin1String("ExclusiveLock");
        s.concedida = f.value(QStringLiteral("concedida")).toBool();
        s.aplicacion = f.text(QStringLiteral("aplicacion"));
        s.origen = f.text(QStringLiteral("origen"));
        out << s;
    }
    return out;
}

bool esDelPrograma(const Sesion &s)
{
    return s.aplicacion.startsWith(kAplicacion + QLatin1Char(' '));
}

// "«TELORINA en PC2, ADMIN (proceso 1234)», sesión 5678 del servidor, desde 10.0.0.2"
QString nombraSesion(const Sesion &s)
{
    QString t = s.aplicacion.isEmpty() ? QStringLiteral("una sesión sin nombre de aplicación")
                                       : QStringLiteral("«%1»").arg(s.aplicacion);
    t += QStringLiteral(", sesión %1 del servidor").arg(s.pid);
    if (!s.origen.isEmpty())
        t += QStringLiteral(", desde ") + s.origen;
    return t;
}

QString retenidaPorAjena(const QString &quien)
{
    return QStringLiteral("La base de datos está apartada por una sesión que no es una restauración de este "
                          "programa: %1. No se guardó nada. Un administrador puede liberarla en "
                          "\"Restaurar/Respaldar Base de Datos\".")
        .arg(quien);
}

QString restaurandoPor(const QString &quien)
{
    return kRestaurandoEnOtra + QStringLiteral(" La restauración la hace: %1.").arg(quien);
}

// Why a writer was refused on PostgreSQL, as measured: who holds the turn apart.
Error negadaPostgres(Db &db)
{
    const auto sesiones = sesionesDelTurno(db);
    if (sesiones)
        for (const auto &s : *sesiones)
            if (s.exclusiva)
                return negado("restauracion.curso", esDelPrograma(s) ? restaurandoPor(nombraSesion(s))
                                                                     : retenidaPorAjena(nombraSesion(s)));
    return negado("restauracion.curso", kRestaurandoEnOtra);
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
        if (v.turnos == 0 && restaurandoAqui(db))
            return negado("restauracion.curso", kRestaurandoEnOtra);
        if (v.turnos == 0)
            if (const auto quien = restaurandoSqlite(db))
                return negado("restauracion.curso", restaurandoPor(nombraVisto(*quien)));
    } else {
        // Shared with every other writer, held to the transaction's end: the restore's exclusive
        // turn waits for it, and one held (or awaited) refuses it.
        const auto libre = db.scalar(QStringLiteral("SELECT pg_try_advisory_xact_lock_shared(hashtext(?), "
                                                    "hashtext(coalesce(current_schema(), '')))"),
                                     {kTurno});
        if (!libre)
            return libre.error();
        if (!libre->toBool())
            return negadaPostgres(db);
    }
    const auto marca = leeMarca(db, v);
    if (!marca)
        return marca.error();
    if (*marca != v.visto) {
        // A restore that replaced the database and was stopped before its end renewed no key:
        // told as the unfinished restore it is, with what to do.
        const auto seguridad = companykey::RestauracionSinTerminar(db);
        if (seguridad && seguridad->has_value())
            return negado(companykey::kCodigoRestauracionSinTerminar,
                          companykey::AvisoRestauracionSinTerminar(**seguridad, true));
        return negado("restauracion.hecha", kRestauradaEnOtra);
    }
    return {};
}

} // namespace

namespace {

// PostgreSQL: the session named after the workstation, its operator and its process, so that the
// others can say who holds the database; a name given by the connection's settings stays.
void nombraSesionPropia(Db &db, const Vigilancia &v)
{
    if (db.engine() != Engine::PostgreSQL)
        return;
    const auto actual = db.scalar(QStringLiteral("SELECT current_setting('application_name')"));
    if (!actual)
        return;
    const QString hoy = actual->toString();
    if (!hoy.isEmpty() && !hoy.startsWith(kAplicacion + QLatin1Char(' ')))
        return;
    QString nombre = kAplicacion + QStringLiteral(" en ") + QSysInfo::machineHostName();
    if (!v.operador.isEmpty())
        nombre += QStringLiteral(", ") + v.operador;
    nombre += QStringLiteral(" (proceso %1)").arg(QCoreApplication::applicationPid());
    (void)db.scalar(QStringLiteral("SELECT set_config('application_name', ?, false)"), {nombre.left(63)});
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
    nombraSesionPropia(db, *v);
    platform::db::setBeginCheck(db, [v](Db &d) { return compruebaAlEmpezar(d, *v); });
    return {};
}

void NombraOperador(Db &db, const QString &operador)
{
    const auto v = vigilancia(db);
    if (!v)
        return;
    v->operador = operador.trimmed();
    nombraSesionPropia(db, *v);
}

Result<QList<Retencion>> Retenciones(Db &db, QStringList *quitados)
{
    QList<Retencion> out;
    if (db.engine() == Engine::SQLite) {
        const auto una = [&out](const Visto &v, bool restauracion) {
            out << Retencion{nombraVisto(v), restauracion, v.ruta, v.datos, 0};
        };
        if (const auto r = restaurandoSqlite(db, quitados))
            una(*r, true);
        for (const auto &e : escritoresSqlite(db, quitados))
            una(e, false);
        return out;
    }
    const auto sesiones = sesionesDelTurno(db);
    if (!sesiones)
        return sesiones.error();
    for (const auto &s : *sesiones)
        out << Retencion{nombraSesion(s), s.exclusiva && esDelPrograma(s), {}, {}, s.pid};
    return out;
}

Result<QStringList> LiberaRetenciones(Db &db, const QList<Retencion> &retenciones)
{
    QStringList hechas;
    for (const auto &r : retenciones) {
        if (!r.archivo.isEmpty()) {
            if (quitaArchivo(r.archivo, r.contenido) == Quita::NoSePudo)
                return Error{ErrorKind::Io, QStringLiteral("restauracion.liberar"),
                             QStringLiteral("No se pudo quitar el turno de %1").arg(r.quien), r.archivo};
            hechas << r.quien;
            continue;
        }
        if (r.sesion <= 0)
            continue;
        // Its transaction is rolled back with it: what it had not committed was never saved.
        const auto fin = db.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {r.sesion});
        if (!fin)
            return Error{ErrorKind::Validation, QStringLiteral("restauracion.liberar"),
                         QStringLiteral("El servidor no permitió cerrar la sesión de %1").arg(r.quien),
                         fin.error().text()};
        hechas << r.quien;
    }
    for (const auto &h : std::as_const(hechas))
        qWarning("se liberó la base de datos de %s", qUtf8Printable(h));
    return hechas;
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
    const auto ocupada = [](const QStringList &quienes) {
        return negado("restauracion.ocupada",
                      QStringLiteral("Otra estación de trabajo está guardando o timbrando documentos y no "
                                     "terminó a tiempo (%1); no se restauró nada. Intente de nuevo en unos "
                                     "momentos.")
                          .arg(quienes.isEmpty()
                                   ? QStringLiteral("ya terminó")
                                   : QStringLiteral("la retiene: ") + quienes.join(QStringLiteral("; "))));
    };
    const auto otra = [](const QString &quien) {
        return negado("restauracion.otra",
                      quien.isEmpty()
                          ? QStringLiteral("Otra estación de trabajo está restaurando esta base de datos; no "
                                           "se restauró nada.")
                          : QStringLiteral("Otra estación de trabajo está restaurando esta base de datos (la "
                                           "restauración la hace: %1); no se restauró nada.")
                                .arg(quien));
    };
    if (db.engine() == Engine::SQLite) {
        if (restaurandoAqui(db))
            return otra(QStringLiteral("esta misma estación"));
        const QString ruta = archivoTurno(db);
        const Titular yo = titularPropio(db);
        for (int intento = 0;; ++intento) {
            QString error;
            const Toma t = creaArchivo(ruta, yo, &error);
            if (t == Toma::Tomado)
                break;
            if (t == Toma::Fallo)
                return Error{ErrorKind::Io, QStringLiteral("restauracion.archivo"),
                             QStringLiteral("No se pudo apartar la base de datos para restaurarla; no se "
                                            "restauró nada"),
                             QStringLiteral("no se pudo escribir %1: %2").arg(ruta, error)};
            const auto quien = titularVigente(ruta, &turno->m_quitados);
            if (quien)
                return otra(nombraVisto(*quien));
            if (intento >= 5)
                return otra(QString());
        }
        turno->m_archivo = ruta;
        turno->m_datos = escribeTitular(yo);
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
        while (escribiendoSqlite(db, &turno->m_quitados)) {
            if (plazo.hasExpired()) {
                QStringList quienes;
                for (const auto &e : escritoresSqlite(db))
                    quienes << nombraVisto(e);
                {
                    QMutexLocker l(&g_mutex);
                    if (g_escribiendoAqui.value(clave(db)) > 0)
                        quienes.prepend(QStringLiteral("esta misma estación"));
                }
                return ocupada(quienes);
            }
            QThread::msleep(50);
        }
        return turno;
    }
    // A hold already there is named at once rather than waited for.
    const auto antes = sesionesDelTurno(db);
    if (!antes)
        return antes.error();
    for (const auto &s : *antes)
        if (s.exclusiva && s.concedida)
            return esDelPrograma(s)
                       ? otra(nombraSesion(s))
                       : negado("restauracion.otra",
                                QStringLiteral("La base de datos está apartada por una sesión que "
                                               "no es una restauración de este programa: %1. No se "
                                               "restauró nada.")
                                    .arg(nombraSesion(s)));
    // Named before it holds anything, so that whoever is refused meanwhile reads it as a restore.
    if (auto v = vigilancia(db))
        nombraSesionPropia(db, *v);
    else
        nombraSesionPropia(db, Vigilancia{});
    // Queued behind the writers that hold the turn, so that those that come later are refused
    // rather than passing ahead; for a while only.
    const auto previo = db.scalar(QStringLiteral("SELECT current_setting('lock_timeout')"));
    if (!previo)
        return previo.error();
    if (auto r = db.scalar(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"),
                           {QString::number(qMax(1, esperaMs))});
        !r)
        return r.error();
    const auto r = db.scalar(QStringLiteral("SELECT pg_advisory_lock(hashtext(?), "
                                            "hashtext(coalesce(current_schema(), '')))"),
                             {kTurno});
    (void)db.scalar(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {previo->toString()});
    if (!r) {
        QStringList quienes;
        if (const auto ahora = sesionesDelTurno(db))
            for (const auto &s : *ahora)
                if (s.concedida)
                    quienes << nombraSesion(s);
        return ocupada(quienes);
    }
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
    // Its own file only: one an administrator took away, and another turn taken since, stay.
    if (!m_archivo.isEmpty())
        (void)quitaArchivo(m_archivo, m_datos);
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

Result<std::unique_ptr<TurnoArchivo>> TurnoArchivo::toma(const QString &ruta, int esperaMs, Db *db,
                                                         QStringList *quitados)
{
    const Titular yo = titularPropio(db);
    const QDeadlineTimer plazo(esperaMs);
    for (int sinTitular = 0;;) {
        QString error;
        const Toma t = creaArchivo(ruta, yo, &error);
        if (t == Toma::Tomado) {
            std::unique_ptr<TurnoArchivo> turno(new TurnoArchivo);
            turno->m_ruta = ruta;
            turno->m_datos = escribeTitular(yo);
            return turno;
        }
        if (t == Toma::Fallo)
            return Error{ErrorKind::Io, QStringLiteral("turno.archivo"),
                         QStringLiteral("No se pudo escribir el turno %1").arg(ruta), error};
        const auto quien = titularVigente(ruta, quitados);
        // Taken away: tried again at once, a few times, for another may take it meanwhile.
        if (!quien && ++sinTitular < 20)
            continue;
        if (plazo.hasExpired())
            return Error{ErrorKind::Validation, QString::fromLatin1(kTurnoOcupado),
                         quien ? nombraVisto(*quien) : QString(), ruta};
        sinTitular = 0;
        QThread::msleep(50);
    }
}

TurnoArchivo::~TurnoArchivo()
{
    (void)quitaArchivo(m_ruta, m_datos);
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
        const Titular yo = titularPropio(db);
        const QString ruta = carpeta.filePath(prefijoPropio(db) + yo.turno + QStringLiteral(".lock"));
        QString error;
        // A folder it cannot write in: the transactions' own check remains.
        if (creaArchivo(ruta, yo, &error) == Toma::Tomado) {
            m_archivo = ruta;
            m_datos = escribeTitular(yo);
        }
        if (restaurandoAqui(db)) {
            suelta();
            m_tomado = negado("restauracion.curso", kRestaurandoEnOtra);
        } else if (const auto quien = restaurandoSqlite(db)) {
            suelta();
            m_tomado = negado("restauracion.curso", restaurandoPor(nombraVisto(*quien)));
        }
        return;
    }
    const auto r = db.scalar(QStringLiteral("SELECT pg_try_advisory_lock_shared(hashtext(?), "
                                            "hashtext(coalesce(current_schema(), '')))"),
                             {kTurno});
    if (!r)
        m_tomado = r.error();
    else if (!r->toBool())
        m_tomado = negadaPostgres(db);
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
    if (!m_archivo.isEmpty()) {
        (void)quitaArchivo(m_archivo, m_datos);
        m_archivo.clear();
    }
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
