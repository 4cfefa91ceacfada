#include "schema/Esquema.h"
#include "schema/Paso.h"
#include "schema/Tablas.h"

namespace schema {

// ---- 31 -------------------------------------------------------------------------------------

void GuardaLogotipoEmisor(Entorno &e)
{
    // The issuer's logo lives with the issuer, so that every workstation of a shared database
    // prints it and no program folder (read-only once installed) has to hold it.
    Paso p(e);
    if (p.columna(QStringLiteral("VARSIS"), QStringLiteral("DATOSLOGOTIPO")) != Sonda::Existe)
        p.agrega(QStringLiteral("VARSIS"), columna("DATOSLOGOTIPO", tipo::image()));
    p.revisa(titulo::TELORIN, texto::conexionAlter("VARSIS"));
}

} // namespace schema
