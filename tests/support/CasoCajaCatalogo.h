#pragma once

// A text an office types into a catalog box and what must come of it: the entry it chooses, or the
// words that refuse it before any folio. The row of the tables over the forms' catalog boxes.

#include <QString>

namespace testsupport {

struct CasoCajaCatalogo {
    const char *caja;
    const char *tecleado;
    const char *clave;   // the entry chosen; "" refused
    const char *mensaje; // the refusal: the field's own words, else the box's naming the field

    // The field's own words end with a full stop; a field name is said in the box's words.
    bool propio() const { return QString::fromUtf8(mensaje).endsWith(QLatin1Char('.')); }
    QString rechazo() const
    {
        if (propio())
            return QString::fromUtf8(mensaje);
        return QString::fromUtf8(
                   "El campo %1 no es válido: \"%2\" no está en la lista; elija uno de la lista.")
            .arg(QString::fromUtf8(mensaje), QString::fromUtf8(tecleado));
    }
};

} // namespace testsupport
