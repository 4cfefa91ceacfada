#pragma once

#include "complements/Complementos.h"
#include "platform/text/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace complements {

using platform::Decimal;

struct InmuebleCaptura {
    QString tipo; // CAT_TIPOINMUEBLE description
    QString calle;
    QString noExterior;
    QString noInterior;
    QString colonia;
    QString localidad;
    QString referencia;
    QString municipio;
    QString codigoPostal;
    QString estado; // CAT_ENTIDADESFEDERATIVAS description
    QString pais;   // CAT_PAIS description
};

struct PersonaCaptura {
    QString nombre;
    QString apellidoPaterno;
    QString apellidoMaterno;
    QString rfc;
    QString curp;
    Decimal porcentaje;
};

// Sellers or buyers: without co-ownership the list holds one person at most.
struct ListaPersonas {
    bool copropiedad = false;
    QList<PersonaCaptura> personas;
};

enum class Parte { Enajenante, Adquiriente };

// The notary's own data (DATOSNOTARIO), the defaults of every capture.
struct DatosNotario {
    QString curp;
    QString numNotaria;
    QString entidadFederativa;
    QString adscripcion;
};

struct CapturaNotarios {
    QString version = QStringLiteral("1.0");
    QList<InmuebleCaptura> inmuebles;
    QString numInstNotarial;
    QDate fechaInstNotarial;
    Decimal montoOperacion;
    Decimal subtotal;
    Decimal iva;
    DatosNotario notario;
    ListaPersonas enajenantes;
    ListaPersonas adquirientes;
};

// The checks of a person's Agregar, in order (name, paternal surname, RFC present and 12 or 13
// characters, CURP). A seller may lack surname and CURP only under co-ownership and Persona Moral,
// a buyer whenever Persona Moral is checked.
shell::Revision revisaPersona(Parte parte, const PersonaCaptura &p, bool copropiedad, bool personaMoral);

// Adds the person (renglon < 0) or replaces row `renglon`: a second person without co-ownership
// is refused ("Mensaje") and the list stays as it was. The texts are trimmed.
shell::Revision agregaPersona(Parte parte, ListaPersonas &lista, PersonaCaptura p, int renglon = -1);

// Checks or clears the co-ownership box: clearing it with two or more persons listed is refused
// and the box stays checked.
shell::Revision cambiaCopropiedad(Parte parte, ListaPersonas &lista, bool marcada);

// The nine checks of a property's Agregar (required fields, then type, state and country against
// their catalogs), and its texts longer than their columns.
platform::Result<shell::Revision> revisaInmueble(platform::db::Db &db, const InmuebleCaptura &i);

// The checks of Aceptar: version, instrument, notary's CURP, number and entity (against its
// catalog), the two numbers as whole numbers, one property, seller and buyer at least, and every
// text within its column.
platform::Result<shell::Revision> revisaNotarios(platform::db::Db &db, const CapturaNotarios &c);

// The descriptions of a catalog in the order the table gives them: CAT_TIPOINMUEBLE,
// CAT_ENTIDADESFEDERATIVAS, or CAT_PAIS by description.
enum class CatalogoNotarios { TipoInmueble, Entidades, Paises };
platform::Result<QStringList> descripciones(platform::db::Db &db, CatalogoNotarios catalogo);
// The description of Mexico (C_PAIS 'MEX'), the default country; "" when the catalog lacks it.
platform::Result<QString> paisPorOmision(platform::db::Db &db);

// The single DATOSNOTARIO row (empty values when there is none), and its replacement.
platform::Result<DatosNotario> CargaNotarioDefault(platform::db::Db &db);
platform::Result<shell::Revision> revisaDatosNotario(platform::db::Db &db, const DatosNotario &d);
platform::Status GuardaDatosNotario(platform::db::Db &db, const DatosNotario &d);

// Stages the capture (header, properties and persons numbered 1..n per list, date "yyyyMMdd",
// co-ownership '0'/'1') in one transaction, replacing what the capture staged before. The
// temporary folio is the operator's next one (MAX + 1 by QUIEN) unless `folioTemp` is set.
// Returns the folio used.
platform::Result<int> GuardaTempNotarios(platform::db::Db &db, const ClaveCaptura &clave,
                                         const CapturaNotarios &c, int folioTemp = 0);

// The capture's staged notaries data, rows in PARTIDA order; nothing when none is staged.
platform::Result<std::optional<CapturaNotarios>> CargaTempNotarios(platform::db::Db &db,
                                                                   const ClaveCaptura &clave);

} // namespace complements
