#include "shell/Sesion.h"

#include "companykey/LlaveEmpresa.h"
#include "companykey/Password.h"
#include "platform/db/Db.h"
#include "platform/settings/Settings.h"

#include <QRandomGenerator>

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
QString claveLogin(const QString &login)
{
    return login.trimmed().toUpper().left(20);
}

} // namespace

Result<std::optional<Operador>> ValidaUsuario(Db &db, const QString &login)
{
    const auto activo = db.column(QStringLiteral("USUARIOS"), QStringLiteral("ACTIVO"));
    if (!activo)
        return activo.error();
    const QString columna = activo->has_value() ? QStringLiteral("ACTIVO") : QStringLiteral("ACTIVADO");
    const QString cambiar = QString::fromLatin1(kColumnaCambiarPassword);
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
    if (filas->isEmpty())
        return std::optional<Operador>{};
    const auto &f = filas->first();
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
    const QString propio = settings.value(QString::fromLatin1(kClavePasswordAdministrador), inicial);
    return password.compare(inicial, Qt::CaseInsensitive) == 0 ||
           password.compare(propio, Qt::CaseInsensitive) == 0;
}

Status GuardaPassword(Db &db, const platform::settings::SecretStore *secretos, const QString &login,
                      const QString &password, bool administrador, bool porCambiar)
{
    if (password.isEmpty() || password.size() > companykey::kLargoPassword)
        return Error{ErrorKind::Validation,
                     QStringLiteral("sesion.password"),
                     QStringLiteral("La contraseña no puede quedar vacía."),
                     {}};
    const auto hash = companykey::HashPassword(password);
    if (!hash)
        return hash.error();
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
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
    if (auto s = porCambiar
                     ? companykey::ReenvuelveLlaveEmpresa(db, secretos, login, {}, false)
                     : companykey::ReenvuelveLlaveEmpresa(db, secretos, login, password, administrador);
        !s)
        return s;
    return tx.commit();
}

qint64 SegundosTrasFallos(int fallos)
{
    if (fallos < kFallosSinEspera)
        return 0;
    qint64 espera = kPrimeraEspera;
    for (int i = kFallosSinEspera; i < fallos && espera < kEsperaMaxima; ++i)
        espera *= 2;
    return std::min(espera, kEsperaMaxima);
}

int FallosVigentes(int fallos, const QDateTime &ultimo, const QDateTime &ahora)
{
    if (ultimo.isValid() && ahora.isValid() && ultimo.secsTo(ahora) >= kPeriodoQuieto)
        return 0;
    return fallos;
}

qint64 EsperaRestante(int fallos, const QDateTime &ultimo, const QDateTime &ahora)
{
    const qint64 espera = SegundosTrasFallos(FallosVigentes(fallos, ultimo, ahora));
    if (espera == 0)
        return 0;
    if (!ultimo.isValid() || !ahora.isValid())
        return espera;
    const qint64 pasado = std::max<qint64>(0, ultimo.secsTo(ahora));
    return std::max<qint64>(0, espera - pasado);
}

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
                 columna("FALLOS", ColumnType::of(SqlType::Int), false),
                 columna("ULTIMOFALLO", ColumnType::of(SqlType::DateTime), true)};
    t.primaryKey = {QStringLiteral("LOGIN")};
    return t;
}

Status CreaIntentosAcceso(Db &db)
{
    const auto hay = db.tableExists(kIntentos);
    if (!hay)
        return hay.error();
    if (*hay)
        return {};
    if (auto s = db.createTable(TablaIntentosAcceso()); !s) {
        // Another workstation made it meanwhile.
        const auto ahora = db.tableExists(kIntentos);
        if (ahora && *ahora)
            return {};
        return s;
    }
    return {};
}

