// Step 30: what a provider needs besides its stamping and cancellation addresses, kept with its
// row so that every workstation of the database reaches it alike.
#include "schema/Esquema.h"
#include "schema/Tablas.h"

namespace schema {

void ActualizaTablaPacs(Entorno &e)
{
    Paso p(e);
    const QString pacs = QStringLiteral("PACS");
    for (const char *c : {"URLSERVICIO", "URLCONSULTA", "CERTIFICADOCA"}) {
        const Sonda s = p.columna(pacs, QString::fromLatin1(c));
        p.revisa(titulo::TELORIN, texto::conexionAlter("PACS"));
        if (s == Sonda::Falta)
            p.agrega(pacs, columna(c, tipo::text()));
        p.revisa(titulo::TELORIN, texto::alterPara("PACS"));
    }
}

} // namespace schema
