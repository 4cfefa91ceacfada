#pragma once

#include "pac/EntornoPac.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pac {

// What the PAC account and endpoint forms read and write. Passwords never go through these rows:
// the accounts' passwords are kept sealed in the settings store, and the grids only say whether
// one is kept.

// The columns the grids may be searched by (a password is no search key).
QStringList ColumnasBusquedaPacs();

// A row of USUARIOSPACS.
struct CuentaPac {
    QString rfc;
    QString pac;
    QString usuario;
    QString contrato;
};

// A row of PACS as the endpoint forms see it.
struct EndpointPac {
    qint64 id = 0;
    QString pac;
    qint64 partida = 0;
    qint64 principal = 0;
    QString urlSoap, urlPost, urlSoapCan, urlPostCan;
    QString urlSoapRet, urlPostRet, urlSoapRetCan, urlPostRetCan;
    // The provider's own service (Dfacture's acknowledgements and receiver-side operations), the
    // status query's address, and the certificates (PEM) its https addresses are checked against.
    QString urlServicio, urlConsulta;
    QByteArray certificadoCA;
    QString usuario;
    bool tienePassword = false; // PASSWORDPAC holds a value
};

// The addresses of a row that must not be empty, by the name the form reports them with.
struct Campo {
    QString nombre;
    QString valor;
};
QList<Campo> DireccionesRequeridas(const EndpointPac &p);
// The first address, by its label, that is given but is no http(s) address with a host.
std::optional<Campo> DireccionInvalida(const EndpointPac &p);

// The certificates of a provider's private authority, read from a PEM file for its row; refused
// with the reason when the file cannot be read or holds no certificate.
platform::Result<QByteArray> LeeCertificadoCA(const QString &ruta);
// "Emitido para <subject CN or name>, vence <date>" for the form; "" for no certificate.
QString DescribeCertificadoCA(const QByteArray &pem);

// Changes the account of a PAC in every USUARIOSPACS row of that PAC (whatever its RFC): its user
// and contract, and, when `password` is given, the password kept for each of those rows. A PAC
// without rows gets a row of the issuer (`e.RFCContribuyente`). One transaction, in which
// `operador` must still be an administrator as the database holds him (refused with
// shell::CompruebaPermiso's reason) and the password is sealed and kept before the rows are
// written: a refusal, or a refused password, changes nothing.
platform::Status GuardaCuentaPac(EntornoPac &e, const QString &operador, const QString &pac,
                                 const QString &usuario, const std::optional<QString> &password,
                                 const QString &contrato);

// --- database side ---
// Rows whose `columna` (one of ColumnasBusquedaPacs) begins with `texto`, ordered by PAC; all
// rows for an empty text.
platform::Result<QList<CuentaPac>> LeeCuentasPac(platform::db::Db &db, const QString &columna,
                                                 const QString &texto);
platform::Result<QList<EndpointPac>> LeeEndpointsPac(platform::db::Db &db, const QString &columna,
                                                     const QString &texto);
// The next free ID: the highest plus one, 1 for an empty table.
platform::Result<qint64> TraeIDMaximo(platform::db::Db &db);
// The endpoint form's saves, each in one transaction in which `operador` must still be an
// administrator as the database holds him (refused with shell::CompruebaPermiso's reason, nothing
// written).
// Adds a row with the next free ID as ID, PARTIDA and PRINCIPAL and an empty account; its ID.
platform::Result<qint64> AgregaEndpointPac(platform::db::Db &db, const QString &operador,
                                           const EndpointPac &p);
// Changes the provider, addresses and certificate of the row with that ID; the rows changed. An
// empty `certificadoCA` keeps the stored one unless `quitaCertificado`.
platform::Result<int> ModificaEndpointPac(platform::db::Db &db, const QString &operador, const EndpointPac &p,
                                          bool quitaCertificado = false);
platform::Status EscribeCuentaPac(platform::db::Db &db, const QString &rfc, const QString &pac,
                                  const QString &usuario, const QString &contrato);
platform::Result<QStringList> LeeRfcsCuentaPac(platform::db::Db &db, const QString &pac);

} // namespace pac
