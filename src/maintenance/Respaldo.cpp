#include "maintenance/Respaldo.h"

#include "companykey/LlaveEmpresa.h"
#include "platform/db/Backup.h"
#include "schema/Esquema.h"
#include "shell/NombrePermiso.h"
#include "shell/Permisos.h"
#include "shell/Restauracion.h"
#include "shell/Sesion.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QThread>

namespace maintenance {

using platform::Error;
using platform::ErrorKind;

QStringList TablasRespaldo()
{
    return {QStringLiteral("VARSIS"), QStringLiteral("SUCURSALES"), QStringLiteral("CLIENTES"),
            QStringLiteral("ARTICULOS"), QStringLiteral("USUARIOS")};
}

QString CarpetaRespaldos()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("Respaldos"));
}

QString NombreRespaldo(const platform::db::ConnSettings &conexion)
{
    QString base = conexion.engine == platform::db::Engine::SQLite
                       ? QFileInfo(conexion.path).completeBaseName()
                       : conexion.database;
    if (base.isEmpty())
        base = QStringLiteral("respaldo");
    return platform::db::withBackupSuffix(base);
}

platform::Status AutorizaRestauracion(platform::db::Db &db, const QString &usuarioActual,
                                      const QString &loginAdministrador, const QString &passwordAdministrador,
                                      const QString &equipo, const platform::settings::Settings *ajustes)
{
    shell::Permisos propios;
    if (!shell::CargaPermisos(db, usuarioActual, propios).ok() ||
        !shell::Permitido(propios, shell::Permiso::p_restaurar_info))
        return Error{ErrorKind::Validation,
                     QStringLiteral("restaurar.permiso"),
                     shell::MensajeSinPermiso(usuarioActual),
                     {}};
    // The sign-in's check, its count and its wait: the restore is no second door for guesses.
    return shell::AutorizaAdministrador(db, ajustes, equipo, loginAdministrador, passwordAdministrador,
                                        QStringLiteral("Usuario o contraseña de administrador no válidos"));
}

