/*
 * Decides whether a typed login and password may pass, and slows down guessing by counting wrong
 * passwords in the database. A check runs as IniciaAcceso, then ComparaPassword, then
 * ConcluyeAcceso: the first reads the wait and the operator, the second compares hashes without
 * the database, the third writes the outcome to the count. The count lives in one table keyed by
 * login and workstation, which also holds, per login, a marked row for the workstation of the last
 * right password. The functions that use that table create it first if needed, and the waits are
 * measured by the database's clock. Storing a new password and authorising an administrator build
 * on the same pieces.
 */
#include "shell/Sesion.h"

#include "companykey/LlaveEmpresa.h"
#include "companykey/Password.h"
#include "platform/db/Db.h"
#include "platform/settings/Settings.h"
#include "shell/Permisos.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace shell {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::ColumnDef;
using platform::db::ColumnType;
using platform::db::Db;
using platform::db::SqlType;
using platform::db::TableDef;

namespace {

const QString kIntentos = QStringLiteral("INTENTOSACCESO");

// Logins are typed in capitals and compared without regard to case: one row per login. Unknown
// logins count too, and a login is never longer than its column.
// Never a null text: it would be bound as NULL, which no row's key equals.
QString noNulo(QString texto)
{
    return texto.isNull() ? QStringLiteral("") : texto;
}

// The cut at 20 matches the LOGIN column of the table. Reads and writes of the count both pass
// through here, so " ana " and "ANA" share one row.
QString claveLogin(const QString &login)
{
    return noNulo(login.trimmed().toUpper().left(20));
}

// The workstation as the count keys it: its identity (IdentidadEstacion), 15 characters at most.
QString claveEquipo(const QString &equipo)
{
    return noNulo(equipo.trimmed().toUpper().left(15));
}

// The row that names where the login last gave its right password: FALLOS 0, no time, and the
// workstation marked so that no workstation's own row is ever taken for it.
QString marcaUltimoAcceso(const QString &equipo)
{
    // An identity has 14 characters, so with the '=' in front it fills the 15 of the EQUIPO column
    // exactly. The mark is written and compared through this same function, so a longer name is
    // cut alike on both sides. An identity never contains '=', which keeps its own row distinct
    // from a mark.
    return QString(QLatin1Char('=') + claveEquipo(equipo)).left(15);
}

} // namespace

QString IdentidadEstacion(const platform::settings::Settings &ajustes)
{
    // Must stay in step with the alphabet and length that AseguraIdentidadEstacion uses. A value
    // of another shape, such as one edited by hand, counts as no identity and is replaced the next
    // time one is ensured.
    static const QRegularExpression forma(QStringLiteral("^[A-Z2-7]{14}$"));
    const QString id = ajustes.value(QString::fromLatin1(kClaveIdentidadEstacion));
    return forma.match(id).hasMatch() ? id : QString();
}

QString AseguraIdentidadEstacion(platform::settings::Settings &ajustes)
{
    // An identity already there is kept: a new one would start this workstation's counts from
    // nothing and lose its mark as the place of the last right password.
    if (QString id = IdentidadEstacion(ajustes); !id.isEmpty())
        return id;
    // 70 random bits, in letters and digits that read unambiguously in a settings file.
    static const char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    // Each character is one of 32, which is 5 bits, and 14 of them give the 70.
    QString id;
    for (int i = 0; i < 14; ++i)
        id += QLatin1Char(kAlfabeto[QRandomGenerator::system()->bounded(32)]);
    ajustes.setValue(QString::fromLatin1(kClaveIdentidadEstacion), id);
    (void)ajustes.sync();
    // Returned whether or not the settings could be written out.
    return id;
}

QString EquipoAcceso(const platform::settings::Settings *ajustes, const QString &equipo)
{
    // Null settings and settings without a well-formed identity end the same way, with the name
    // the caller passed.
    const QString id = ajustes ? IdentidadEstacion(*ajustes) : QString();
    return id.isEmpty() ? equipo : id;
}

