#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cancellation {

// What the issuer keeps as the receiver of other issuers' documents: the cancellation requests
// waiting for its answer, the answers it sent and the relatives of one queried UUID. Each row is
// given as the texts of its grid's columns.
using FilasReceptor = QList<QStringList>;

// The answers' filters; an empty status or "Todos", an empty UUID and `conFecha` false leave
// a filter out; the dates include the whole last day.
struct FiltroRespuestas {
    QString status;
    QString uuid;
    bool conFecha = false;
    QDate desde;
    QDate hasta;
};

// The issuer's RFC and name.
struct Contribuyente {
    QString rfc;
    QString nombre;
};

// --- database side ---
// UUID, date and status of every waiting request, oldest first.
platform::Result<FilasReceptor> LeePendientes(platform::db::Db &db);
platform::Status BorraPendientes(platform::db::Db &db);
// UUID, date and status of the answers sent for one UUID (kept with a trailing blank by some
// clients, so compared trimmed), or of those that pass the filters.
platform::Result<FilasReceptor> LeeRespuestasUUID(platform::db::Db &db, const QString &uuid);
platform::Result<FilasReceptor> LeeRespuestas(platform::db::Db &db, const FiltroRespuestas &filtro);
// Issuer RFC, related UUID, kind ("HIJO" or "PADRE") and date of the relatives of one UUID.
platform::Result<FilasReceptor> LeeRelacionados(platform::db::Db &db, const QString &uuid);
platform::Result<QList<Contribuyente>> LeeContribuyentes(platform::db::Db &db);
// The date of the waiting request of one UUID; nothing when none is kept.
platform::Result<std::optional<QDateTime>> LeeFechaPendiente(platform::db::Db &db, const QString &uuid);
// The folder (CLAFIEL.RUTA) of the first branch invoice series that has one.
platform::Result<std::optional<QString>> LeeRutaEmisor(platform::db::Db &db);
// PPENDIENTES replaced by one waiting request per UUID, each with the answer's code.
platform::Status ReemplazaPendientes(platform::db::Db &db, const QString &codigo, const QStringList &uuids,
                                     const QDateTime &fecha);

} // namespace cancellation
