/*
 * Checks and edits the lists of sellers and buyers of the notaries' complement in memory, without
 * touching the database. An empty Revision means the step was accepted; otherwise it holds the
 * warning to show. agregaPersona does not run revisaPersona, so the caller has to check the person
 * first.
 */
#include "complements/Notarios.h"
#include "complements/Campos.h"

namespace complements {

using shell::Aviso;
using shell::Revision;

namespace {

QString sufijo(Parte p)
{
    return p == Parte::Enajenante ? QStringLiteral("Enajenante") : QStringLiteral("Adquiriente");
}

PersonaCaptura recortada(PersonaCaptura p)
{
    for (QString *t : {&p.nombre, &p.apellidoPaterno, &p.apellidoMaterno, &p.rfc, &p.curp})
        *t = t->trimmed();
    return p;
}

} // namespace

Revision revisaPersona(Parte parte, const PersonaCaptura &p, bool copropiedad, bool personaMoral)
{
    const QString s = sufijo(parte);
    // Persona Moral alone excuses a buyer from surname and CURP; a seller also needs co-ownership,
    // so without it both stay required.
    const bool sinApellidoNiCurp = parte == Parte::Enajenante ? copropiedad && personaMoral : personaMoral;
    if (p.nombre.trimmed().isEmpty())
        return aviso(QStringLiteral("txtNombre") + s,
                     QStringLiteral("El campo Nombre %1 es requerido.").arg(s));
    if (p.apellidoPaterno.trimmed().isEmpty() && !sinApellidoNiCurp)
        return aviso(QStringLiteral("txtApellidoPat") + s,
                     QStringLiteral("El campo Apellido Paterno %1 es requerido.").arg(s));
    const QString rfc = p.rfc.trimmed();
    if (rfc.isEmpty())
        return aviso(QStringLiteral("txtRfc") + s, QStringLiteral("El campo RFC %1 es requerido.").arg(s));
    // An RFC has 12 characters for a legal entity and 13 for an individual; only the length is
    // checked.
    if (rfc.size() != 12 && rfc.size() != 13)
        return aviso(QStringLiteral("txtRfc") + s, QStringLiteral("El campo RFC %1 no es correcto.").arg(s));
    if (p.curp.trimmed().isEmpty() && !sinApellidoNiCurp)
        return aviso(QStringLiteral("txtCurp") + s, QStringLiteral("El campo CURP %1 es requerido.").arg(s));
    return std::nullopt;
}

Revision agregaPersona(Parte parte, ListaPersonas &lista, PersonaCaptura p, int renglon)
{
    p = recortada(p);
    // A valid row is replaced before the co-ownership rule is tested, since that does not lengthen
    // the list. A row past the end is treated as a new person.
    if (renglon >= 0 && renglon < lista.personas.size()) {
        lista.personas[renglon] = p;
        return std::nullopt;
    }
    if (!lista.personas.isEmpty() && !lista.copropiedad)
        return Aviso{
            QString(),
            QStringLiteral("No puede agregar más de un %1 si no está seleccionada la opción Copropiedad o "
                           "Sociedad Conyugal.")
                .arg(sufijo(parte)),
            QStringLiteral("Mensaje"), platform::Icon::Information};
    lista.personas.append(p);
    return std::nullopt;
}

Revision cambiaCopropiedad(Parte parte, ListaPersonas &lista, bool marcada)
{
    if (!marcada && lista.personas.size() >= 2) {
        // The flag is set again on refusal, so the list never holds two persons with co-ownership
        // cleared by this call.
        lista.copropiedad = true;
        return Aviso{QStringLiteral("chkCopropiedad") + sufijo(parte),
                     QStringLiteral("Ya se ha ingresado más de un %1.").arg(sufijo(parte)),
                     QStringLiteral("Mensaje"), platform::Icon::Information};
    }
    lista.copropiedad = marcada;
    return std::nullopt;
}

} // namespace complements