Result<std::optional<Operador>> ValidaUsuario(Db &db, const QString &login)
{
    // The result has two levels: an error when the column could not be looked up, and an empty
    // optional when the table has no such column. Only the second selects ACTIVADO.
    const auto activo = db.column(QStringLiteral("USUARIOS"), QStringLiteral("ACTIVO"));
    if (!activo)
        return activo.error();
    const QString columna = activo->has_value() ? QStringLiteral("ACTIVO") : QStringLiteral("ACTIVADO");
    const QString cambiar = QString::fromLatin1(kColumnaCambiarPassword);
    // CAMBIARPASSWORD is named in the SELECT only when the table has it, since naming a missing
    // column would make the whole query, and so every sign-in, fail.
    const auto marca = db.column(QStringLiteral("USUARIOS"), cambiar);
    if (!marca)
        return marca.error();
    const auto filas =
        db.query(QStringLiteral("SELECT LOGIN, NOMBRE, PASSWORD") +
                     (marca->has_value() ? QStringLiteral(", ") + cambiar : QString()) +
                     QStringLiteral(" FROM USUARIOS WHERE ") + columna + QStringLiteral(" = 1 AND ") +
                     db.ciEquals(QStringLiteral("LOGIN"), QStringLiteral("?")),
                 {login.trimmed()});
    if (!filas)
        return filas.error();
    // An unknown login and an inactive one both give no row, so callers cannot tell them apart.
    // That is a successful result with nothing in it, not an error.
    if (filas->isEmpty())
        return std::optional<Operador>{};
    const auto &f = filas->first();
    // LOGIN comes back as the table spells it, which may differ in case from what was typed.
    // Without the CAMBIARPASSWORD column the has() test leaves the operator unmarked.
    return std::optional<Operador>{Operador{f.text(QStringLiteral("LOGIN")), f.text(QStringLiteral("NOMBRE")),
                                            f.text(QStringLiteral("PASSWORD")),
                                            f.has(cambiar) && f.integer(cambiar) == 1}};
}

Status CreaCambiarPassword(Db &db)
{
    const QString cambiar = QString::fromLatin1(kColumnaCambiarPassword);
    const auto hay = db.column(QStringLiteral("USUARIOS"), cambiar);
    if (!hay)
        return hay.error();
    if (hay->has_value())
        return {};
    ColumnDef c;
    c.name = cambiar;
    c.type = ColumnType::of(SqlType::Int);
    // A failed addition is an error only if the column is still absent afterwards. The look-up is
    // repeated because the one above may be out of date by now.
    if (auto s = db.addColumn(QStringLiteral("USUARIOS"), c); !s) {
        // Another workstation added it meanwhile.
        const auto ahora = db.column(QStringLiteral("USUARIOS"), cambiar);
        if (ahora && ahora->has_value())
            return {};
        return s;
    }
    return {};
}

bool PasswordPorCambiar(const QString &password, const platform::settings::Settings &settings)
{
    if (password.isEmpty())
        return true;
    const QString inicial = QString::fromLatin1(kPasswordAdministradorInicial);
    // The built-in default still counts when the setting holds something else: with the setting at
    // "Taller1", both "admin" and "TALLER1" must be changed.
    const QString propio = settings.value(QString::fromLatin1(kClavePasswordAdministrador), inicial);
    return password.compare(inicial, Qt::CaseInsensitive) == 0 ||
           password.compare(propio, Qt::CaseInsensitive) == 0;
}

