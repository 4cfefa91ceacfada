#pragma once

#include "pac/EntornoPac.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace pac {

// One record of each answer of the directory service, read and checked.
struct RegistroMultipac {
    int id = 0;
    QString pac;
    int activo = 0;
    int principal = 0;
    int horasActualizacion = 0;
};

struct RegistroUrlPac {
    qint64 id = 0;
    QString pac;
    int partida = 0;
    int principal = 0;
    QString urlSoap, urlPost, urlSoapCan, urlPostCan, urlSoapRet, urlPostRet, urlSoapRetCan, urlPostRetCan;
};

struct RegistroUsuarioPac {
    QString rfc;
    QString pac;
    QString usuario;
    QString password;
    QString contrato;
};

// The answers are runs of records, each "||" + fields joined by "|" + "||". Each reader reads
// the whole answer and fails (a Validation error naming the record) when any record is bad, so
// that a bad answer never replaces good rows. An answer without any record fails too.
//
// PAC list: fields counted from the first non-empty one: ID, PAC, ACTIVO ("-" is 0), PRINCIPAL
// ("-" is 0), two unused, HORAACTUALIZACION; further fields are ignored.
platform::Result<QList<RegistroMultipac>> LeeListaPacs(const QString &respuesta);
// Endpoints: ID, PAC, PARTIDA, PRINCIPAL and the eight addresses, read character by character;
// a last record without its closing "||" is dropped. Every POST address that is not empty must
// be one the PAC clients may call (RevisaDireccion).
platform::Result<QList<RegistroUrlPac>> LeeUrlsPacs(const QString &respuesta, const ConfiguracionPac &config);
// Accounts: RFC, PAC, USUARIOPAC, PASSWORDPAC, CONTRATO, counted as in the PAC list.
platform::Result<QList<RegistroUsuarioPac>> LeeUsuariosPacs(const QString &respuesta);

// Each replaces its table with the answer's records in one transaction; a bad answer, or a
// statement that fails, leaves the table as it was.
platform::Status GuardaListaPacs(platform::db::Db &db, const QString &respuesta);
platform::Status GuardaUrlsPacs(platform::db::Db &db, const ConfiguracionPac &config,
                                const QString &respuesta);
// USUARIOSPACS, and the user of every PACS row of each account's PAC. The passwords never enter
// the database: they are kept sealed in the settings store (when the environment has one and a
// secret store), and the PASSWORDPAC columns stay empty.
platform::Status GuardaUsuariosPacs(EntornoPac &e, const QString &respuesta);

// Ask the directory service and, when it answered, rewrite the table. An error says why the
// table was left as it was (no answer, a bad answer, a failed statement).
platform::Status ActualizaListaPacs(EntornoPac &e);
platform::Status ActualizaUrlsPacs(EntornoPac &e);
platform::Status ActualizaUsuariosPacs(EntornoPac &e);

// The download of the main window's load: the PAC list, the endpoints and, when the issuer
// already has an account row, the accounts. Each step runs whatever the one before did.
void DescargaPacs(EntornoPac &e);

// True when ZEV_MULTIPAC holds no row, or `ahora` is later than the last refresh (its FECHA)
// plus its refresh interval in hours.
platform::Result<bool> ListaPacsVencida(platform::db::Db &db, const QDateTime &ahora);

// True when USUARIOSPACS holds a row of the RFC.
platform::Result<bool> TieneCuentaPac(platform::db::Db &db, const QString &rfc);

// The password of an issuer's account at a PAC, kept sealed in the settings store; "" when none
// was kept. For the account forms.
platform::Result<QString> PasswordCuentaPac(const EntornoPac &e, const QString &rfc, const QString &pac);
platform::Status GuardaPasswordCuentaPac(EntornoPac &e, const QString &rfc, const QString &pac,
                                         const QString &password);

// --- database side ---
platform::Status ReemplazaListaPacs(platform::db::Db &db, const QList<RegistroMultipac> &registros);
platform::Status ReemplazaUrlsPacs(platform::db::Db &db, const QList<RegistroUrlPac> &registros);
platform::Status ReemplazaUsuariosPacs(platform::db::Db &db, const QList<RegistroUsuarioPac> &registros);

} // namespace pac
