#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

namespace cfdi {

// Foreign trade writes the state of an address in Mexico, the United States or Canada as the key
// of the tax authority's list of states (CAT_ESTADOS). The capture keeps what an office typed (a
// name, with or without accents, in any case); these match it to the list.

// The key of the state of the country `pais` (a country key) whose key or name the text is, letter
// case, accents and blanks aside ("CIUDAD DE MEXICO", "Ciudad de México" and "cmx" are all CMX);
// "" when none is.
platform::Result<QString> claveEstadoCce(platform::db::Db &db, const QString &estado, const QString &pais);

// The country's key of a captured country: the catalog's key or its name (CAT_PAIS), letter case,
// accents and blanks aside; "" when none is.
platform::Result<QString> clavePaisCce(platform::db::Db &db, const QString &pais);

// Whether the list holds the states of the country: an address there names one of them.
platform::Result<bool> paisConEstados(platform::db::Db &db, const QString &pais);

// The names of the country's states as the list spells them, in alphabetical order, for a form
// to offer.
platform::Result<QStringList> nombresEstados(platform::db::Db &db, const QString &pais);

} // namespace cfdi