Status GuardaPassword(Db &db, const platform::settings::SecretStore *secretos, const QString &login,
                      const QString &password, bool administrador, OrigenPassword origen)
{
    // Asignado and Conocido both store 1 in CAMBIARPASSWORD. Only Propio stores 0, which is how
    // the operator's own change lifts the mark.
    const bool porCambiar = origen != OrigenPassword::Propio;
    if (password.isEmpty() || password.size() > companykey::kLargoPassword)
        return Error{ErrorKind::Validation,
                     QStringLiteral("sesion.password"),
                     QStringLiteral("La contraseña no puede quedar vacía."),
                     {}};
    // Hashed before the transaction begins, so the slow work holds nothing open in the database
    // and a failure here has changed nothing.
    const auto hash = companykey::HashPassword(password);
    if (!hash)
        return hash.error();
    // The hash, the mark and the wrapped company key must change together. A new hash beside a key
    // still wrapped under the old password would let the operator in without being able to open
    // the key. Every failure below returns before the commit.
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // The UPDATE below names this column, so it has to exist first.
    if (auto s = CreaCambiarPassword(db); !s)
        return s;
    if (auto r = db.exec(QStringLiteral("UPDATE USUARIOS SET PASSWORD = ?, ") +
                             QString::fromLatin1(kColumnaCambiarPassword) + QStringLiteral(" = ? WHERE ") +
                             db.ciEquals(QStringLiteral("LOGIN"), QStringLiteral("?")),
                         {*hash, porCambiar ? 1 : 0, login.trimmed()});
        !r)
        return r.error();
    // Nothing of the company key is wrapped under a password everybody may know; the row under
    // the old one goes, so that it opens nothing either.
    if (auto s = origen == OrigenPassword::Conocido
                     ? companykey::ReenvuelveLlaveEmpresa(db, secretos, login, {}, false)
                     : companykey::ReenvuelveLlaveEmpresa(db, secretos, login, password, administrador);
        !s)
        return s;
    return tx.commit();
}

// With the present constants one or two failures cost nothing, the third costs 5 seconds, the
// fourth 10, the sixth 40 and the tenth 640. The eleventh would double to 1280 and is held to 900.
qint64 SegundosTrasFallos(int fallos)
{
    if (fallos < kFallosSinEspera)
        return 0;
    qint64 espera = kPrimeraEspera;
    // Stopping once the maximum is reached also keeps the doubling from overflowing, however large
    // the count is.
    for (int i = kFallosSinEspera; i < fallos && espera < kEsperaMaxima; ++i)
        espera *= 2;
    return std::min(espera, kEsperaMaxima);
}

int FallosVigentes(int fallos, const QDateTime &ultimo, const QDateTime &ahora)
{
    // The limit is inclusive: 899 seconds after the last failure the count stands, at 900 it is
    // nothing. podaIntentos deletes at the same point. If either time is missing the count is
    // kept, so an unknown time never shortens a wait.
    if (ultimo.isValid() && ahora.isValid() && ultimo.secsTo(ahora) >= kPeriodoQuieto)
        return 0;
    return fallos;
}

qint64 EsperaRestante(int fallos, const QDateTime &ultimo, const QDateTime &ahora)
{
    const qint64 espera = SegundosTrasFallos(FallosVigentes(fallos, ultimo, ahora));
    if (espera == 0)
        return 0;
    // Without both times the elapsed part cannot be known, so the full wait applies.
    if (!ultimo.isValid() || !ahora.isValid())
        return espera;
    // A clock set back gives a negative difference, taken as no time passed, so the wait never
    // grows beyond its full length. Six failures, the last 15 seconds ago, leave 40 - 15 = 25
    // seconds.
    const qint64 pasado = std::max<qint64>(0, ultimo.secsTo(ahora));
    return std::max<qint64>(0, espera - pasado);
}

// The key of login and workstation gives each pair one row, and makes a second INSERT for the same
// pair fail, which RegistraFallo relies on. Only ULTIMOFALLO may be null, because the row marking
// the last right password has no time. The widths 20 and 15 must match the cuts in claveLogin and
// claveEquipo.
TableDef TablaIntentosAcceso()
{
    auto columna = [](const char *nombre, ColumnType tipo, bool nula) {
        ColumnDef c;
        c.name = QString::fromLatin1(nombre);
        c.type = tipo;
        c.nullable = nula;
        return c;
    };
    TableDef t;
    t.name = kIntentos;
    t.columns = {columna("LOGIN", ColumnType::varchar(20), false),
                 columna("EQUIPO", ColumnType::varchar(15), false),
                 columna("FALLOS", ColumnType::of(SqlType::Int), false),
                 columna("ULTIMOFALLO", ColumnType::of(SqlType::DateTime), true)};
    t.primaryKey = {QStringLiteral("LOGIN"), QStringLiteral("EQUIPO")};
    return t;
}

