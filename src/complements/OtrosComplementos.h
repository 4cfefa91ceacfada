#pragma once

#include "complements/Complementos.h"
#include "platform/text/Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace complements {

using platform::Decimal;

// Partial construction services: the permit and the property's address (the state as its
// CAT_ENTIDADESFEDERATIVAS description).
struct DatosSPConstruccion {
    QString version = QStringLiteral("1.0");
    QString numPerLicoAut;
    QString calle;
    QString numExterior;
    QString numInterior;
    QString colonia;
    QString localidad;
    QString referencia;
    QString municipio;
    QString estado;
    QString codigoPostal;
};

// Required fields in the form's order, the state against its catalog, texts within their columns.
platform::Result<shell::Revision> revisaSPConstruccion(platform::db::Db &db, const DatosSPConstruccion &d);
platform::Status GuardaTempSPConstruccion(platform::db::Db &db, const ClaveCaptura &clave,
                                          const DatosSPConstruccion &d);
platform::Result<std::optional<DatosSPConstruccion>> CargaTempSPConstruccion(platform::db::Db &db,
                                                                             const ClaveCaptura &clave);

// Education: the pupil and the school's authorisation (one per document).
struct DatosIEDU {
    QString version = QStringLiteral("1.0");
    QString nombreAlumno;
    QString curp;
    QString nivelEducativo;
    QString autRVOE;
    QString rfcPago;
};

// The levels the complement's schema admits.
const QStringList &nivelesEducativos();
platform::Result<shell::Revision> revisaIEDU(platform::db::Db &db, const DatosIEDU &d);
platform::Status GuardaTempIEDU(platform::db::Db &db, const ClaveCaptura &clave, const DatosIEDU &d);
platform::Result<std::optional<DatosIEDU>> CargaTempIEDU(platform::db::Db &db, const ClaveCaptura &clave);

// Electoral: the process, the committee and the entities the expense applies to.
struct EntidadINE {
    QString claveEntidad;
    QString ambito;
    QString idContabilidad;
};

struct DatosINE {
    QString tipoProceso;
    QString tipoComite;
    QString idContabilidad;
    QList<EntidadINE> entidades;
};

const QStringList &tiposProcesoINE();
const QStringList &tiposComiteINE();
const QStringList &ambitosINE();
const QStringList &entidadesINE();

// The schema's rules: an ordinary process names its committee; the national executive committee
// lists no entity and the others at least one; campaigns give every entity its scope and an
// ordinary process none; accounting ids are whole numbers of up to six digits.
shell::Revision revisaINE(const DatosINE &d);
platform::Status GuardaTempINE(platform::db::Db &db, const ClaveCaptura &clave, const DatosINE &d);
platform::Result<std::optional<DatosINE>> CargaTempINE(platform::db::Db &db, const ClaveCaptura &clave);

// Foreign trade: the header (operation, customs, issuer's address, owner, addressee), the goods
// and their specific descriptions. The receiver's data comes from the document at the save.
struct MercanciaCE {
    QString noIdentificacion;
    QString fraccionArancelaria;
    Decimal cantidadAduana;
    QString unidadAduana;
    Decimal valorUnitarioAduana;
    Decimal valorDolares;
};

struct DescripcionCE {
    QString noIdentificacion;
    QString marca;
    QString modelo;
    QString subModelo;
    QString numeroSerie;
};

struct DatosCE {
    // Header columns of TEMP_COMERCIOEXTERIOR by name (VERSION, MOTIVOTRASLADO, TIPOOPERACION ...).
    QList<QPair<QString, QString>> encabezado;
    Decimal tipoCambioUSD;
    Decimal totalUSD;
    QList<MercanciaCE> mercancias;
    QList<DescripcionCE> descripciones;
    QString valor(const QString &columna) const;
};

// The issuer's data from VARSIS as the header's E* columns (CURP only for a 13-character RFC).
platform::Result<QList<QPair<QString, QString>>> emisorCE(platform::db::Db &db);
platform::Result<shell::Revision> revisaCE(platform::db::Db &db, const DatosCE &d);
// The issuer's address as the complement's rules take it: street, state, country and postal code
// given; a Mexican state of the catalog (by key or name as typed); a postal code of that state.
// The finding names the form's control. revisaCE runs it; the capture runs it again before the
// folio, on what was staged.
platform::Result<shell::Revision> revisaDomicilioEmisorCE(platform::db::Db &db, const DatosCE &d);
platform::Status GuardaTempCE(platform::db::Db &db, const ClaveCaptura &clave, const DatosCE &d);
platform::Result<std::optional<DatosCE>> CargaTempCE(platform::db::Db &db, const ClaveCaptura &clave);

} // namespace complements
