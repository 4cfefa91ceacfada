#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>

namespace shell {

struct Contexto;

// Makes sure VARSIS has its issuer row: with no row, inserts one with the name and RFC; when
// the row holds this issuer (letter case aside) gives its RFC the letter case given and fills an
// empty EMPRESA with the name; a row of another issuer is left alone.
platform::Status AseguraVarsis(platform::db::Db &db, const QString &nombre, const QString &rfc);

// Opens the shared connection with `conexion`, makes sure of the issuer row (AseguraVarsis with
// the context's issuer) and takes the issuer's name and RFC from that row, which is the source
// of truth: a name held by the workstation never overwrites another issuer's. Reads the
// computer's name. The context's connection changes only when all of it succeeded.
platform::Status ConectaBDContribuyente(Contexto &ctx, const platform::db::ConnSettings &conexion);

} // namespace shell