Status CreaIntentosAcceso(Db &db)
{
    const auto hay = db.tableExists(kIntentos);
    if (!hay)
        return hay.error();
    // The EQUIPO column tells the present layout from the one that counted per login only. It is
    // asked again after a failed creation, since a table of the right name may still have the old
    // layout.
    const auto porEquipo = [&db]() -> Result<bool> {
        const auto columna = db.column(kIntentos, QStringLiteral("EQUIPO"));
        if (!columna)
            return columna.error();
        return columna->has_value();
    };
    if (*hay) {
        const auto al = porEquipo();
        if (!al)
            return al.error();
        if (*al)
            return {};
        // An earlier layout counted per login only: its rows are only waits, let go with it.
        if (auto s = db.dropTable(kIntentos); !s) {
            // A drop that failed because the table is already gone is no obstacle, and the
            // creation below goes on. If the table is still there, or that cannot be found out,
            // the drop's own error is returned.
            const auto sigue = db.tableExists(kIntentos);
            if (!sigue || *sigue)
                return s; // another workstation made it again meanwhile when it is there: see below
        }
    }
    if (auto s = db.createTable(TablaIntentosAcceso()); !s) {
        // Another workstation made it meanwhile.
        const auto ahora = db.tableExists(kIntentos);
        if (ahora && *ahora)
            if (const auto al = porEquipo(); al && *al)
                return {};
        return s;
    }
    return {};
}

namespace {

// With no row for the pair it keeps its defaults: zero failures and two invalid times, which the
// functions above read as no wait.
struct Intentos {
    int fallos = 0;
    QDateTime ultimo;
    QDateTime ahora;
};

Result<Intentos> leeIntentos(Db &db, const QString &login, const QString &equipo)
{
    if (auto s = CreaIntentosAcceso(db); !s)
        return s.error();
    // The database's time comes in the same query as the last failure, so the two can be
    // subtracted whatever the workstation's own clock says.
    const auto filas = db.query(QStringLiteral("SELECT FALLOS, ULTIMOFALLO, ") + db.serverNow() +
                                    QStringLiteral(" AS AHORA FROM ") + kIntentos +
                                    QStringLiteral(" WHERE LOGIN = ? AND EQUIPO = ?"),
                                {claveLogin(login), claveEquipo(equipo)});
    if (!filas)
        return filas.error();
    Intentos i;
    if (filas->isEmpty())
        return i;
    const auto &f = filas->first();
    i.fallos = int(f.integer(QStringLiteral("FALLOS")));
    i.ultimo = f.dateTime(QStringLiteral("ULTIMOFALLO"));
    i.ahora = f.dateTime(QStringLiteral("AHORA"));
    return i;
}

// The rows whose run went quiet count nothing any more: they go, whoever's they were (most are
// the logins a guesser made up).
Status podaIntentos(Db &db)
{
    const auto ahora = db.now();
    if (!ahora)
        return ahora.error();
    // Rows marking the last right password survive this: their ULTIMOFALLO is NULL, and a
    // comparison with NULL selects nothing in SQL.
    const QString limite = ahora->addSecs(-kPeriodoQuieto).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (auto r = db.exec(
            QStringLiteral("DELETE FROM ") + kIntentos + QStringLiteral(" WHERE ULTIMOFALLO <= ?"), {limite});
        !r)
        return r.error();
    return {};
}

} // namespace

