#include "companykey/LlaveEmpresa.h"

#include "companykey/PaseLlave.h"
#include "companykey/Password.h"
#include "companykey/TablaLlave.h"
#include "platform/db/Backup.h"
#include "platform/db/EnTransaccion.h"
#include "platform/sys/SafeFile.h"
#include "platform/text/Base64.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>

#include <unistd.h>

namespace companykey {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::ColumnType;
using platform::db::Db;
using platform::db::SqlType;
using platform::db::Transaction;
using platform::settings::SecretPlace;
using platform::settings::SecretStore;

const QString kLlaveRenovada = QStringLiteral(
    "La llave de datos de la empresa se renovó en otra estación de trabajo y esta estación aún tiene la "
    "anterior: con ella no se cifra, no se abre ni se guarda nada. Un administrador debe iniciar sesión "
    "en esta estación; después cualquier operador podrá trabajar en ella.");

namespace {

// TIPO of a row of LLAVEEMPRESA.
constexpr int kIdentidad = 0;     // USUARIO ''; LLAVE "<identifier> <known text sealed with the key>"
constexpr int kAdministrador = 1; // USUARIO the login; LLAVE the key wrapped under its password
const QString kTestigo = QStringLiteral("TELORINA");
const QString kTurnoLlave = QStringLiteral("telorina.llave");

struct ColumnaSecreta {
    const char *tabla;
    const char *columna;
    const char *fila;   // the columns that name a row, comma-separated; "" for the one-row VARSIS
    bool base64;        // the clear value is the password in Base64
    const char *nombre; // what the operator calls it; the row's key follows when it has one
};

const ColumnaSecreta kColumnas[] = {
    {"VARSIS", "PASSWORDCORREO", "", false, "La contraseña del correo del emisor"},
    {"VARSIS", "PASSWORDPAC", "", false, "La contraseña del PAC del emisor"},
    {"PACS", "PASSWORDPAC", "PAC", false, "La contraseña del PAC"},
    {"USUARIOSPACS", "PASSWORDPAC", "RFC,PAC", false, "La contraseña de la cuenta del PAC"},
    {"CLAFIEL", "CLAVE", "SERIE", true, "La contraseña de la llave privada de la serie"},
};

const ColumnaSecreta *columnaDe(const SecretPlace &lugar)
{
    for (const auto &c : kColumnas)
        if (lugar.table.compare(QLatin1String(c.tabla), Qt::CaseInsensitive) == 0 &&
            lugar.column.compare(QLatin1String(c.columna), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The columns that name a row of `c` ("" for the one-row VARSIS: none).
QStringList columnasClave(const ColumnaSecreta &c)
{
    return QString::fromLatin1(c.fila).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Said to the operator: never a table or a column.
QString nombreLugar(const SecretPlace &lugar)
{
    for (const auto &c : kColumnas)
        if (lugar.table.compare(QLatin1String(c.tabla), Qt::CaseInsensitive) == 0 &&
            lugar.column.compare(QLatin1String(c.columna), Qt::CaseInsensitive) == 0) {
            QString r = QString::fromUtf8(c.nombre);
            const QString fila = QString(lugar.row).replace(QLatin1Char('|'), QLatin1Char(' ')).trimmed();
            return fila.isEmpty() ? r : r + QLatin1Char(' ') + fila;
        }
    return QStringLiteral("Una contraseña guardada en la base de datos");
}

QString nombreEnFrase(const SecretPlace &lugar)
{
    QString r = nombreLugar(lugar);
    r[0] = r[0].toLower();
    return r;
}

Error errorLlave(const QString &code, const QString &message, const QString &detail = {})
{
    return {ErrorKind::Crypto, code, message, detail};
}

// Passwords are compared without regard to letter case; the key follows the same rule.
QString normaliza(const QString &password)
{
    return password.toUpper();
}

Status aseguraTabla(Db &db)
{
    return CreaTablaLlaveEmpresa(db);
}

Result<QString> filaLlave(Db &db, int tipo, const QString &usuario)
{
    const auto r = db.query(QStringLiteral("SELECT LLAVE FROM LLAVEEMPRESA WHERE TIPO = ? AND ") +
                                db.ciEquals(QStringLiteral("USUARIO"), QStringLiteral("?")),
                            {tipo, usuario});
    if (!r)
        return r.error();
    return r->isEmpty() ? QString() : r->first().text(QStringLiteral("LLAVE"));
}

Result<bool> esAdministrador(Db &db, const QString &login)
{
    const auto filas = db.query(QStringLiteral("SELECT * FROM USUARIOS WHERE ") +
                                    db.ciEquals(QStringLiteral("login"), QStringLiteral("?")),
                                {login.trimmed()});
    if (!filas)
        return filas.error();
    for (const auto &f : *filas)
        for (const char *c : {"p_todo", "PTODOS"})
            if (f.has(QString::fromLatin1(c)) && f.integer(QString::fromLatin1(c)) == 1)
                return true;
    return false;
}

// ---- The workstation's copies ------------------------------------------------------------

QString archivoLlaves(const SecretStore &secretos)
{
    return QFileInfo(secretos.keyFile()).dir().filePath(QString::fromLatin1(kArchivoLlaves));
}

// What the workstation's file holds: its copies, and what it remembers of the databases whose keys
// it held, which a write to a database cannot take back. Lines "-<identifier> <successor>" name a
// key this workstation saw renewed away; "=<identifier> 1" a key whose database's earlier values
// it saw converted; "@<database identity> <identifier>" a database whose key it held, and
// "%<digest of where it is> <database identity>" where that database was. Earlier
// editions read those lines as copies of keys no database names.
struct Memoria {
    QHash<QString, QString> copias;
    QHash<QString, QString> renovadas; // identifier renewed away -> the one that replaced it
    QSet<QString> convertidas;
    QHash<QString, QString> bases;   // database identity -> the key this workstation held for it
    QHash<QString, QString> lugares; // where such a database is (a digest) -> its identity
};

Result<Memoria> leeCopias(const QString &ruta)
{
    Memoria memoria;
    if (!platform::sys::isLink(ruta) && !QFileInfo::exists(ruta))
        return memoria;
    // As private as the workstation's key file, or not used: a copy others could read may have
    // been taken already, and the operator must know. A link is never followed.
    auto leido = platform::sys::readPrivateFile(ruta, QStringLiteral("El archivo de llaves de la empresa"),
                                                1024 * 1024);
    if (!leido) {
        const QString code = leido.error().code;
        if (code == QLatin1String("archivo.enlace"))
            return Error{ErrorKind::Crypto, QStringLiteral("llave.enlace"), leido.error().message, ruta};
        if (leido.error().kind == ErrorKind::Crypto)
            return Error{
                ErrorKind::Crypto, QStringLiteral("llave.permisos"),
                QStringLiteral("El archivo de llaves de la empresa puede ser leído por otros usuarios o "
                               "pertenece a otro; no se usará. Deje el permiso de lectura solo para su "
                               "usuario (chmod 600)."),
                ruta};
        return Error{ErrorKind::Io, QStringLiteral("llave.leer"),
                     QStringLiteral("No se pudo leer el archivo de llaves de la empresa."),
                     leido.error().detail};
    }
    for (const QByteArray &linea : leido->split('\n')) {
        const QList<QByteArray> partes = linea.trimmed().split(' ');
        if (partes.size() != 2 || partes[0].isEmpty())
            continue;
        const QString valor = QString::fromLatin1(partes[1]);
        if (partes[0].startsWith('-'))
            memoria.renovadas.insert(QString::fromLatin1(partes[0].mid(1)), valor);
        else if (partes[0].startsWith('='))
            memoria.convertidas.insert(QString::fromLatin1(partes[0].mid(1)));
        else if (partes[0].startsWith('@'))
            memoria.bases.insert(QString::fromLatin1(partes[0].mid(1)), valor);
        else if (partes[0].startsWith('%'))
            memoria.lugares.insert(QString::fromLatin1(partes[0].mid(1)), valor);
        else
            memoria.copias.insert(QString::fromLatin1(partes[0]), valor);
    }
    return memoria;
}

Status escribeMemoria(const QString &ruta, const Memoria &memoria)
{
    QByteArray texto;
    for (auto it = memoria.copias.cbegin(); it != memoria.copias.cend(); ++it)
        texto += it.key().toLatin1() + ' ' + it.value().toLatin1() + '\n';
    for (auto it = memoria.renovadas.cbegin(); it != memoria.renovadas.cend(); ++it)
        texto += '-' + it.key().toLatin1() + ' ' +
                 (it.value().isEmpty() ? QByteArray("?") : it.value().toLatin1()) + '\n';
    for (const QString &id : memoria.convertidas)
        texto += '=' + id.toLatin1() + " 1\n";
    for (auto it = memoria.bases.cbegin(); it != memoria.bases.cend(); ++it)
        texto += '@' + it.key().toLatin1() + ' ' + it.value().toLatin1() + '\n';
    for (auto it = memoria.lugares.cbegin(); it != memoria.lugares.cend(); ++it)
        texto += '%' + it.key().toLatin1() + ' ' + it.value().toLatin1() + '\n';
    // Private before a byte of it is written, as the workstation's key file is; the only copy of
    // this workstation's way into the company's secrets.
    if (auto s = platform::sys::writeFile(ruta, texto, {platform::sys::Copy::Only, true, true}); !s)
        return s.error().code == QLatin1String("archivo.enlace")
                   ? Error{ErrorKind::Crypto, QStringLiteral("llave.enlace"), s.error().message, ruta}
                   : Error{ErrorKind::Io, QStringLiteral("llave.escribir"),
                           QStringLiteral("No se pudo guardar la llave de la empresa en esta estación."),
                           s.error().detail};
    return {};
}

// `nueva`: the file was set aside and a new one is begun (the old one did not open or read), with
// what the old one remembered (`recordada`, when it could be read) and none of its copies. `quita`: this
// database's keys renewed away, whose copies go and are remembered as renewed away. `convertida`: the key's
// database has its earlier values converted.
Status guardaCopia(const SecretStore &secretos, const QString &identificador, bool nueva = false,
                   const QStringList &quita = {}, bool convertida = true, const Memoria *recordada = nullptr)
{
    const QString ruta = archivoLlaves(secretos);
    QLockFile turno(ruta + QStringLiteral(".lock"));
    if (!turno.tryLock(10000))
        return Error{ErrorKind::Io, QStringLiteral("llave.turno"),
                     QStringLiteral("El archivo de llaves de la empresa está en uso."), ruta};
    auto leida = nueva ? Result<Memoria>(recordada ? *recordada : Memoria()) : leeCopias(ruta);
    if (!leida)
        return leida.error();
    Memoria memoria = std::move(*leida);
    if (nueva)
        memoria.copias.clear();
    const auto sellada = secretos.sealedCompanyKey(PaseLlave());
    if (!sellada)
        return sellada.error();
    for (const QString &vieja : quita) {
        memoria.copias.remove(vieja);
        if (vieja != identificador && !memoria.renovadas.contains(vieja))
            memoria.renovadas.insert(vieja, identificador);
    }
    memoria.copias.insert(identificador, *sellada);
    if (convertida)
        memoria.convertidas.insert(identificador);
    return escribeMemoria(ruta, memoria);
}

// Adds to what the workstation remembers, its copies left as they are.
Status recuerda(const SecretStore &secretos, const std::function<void(Memoria &)> &cambia)
{
    const QString ruta = archivoLlaves(secretos);
    QLockFile turno(ruta + QStringLiteral(".lock"));
    if (!turno.tryLock(10000))
        return Error{ErrorKind::Io, QStringLiteral("llave.turno"),
                     QStringLiteral("El archivo de llaves de la empresa está en uso."), ruta};
    auto memoria = leeCopias(ruta);
    if (!memoria)
        return memoria.error();
    cambia(*memoria);
    return escribeMemoria(ruta, *memoria);
}

// Moves the workstation's file of copies aside, beside it and as private; answers where. Nothing
// in it is lost: an administrator may still need a line of it for another database.
Result<QString> apartaCopias(const SecretStore &secretos)
{
    const QString ruta = archivoLlaves(secretos);
    if (!QFile::exists(ruta))
        return QString();
    const QString aparte = ruta + QStringLiteral(".anterior-") +
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    if (!QFile::rename(ruta, aparte))
        return Error{ErrorKind::Io, QStringLiteral("llave.apartar"),
                     QStringLiteral("No se pudo apartar el archivo de llaves de la empresa de esta "
                                    "estación; no se cambió nada."),
                     ruta};
    QFile::setPermissions(aparte, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return aparte;
}

// ---- The key's identity --------------------------------------------------------------------

struct Identidad {
    QString identificador;
    QString testigo;
};

Result<std::optional<Identidad>> leeIdentidad(Db &db)
{
    const auto fila = filaLlave(db, kIdentidad, QString(QLatin1String("")));
    if (!fila)
        return fila.error();
    if (fila->isEmpty())
        return std::optional<Identidad>();
    const QStringList partes = fila->split(QLatin1Char(' '));
    if (partes.size() != 2)
        return errorLlave(QStringLiteral("llave.identidad"),
                          QStringLiteral("La llave de datos de la empresa guardada en la base de datos no es "
                                         "válida."));
    return std::optional<Identidad>(Identidad{partes[0], partes[1]});
}

SecretPlace lugarTestigo(const QString &identificador)
{
    return {QStringLiteral("LLAVEEMPRESA"), QStringLiteral("LLAVE"), identificador};
}

// The known text names the key; written bound to its place once the database's secrets are
// bound to theirs, so it also tells whether the one-time conversion was done.
bool abreIdentidad(const SecretStore &secretos, const Identidad &identidad)
{
    const auto testigo =
        SecretStore::isBound(identidad.testigo)
            ? secretos.decryptShared(PaseLlave(), identidad.testigo, lugarTestigo(identidad.identificador))
            : secretos.openEarlierShared(PaseLlave(), identidad.testigo);
    return testigo && *testigo == kTestigo;
}

// A new name and known text for the key the store holds, replacing the identity row.
Result<QString> escribeIdentidad(Db &db, const SecretStore &secretos)
{
    const QString identificador = QUuid::createUuid().toString(QUuid::Id128);
    const auto testigo = secretos.encryptShared(PaseLlave(), kTestigo, lugarTestigo(identificador));
    if (!testigo)
        return testigo.error();
    if (auto r = db.exec(QStringLiteral("DELETE FROM LLAVEEMPRESA WHERE TIPO = ?"), {kIdentidad}); !r)
        return r.error();
    if (auto r = db.exec(QStringLiteral("INSERT INTO LLAVEEMPRESA (TIPO, USUARIO, LLAVE) VALUES (?, '', ?)"),
                         {kIdentidad, QString(identificador + QLatin1Char(' ') + *testigo)});
        !r)
        return r.error();
    return identificador;
}

// ---- What the database records of its key, apart from the key's rows ----------------------

// Deleting the key's rows, or writing back older ones, must not take the database back to an
// older way of keeping its secrets: a table of its own records the name of the current key, the
// names renewed away and that the earlier edition's values were converted.
const QString kRegistro = QStringLiteral("REGISTROESQUEMA");
const QString kRegistroLlave = QStringLiteral("LLAVEEMPRESA");
const QString kRegistroAnteriores = QStringLiteral("LLAVEEMPRESA.ANTERIORES");
const QString kRegistroConversion = QStringLiteral("LLAVEEMPRESA.CONVERSION");
// The database's own identity, written once when its tables are made (or brought up to date) and
// never changed: each workstation remembers the databases whose key it held by it.
const QString kRegistroBase = QStringLiteral("BASE");

Result<QString> leeRegistro(Db &db, const QString &clave)
{
    const auto hay = db.tableExists(kRegistro);
    if (!hay)
        return hay.error();
    if (!*hay)
        return QString();
    const auto r = db.query(QStringLiteral("SELECT VALOR FROM REGISTROESQUEMA WHERE CLAVE = ?"), {clave});
    if (!r)
        return r.error();
    return r->isEmpty() ? QString() : r->first().text(QStringLiteral("VALOR"));
}

Status creaTablaRegistro(Db &db)
{
    const auto hay = db.tableExists(kRegistro);
    if (!hay)
        return hay.error();
    if (!*hay) {
        platform::db::TableDef t;
        t.name = kRegistro;
        for (const auto &[nombre, tipo] : {std::pair{"CLAVE", ColumnType::varchar(60)},
                                           std::pair{"VALOR", ColumnType::of(SqlType::Text)}}) {
            platform::db::ColumnDef c;
            c.name = QString::fromLatin1(nombre);
            c.type = tipo;
            c.nullable = false;
            t.columns.append(c);
        }
        t.primaryKey = {QStringLiteral("CLAVE")};
        if (auto s = db.createTable(t); !s) {
            // Another workstation made it meanwhile.
            const auto ahora = db.tableExists(kRegistro);
            if (!ahora || !*ahora)
                return s.error();
        }
    }
    return {};
}

Status escribeRegistro(Db &db, const QString &clave, const QString &valor)
{
    if (auto s = creaTablaRegistro(db); !s)
        return s.error();
    if (auto r = db.exec(QStringLiteral("DELETE FROM REGISTROESQUEMA WHERE CLAVE = ?"), {clave}); !r)
        return r.error();
    if (auto r = db.exec(QStringLiteral("INSERT INTO REGISTROESQUEMA (CLAVE, VALOR) VALUES (?, ?)"),
                         {clave, valor});
        !r)
        return r.error();
    return {};
}

// Where the connection's database is (the SQLite file, or the server, database and schema), as a
// digest: what a workstation remembers of a database whose key it held, beside its identity.
QString lugarBase(Db &db)
{
    const auto &c = db.settings();
    const QString donde =
        c.engine == platform::db::Engine::SQLite
            ? QStringLiteral("sqlite:") + QFileInfo(c.path).absoluteFilePath()
            : QStringLiteral("pg:%1:%2/%3/%4").arg(c.host).arg(c.port).arg(c.database, c.schema);
    return QString::fromLatin1(
        QCryptographicHash::hash(donde.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

// The database's identity, once: never replaced, so that a workstation knows the database again.
Status escribeIdentidadBase(Db &db)
{
    if (auto s = creaTablaRegistro(db); !s)
        return s;
    const auto hay = leeRegistro(db, kRegistroBase);
    if (!hay)
        return hay.error();
    if (!hay->isEmpty())
        return {};
    const QString base = QUuid::createUuid().toString(QUuid::Id128);
    if (auto r = db.exec(QStringLiteral("INSERT INTO REGISTROESQUEMA (CLAVE, VALOR) VALUES (?, ?)"),
                         {kRegistroBase, base});
        !r) {
        // Another workstation wrote it meanwhile.
        const auto ahora = leeRegistro(db, kRegistroBase);
        if (ahora && !ahora->isEmpty())
            return {};
        return r.error();
    }
    return {};
}

Result<QStringList> anteriores(Db &db)
{
    const auto v = leeRegistro(db, kRegistroAnteriores);
    if (!v)
        return v.error();
    return v->split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A key the sign-in opened, recorded when the database did not record it yet (it had its key
// before the record existed). `convertida`: its values are bound to their places.
Status registraLlave(Db &db, const QString &identificador, bool convertida)
{
    const auto registrada = leeRegistro(db, kRegistroLlave);
    if (!registrada)
        return registrada.error();
    if (registrada->isEmpty())
        if (auto s = escribeRegistro(db, kRegistroLlave, identificador); !s)
            return s;
    if (!convertida)
        return {};
    const auto hecha = leeRegistro(db, kRegistroConversion);
    if (!hecha)
        return hecha.error();
    return hecha->isEmpty() ? escribeRegistro(db, kRegistroConversion, QStringLiteral("1")) : Status();
}

// One value kept in a company column: where it is, and the stored text.
struct Guardado {
    SecretPlace lugar;
    QStringList clave; // the row's key, column by column as ColumnaSecreta::fila names them
    QString texto;
};

// The company columns a connection has, probed once: the catalog's look-ups cost far more than
// a seal (tens of milliseconds on PostgreSQL), and every seal reads the columns. Probed again
// after a schema change on the connection; a column dropped by another connection meanwhile makes
// the read fail, which refuses, never skips.
Result<bool> hayColumna(Db &db, const ColumnaSecreta &c)
{
    struct Sondeo {
        int ddl = -1;
        QSet<const ColumnaSecreta *> presentes;
    };
    static QMutex turno;
    static QHash<QString, Sondeo> porConexion;
    const QString conexion = db.handle().connectionName();
    QMutexLocker cerrado(&turno);
    Sondeo &sondeo = porConexion[conexion];
    if (sondeo.ddl != db.ddlCount()) {
        QSet<const ColumnaSecreta *> presentes;
        QHash<QString, QList<platform::db::ColumnInfo>> tablas;
        for (const auto &k : kColumnas) {
            const QString tabla = QString::fromLatin1(k.tabla);
            if (!tablas.contains(tabla)) {
                auto columnas = db.columns(tabla);
                if (!columnas)
                    return columnas.error();
                tablas.insert(tabla, *columnas);
            }
            for (const auto &info : std::as_const(tablas[tabla]))
                if (info.name.compare(QLatin1String(k.columna), Qt::CaseInsensitive) == 0)
                    presentes.insert(&k);
        }
        sondeo = {db.ddlCount(), presentes};
    }
    return sondeo.presentes.contains(&c);
}

// The values of company column `c` that `donde` selects (a condition, "%1" naming the column),
// row by row with their places; none when the database lacks the table or the column.
Result<QList<Guardado>> guardadosEn(Db &db, const ColumnaSecreta &c, const QString &donde,
                                    const QVariantList &parametros = {})
{
    const QString tabla = QString::fromLatin1(c.tabla);
    const QString columna = QString::fromLatin1(c.columna);
    auto existe = hayColumna(db, c);
    if (!existe)
        return existe.error();
    if (!*existe)
        return QList<Guardado>();
    const QStringList claves = columnasClave(c);
    QStringList elegidas;
    for (const auto &k : claves)
        elegidas << db.coalesce(k, QStringLiteral("''")) + QStringLiteral(" AS ") + k;
    elegidas << columna;
    auto filas =
        db.query(QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(elegidas.join(QStringLiteral(", ")), tabla) +
                     donde.arg(columna),
                 parametros);
    if (!filas)
        return filas.error();
    QList<Guardado> guardados;
    for (const auto &fila : std::as_const(*filas)) {
        QStringList valoresClave;
        for (const auto &k : claves)
            valoresClave << fila.text(k);
        guardados.append(
            {{tabla, columna, valoresClave.join(QLatin1Char('|'))}, valoresClave, fila.text(columna)});
    }
    return guardados;
}

// Whether any company column holds a value sealed under a company key ("c2:", or an earlier
// edition's "c1:"; `soloLigados`: "c2:" alone, which only a converted database holds). Tables or
// columns the database lacks are skipped.
Result<bool> haySellados(Db &db, bool soloLigados = false)
{
    for (const auto &c : kColumnas) {
        const auto sellados = guardadosEn(
            db, c, QStringLiteral("%1 LIKE ? OR %1 LIKE ?"),
            {QStringLiteral("c2:%"), soloLigados ? QStringLiteral("c2:%") : QStringLiteral("c1:%")});
        if (!sellados)
            return sellados.error();
        if (!sellados->isEmpty())
            return true;
    }
    return false;
}

// Where a company column holds a value of any kind (clear, under a workstation's key, sealed), as
// the operator calls those places.
Result<QStringList> lugaresConValor(Db &db)
{
    QStringList lugares;
    for (const auto &c : kColumnas) {
        const auto guardados = guardadosEn(db, c, QStringLiteral("%1 IS NOT NULL AND %1 <> ''"));
        if (!guardados)
            return guardados.error();
        for (const auto &g : *guardados)
            lugares << nombreEnFrase(g.lugar);
    }
    return lugares;
}

const QString kRestaura = QStringLiteral(
    " No se usó ni se cambió nada. Restaure la base de datos de su último respaldo o pida ayuda a quien "
    "la administra.");

// A refusal of the key read while a restore is unfinished: the database holds the backup's key,
// not renewed, which is the program's own unfinished work and is told as such, with what to do.
Error restauracionSinTerminar(Db &db, Error e)
{
    static const QStringList deLaLlave = {QStringLiteral("llave.regresada"), QStringLiteral("llave.anterior"),
                                          QStringLiteral("llave.falta"),     QStringLiteral("llave.mezcla"),
                                          QStringLiteral("llave.renovada"),  QStringLiteral("llave.ajena")};
    if (!deLaLlave.contains(e.code))
        return e;
    const auto seguridad = RestauracionSinTerminar(db);
    if (!seguridad || !seguridad->has_value())
        return e;
    return Error{e.kind,
                 QString::fromLatin1(kCodigoRestauracionSinTerminar),
                 AvisoRestauracionSinTerminar(**seguridad, true),
                 {}};
}

// The identity row as the record expects it: once the database has had a key, a missing one, one
// renewed away or one from before the conversion is refused, never taken as "no key" or as a key.
Result<std::optional<Identidad>> identidadVigente(Db &db)
{
    const auto hayTabla = db.tableExists(QStringLiteral("LLAVEEMPRESA"));
    if (!hayTabla)
        return hayTabla.error();
    auto id = *hayTabla ? leeIdentidad(db) : Result<std::optional<Identidad>>(std::optional<Identidad>());
    if (!id)
        return id.error();
    const auto registrada = leeRegistro(db, kRegistroLlave);
    if (!registrada)
        return registrada.error();
    if (registrada->isEmpty() && !id->has_value()) {
        // Values sealed under a company key with no key beside them: the key's rows and its
        // record were taken away, never a database that has yet to get its first key.
        const auto sellados = haySellados(db);
        if (!sellados)
            return sellados.error();
        if (*sellados)
            return errorLlave(QStringLiteral("llave.falta"),
                              QStringLiteral("La base de datos guarda contraseñas cifradas con una llave de "
                                             "datos de la empresa que ya no se encuentra en ella.") +
                                  kRestaura);
    }
    if (id->has_value() && !SecretStore::isBound((*id)->testigo)) {
        // An identity from before the conversion beside values bound to their places, which only
        // the conversion writes: the earlier identity row written back.
        const auto ligados = haySellados(db, true);
        if (!ligados)
            return ligados.error();
        if (*ligados)
            return errorLlave(QStringLiteral("llave.anterior"),
                              QStringLiteral("La llave de datos de la empresa que se encuentra en la base de "
                                             "datos no es la vigente, sino una anterior.") +
                                  kRestaura);
    }
    if (registrada->isEmpty())
        return id;
    if (!id->has_value())
        return errorLlave(QStringLiteral("llave.falta"),
                          QStringLiteral("La base de datos tuvo una llave de datos de la empresa y ya no se "
                                         "encuentra en ella.") +
                              kRestaura);
    const auto convertida = leeRegistro(db, kRegistroConversion);
    if (!convertida)
        return convertida.error();
    if ((*id)->identificador != *registrada ||
        (!convertida->isEmpty() && !SecretStore::isBound((*id)->testigo)))
        return errorLlave(
            QStringLiteral("llave.anterior"),
            QStringLiteral("La llave de datos de la empresa que se encuentra en la base de datos "
                           "no es la vigente, sino una anterior.") +
                kRestaura);
    return id;
}

QString anterior()
{
    return QStringLiteral(
        "La llave de datos de la empresa que se encuentra en la base de datos es una anterior: esta "
        "estación de trabajo vio cómo se renovó. Alguien regresó la base de datos o sus llaves a como "
        "estaban antes de la renovación; con esa llave no se cifra, no se abre ni se guarda nada.");
}

// What this workstation remembers of the key the database names, against what the database
// holds: a key it saw renewed away, or an identity from before a conversion it saw done, is a
// database taken back, whatever the database's own record says.
Status contradiceMemoria(const Memoria &memoria, const Identidad &id)
{
    if (memoria.renovadas.contains(id.identificador) ||
        (!SecretStore::isBound(id.testigo) && memoria.convertidas.contains(id.identificador)))
        return errorLlave(QStringLiteral("llave.regresada"), anterior() + kRestaura);
    return {};
}

// The key the store holds against the database's sealed values: every one must open where it is.
// A value that does not, beside others that do, is a mix of two keys' values (older ones written
// back over a renewed key, with or without the older key's rows) or damage, never consistent; and
// none opening means the key's rows are not those the values were sealed with. Either way the key
// is refused, with what was found. Read in the caller's transaction; each value costs one
// decryption (microseconds), so a database of thousands of series adds milliseconds.
Status coincideConValores(Db &db, const SecretStore &secretos)
{
    int abren = 0;
    int noAbren = 0;
    for (const auto &c : kColumnas) {
        const auto ligados = guardadosEn(db, c, QStringLiteral("%1 LIKE ?"), {QStringLiteral("c2:%")});
        if (!ligados)
            return ligados.error();
        for (const auto &g : *ligados) {
            auto claro = secretos.decryptShared(PaseLlave(), g.texto, g.lugar);
            if (claro) {
                claro->fill(QChar(0));
                ++abren;
            } else {
                ++noAbren;
            }
        }
    }
    if (noAbren == 0)
        return {};
    if (abren == 0)
        return errorLlave(
            QStringLiteral("llave.anterior"),
            QStringLiteral("La llave de datos de la empresa que se encuentra en la base de datos "
                           "no es con la que se cifraron las contraseñas que guarda, sino una "
                           "anterior.") +
                kRestaura);
    return errorLlave(
        QStringLiteral("llave.mezcla"),
        QStringLiteral("De las %1 contraseñas cifradas que guarda la base de datos, %2 se abren "
                       "con la llave de datos de la empresa y %3 no: la base de datos mezcla "
                       "valores de una llave anterior con los de otra, o está dañada. Alguien "
                       "regresó parte de ella a como estaba antes; con esa llave no se cifra, "
                       "no se abre ni se guarda nada.")
                .arg(abren + noAbren)
                .arg(abren)
                .arg(noAbren) +
            kRestaura);
}

Error llaveRenovada()
{
    return errorLlave(QStringLiteral("llave.renovada"), kLlaveRenovada);
}

Error refusal();

// Whether the key the session holds is the database's current one, read in the caller's
// transaction. `aparta`: the identity row is locked too, so a renewal waits for this transaction
// to end and seals again what it wrote, or has ended and the key is found renewed.
Status apartaRegistro(Db &db)
{
    const auto hayTabla = db.tableExists(QStringLiteral("LLAVEEMPRESA"));
    if (!hayTabla)
        return hayTabla.error();
    if (*hayTabla)
        if (auto r =
                db.exec(QStringLiteral("UPDATE LLAVEEMPRESA SET LLAVE = LLAVE WHERE TIPO = ?"), {kIdentidad});
            !r)
            return r.error();
    return {};
}

Status llaveVigenteSola(Db &db, const SecretStore &secretos, bool aparta);

Status llaveVigente(Db &db, const SecretStore &secretos, bool aparta)
{
    auto s = llaveVigenteSola(db, secretos, aparta);
    return s ? s : Status(restauracionSinTerminar(db, s.error()));
}

Status llaveVigenteSola(Db &db, const SecretStore &secretos, bool aparta)
{
    if (aparta)
        if (auto s = apartaRegistro(db); !s)
            return s;
    const auto id = identidadVigente(db);
    if (!id)
        return id.error();
    if (!id->has_value())
        return refusal();
    // What this workstation remembers comes first: a key taken back is told as such, never as
    // renewed. A file that cannot be read now was read when the key was opened.
    if (const auto memoria = leeCopias(archivoLlaves(secretos)))
        if (auto s = contradiceMemoria(*memoria, **id); !s)
            return s;
    if (!abreIdentidad(secretos, **id))
        return llaveRenovada();
    if (aparta)
        return coincideConValores(db, secretos);
    return {};
}

// ---- Sealing every company secret again ----------------------------------------------------

// What to do with one stored value: nothing (std::nullopt), or seal this clear text in its place.
using Reabre = std::function<Result<std::optional<QString>>(const QString &guardado, const SecretPlace &lugar,
                                                            const ColumnaSecreta &columna)>;

// Seals again, row by row and bound to each row's place, every value `reabre` opens. A row is
// found by its key and, when sealed, by its stored text; never by a clear secret, so a statement
// that fails (and a server that logs it) carries none. Tables or columns the database lacks are
// skipped. Inside the caller's transaction; how many values were sealed.
Result<int> resella(Db &db, const SecretStore &secretos, const Reabre &reabre)
{
    const bool compartida = secretos.hasCompanyKey();
    int sellados = 0;
    for (const auto &c : kColumnas) {
        const auto guardados = guardadosEn(db, c, QStringLiteral("%1 IS NOT NULL AND %1 <> ''"));
        if (!guardados)
            return guardados.error();
        const QStringList claves = columnasClave(c);
        for (const auto &g : *guardados) {
            const QString &guardado = g.texto;
            const SecretPlace &lugar = g.lugar;
            QStringList condiciones;
            QVariantList parametros;
            for (int i = 0; i < claves.size(); ++i) {
                condiciones << db.coalesce(claves[i], QStringLiteral("''")) + QStringLiteral(" = ?");
                parametros << g.clave[i];
            }
            auto abierto = reabre(guardado, lugar, c);
            if (!abierto)
                return abierto.error();
            if (!abierto->has_value())
                continue;
            QString claro = std::move(**abierto);
            auto sellado =
                compartida ? secretos.encryptShared(PaseLlave(), claro, lugar) : secretos.encrypt(claro);
            claro.fill(QChar(0));
            if (!sellado)
                return sellado.error();
            if (SecretStore::isSealed(guardado)) {
                condiciones << lugar.column + QStringLiteral(" = ?");
                parametros << guardado;
            }
            QString sql = QStringLiteral("UPDATE %1 SET %2 = ?").arg(lugar.table, lugar.column);
            if (!condiciones.isEmpty())
                sql += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
            parametros.prepend(*sellado);
            if (auto r = db.exec(sql, parametros); !r)
                return r.error();
            ++sellados;
        }
    }
    return sellados;
}

// An earlier edition's values, bound to no place, sealed again bound to where they are now, and
// the key's known text with them; once: afterwards an unbound value is refused wherever it is.
Status convierteSecretos(Db &db, const SecretStore &secretos, const Identidad &id)
{
    if (SecretStore::isBound(id.testigo))
        return {};
    // Recorded once done: an earlier identity row written back never runs it again.
    const auto hecha = leeRegistro(db, kRegistroConversion);
    if (!hecha)
        return hecha.error();
    if (!hecha->isEmpty())
        return errorLlave(
            QStringLiteral("llave.anterior"),
            QStringLiteral("La llave de datos de la empresa que se encuentra en la base de datos "
                           "no es la vigente, sino una anterior.") +
                kRestaura);
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    const auto sellados = resella(db, secretos,
                                  [&secretos](const QString &guardado, const SecretPlace &,
                                              const ColumnaSecreta &) -> Result<std::optional<QString>> {
                                      if (!SecretStore::isShared(guardado) || SecretStore::isBound(guardado))
                                          return std::optional<QString>();
                                      auto claro = secretos.openEarlierShared(PaseLlave(), guardado);
                                      if (!claro)
                                          return std::optional<QString>(); // refused where it is, as before
                                      return std::optional<QString>(*claro);
                                  });
    if (!sellados)
        return sellados.error();
    const auto testigo = secretos.encryptShared(PaseLlave(), kTestigo, lugarTestigo(id.identificador));
    if (!testigo)
        return testigo.error();
    if (auto r = db.exec(QStringLiteral("UPDATE LLAVEEMPRESA SET LLAVE = ? WHERE TIPO = ?"),
                         {QString(id.identificador + QLatin1Char(' ') + *testigo), kIdentidad});
        !r)
        return r.error();
    if (auto s = registraLlave(db, id.identificador, true); !s)
        return s;
    return tx.commit();
}

// The database's identity remembered by this workstation beside its key, and where the database
// is: should the key's rows and record go (its identity with them, when its tables are dropped), it
// makes no new key over it unasked and reads no value an earlier edition could have left there.
Status recuerdaBase(Db &db, const SecretStore &secretos, const QString &identificador)
{
    if (auto s = escribeIdentidadBase(db); !s)
        return s;
    const auto base = leeRegistro(db, kRegistroBase);
    if (!base)
        return base.error();
    const QString donde = lugarBase(db);
    if (const auto m = leeCopias(archivoLlaves(secretos));
        m && m->bases.value(*base) == identificador && m->lugares.value(donde) == *base)
        return {};
    return recuerda(secretos, [&](Memoria &memoria) {
        memoria.bases.insert(*base, identificador);
        memoria.lugares.insert(donde, *base);
    });
}

// Once the key is open at a sign-in: the one-time conversion, whose failure is told, not fatal.
LlaveAbierta abierta(Db &db, const SecretStore &secretos, const Identidad &id, LlaveAbierta r)
{
    auto s = convierteSecretos(db, secretos, id);
    if (s)
        s = registraLlave(db, id.identificador, true);
    if (s)
        s = recuerdaBase(db, secretos, id.identificador);
    // Remembered here too, so that the identity row from before it written back is refused.
    if (s)
        if (const auto m = leeCopias(archivoLlaves(secretos));
            !m || !m->convertidas.contains(id.identificador))
            s = recuerda(secretos, [&id](Memoria &memoria) { memoria.convertidas.insert(id.identificador); });
    if (!s && r.aviso.isEmpty())
        r.aviso = s.error().text();
    return r;
}

Error refusal()
{
    return errorLlave(
        QStringLiteral("llave.ajena"),
        QStringLiteral("La llave de datos de la empresa que guarda esta estación de trabajo no "
                       "corresponde a esta base de datos; no se usó ni se cambió nada. Pida a un "
                       "administrador que inicie sesión en esta estación."));
}

Status guardaFilaAdministrador(Db &db, const SecretStore &secretos, const QString &login,
                               const QString &password)
{
    const auto envuelta = secretos.wrapCompanyKey(PaseLlave(), normaliza(password));
    if (!envuelta)
        return envuelta.error();
    // One write, checked as every transaction is (a restore elsewhere refuses it whole).
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    if (auto r = db.exec(QStringLiteral("DELETE FROM LLAVEEMPRESA WHERE TIPO = ? AND ") +
                             db.ciEquals(QStringLiteral("USUARIO"), QStringLiteral("?")),
                         {kAdministrador, login.trimmed()});
        !r)
        return r.error();
    if (auto r = db.exec(QStringLiteral("INSERT INTO LLAVEEMPRESA (TIPO, USUARIO, LLAVE) VALUES (?, ?, ?)"),
                         {kAdministrador, login.trimmed(), *envuelta});
        !r)
        return r.error();
    return tx.commit();
}

// The first key of a database: made here, the database's secrets sealed again under it.
Result<LlaveAbierta> creaLlave(Db &db, const SecretStore &secretos, const QString &login,
                               const QString &password)
{
    if (auto s = secretos.newCompanyKey(PaseLlave()); !s)
        return s.error();
    const auto falla = [&secretos](const Error &e) {
        secretos.forgetCompanyKey(PaseLlave());
        return Result<LlaveAbierta>(e);
    };
    Transaction tx(db);
    if (!tx.begun())
        return falla(tx.begun().error());
    if (auto sellados = SellaSecretosEmpresa(db, secretos); !sellados)
        return falla(sellados.error());
    const auto identificador = escribeIdentidad(db, secretos);
    if (!identificador)
        return falla(identificador.error());
    if (auto s = guardaFilaAdministrador(db, secretos, login, password); !s)
        return falla(s.error());
    if (auto s = registraLlave(db, *identificador, true); !s)
        return falla(s.error());
    if (auto s = tx.commit(); !s)
        return falla(s.error());
    LlaveAbierta r{true, {}};
    if (auto s = guardaCopia(secretos, *identificador); !s)
        r.aviso = s.error().text();
    else if (auto b = recuerdaBase(db, secretos, *identificador); !b)
        r.aviso = b.error().text();
    return r;
}

} // namespace

Result<int> SellaSecretosEmpresa(Db &db, const SecretStore &secretos)
{
    const bool compartida = secretos.hasCompanyKey();
    // Without the company key nothing is sealed: under this workstation's key a value would open
    // here alone. An earlier database's values are sealed when its first key is made.
    if (!compartida)
        return 0;
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    const auto sellados = resella(
        db, secretos,
        [&](const QString &guardado, const SecretPlace &lugar,
            const ColumnaSecreta &c) -> Result<std::optional<QString>> {
            if (SecretStore::isShared(guardado) || (!compartida && SecretStore::isSealed(guardado)))
                return std::optional<QString>();
            if (!SecretStore::isSealed(guardado))
                return std::optional<QString>(c.base64 ? platform::text::DecodificaBase64(guardado)
                                                       : guardado);
            auto abierto = secretos.decrypt(guardado);
            if (!abierto)
                return errorLlave(QStringLiteral("llave.conversion"),
                                  QStringLiteral("Esta estación de trabajo no puede abrir los datos cifrados "
                                                 "de %1: inicie sesión como administrador en la estación "
                                                 "que los guardó. No se cambió nada.")
                                      .arg(nombreEnFrase(lugar)),
                                  abierto.error().message);
            return std::optional<QString>(*abierto);
        });
    if (!sellados)
        return sellados.error();
    if (auto s = tx.commit(); !s)
        return s.error();
    return *sellados;
}

struct TurnoLlaveEmpresa::Leido {
    explicit Leido(Db &db) : turno(db, kTurnoLlave) {}
    // Two administrators signing in on a database without a key must not make two.
    platform::db::SessionLock turno;
    bool hayTabla = false;
    bool administrador = false;
    std::optional<Identidad> identidad;
    Memoria memoria;                      // read only when the database names a key
    std::optional<Error> copiasIlegibles; // the workstation's file could not be read
    QStringList anteriores;               // this database's keys renewed away
    // Without a key: whether this workstation held this database's key before (by the database's
    // identity), and where company columns hold values.
    bool conocida = false;
    bool lugarConocido = false; // where this workstation held the key of a database gone since
    QStringList conValor;
};

TurnoLlaveEmpresa::TurnoLlaveEmpresa(std::unique_ptr<Leido> leido) : m_leido(std::move(leido)) {}
TurnoLlaveEmpresa::TurnoLlaveEmpresa(TurnoLlaveEmpresa &&) noexcept = default;
TurnoLlaveEmpresa &TurnoLlaveEmpresa::operator=(TurnoLlaveEmpresa &&) noexcept = default;
TurnoLlaveEmpresa::~TurnoLlaveEmpresa() = default;

namespace {
Result<TurnoLlaveEmpresa> tomaTurno(Db &db, const SecretStore &secretos, const QString &login);
Result<LlaveAbierta> abreLlave(TurnoLlaveEmpresa turno, Db &db, const SecretStore &secretos,
                               const QString &login, const QString &password,
                               const ConfirmaLlaveNueva &confirma);
} // namespace

Result<TurnoLlaveEmpresa> TomaTurnoLlaveEmpresa(Db &db, const SecretStore &secretos, const QString &login)
{
    auto turno = tomaTurno(db, secretos, login);
    if (!turno)
        return restauracionSinTerminar(db, turno.error());
    return turno;
}

Result<LlaveAbierta> AbreLlaveEmpresa(TurnoLlaveEmpresa turno, Db &db, const SecretStore &secretos,
                                      const QString &login, const QString &password,
                                      const ConfirmaLlaveNueva &confirma)
{
    auto r = abreLlave(std::move(turno), db, secretos, login, password, confirma);
    if (!r)
        return restauracionSinTerminar(db, r.error());
    // Opened or not, the sign-in says that the restore did not end, rather than a renewal elsewhere.
    if (const auto seguridad = RestauracionSinTerminar(db); seguridad && seguridad->has_value())
        r->aviso = AvisoRestauracionSinTerminar(**seguridad, !r->abierta);
    return r;
}

namespace {

Result<TurnoLlaveEmpresa> tomaTurno(Db &db, const SecretStore &secretos, const QString &login)
{
    auto leido = std::make_unique<TurnoLlaveEmpresa::Leido>(db);
    if (!leido->turno.taken())
        return leido->turno.taken().error();
    const auto hay = db.tableExists(QStringLiteral("LLAVEEMPRESA"));
    if (!hay)
        return hay.error();
    leido->hayTabla = *hay;
    const auto administrador = esAdministrador(db, login);
    if (!administrador)
        return administrador.error();
    leido->administrador = *administrador;
    // Without the key's table too: a database that had a key is refused, never given a new one.
    auto identidad = identidadVigente(db);
    if (!identidad)
        return identidad.error();
    leido->identidad = std::move(*identidad);
    auto renovadas = anteriores(db);
    if (!renovadas)
        return renovadas.error();
    leido->anteriores = std::move(*renovadas);
    if (!leido->identidad) {
        // No key: nothing is made over a database this workstation knew with one, nor, unasked,
        // over values already kept. A file of copies that cannot be read tells nothing: no key.
        const auto base = leeRegistro(db, kRegistroBase);
        if (!base)
            return base.error();
        const auto copias = leeCopias(archivoLlaves(secretos));
        if (!copias)
            return copias.error();
        leido->conocida = !base->isEmpty() && copias->bases.contains(*base);
        leido->lugarConocido = copias->lugares.contains(lugarBase(db));
        auto conValor = lugaresConValor(db);
        if (!conValor)
            return conValor.error();
        leido->conValor = std::move(*conValor);
    } else {
        // An unreadable file is for the password to decide: an administrator replaces it.
        auto copias = leeCopias(archivoLlaves(secretos));
        if (copias)
            leido->memoria = std::move(*copias);
        else if (copias.error().code == QLatin1String("llave.enlace"))
            return copias.error(); // not set aside: whoever planted it must be looked into
        else
            leido->copiasIlegibles = copias.error();
    }
    return TurnoLlaveEmpresa(std::move(leido));
}

} // namespace

Result<LlaveAbierta> AbreLlaveEmpresa(Db &db, const SecretStore &secretos, const QString &login,
                                      const QString &password, const ConfirmaLlaveNueva &confirma)
{
    auto turno = TomaTurnoLlaveEmpresa(db, secretos, login);
    if (!turno) {
        secretos.forgetCompanyKey(PaseLlave()); // a key record refused opens nothing for this session
        return turno.error();
    }
    return AbreLlaveEmpresa(std::move(*turno), db, secretos, login, password, confirma);
}

namespace {

Result<LlaveAbierta> abreLlave(TurnoLlaveEmpresa turno, Db &db, const SecretStore &secretos,
                               const QString &login, const QString &password,
                               const ConfirmaLlaveNueva &confirma)
{
    const TurnoLlaveEmpresa::Leido &leido = turno.leido();
    if (!leido.hayTabla)
        if (auto s = aseguraTabla(db); !s)
            return s.error();
    secretos.forgetCompanyKey(PaseLlave());

    if (!leido.identidad) {
        // A database whose key this workstation held has lost it: its rows and record were taken
        // away. A new key would take whatever values were put in its place.
        if (leido.conocida)
            return errorLlave(
                QStringLiteral("llave.falta"),
                QStringLiteral("Esta estación de trabajo tuvo la llave de datos de la empresa de "
                               "esta base de datos, y la llave ya no se encuentra en ella: alguien "
                               "la borró. No se creó otra ni se leyó ninguna contraseña.") +
                    kRestaura);
        if (!leido.administrador)
            return LlaveAbierta{false, {}};
        // Values kept without a key: an earlier edition's database (or backup) to upgrade, or a
        // database whose key was deleted and values planted. Only the administrator, told which,
        // can say; unasked or refused, nothing is read, made or sealed.
        if (!leido.conValor.isEmpty() || leido.lugarConocido) {
            const QString cuales = leido.conValor.isEmpty() ? QStringLiteral("ninguna")
                                                            : leido.conValor.join(QStringLiteral("; "));
            const QString antes =
                leido.lugarConocido
                    ? QStringLiteral(
                          "Esta estación de trabajo tuvo la llave de datos de la empresa de la base de "
                          "datos que estaba en este mismo lugar. ")
                    : QString();
            const QString pregunta =
                antes +
                QStringLiteral(
                    "La base de datos no tiene llave de datos de la empresa; contraseñas que guarda: %1.\n\n"
                    "Si es la base de datos (o un respaldo) de una edición anterior del programa, se creará "
                    "la llave y se cifrarán con ella las que puedan abrirse en esta estación de trabajo.\n\n"
                    "Si esta base de datos ya tenía llave, alguien la borró y puso esas contraseñas en su "
                    "lugar: responda No y restáurela de su último respaldo.\n\n"
                    "¿Crear la llave de datos de la empresa y cifrar con ella esas contraseñas?")
                    .arg(cuales);
            if (!confirma || !confirma(pregunta))
                return errorLlave(
                    QStringLiteral("llave.sin"),
                    antes +
                        QStringLiteral("La base de datos no tiene llave de datos de la empresa "
                                       "(contraseñas que guarda: %1); no se creó la llave ni se "
                                       "leyó ninguna.")
                            .arg(cuales) +
                        kRestaura);
        }
        return creaLlave(db, secretos, login, password);
    }
    const Identidad &id = *leido.identidad;
    // A database that contradicts what this workstation remembers is refused to every operator,
    // and no sign-in replaces a copy with a key this workstation saw renewed away.
    if (auto s = contradiceMemoria(leido.memoria, id); !s)
        return s.error();
    // Once open, the key must be the one the database's values were sealed with.
    const auto compruebaValores = [&]() -> Status {
        if (auto s = coincideConValores(db, secretos); !s) {
            secretos.forgetCompanyKey(PaseLlave());
            return s;
        }
        return {};
    };
    const auto copia = leido.memoria.copias.value(id.identificador);
    // A copy that does not open (another database's, sealed under a lost workstation key, cut
    // short) or a file that cannot be read: only an administrator's wrapped row can mend it.
    bool copiaAjena = leido.copiasIlegibles.has_value();
    if (!copia.isEmpty()) {
        if (secretos.openCompanyKey(PaseLlave(), copia) && abreIdentidad(secretos, id)) {
            if (auto s = compruebaValores(); !s)
                return s.error();
            if (leido.administrador) {
                const auto fila = filaLlave(db, kAdministrador, login.trimmed());
                if (!fila)
                    return fila.error();
                // An administrator the key was never wrapped for (made on another workstation)
                // gets a row, so the next workstation can be opened with this password too.
                if (fila->isEmpty())
                    if (auto s = guardaFilaAdministrador(db, secretos, login, password); !s)
                        return abierta(db, secretos, id, LlaveAbierta{true, s.error().text()});
            }
            return abierta(db, secretos, id, LlaveAbierta{true, {}});
        }
        secretos.forgetCompanyKey(PaseLlave());
        copiaAjena = true;
    }
    if (copiaAjena && !leido.administrador)
        return leido.copiasIlegibles ? *leido.copiasIlegibles : refusal();
    // A copy of a key this database had before a renewal: replaced from the administrator's row.
    bool renovada = false;
    for (const QString &vieja : leido.anteriores)
        renovada = renovada || leido.memoria.copias.contains(vieja);
    if (renovada && !leido.administrador) {
        // Remembered, so that the database taken back to that key later is refused here.
        (void)recuerda(secretos, [&](Memoria &m) {
            for (const QString &vieja : leido.anteriores)
                if (m.copias.contains(vieja) && !m.renovadas.contains(vieja))
                    m.renovadas.insert(vieja, id.identificador);
        });
        return LlaveAbierta{false, kLlaveRenovada};
    }
    const QString sinLlave = QStringLiteral(
        "Esta estación de trabajo aún no tiene la llave de datos de la empresa, con la que se "
        "abren las contraseñas de los certificados y de los PAC guardadas en la base de datos. "
        "Un administrador debe iniciar sesión una vez en esta estación; después cualquier "
        "operador podrá trabajar en ella.");
    if (!leido.administrador)
        return LlaveAbierta{false, sinLlave};
    const auto fila = filaLlave(db, kAdministrador, login.trimmed());
    if (!fila)
        return fila.error();
    if (fila->isEmpty())
        return LlaveAbierta{false,
                            QStringLiteral("Su usuario aún no tiene la llave de datos de la empresa. "
                                           "Inicie sesión una vez en una estación de trabajo que ya la "
                                           "tenga; después podrá abrirla en cualquier otra.")};
    if (!secretos.unwrapCompanyKey(PaseLlave(), *fila, normaliza(password)) || !abreIdentidad(secretos, id)) {
        secretos.forgetCompanyKey(PaseLlave());
        return refusal();
    }
    if (auto s = compruebaValores(); !s)
        return s.error();
    LlaveAbierta r{true, {}};
    QString apartada;
    if (copiaAjena) {
        auto a = apartaCopias(secretos);
        if (!a) {
            secretos.forgetCompanyKey(PaseLlave());
            return a.error();
        }
        apartada = *a;
    }
    if (auto s =
            guardaCopia(secretos, id.identificador, copiaAjena, leido.anteriores,
                        SecretStore::isBound(id.testigo), leido.copiasIlegibles ? nullptr : &leido.memoria);
        !s)
        r.aviso = s.error().text();
    else if (renovada && !copiaAjena)
        r.aviso = QStringLiteral("La llave de datos de la empresa se renovó en otra estación de trabajo; la "
                                 "copia que guardaba esta estación se reemplazó con la nueva.");
    else if (copiaAjena)
        r.aviso = QStringLiteral("La copia de la llave de datos de la empresa que guardaba esta estación "
                                 "de trabajo no abría la de esta base de datos; se reemplazó con la de su "
                                 "usuario. El archivo anterior se guardó aparte en %1.")
                      .arg(apartada);
    return abierta(db, secretos, id, r);
}

Result<bool> hayLlaveEmpresa(Db &db)
{
    const auto hay = db.tableExists(QStringLiteral("LLAVEEMPRESA"));
    if (!hay)
        return hay.error();
    if (*hay) {
        const auto identidad = leeIdentidad(db);
        if (!identidad)
            return identidad.error();
        if (identidad->has_value())
            return true;
    }
    // Its rows gone, the database still had a key; and so it had when values sealed under one
    // are left.
    const auto registrada = leeRegistro(db, kRegistroLlave);
    if (!registrada)
        return registrada.error();
    if (!registrada->isEmpty())
        return true;
    return haySellados(db);
}

// Whether the database never had a company key, as far as it and this workstation know: no key
// rows, no record, no sealed value, and not a database whose key this workstation held.
Result<bool> sinLlaveNunca(Db &db, const SecretStore *secretos)
{
    const auto hay = hayLlaveEmpresa(db);
    if (!hay)
        return hay.error();
    if (*hay)
        return false;
    const auto base = leeRegistro(db, kRegistroBase);
    if (!base)
        return base.error();
    if (secretos == nullptr)
        return true;
    const auto memoria = leeCopias(archivoLlaves(*secretos));
    if (!memoria)
        return memoria.error();
    return !(memoria->bases.contains(*base) || memoria->lugares.contains(lugarBase(db)));
}

} // namespace

Status ApartaLlaveEmpresa(Db &db)
{
    if (!platform::db::inTransaction(db))
        return errorLlave(QStringLiteral("secreto.transaccion"),
                          QStringLiteral("No se guardó nada: la llave de datos de la empresa se aparta solo "
                                         "al guardar."),
                          QStringLiteral("fuera de una transacción"));
    return apartaRegistro(db);
}

Result<bool> HayLlaveEmpresa(Db &db)
{
    return hayLlaveEmpresa(db);
}

Result<QString> SellaSecretoEmpresa(Db &db, const SecretStore &secretos, const QString &claro,
                                    const SecretPlace &lugar)
{
    // Checked and sealed in the transaction that writes the value: a renewal committed between a
    // seal and its write would leave the value under the key renewed away.
    if (!platform::db::inTransaction(db))
        return errorLlave(
            QStringLiteral("secreto.transaccion"),
            QStringLiteral("No se guardó %1: se cifra solo al guardarse.").arg(nombreEnFrase(lugar)),
            QStringLiteral("cifrado fuera de una transacción"));
    // A transaction of its own, nested in the caller's: the identity row's lock taken in it is
    // the caller's until the caller commits, and a refused seal makes that commit fail, so nothing
    // is saved beside a value that could not be sealed.
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    const auto sella = [&]() -> Result<QString> {
        if (secretos.hasCompanyKey()) {
            if (auto s = llaveVigente(db, secretos, true); !s)
                return s.error();
            return secretos.encryptShared(PaseLlave(), claro, lugar);
        }
        // Under this workstation's key only where the database never had a key, here or anywhere
        // (an earlier edition's database before its first administrator's sign-in; sealed again
        // when the key is made); else the plain "no key here yet" refusal.
        const auto sinLlave = sinLlaveNunca(db, &secretos);
        if (!sinLlave)
            return sinLlave.error();
        if (!*sinLlave)
            return secretos.encryptShared(PaseLlave(), claro, lugar);
        return secretos.encrypt(claro);
    };
    auto sellado = sella();
    if (!sellado)
        return sellado;
    if (auto s = tx.commit(); !s)
        return s.error();
    return sellado;
}

Result<QString> AbreSecretoEmpresa(Db &db, const SecretStore *secretos, const QString &guardado,
                                   const SecretPlace &lugar)
{
    if (guardado.isEmpty())
        return QString();
    const auto fueraDeLugar = [&lugar](const QString &porque) {
        return Error{ErrorKind::Crypto,
                     QStringLiteral("secreto.lugar"),
                     QStringLiteral("%1 %2; no se usó. Captúrela de nuevo en su formulario.")
                         .arg(nombreLugar(lugar), porque),
                     {}};
    };
    if (secretos == nullptr && SecretStore::isSealed(guardado))
        return Error{ErrorKind::Crypto, QStringLiteral("secreto.almacen"),
                     QStringLiteral("No se puede leer ") + nombreEnFrase(lugar),
                     QStringLiteral("sin almacén de secretos")};
    if (SecretStore::isBound(guardado)) {
        // A key renewed at another workstation is told as such, never as an altered value.
        if (secretos->hasCompanyKey())
            if (auto s = llaveVigente(db, *secretos, false); !s)
                return s.error();
        auto claro = secretos->decryptShared(PaseLlave(), guardado, lugar);
        if (!claro && claro.error().code == QLatin1String("secret.auth"))
            return fueraDeLugar(QStringLiteral("no fue cifrada para ese lugar o fue alterada"));
        return claro;
    }
    if (SecretStore::isShared(guardado)) {
        if (!secretos->hasCompanyKey())
            return secretos->decryptShared(PaseLlave(), guardado,
                                           lugar); // the plain "no key here yet" refusal
        return fueraDeLugar(QStringLiteral("no está cifrada para ese lugar"));
    }
    // Clear, or under a workstation's key: how an earlier edition kept them, read only while the
    // database never had a key, here or anywhere; never once it had one, even with its key's rows
    // deleted (a value planted there would be sent where the row says).
    const ColumnaSecreta *columna = columnaDe(lugar);
    if (columna != nullptr) {
        const auto sinLlave = sinLlaveNunca(db, secretos);
        if (!sinLlave)
            return sinLlave.error();
        if (!*sinLlave)
            return fueraDeLugar(QStringLiteral("no está cifrada con la llave de datos de la empresa"));
    }
    if (SecretStore::isSealed(guardado))
        return secretos->decrypt(guardado);
    return columna != nullptr && columna->base64 ? platform::text::DecodificaBase64(guardado) : guardado;
}

Status ReenvuelveLlaveEmpresa(Db &db, const SecretStore *secretos, const QString &login,
                              const QString &password, bool administrador)
{
    const auto hay = db.tableExists(QStringLiteral("LLAVEEMPRESA"));
    if (!hay)
        return hay.error();
    if (!*hay)
        return {};
    if (administrador && password.isEmpty())
        return {};
    if (administrador && secretos && secretos->hasCompanyKey())
        return guardaFilaAdministrador(db, *secretos, login, password);
    if (auto r = db.exec(QStringLiteral("DELETE FROM LLAVEEMPRESA WHERE TIPO = ? AND ") +
                             db.ciEquals(QStringLiteral("USUARIO"), QStringLiteral("?")),
                         {kAdministrador, login.trimmed()});
        !r)
        return r.error();
    return {};
}

TurnoRenovacion::TurnoRenovacion(Db &db)
    : m_turno(std::make_unique<platform::db::SessionLock>(db, kTurnoLlave))
{
}
TurnoRenovacion::~TurnoRenovacion() = default;
const Status &TurnoRenovacion::tomado() const
{
    return m_turno->taken();
}

Result<QString> IdentificadorLlaveEmpresa(Db &db)
{
    const auto registrada = leeRegistro(db, kRegistroLlave);
    if (!registrada || !registrada->isEmpty())
        return registrada;
    const auto hay = db.tableExists(QStringLiteral("LLAVEEMPRESA"));
    if (!hay)
        return hay.error();
    if (!*hay)
        return QString();
    const auto id = leeIdentidad(db);
    if (!id)
        return id.error();
    return id->has_value() ? (*id)->identificador : QString();
}

Status RenuevaLlaveEmpresa(const TurnoRenovacion &turno, Db &db, const SecretStore &secretos,
                           const QString &login, const QString &password)
{
    if (!turno.tomado())
        return turno.tomado();
    const auto llaveVieja = secretos.sealedCompanyKey(PaseLlave());
    const auto hay = hayLlaveEmpresa(db);
    if (!hay)
        return hay.error();
    if (!*hay || !llaveVieja)
        return errorLlave(QStringLiteral("llave.renueva"),
                          QStringLiteral("Esta estación de trabajo no tiene abierta la llave de datos de la "
                                         "empresa: no se puede renovar. Inicie sesión como administrador en "
                                         "una estación que la tenga."));
    // The new key is wrapped under this password only: it must be the administrator's own.
    const auto filas = db.query(QStringLiteral("SELECT PASSWORD FROM USUARIOS WHERE ") +
                                    db.ciEquals(QStringLiteral("login"), QStringLiteral("?")),
                                {login.trimmed()});
    if (!filas)
        return filas.error();
    const auto esAdmin = esAdministrador(db, login);
    if (!esAdmin)
        return esAdmin.error();
    if (!*esAdmin || filas->isEmpty() || password.isEmpty() ||
        !PasswordValido(password, filas->first().text(QStringLiteral("PASSWORD"))))
        return errorLlave(QStringLiteral("llave.renueva.password"),
                          QStringLiteral("La contraseña del administrador no es correcta; no se renovó la "
                                         "llave de datos de la empresa."));

    // Every company secret in the clear for a moment, opened where it is kept under the old key;
    // what does not open there (another place's, a crafted one) stays as it is, refused as before.
    struct Abierto {
        SecretPlace lugar;
        QString claro;
        QString guardado; // as read: the row is sealed again only while it still holds it
    };
    QList<Abierto> abiertos;
    const auto limpia = [&abiertos] {
        for (auto &a : abiertos)
            a.claro.fill(QChar(0));
    };
    const auto restituye = [&](const Error &e) {
        limpia();
        (void)secretos.openCompanyKey(PaseLlave(), *llaveVieja);
        return Status(e);
    };
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // First of all, the identity row locked: a seal at another workstation that came before ends
    // first and is sealed again below; one that comes after finds the key renewed. A key renewed
    // elsewhere meanwhile opens nothing here, so this one must not renew with it.
    if (auto s = llaveVigente(db, secretos, true); !s)
        return s;
    const auto vieja = identidadVigente(db);
    if (!vieja || !vieja->has_value())
        return vieja ? Status(refusal()) : Status(vieja.error());
    auto renovadas = anteriores(db);
    if (!renovadas)
        return renovadas.error();
    auto leidos = resella(db, secretos,
                          [&](const QString &guardado, const SecretPlace &lugar,
                              const ColumnaSecreta &) -> Result<std::optional<QString>> {
                              if (!SecretStore::isBound(guardado))
                                  return std::optional<QString>();
                              // Rows that share a place and a value are written by one statement.
                              for (const auto &a : std::as_const(abiertos))
                                  if (a.guardado == guardado && a.lugar.table == lugar.table &&
                                      a.lugar.column == lugar.column && a.lugar.row == lugar.row)
                                      return std::optional<QString>();
                              if (auto claro = secretos.decryptShared(PaseLlave(), guardado, lugar))
                                  abiertos.append({lugar, *claro, guardado});
                              return std::optional<QString>();
                          });
    if (!leidos)
        return restituye(leidos.error());
    if (auto s = secretos.newCompanyKey(PaseLlave()); !s)
        return restituye(s.error());
    for (const auto &a : std::as_const(abiertos)) {
        // Found by its place, as resella() found it: the key columns, never the clear value.
        const ColumnaSecreta *c = columnaDe(a.lugar);
        const QStringList claves = columnasClave(*c);
        const QStringList valores = a.lugar.row.split(QLatin1Char('|'));
        QStringList condiciones;
        QVariantList parametros;
        const auto sellado = secretos.encryptShared(PaseLlave(), a.claro, a.lugar);
        if (!sellado)
            return restituye(sellado.error());
        parametros << *sellado;
        for (int i = 0; i < claves.size(); ++i) {
            condiciones << db.coalesce(claves[i], QStringLiteral("''")) + QStringLiteral(" = ?");
            parametros << valores.value(i);
        }
        condiciones << a.lugar.column + QStringLiteral(" = ?");
        parametros << a.guardado;
        const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE ").arg(a.lugar.table, a.lugar.column) +
                            condiciones.join(QStringLiteral(" AND "));
        const auto r = db.exec(sql, parametros);
        if (!r)
            return restituye(r.error());
        // Changed by a save that did not wait for the key (or written over by hand) since it was
        // read: the renewal would write the old value back over the new one.
        if (*r < 1)
            return restituye(errorLlave(
                QStringLiteral("llave.renueva.cambio"),
                QStringLiteral("%1 cambió en otra estación de trabajo mientras se renovaba la llave de datos "
                               "de la empresa; no se renovó ni se cambió nada. Intente de nuevo.")
                    .arg(nombreLugar(a.lugar))));
    }
    limpia();
    // Every wrapped row opened the old key: all go. The administrators other than this one get
    // theirs again at their next sign-in at a workstation that holds the new key.
    if (auto r = db.exec(QStringLiteral("DELETE FROM LLAVEEMPRESA WHERE TIPO = ?"), {kAdministrador}); !r)
        return restituye(r.error());
    const auto identificador = escribeIdentidad(db, secretos);
    if (!identificador)
        return restituye(identificador.error());
    if (auto s = guardaFilaAdministrador(db, secretos, login, password); !s)
        return restituye(s.error());
    // The old name recorded, so a workstation that still holds it is told the key was renewed
    // and its row written back is refused.
    *renovadas << (*vieja)->identificador;
    if (auto s = escribeRegistro(db, kRegistroAnteriores, renovadas->join(QLatin1Char(' '))); !s)
        return restituye(s.error());
    if (auto s = escribeRegistro(db, kRegistroLlave, *identificador); !s)
        return restituye(s.error());
    if (auto s = registraLlave(db, *identificador, true); !s)
        return restituye(s.error());
    if (auto s = tx.commit(); !s)
        return restituye(s.error());
    return guardaCopia(secretos, *identificador, false, *renovadas);
}

Status RenuevaLlaveRestaurada(const TurnoRenovacion &turno, Db &db, const SecretStore &secretos,
                              const QString &login, const QString &password)
{
    if (!turno.tomado())
        return turno.tomado();
    secretos.forgetCompanyKey(PaseLlave());
    const auto id = identidadVigente(db);
    if (!id)
        return id.error();
    if (!id->has_value())
        return {};
    const Identidad identidad = **id;
    const auto fila = filaLlave(db, kAdministrador, login.trimmed());
    if (!fila)
        return fila.error();
    if (fila->isEmpty() || !secretos.unwrapCompanyKey(PaseLlave(), *fila, normaliza(password)) ||
        !abreIdentidad(secretos, identidad)) {
        secretos.forgetCompanyKey(PaseLlave());
        return errorLlave(QStringLiteral("llave.restaurada"),
                          QStringLiteral("La llave de datos de la empresa del respaldo no se abre con la "
                                         "contraseña de este administrador; no se renovó. Un administrador "
                                         "del respaldo debe iniciar sesión y renovarla."));
    }
    // This workstation restored the database itself: the backup's key is what it now holds.
    if (auto s = recuerda(secretos,
                          [&identidad](Memoria &m) {
                              m.renovadas.remove(identidad.identificador);
                              m.convertidas.remove(identidad.identificador);
                          });
        !s) {
        secretos.forgetCompanyKey(PaseLlave());
        return s;
    }
    if (auto s = convierteSecretos(db, secretos, identidad); !s) {
        secretos.forgetCompanyKey(PaseLlave());
        return s;
    }
    if (auto s = guardaCopia(secretos, identidad.identificador); !s) {
        secretos.forgetCompanyKey(PaseLlave());
        return s;
    }
    auto s = RenuevaLlaveEmpresa(turno, db, secretos, login, password);
    if (!s)
        secretos.forgetCompanyKey(PaseLlave());
    return s;
}

Result<LlaveDelRespaldo> PruebaLlaveDelRespaldo(Db &db, const QString &archivo, const QString &login,
                                                const QString &password)
{
    const auto filas = platform::db::backupRows(
        db, archivo, QStringLiteral("LLAVEEMPRESA"),
        {QStringLiteral("TIPO"), QStringLiteral("USUARIO"), QStringLiteral("LLAVE")});
    if (!filas)
        return filas.error();
    std::optional<Identidad> identidad;
    QString envuelta;
    for (const auto &f : *filas) {
        const int tipo = f.value(0).trimmed().toInt();
        if (tipo == kIdentidad) {
            const QStringList partes = f.value(2).split(QLatin1Char(' '));
            if (partes.size() == 2)
                identidad = Identidad{partes[0], partes[1]};
        } else if (tipo == kAdministrador &&
                   f.value(1).trimmed().compare(login.trimmed(), Qt::CaseInsensitive) == 0) {
            envuelta = f.value(2);
        }
    }
    if (!identidad)
        return LlaveDelRespaldo::SinLlave;
    if (envuelta.isEmpty())
        return LlaveDelRespaldo::SinFila;
    // Opened in a store of its own: what this workstation holds is not touched.
    QTemporaryDir aparte;
    if (!aparte.isValid())
        return errorLlave(QStringLiteral("llave.respaldo"),
                          QStringLiteral("No se pudo probar la llave de datos de la empresa del respaldo."),
                          aparte.errorString());
    auto prueba = SecretStore::open(aparte.path());
    if (!prueba)
        return prueba.error();
    const bool abre = prueba->unwrapCompanyKey(PaseLlave(), envuelta, normaliza(password)).ok() &&
                      abreIdentidad(*prueba, *identidad);
    prueba->forgetCompanyKey(PaseLlave());
    return abre ? LlaveDelRespaldo::Abre : LlaveDelRespaldo::NoAbre;
}

Status CreaTablaLlaveEmpresa(Db &db)
{
    if (auto s = creaTablaRegistro(db); !s)
        return s;
    if (auto s = escribeIdentidadBase(db); !s)
        return s;
    const auto hay = db.tableExists(QStringLiteral("LLAVEEMPRESA"));
    if (!hay)
        return hay.error();
    if (*hay)
        return {};
    platform::db::TableDef t;
    t.name = QStringLiteral("LLAVEEMPRESA");
    for (const auto &[nombre, tipo] :
         {std::pair{"TIPO", ColumnType::of(SqlType::Int)}, std::pair{"USUARIO", ColumnType::varchar(50)},
          std::pair{"LLAVE", ColumnType::varchar(600)}}) {
        platform::db::ColumnDef c;
        c.name = QString::fromLatin1(nombre);
        c.type = tipo;
        c.nullable = false;
        t.columns.append(c);
    }
    t.primaryKey = {QStringLiteral("TIPO"), QStringLiteral("USUARIO")};
    if (auto s = db.createTable(t); !s) {
        // Another workstation made it meanwhile.
        const auto ahora = db.tableExists(QStringLiteral("LLAVEEMPRESA"));
        if (ahora && *ahora)
            return {};
        return s;
    }
    return {};
}

const QString kRegistroRestauracionPendiente = QStringLiteral("RESTAURACION.PENDIENTE");

Result<std::optional<QString>> RestauracionSinTerminar(Db &db)
{
    const auto hay = db.tableExists(kRegistro);
    if (!hay)
        return hay.error();
    if (!*hay)
        return std::optional<QString>();
    const auto r = db.query(QStringLiteral("SELECT VALOR FROM REGISTROESQUEMA WHERE CLAVE = ?"),
                            {kRegistroRestauracionPendiente});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(r->first().text(QStringLiteral("VALOR")));
}

QString AvisoRestauracionSinTerminar(const QString &seguridad, bool negado)
{
    return QStringLiteral("Una restauración de la base de datos se interrumpió antes de terminar: la base de "
                          "datos ya es la del respaldo.") +
           (negado ? QStringLiteral(" No se usó ni se guardó nada.") : QString()) +
           QStringLiteral(" Antes de restaurar se hizo este respaldo de seguridad:\n\n") +
           QDir::toNativeSeparators(seguridad) +
           QStringLiteral(
               "\n\nUn administrador debe terminar la restauración (se renueva la llave de datos "
               "de la empresa) o restaurar el respaldo de seguridad: cierre el programa y vuelva a "
               "abrirlo, y al empezar se le ofrecerán las dos cosas. El respaldo de seguridad "
               "también se puede restaurar en \"Restaurar/Respaldar Base de Datos\".");
}

} // namespace companykey
