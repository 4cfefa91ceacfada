#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace setup {

// The databases a server of this program holds besides its own system databases, by name.
platform::Result<QStringList> ListaBasesPostgres(platform::db::Db &servidor);
// The SQLite databases in a folder (files that begin with SQLite's header), by file name.
QStringList ListaBasesSqlite(const QString &carpeta);

// The issuer data of an earlier installation: the first VARSIS row with this RFC in the
// databases whose names begin with one of the earlier editions' prefixes (the running
// database included), SQLite files in `carpeta` or databases on `servidor`'s server.
struct EmisorAnterior {
    QString contribuyente, direccion, colonia, ciudad, delegacion, estado, pais, cp, remitente;
};
std::optional<EmisorAnterior> BuscaEmisorAnterior(const platform::db::ConnSettings &actual,
                                                  const QString &rfc);

} // namespace setup