Result<qint64> EsperaAcceso(Db &db, const QString &login, const QString &equipo)
{
    const auto i = leeIntentos(db, login, equipo);
    if (!i)
        return i.error();
    // The wait earned at this workstation alone. It is the least the answer can be, also where the
    // cap for the whole login does not apply.
    const qint64 propia = EsperaRestante(i->fallos, i->ultimo, i->ahora);
    // The login's failures at every workstation in the quiet period: past the cap, every
    // workstation but the one where the login last gave its right password waits too, so that a
    // guesser who makes up workstations (a new identity each time) still gets few tries.
    const auto filas =
        db.query(QStringLiteral("SELECT EQUIPO, FALLOS, ULTIMOFALLO, ") + db.serverNow() +
                     QStringLiteral(" AS AHORA FROM ") + kIntentos + QStringLiteral(" WHERE LOGIN = ?"),
                 {claveLogin(login)});
    if (!filas)
        return filas.error();
    // Sums only failures still within the quiet period, and keeps the time of the latest of them
    // for measuring the common wait. Seven workstations with three fresh failures each make 21,
    // which is past the cap of 20.
    int total = 0;
    bool suya = false;
    QDateTime ultimo;
    QDateTime ahora;
    for (const auto &f : *filas) {
        const QString donde = f.text(QStringLiteral("EQUIPO"));
        // A marked row carries no failures. It only tells whether this workstation is the one the
        // cap spares.
        if (donde.startsWith(QLatin1Char('='))) {
            suya = suya || donde == marcaUltimoAcceso(equipo);
            continue;
        }
        const QDateTime cuando = f.dateTime(QStringLiteral("ULTIMOFALLO"));
        ahora = f.dateTime(QStringLiteral("AHORA"));
        const int vigentes = FallosVigentes(int(f.integer(QStringLiteral("FALLOS"))), cuando, ahora);
        total += vigentes;
        if (vigentes > 0 && (!ultimo.isValid() || cuando > ultimo))
            ultimo = cuando;
    }
    // The spared workstation still serves its own wait; it is excused only from the sum over the
    // others.
    if (suya || total < kTopeFallosLogin)
        return propia;
    // At 20 failures or more the wait is the full 900 seconds, counted from the login's latest
    // failure at any workstation. The longer of the two waits applies.
    return std::max(propia, EsperaRestante(total, ultimo, ahora));
}

Result<qint64> RegistraFallo(Db &db, const QString &login, const QString &equipo)
{
    if (auto s = CreaIntentosAcceso(db); !s)
        return s.error();
    const QString clave = claveLogin(login);
    const QString donde = claveEquipo(equipo);
    const auto previo = leeIntentos(db, login, equipo);
    if (!previo)
        return previo.error();
    // Without this a quiet run would go on growing: seven old failures plus one would cost 160
    // seconds, where a new run of one costs nothing.
    if (previo->fallos > 0 && FallosVigentes(previo->fallos, previo->ultimo, previo->ahora) == 0) {
        // The run went quiet: this failure starts a new one, unless another connection counted
        // one meanwhile (then this one adds to it below).
        auto nueva = db.exec(QStringLiteral("UPDATE ") + kIntentos +
                                 QStringLiteral(" SET FALLOS = 1, ULTIMOFALLO = ") + db.serverNow() +
                                 QStringLiteral(" WHERE LOGIN = ? AND EQUIPO = ? AND FALLOS = ?"),
                             {clave, donde, previo->fallos});
        if (!nueva)
            return nueva.error();
        if (*nueva > 0) {
            // Pruned after this failure is written: the row now has a fresh time, so the pruning
            // leaves it alone.
            if (auto s = podaIntentos(db); !s)
                return s.error();
            return EsperaAcceso(db, login, equipo);
        }
    }
    // The time is the database's, so every connection measures the wait by one clock.
    const QString suma = QStringLiteral("UPDATE ") + kIntentos +
                         QStringLiteral(" SET FALLOS = FALLOS + 1, ULTIMOFALLO = ") + db.serverNow() +
                         QStringLiteral(" WHERE LOGIN = ? AND EQUIPO = ?");
    // The database does the addition in one statement, so two failures at once both count. Reading
    // the number and writing it back could lose one.
    auto hecho = db.exec(suma, {clave, donde});
    if (!hecho)
        return hecho.error();
    // No row was updated: this is the first failure of the login at this workstation.
    if (*hecho == 0) {
        auto alta = db.exec(QStringLiteral("INSERT INTO ") + kIntentos +
                                QStringLiteral(" (LOGIN, EQUIPO, FALLOS, ULTIMOFALLO) VALUES (?, ?, 1, ") +
                                db.serverNow() + QLatin1Char(')'),
                            {clave, donde});
        // Another connection counted the first failure meanwhile: this one adds to it.
        if (!alta)
            hecho = db.exec(suma, {clave, donde});
        if (!hecho)
            return hecho.error();
    }
    if (auto s = podaIntentos(db); !s)
        return s.error();
    // Read again rather than worked out from the count, so that the answer includes the cap over
    // all workstations.
    return EsperaAcceso(db, login, equipo);
}

