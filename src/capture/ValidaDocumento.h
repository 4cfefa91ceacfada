#pragma once

#include "capture/Documento.h"
#include "complements/Complementos.h"
#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/text/Decimal.h"
#include "shell/Aviso.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace platform::db {
class Db;
}

namespace capture {

// The fields the checks before a save read, as the capture form holds them (combo texts whole:
// "PUE - Pago en una sola exhibición").
struct CamposDocumento {
    QString sucursal;
    QString documento = QStringLiteral("Arrendamientos");
    QString serie;
    platform::Decimal tipoCambio;
    QString tipoCambioTecleado; // the rate as typed, its decimals all there
    QString moneda;
    QString formaPago;
    QString tipoComprobante;
    QString metodoPago;
    QString regimenFiscalReceptor;
    QString usoCfdi;
    bool conRelacionados = false;
    QString tipoRelacion;
    QString residenciaFiscal;      // the country's code
    QString residenciaFiscalTexto; // as the combo shows it
    QString numRegIdTrib;
    QString rfc;
    QString lugarExpedicion;
    QString codigoPostal;
    int partidas = 0;
    int impuestos = 0;
    int relacionados = 0;
    QString nombre;
    QString periodicidad;
    QString meses;
    QString anio;    // the global period's year as chosen ("": the one its months give)
    QString regimen; // the issuer's regime the receipt goes out with
    // The document's date the global period is judged against; invalid: the database's now.
    QDateTime fecha;
    // The complement chosen and what the foreign-trade checks read of the receiver's address.
    QString complementos;
    QString direccion;
    QString colonia;
    QString ciudad;
    QString delegacion;
    QString estado;
    QString pais;
    // Whose staged foreign-trade data counts (its transfer motive, and whether there is any).
    complements::ClaveCaptura captura;
    QString exportacion; // as the combo shows it ("02 - Definitiva con clave A1")
    // The addendum the save stores: whether its switch is on, its title and the grid's rows.
    bool conAddenda = false;
    QString tituloAddenda;
    QList<CampoAddenda> addenda;
};

// The outcome of the checks: go on or stop, the fields painted light yellow (in order) and the
// one that ends with the focus ("" when none). The messages went through the sink.
struct RevisionDocumento {
    bool continua = false;
    QStringList marcados;
    QString foco;
    // A foreign-trade finding: the form shows its "Datos Generales" tab before the field.
    bool datosGenerales = false;
};

// True when the catalog table has a row whose code, or (with `descripcion`) description, equals
// the value, letter case and accents aside. Table and column are the program's own names.
platform::Result<bool> enCatalogo(platform::db::Db &db, const QString &tabla, const QString &columna,
                                  bool descripcion, const QString &valor);

// The checks of "Generar Documento" (or, with `vistaPrevia`, of "Vista Previa") in their order,
// with their messages; the question about a document without taxes is asked through the sink.
platform::Result<RevisionDocumento> RevisaDocumento(platform::db::Db &db, platform::MessageSink &sink,
                                                    const CamposDocumento &c, bool vistaPrevia);

// The foreign-trade checks of the receiver (the complement "COMERCIO EXTERIOR" chosen): the
// generic foreign RFC with a residence other than Mexico and its registration number, or a
// national RFC only for a transfer with motive 02 staged; then the receiver's address, which
// for Mexico must be one of the catalogs'. The first finding names the field without its prefix.
platform::Result<shell::Revision> revisaComercioExterior(platform::db::Db &db, const CamposDocumento &c,
                                                         bool vistaPrevia);

// The shape of an RFC: 12 characters (3 letters, 6 digits, 3 alphanumerics) or 13 (4, 6, 3);
// letters are the capitals, "Ñ" and "&".
bool RfcValido(const QString &rfc);

// The words the checks have for a field of the document whose value is not of its catalog, by the
// field's name ("MetodoPago": "El Metodo de Pago no es Válido."), shown under kTituloRevision; ""
// for a field they have none for.
QString mensajeCatalogo(const QString &campo);
inline const QString kTituloRevision = QStringLiteral("TELORINRH");

// The code part of a combo's text: what stands before the first "-", trimmed.
QString clave(const QString &textoCombo);

// The description part of a combo's text: what follows " - " ("Traslado" of "T - Traslado"); the
// whole text, trimmed, when it has none.
QString descripcion(const QString &textoCombo);

} // namespace capture
