#pragma once

#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <functional>

namespace masterdata {

// The two checks that end the main window's load. Each asks its question of the database and,
// when the answer is missing, shows its warning; opening the form that cures it is the caller's
// (logic opens no form). A failure while reading (a table missing, the connection lost) comes
// back as an Error and shows nothing, so the load can go on.

// True when the 4.0 catalogs have not been imported (CAT_EXPORTACION has no row): the warning
// has been shown and the import form frmImportaCatalogos40 is to be opened.
platform::Result<bool> ValidaCatalogos40(platform::db::Db &db, platform::MessageSink &sink);

// False when the issuer's name without corporate regime (VARSIS.DENOMINACION) is empty: the
// warning has been shown and the issuer form frmEmpresasuc is to be opened. True otherwise, also
// when VARSIS has no row or the name is made of blanks. cargaPermisos, when given, reloads the
// operator's permission flags first; its failure ends the check.
platform::Result<bool> ValidaDenominacion(platform::db::Db &db, platform::MessageSink &sink,
                                          const std::function<platform::Status()> &cargaPermisos = {});

} // namespace masterdata