namespace {

// A write in the backups folder that found no room: what the system says of it ("Unknown error" for
// a buffered write) tells the operator nothing.
Error sinEspacio(const QString &que, const QString &carpeta)
{
    return Error{ErrorKind::Io, QStringLiteral("restaurar.disco"),
                 que + QStringLiteral(" en la carpeta de respaldos: el disco está lleno o no admite más "
                                      "datos. No se restauró nada; libere espacio e intente de nuevo."),
                 carpeta};
}

// Whether a writer's failure in `carpeta` (a tool's or the engine's words) was the disk's room.
bool faltoEspacio(const QString &carpeta, const QString &detalle)
{
    for (const char *t : {"No space left", "disk is full", "File too large"})
        if (detalle.contains(QLatin1String(t), Qt::CaseInsensitive))
            return true;
    const QStorageInfo disco(carpeta);
    return disco.isValid() && disco.bytesAvailable() < (1 << 20);
}

// The stage in which a backup of an earlier layout is brought up to date, on its copy.
constexpr const char *kPoniendoAlDia = "Poniendo al día el respaldo";

platform::Error detenida()
{
    return platform::stopped(QStringLiteral("Restauración detenida; la base de datos no cambió."));
}

// A backup brought up to date with the program's own steps before anything is replaced, kept
// beside the safety backups and as private, and removed when this goes out of scope. A backup made
// before a layout change (or before databases were marked) then has the live layout, and what the
// steps could not make is told first.
// - SQLite: a copy of the file, upgraded in place.
// - PostgreSQL: the archive loaded into a database of its own, upgraded there and archived again.
class CopiaAlDia {
public:
    ~CopiaAlDia()
    {
        if (m_ruta.isEmpty())
            return;
        for (const char *resto : {"", "-wal", "-shm", "-journal"})
            QFile::remove(m_ruta + QString::fromLatin1(resto));
    }
    platform::Status preparaSqlite(const QString &archivo, const QString &carpeta,
                                   const platform::db::BackupRules &reglas, platform::Progress *avance)
    {
        auto version = platform::db::inspectSqliteBackup(archivo, reglas, schema::kVersionEsquema);
        if (!version)
            return version.error();
        QTemporaryFile tmp;
        if (auto s = reserva(carpeta, tmp); !s)
            return s;
        QFile origen(archivo);
        if (!origen.open(QIODevice::ReadOnly))
            return Error{ErrorKind::Io, QStringLiteral("restaurar.copia"),
                         QStringLiteral("No se pudo leer el respaldo"), origen.errorString()};
        const qint64 tamano = origen.size();
        qint64 copiado = 0;
        while (!origen.atEnd()) {
            const QByteArray bloque = origen.read(1 << 20);
            if (bloque.isEmpty())
                return sinCopia(origen.errorString());
            if (tmp.write(bloque) != bloque.size())
                return sinEspacio(QStringLiteral("No se pudo preparar la copia del respaldo"), carpeta);
            copiado += bloque.size();
            if (!platform::advance(avance, copiado, qMax(tamano, copiado)))
                return detenida();
        }
        if (!tmp.flush())
            return sinEspacio(QStringLiteral("No se pudo preparar la copia del respaldo"), carpeta);
        tmp.close();
        if (!platform::advance(avance, 0, 0, QString::fromUtf8(kPoniendoAlDia)))
            return detenida();
        platform::db::ConnSettings conexion;
        conexion.path = m_ruta;
        auto copia = platform::db::Db::open(conexion);
        if (!copia)
            return copia.error();
        const auto pasos = ponAlDia(**copia);
        const auto solo = platform::db::makeSelfContained(**copia);
        (*copia)->close();
        return !solo ? solo : pasos;
    }
    platform::Status preparaPostgres(platform::db::Db &db, const QString &archivo, const QString &carpeta,
                                     platform::Progress *avance)
    {
        if (auto s = platform::db::inspectPostgresArchive(db, archivo); !s)
            return s;
        auto aparte = platform::db::ScratchDatabase::create(db, archivo);
        if (!aparte)
            return aparte.error();
        {
            QTemporaryFile tmp;
            if (auto s = reserva(carpeta, tmp); !s)
                return s;
        }
        if (!platform::advance(avance, 0, 0, QString::fromUtf8(kPoniendoAlDia)))
            return detenida();
        auto copia = platform::db::Db::open((*aparte)->settings());
        if (!copia)
            return copia.error();
        if (auto s = ponAlDia(**copia); !s)
            return s;
        auto s = platform::db::backup(**copia, m_ruta);
        (*copia)->close();
        return s;
    }
    const QString &ruta() const { return m_ruta; }

private:
    static Error sinCopia(const QString &detalle)
    {
        return Error{ErrorKind::Io, QStringLiteral("restaurar.copia"),
                     QStringLiteral("No se pudo preparar la copia del respaldo"), detalle};
    }
    // The working file's name, taken in `carpeta`, private, kept after `tmp` goes.
    platform::Status reserva(const QString &carpeta, QTemporaryFile &tmp)
    {
        if (!QDir().mkpath(carpeta))
            return Error{ErrorKind::Io, QStringLiteral("restaurar.carpeta"),
                         QStringLiteral("No se pudo crear la carpeta de respaldos"), carpeta};
        tmp.setFileTemplate(QDir(carpeta).filePath(QStringLiteral("restaurando-XXXXXX.tmp")));
        tmp.setAutoRemove(false);
        if (!tmp.open())
            return sinCopia(tmp.errorString());
        m_ruta = tmp.fileName();
        tmp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return {};
    }
    // The operators table is in every backup (the required tables), so no hash is needed.
    static platform::Status ponAlDia(platform::db::Db &db)
    {
        platform::RecordingSink pasos;
        schema::Entorno e{db, pasos, [] { return QString(); }};
        schema::actualizaEsquema(e);
        if (!pasos.messages.isEmpty())
            return Error{ErrorKind::Validation, QStringLiteral("restaurar.pasos"),
                         QStringLiteral("No se pudo poner al día el respaldo con esta versión del programa; "
                                        "no se restauró nada"),
                         pasos.messages.first().text};
        return {};
    }

    QString m_ruta;
};

} // namespace

