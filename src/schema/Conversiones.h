#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>

namespace schema {

// A text as the catalog look-ups compare it: without trailing blanks, letter case or accents
// ("Régimen " and "REGIMEN" fold alike).
QString pliegaTexto(const QString &s);

// The c_RegimenFiscal code of the first CAT_REGIMENFISCAL row whose code or description matches
// `texto` without regard to case and accents; empty when none does. An Error when the catalog
// cannot be read.
platform::Result<QString> claveRegimenFiscal(platform::db::Db &db, const QString &texto);

} // namespace schema