namespace {

struct Intentos {
    int fallos = 0;
    QDateTime ultimo;
    QDateTime ahora;
};

Result<Intentos> leeIntentos(Db &db, const QString &login)
{
    if (auto s = CreaIntentosAcceso(db); !s)
        return s.error();
    const auto filas =
        db.query(QStringLiteral("SELECT FALLOS, ULTIMOFALLO, ") + db.serverNow() +
                     QStringLiteral(" AS AHORA FROM ") + kIntentos + QStringLiteral(" WHERE LOGIN = ?"),
                 {claveLogin(login)});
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

} // namespace

Result<qint64> EsperaAcceso(Db &db, const QString &login)
{
    const auto i = leeIntentos(db, login);
    if (!i)
        return i.error();
    return EsperaRestante(i->fallos, i->ultimo, i->ahora);
}

Result<qint64> RegistraFallo(Db &db, const QString &login)
{
    if (auto s = CreaIntentosAcceso(db); !s)
        return s.error();
    const QString clave = claveLogin(login);
    const auto previo = leeIntentos(db, login);
    if (!previo)
        return previo.error();
    if (previo->fallos > 0 && FallosVigentes(previo->fallos, previo->ultimo, previo->ahora) == 0) {
        // The run went quiet: this failure starts a new one, unless another workstation counted
        // one meanwhile (then this one adds to it below).
        auto nueva = db.exec(QStringLiteral("UPDATE ") + kIntentos +
                                 QStringLiteral(" SET FALLOS = 1, ULTIMOFALLO = ") + db.serverNow() +
                                 QStringLiteral(" WHERE LOGIN = ? AND FALLOS = ?"),
                             {clave, previo->fallos});
        if (!nueva)
            return nueva.error();
        if (*nueva > 0)
            return EsperaAcceso(db, login);
    }
    // The time is the database's, so every workstation measures the wait by one clock.
    const QString suma = QStringLiteral("UPDATE ") + kIntentos +
                         QStringLiteral(" SET FALLOS = FALLOS + 1, ULTIMOFALLO = ") + db.serverNow() +
                         QStringLiteral(" WHERE LOGIN = ?");
    auto hecho = db.exec(suma, {clave});
    if (!hecho)
        return hecho.error();
    if (*hecho == 0) {
        auto alta = db.exec(QStringLiteral("INSERT INTO ") + kIntentos +
                                QStringLiteral(" (LOGIN, FALLOS, ULTIMOFALLO) VALUES (?, 1, ") +
                                db.serverNow() + QLatin1Char(')'),
                            {clave});
        // Another workstation counted the first failure meanwhile: this one adds to it.
        if (!alta)
            hecho = db.exec(suma, {clave});
        if (!hecho)
            return hecho.error();
    }
    return EsperaAcceso(db, login);
}

Status LimpiaFallos(Db &db, const QString &login)
{
    if (auto s = CreaIntentosAcceso(db); !s)
        return s;
    if (auto r = db.exec(QStringLiteral("DELETE FROM ") + kIntentos + QStringLiteral(" WHERE LOGIN = ?"),
                         {claveLogin(login)});
        !r)
        return r.error();
    return {};
}

const QString &HashDeRelleno()
{
    static const QString hash = [] {
        // A random password nobody types, hashed once per process with the costs of a stored one.
        QByteArray azar(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(azar.data()), azar.size() / 4);
        return companykey::HashPassword(QString::fromLatin1(azar.toBase64())).valueOr(QString());
    }();
    return hash;
}

Result<Acceso> CompruebaAcceso(Db &db, const QString &login, const QString &password)
{
    Acceso a;
    const auto espera = EsperaAcceso(db, login);
    if (!espera)
        return espera.error();
    if (*espera > 0) {
        a.sinComprobar = true;
        a.espera = *espera;
        return a;
    }
    auto operador = ValidaUsuario(db, login);
    if (!operador)
        return operador.error();
    // Compared whether the login exists or not, so that both answers take as long.
    const bool coincide =
        companykey::PasswordValido(password, operador->has_value() ? (*operador)->password : HashDeRelleno());
    if (coincide && operador->has_value()) {
        if (auto s = LimpiaFallos(db, login); !s)
            return s.error();
        a.valido = true;
        a.operador = std::move(*operador);
        return a;
    }
    if (password.isEmpty())
        return a;
    const auto ahora = RegistraFallo(db, login);
    if (!ahora)
        return ahora.error();
    a.espera = *ahora;
    return a;
}

QString MensajeEspera(qint64 segundos)
{
    const qint64 minutos = segundos / 60;
    const QString cuanto = minutos > 0     ? QStringLiteral("%1 min %2 s").arg(minutos).arg(segundos % 60)
                           : segundos == 1 ? QStringLiteral("1 segundo")
                                           : QStringLiteral("%1 segundos").arg(segundos);
    return QStringLiteral("Demasiadas contraseñas equivocadas para este usuario.\nEspere ") + cuanto +
           QStringLiteral(" antes de intentarlo de nuevo.");
}

} // namespace shell