namespace {

const QString kCopiaTrabajo = QStringLiteral("restaurando-*.tmp");
// The file a safety backup is written to before it takes its name.
const QString kSeguridadAMedias = QStringLiteral("*-antes-de-restaurar-*.bak.*.tmp");

// The turn of the restores that use one backups folder, held for a restore's whole run: the working
// copies of a restore that still runs are never taken for an interrupted one's. A file whose holder
// is gone (its process ended, the file empty or unreadable) is taken away and said in `quitados`.
// Refused with the operator's message: another restore holds it (named), or its file could not be
// written there (a full disk, a folder without permission).
platform::Result<std::unique_ptr<shell::TurnoArchivo>>
turnoRestauracion(platform::db::Db &db, const QString &carpeta, int esperaMs, QStringList *quitados)
{
    auto turno = shell::TurnoArchivo::toma(QDir(carpeta).filePath(QStringLiteral("restaurando.lock")),
                                           esperaMs, &db, quitados);
    if (turno)
        return turno;
    if (turno.error().code == QLatin1String(shell::kTurnoOcupado))
        return Error{
            ErrorKind::Validation, QStringLiteral("restaurar.turno"),
            turno.error().message.isEmpty()
                ? QStringLiteral("Otra restauración está en curso en esta estación; espere a que termine.")
                : QStringLiteral("Otra restauración está en curso en esta estación (la hace: %1); espere "
                                 "a que termine.")
                      .arg(turno.error().message),
            carpeta};
    // What the system says, for the detail.
    const QString detalle = carpeta + QStringLiteral(": ") + turno.error().detail;
    if (!QFileInfo(carpeta).isWritable() || turno.error().detail.contains(QLatin1String("ermission")))
        return Error{ErrorKind::Io, QStringLiteral("restaurar.permiso-carpeta"),
                     QStringLiteral("No tiene permiso para escribir en la carpeta de respaldos; no se "
                                    "restauró nada. Pida el permiso o elija otra carpeta."),
                     detalle};
    return Error{ErrorKind::Io, QStringLiteral("restaurar.disco"),
                 QStringLiteral("No se pudo escribir en la carpeta de respaldos: el disco está lleno o no "
                                "admite más datos. No se restauró nada; libere espacio e intente de nuevo."),
                 detalle};
}

QString tamano(qint64 bytes)
{
    return bytes >= 1024 * 1024
               ? QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB")
               : QString::number((bytes + 1023) / 1024) + QStringLiteral(" KB");
}

// With the folder's turn held: every working copy there is an interrupted restore's.
QStringList quitaCopiasDeTrabajo(const QString &carpeta)
{
    QStringList quitadas;
    const QDir dir(carpeta);
    for (const QFileInfo &fi :
         dir.entryInfoList({kCopiaTrabajo, kSeguridadAMedias}, QDir::Files | QDir::Hidden)) {
        const qint64 bytes = fi.size();
        if (QFile::remove(fi.absoluteFilePath()))
            quitadas << QStringLiteral("la copia de trabajo %1 (%2)").arg(fi.fileName(), tamano(bytes));
        else
            qWarning("no se pudo quitar %s", qUtf8Printable(fi.absoluteFilePath()));
    }
    // What SQLite kept beside a copy it had open.
    for (const QFileInfo &fi :
         dir.entryInfoList({kCopiaTrabajo + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        QFile::remove(fi.absoluteFilePath());
    return quitadas;
}

platform::Result<QStringList> quitaBasesDeTrabajo(platform::db::Db &db)
{
    auto bases = platform::db::dropLeftoverScratchDatabases(db);
    if (!bases)
        return bases.error();
    QStringList quitadas;
    for (const QString &b : *bases)
        quitadas << QStringLiteral("la base de datos de trabajo %1 del servidor").arg(b);
    return quitadas;
}

} // namespace

platform::Result<QStringList> LimpiaRestauracionesInterrumpidas(platform::db::Db &db, const QString &carpeta)
{
    QStringList quitadas;
    if (!carpeta.isEmpty() && QFileInfo(carpeta).isDir()) {
        QStringList turnos;
        if (const auto turno = turnoRestauracion(db, carpeta, 0, &turnos))
            quitadas = quitaCopiasDeTrabajo(carpeta);
        quitadas = turnos + quitadas;
    }
    auto bases = quitaBasesDeTrabajo(db);
    if (!bases)
        return bases.error();
    return quitadas + *bases;
}

QString AvisoRestosRestauracion(const QStringList &quitados)
{
    return QStringLiteral(
               "Una restauración anterior se interrumpió y dejó copias de trabajo; se quitaron:\n\n") +
           quitados.join(QLatin1Char('\n'));
}

platform::Result<QStringList> TimbradosQueSalen(platform::db::Db &db, const QString &archivo)
{
    const QStringList columnas = {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("UUID")};
    auto respaldados = platform::db::backupRows(db, archivo, QStringLiteral("DATOSELECTRONICA"), columnas);
    if (!respaldados)
        return respaldados.error();
    QSet<QString> enRespaldo;
    for (const auto &f : *respaldados)
        if (!f.value(2).trimmed().isEmpty())
            enRespaldo.insert(f.value(2).trimmed().toUpper());
    auto vivos = LeeTimbrados(db);
    if (!vivos)
        return vivos.error();
    QStringList salen;
    for (const auto &f : *vivos)
        if (!enRespaldo.contains(f.value(2).trimmed().toUpper()))
            salen << QStringLiteral("%1%2 (UUID %3)")
                         .arg(f.value(0).trimmed(), f.value(1), f.value(2).trimmed());
    return salen;
}

platform::Result<OperadoresQueRegresan> OperadoresDelRespaldo(platform::db::Db &db, const QString &archivo)
{
    const QStringList columnas = ColumnasOperador();
    auto respaldados = platform::db::backupRows(db, archivo, QStringLiteral("USUARIOS"), columnas);
    if (!respaldados)
        return respaldados.error();
    auto vivos = LeeOperadores(db);
    if (!vivos)
        return vivos.error();
    const qsizetype kPassword = columnas.indexOf(QStringLiteral("PASSWORD"));
    const qsizetype kPrimerPermiso = kPassword + 1;
    struct Estado {
        bool activo = false;
        bool administrador = false;
    };
    const auto estado = [](const QStringList &f) {
        const bool activo = f.value(1).trimmed() == QLatin1String("1");
        return Estado{activo, activo && f.value(2).trimmed() == QLatin1String("1")};
    };
    QHash<QString, QStringList> ahora;
    for (const auto &f : *vivos)
        ahora.insert(f.value(0).trimmed().toUpper(), f);
    OperadoresQueRegresan r;
    for (const auto &f : *respaldados) {
        const Estado suyo = estado(f);
        if (!suyo.activo)
            continue;
        const QString login = f.value(0).trimmed();
        const auto hoy = ahora.constFind(login.toUpper());
        const Estado deHoy = hoy == ahora.cend() ? Estado{} : estado(*hoy);
        if (!deHoy.activo)
            r.regresan << login;
        if (suyo.administrador && !deHoy.administrador)
            r.administradores << login;
        if (!deHoy.activo)
            continue;
        // Active in both: what comes back is the backup's password and rights.
        if (f.value(kPassword) != hoy->value(kPassword))
            r.contrasenas << login;
        QStringList gana, pierde;
        for (int i = 0; i < shell::kNumPermisos; ++i) {
            const bool antes = f.value(kPrimerPermiso + i).trimmed() == QLatin1String("1");
            const bool despues = hoy->value(kPrimerPermiso + i).trimmed() == QLatin1String("1");
            if (antes != despues)
                (antes ? gana : pierde) << shell::nombrePermiso(shell::Permiso(i));
        }
        QStringList cambios;
        if (!gana.isEmpty())
            cambios << QStringLiteral("vuelve a tener ") + gana.join(QStringLiteral(", "));
        if (!pierde.isEmpty())
            cambios << QStringLiteral("deja de tener ") + pierde.join(QStringLiteral(", "));
        if (!cambios.isEmpty())
            r.permisos << login + QStringLiteral(": ") + cambios.join(QStringLiteral("; "));
    }
    return r;
}

platform::Status RenuevaLlaveTrasRestaurar(platform::db::Db &db,
                                           const platform::settings::SecretStore &secretos,
                                           const QString &login, const QString &password)
{
    const auto renovar = [](const QString &porque) {
        return Error{
            ErrorKind::Validation,
            QStringLiteral("restaurar.llave"),
            QStringLiteral("La base de datos se restauró, pero la llave de datos de la empresa no se "
                           "pudo renovar: ") +
                porque +
                QStringLiteral(" Un administrador del respaldo debe iniciar sesión y renovarla con "
                               "\"Renovar llave de la empresa\" en el catálogo de usuarios."),
            {}};
    };
    // The backup's key, which this workstation may have seen renewed away, is taken back from the
    // authorising administrator's row in it and renewed at once; a backup without a key has none
    // to renew and gets a new one at the next administrator's sign-in.
    const companykey::TurnoRenovacion turno(db);
    if (auto s = companykey::RenuevaLlaveRestaurada(turno, db, secretos, login, password); !s)
        return renovar(s.error().message);
    return {};
}

QString AvisoRestauracionInterrumpida(const QString &seguridad)
{
    return QStringLiteral(
               "Una restauración de la base de datos se interrumpió antes de terminar: la base de datos ya "
               "es la del respaldo, pero falta renovar la llave de datos de la empresa. Antes de restaurar "
               "se hizo este respaldo de seguridad:\n\n") +
           QDir::toNativeSeparators(seguridad) +
           QStringLiteral("\n\n¿Desea terminar la restauración? Sí: la termina con la contraseña de un "
                          "administrador. No: restaura el respaldo de seguridad y la base de datos vuelve a "
                          "como estaba antes de la restauración. Cancelar: lo decide después.");
}

platform::Status TerminaRestauracionInterrumpida(platform::db::Db &db,
                                                 const platform::settings::SecretStore &secretos,
                                                 const QString &login, const QString &password)
{
    if (auto s = RenuevaLlaveTrasRestaurar(db, secretos, login, password); !s)
        return s;
    return QuitaRestauracionPendiente(db);
}

platform::Result<QString>
RestauraBaseDatos(platform::db::Db &db, const QString &archivo, const QString &carpetaSeguridad,
                  const std::function<bool(const CambiosRestauracion &)> &confirmaSalientes,
                  platform::Progress *avance, const std::function<void(const QString &)> &avisa,
                  const std::function<platform::Status()> &trasRestaurar,
                  const std::function<platform::Status(const QString &)> &antesDePreguntar,
                  const QuienRestaura *quien, int esperaEscritoresMs)
{
    const platform::db::BackupRules reglas{TablasRespaldo(), schema::kIdAplicacion};
    if (!QDir().mkpath(carpetaSeguridad))
        return Error{ErrorKind::Io, QStringLiteral("restaurar.carpeta"),
                     QStringLiteral("No se pudo crear la carpeta de respaldos"), carpetaSeguridad};
    QStringList turnos;
    const auto turno = turnoRestauracion(db, carpetaSeguridad, 2000, &turnos);
    if (!turnos.isEmpty() && avisa)
        avisa(turnos.join(QLatin1Char('\n')));
    if (!turno)
        return turno.error();
    {
        QStringList quitadas = quitaCopiasDeTrabajo(carpetaSeguridad);
        if (auto bases = quitaBasesDeTrabajo(db))
            quitadas += *bases;
        else
            qWarning("%s", qUtf8Printable(bases.error().text()));
        if (!quitadas.isEmpty() && avisa)
            avisa(AvisoRestosRestauracion(quitadas));
    }
    const auto etapa = [avance](const char *nombre) {
        return platform::advance(avance, 0, 0, QString::fromUtf8(nombre));
    };
    CopiaAlDia alDia;
    QString aRestaurar = archivo;
    // An archive of the current layout is checked once here; the replacement checks it again.
    bool revisado = false;
    if (!etapa("Preparando el respaldo"))
        return detenida();
    if (db.engine() == platform::db::Engine::SQLite) {
        if (auto s = alDia.preparaSqlite(archivo, carpetaSeguridad, reglas, avance); !s)
            return s.error();
        aRestaurar = alDia.ruta();
    } else if (auto directo = platform::db::validateBackup(db, archivo, reglas); directo) {
        revisado = true;
    } else if (directo.error().kind == ErrorKind::Validation) {
        // An archive marked with this very layout that differs from the database is refused as it
        // is: the program's steps would have nothing to bring up to date.
        if (auto marca = platform::db::archiveSchemaComment(db, archivo);
            !marca || *marca == schema::MarcaPostgres())
            return directo.error();
        // Perhaps an archive of an earlier layout: brought up to date apart, then checked below.
        if (auto s = alDia.preparaPostgres(db, archivo, carpetaSeguridad, avance); !s) {
            if (!platform::isStopped(s.error()) && s.error().code != QLatin1String("restaurar.pasos") &&
                s.error().code != QLatin1String("backup.foreign") &&
                s.error().code != QLatin1String(platform::db::kNoCreateDatabase)) {
                Error e = directo.error();
                e.detail += QStringLiteral("; no se pudo poner al día: ") + s.error().text();
                return e;
            }
            return s.error();
        }
        aRestaurar = alDia.ruta();
    }
    if (!etapa("Revisando el respaldo"))
        return detenida();
    if (auto s = revisado ? platform::Status() : platform::db::validateBackup(db, aRestaurar, reglas); !s)
        return s.error();
    // What the restore needs of the backup itself (its company key opened) is had before anything
    // is asked or held.
    if (antesDePreguntar)
        if (auto s = antesDePreguntar(aRestaurar); !s)
            return s.error();
    // From the question to the end the database is this restore's alone: what the operator
    // accepts is what leaves, and nothing is written meanwhile that the replacement would lose.
    auto exclusiva = shell::TurnoRestauracion::toma(db, esperaEscritoresMs);
    if (!exclusiva)
        return exclusiva.error();
    if (!(*exclusiva)->quitados().isEmpty() && avisa)
        avisa((*exclusiva)->quitados().join(QLatin1Char('\n')));
    // Held, no other workstation changes who may restore: the standing read now is the one that acts.
    if (quien)
        if (auto s = CompruebaQuienRestaura(db, *quien); !s)
            return s.error();
    // Stamped documents the backup lacks leave the database; their files stay where they are.
    if (confirmaSalientes) {
        CambiosRestauracion cambios;
        auto salen = TimbradosQueSalen(db, aRestaurar);
        if (!salen)
            return salen.error();
        cambios.timbrados = std::move(*salen);
        auto operadores = OperadoresDelRespaldo(db, aRestaurar);
        if (!operadores)
            return operadores.error();
        cambios.operadores = std::move(*operadores);
        const auto llave = companykey::HayLlaveEmpresa(db);
        if (!llave)
            return llave.error();
        cambios.llave = *llave;
        if (!cambios.vacio() && !confirmaSalientes(cambios))
            return Error{ErrorKind::Validation,
                         QString::fromLatin1(kRestauracionCancelada),
                         QStringLiteral("No se restauró nada."),
                         {}};
    }
    const QString nombre = QFileInfo(NombreRespaldo(db.settings())).completeBaseName();
    // A safety backup is never written over another one: two restores within one second (the
    // safety backup of an interrupted one brought back at once) would otherwise lose the first.
    QString seguridad;
    do {
        seguridad =
            QDir(carpetaSeguridad)
                .filePath(nombre + QStringLiteral("-antes-de-restaurar-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")) +
                          QString::fromLatin1(platform::db::kBackupSuffix));
        if (QFileInfo::exists(seguridad))
            QThread::msleep(1);
    } while (QFileInfo::exists(seguridad));
    if (!etapa("Respaldo de seguridad"))
        return detenida();
    if (auto s = platform::db::backup(db, seguridad, avance); !s) {
        if (platform::isStopped(s.error()))
            return detenida(); // the backup left no file
        Error e = s.error();
        if (faltoEspacio(QFileInfo(seguridad).absolutePath(), e.detail))
            return sinEspacio(QStringLiteral("No se pudo hacer el respaldo de seguridad"),
                              QFileInfo(seguridad).absolutePath());
        e.message = QStringLiteral("No se pudo hacer el respaldo de seguridad; no se restauró nada");
        return e;
    }
    // From here the live database is replaced: a stop would leave it half done.
    platform::beyondStopping(avance);
    etapa("Restaurando la base de datos");
    // The restore's mark goes in with the replacement, in the same commit: the other workstations
    // are told whenever the database was replaced. What is left to do afterwards is recorded there
    // too, so that a program killed before it ends is found by the next start.
    const auto marca = [&](platform::db::Db &restaurada) -> platform::Status {
        if (auto s = (*exclusiva)->marcaRestaurada(restaurada); !s)
            return s;
        // A backup taken while another restore was pending carries its record: never this one's.
        return trasRestaurar ? MarcaRestauracionPendiente(restaurada, seguridad)
                             : QuitaRestauracionPendiente(restaurada);
    };
    if (auto s = platform::db::restore(db, aRestaurar, reglas, marca); !s)
        return s.error();
    (*exclusiva)->adoptaMarca();
    if (trasRestaurar) {
        if (auto s = trasRestaurar(); !s) {
            if (avisa)
                avisa(s.error().text());
        } else if (auto q = QuitaRestauracionPendiente(db); !q) {
            qWarning("%s", qUtf8Printable(q.error().text()));
        }
    }
    return seguridad;
}

platform::Status CompruebaQuienRestaura(platform::db::Db &db, const QuienRestaura &quien)
{
    if (auto s = shell::CompruebaPermiso(db, quien.usuario, shell::Permiso::p_restaurar_info); !s)
        return s;
    return shell::CompruebaPermiso(db, quien.administrador, std::nullopt);
}

platform::Status Respalda(platform::db::Db &db, const QString &usuario, const QString &archivo,
                          platform::Progress *avance)
{
    if (auto s = shell::CompruebaPermiso(db, usuario, shell::Permiso::p_respaldo_info); !s)
        return s;
    return platform::db::backup(db, archivo, avance);
}

} // namespace maintenance
