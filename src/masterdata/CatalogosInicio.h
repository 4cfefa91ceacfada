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

// True when the country catalog lacks the authority's patterns of tax registration numbers: it
// has countries and none carries a pattern (CAT_PAIS.FORMATOREGIDTRIB, which an upgrade adds
// empty, is filled by the next import of the catalogs). A foreign receiver's number cannot be
// checked until then.
platform::Result<bool> FaltanFormatosRegistro(platform::db::Db &db);

// The words that say so, for the number and country of a receipt ("" the whole catalog).
QString MensajeSinFormatosRegistro(const QString &numero = {}, const QString &pais = {});

// After an upgrade left the patterns missing, an administrator (`administrador`) is told once on
// this workstation (`avisado` reads and keeps whether he was): true when told now.
platform::Result<bool> AvisaFormatosRegistro(platform::db::Db &db, platform::MessageSink &sink,
                                             bool administrador, const std::function<bool()> &avisado,
                                             const std::function<void()> &marcaAvisado);

} // namespace masterdata