Status LimpiaFallos(Db &db, const QString &login, const std::optional<QString> &equipo)
{
    if (auto s = CreaIntentosAcceso(db); !s)
        return s;
    // Without a workstation the DELETE also takes the row marking the last right password, so no
    // workstation is spared by the cap until the login next gives its right password. With one,
    // that mark stays.
    const bool todos = !equipo.has_value();
    if (auto r = db.exec(QStringLiteral("DELETE FROM ") + kIntentos + QStringLiteral(" WHERE LOGIN = ?") +
                             (todos ? QString() : QStringLiteral(" AND EQUIPO = ?")),
                         todos ? QVariantList{claveLogin(login)}
                               : QVariantList{claveLogin(login), claveEquipo(*equipo)});
        !r)
        return r.error();
    return {};
}

Status MarcaUltimoAcceso(Db &db, const QString &login, const QString &equipo)
{
    if (auto s = CreaIntentosAcceso(db); !s)
        return s;
    const QString clave = claveLogin(login);
    // Marks for different workstations have different keys, so the old one must go first or
    // several workstations would be spared at once.
    if (auto r = db.exec(QStringLiteral("DELETE FROM ") + kIntentos +
                             QStringLiteral(" WHERE LOGIN = ? AND EQUIPO LIKE '=%'"),
                         {clave});
        !r)
        return r.error();
    if (auto r = db.exec(QStringLiteral("INSERT INTO ") + kIntentos +
                             QStringLiteral(" (LOGIN, EQUIPO, FALLOS, ULTIMOFALLO) VALUES (?, ?, 0, NULL)"),
                         {clave, marcaUltimoAcceso(equipo)});
        !r)
        return r.error();
    return {};
}

const QString &HashDeRelleno()
{
    // A local static is initialised once even when threads arrive together, which matters because
    // ComparaPassword may run on a worker thread.
    static const QString hash = [] {
        // A random password nobody types, hashed once per process with the costs of a stored one.
        QByteArray azar(32, Qt::Uninitialized);
        // Fills whole 32-bit words, so the array's size must stay a multiple of 4: 32 bytes are 8
        // words.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(azar.data()), azar.size() / 4);
        return companykey::HashPassword(QString::fromLatin1(azar.toBase64())).valueOr(QString());
    }();
    return hash;
}

Result<SolicitudAcceso> IniciaAcceso(Db &db, const QString &login, const QString &equipo)
{
    SolicitudAcceso a{login.trimmed(), equipo, 0, {}};
    // The wait is asked before the look-up. While it lasts the operator is not read at all, and
    // `operador` stays empty for known and unknown logins alike.
    const auto espera = EsperaAcceso(db, login, equipo);
    if (!espera)
        return espera.error();
    a.espera = *espera;
    if (a.espera > 0)
        return a;
    auto operador = ValidaUsuario(db, login);
    if (!operador)
        return operador.error();
    a.operador = std::move(*operador);
    return a;
}

bool ComparaPassword(const SolicitudAcceso &solicitud, const QString &password)
{
    // Skips the costly hash during a wait. ConcluyeAcceso looks at `espera` before `coincide`, so
    // this false is not counted as a wrong password.
    if (solicitud.espera > 0)
        return false;
    // Compared whether the login exists or not, so that both answers take as long.
    return companykey::PasswordValido(password,
                                      solicitud.operador ? solicitud.operador->password : HashDeRelleno()) &&
           solicitud.operador.has_value();
}

// `coincide` must be the result of ComparaPassword for this same `solicitud` and password; nothing
// is compared again here.
Result<Acceso> ConcluyeAcceso(Db &db, const platform::settings::Settings *ajustes,
                              const SolicitudAcceso &solicitud, const QString &password, bool coincide)
{
    Acceso a;
    // Nothing is written during a wait, so trying again in the meantime neither lengthens it nor
    // adds a failure.
    if (solicitud.espera > 0) {
        a.sinComprobar = true;
        a.espera = solicitud.espera;
        return a;
    }
    if (coincide && solicitud.operador) {
        // Clears this workstation's row only. Failures at other workstations stay and go on
        // counting towards the cap there, while the mark written next spares this one.
        if (auto s = LimpiaFallos(db, solicitud.login, solicitud.equipo); !s)
            return s.error();
        if (auto s = MarcaUltimoAcceso(db, solicitud.login, solicitud.equipo); !s)
            return s.error();
        a.valido = true;
        a.operador = solicitud.operador;
        // The database says so for a seeded or assigned password, which another workstation's
        // settings do not hold.
        a.porCambiar =
            solicitud.operador->cambiarPassword ||
            (ajustes ? PasswordPorCambiar(password, *ajustes)
                     : password.isEmpty() || password.compare(QLatin1String(kPasswordAdministradorInicial),
                                                              Qt::CaseInsensitive) == 0);
        return a;
    }
    if (password.isEmpty())
        return a;
    const auto ahora = RegistraFallo(db, solicitud.login, solicitud.equipo);
    if (!ahora)
        return ahora.error();
    a.espera = *ahora;
    return a;
}

// Runs the hash on the calling thread, which is held up for as long as it takes. `equipo` is used
// as given, so the caller passes what EquipoAcceso returns.
Result<Acceso> CompruebaAcceso(Db &db, const platform::settings::Settings *ajustes, const QString &login,
                               const QString &password, const QString &equipo)
{
    const auto solicitud = IniciaAcceso(db, login, equipo);
    if (!solicitud)
        return solicitud.error();
    return ConcluyeAcceso(db, ajustes, *solicitud, password, ComparaPassword(*solicitud, password));
}

QString MensajePasswordPorCambiar()
{
    return QStringLiteral("La contraseña de ese administrador es la inicial o debe cambiarse, y no autoriza "
                          "nada: inicie sesión con ella para elegir una nueva y después inténtelo de nuevo.");
}

Status AutorizaAdministrador(Db &db, const platform::settings::Settings *ajustes, const QString &equipo,
                             const QString &login, const QString &password, const QString &rechazo)
{
    const auto negado = [](const QString &texto) {
        return Error{ErrorKind::Validation, QStringLiteral("acceso.administrador"), texto, {}};
    };
    // Here `equipo` is the host name, turned into the key of the count, so failures on this road
    // and at the sign-in add up in the same row.
    const auto acceso = CompruebaAcceso(db, ajustes, login, password, EquipoAcceso(ajustes, equipo));
    if (!acceso)
        return acceso.error();
    if (acceso->sinComprobar)
        return negado(MensajeEspera(acceso->espera));
    if (!acceso->valido)
        return negado(acceso->espera > 0 ? rechazo + QStringLiteral("\n\n") + MensajeEspera(acceso->espera)
                                         : rechazo);
    // The password was right but the operator may not be an administrator. Permissions that cannot
    // be loaded refuse as well, with the same text as a wrong password.
    Permisos suyos;
    if (!CargaPermisos(db, acceso->operador->login, suyos).ok() || suyos.valor(Permiso::p_todo) != 1)
        return negado(rechazo);
    // Asked after the permission, so that the advice to choose a new password reaches only an
    // administrator who gave the right one.
    if (acceso->porCambiar)
        return negado(MensajePasswordPorCambiar());
    return {};
}

QString MensajeEspera(qint64 segundos)
{
    // 75 seconds read "1 min 15 s", 900 read "15 min 0 s", and below a minute only seconds are
    // shown, with the singular for 1.
    const qint64 minutos = segundos / 60;
    const QString cuanto = minutos > 0     ? QStringLiteral("%1 min %2 s").arg(minutos).arg(segundos % 60)
                           : segundos == 1 ? QStringLiteral("1 segundo")
                                           : QStringLiteral("%1 segundos").arg(segundos);
    return QStringLiteral("Demasiadas contraseñas equivocadas para este usuario.\nEspere ") + cuanto +
           QStringLiteral(" antes de intentarlo de nuevo.");
}

} // namespace shell
