#pragma once

#include "capture/PartidasCaptura.h"
#include "cfdi/CadenaOriginal40.h"
#include "cfdi/Sello.h"
#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/text/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace platform::db {
class Db;
}

namespace capture {

// The header of a lease receipt as the capture form holds it; combo values are already reduced
// to their codes.
struct EncabezadoDocumento {
    QString sucursal;
    QString serie;
    QString tipoDocumento = QStringLiteral("Arrendamientos");
    QString moneda;
    Decimal tipoCambio;
    Decimal subtotal;
    Decimal impuesto; // the branch-rate carrier (totalimpuesto)
    Decimal ieps;
    Decimal descuento;
    Decimal total;
    QString nombre;
    QString direccion;
    QString colonia;
    QString ciudad;
    QString estado;
    QString delegacion;
    QString cp;
    QString rfc;
    QString pais;
    int plazo = 0;
    QString folioAnterior;
    QString serieAnterior;
    QString correo;
    QString observaciones;
    QString ingresoPor = QStringLiteral("ARRENDAMIENTO");
    Decimal porcentajeIva;
    QString leyendaPagare;
    QString leyendaGarantia;
    QString leyendaServicio;
    QString leyendaPromocion;
    QString leyendaCupon;
    Decimal retencionIva;
    Decimal otrasRetenciones;
    Decimal retencionIsr;
    QString metodoPago;
    QString lugarExpedicion;
    QString regimen;
    QString numCtaPag;
    QString addenda;      // the addendum's title ("" without one)
    QString complementos; // the complement chosen ("" without one)
    QString formaPago;
    QString tipoComprobante;      // code ("I")
    QString textoTipoComprobante; // as shown: only a bare "Pago" or "Traslado" zeroes the amounts
    QString confirmacion;
    QString residenciaFiscal;
    QString numRegIdTrib;
    QString usoCfdi;
    Decimal trasladados;
    Decimal retenidos;
    QString regimenFiscalReceptor;
    QString exportacion;
    // The global-invoice period (codes), stored only for a receipt to the public in general.
    QString periodicidad;
    QString meses;
    QString anio; // the period's year as chosen; "": the one its months give by the receipt's date
};

// A related CFDI: the two-character relation code and the UUID.
struct DocumentoRelacionado {
    QString tipoRelacion;
    QString uuid;
};

// A field of the free addendum: its label and content.
struct CampoAddenda {
    QString etiqueta;
    QString contenido;
};

// A lease receipt ready to be saved: header, the capture's lines and staged rows, the related
// documents (stored only while `conRelacionados`) and the free addendum's fields (stored under
// the addendum's title).
struct DocumentoCaptura {
    EncabezadoDocumento encabezado;
    const PartidasCaptura *partidas = nullptr;
    bool conRelacionados = false;
    QList<DocumentoRelacionado> relacionados;
    QList<CampoAddenda> addenda = {};
    // The temporary folio of the Liverpool addendum the capture staged (0: none); its rows move
    // to the document when the addendum's title is "LIVERPOOL".
    int folioTempLiverpool = 0;
    // "Incluir Addenda en PDF": the printout carries the addendum.
    bool addendaPdf = false;
};

// The steps of the save, in order; a test names one to make it fail.
enum class PasoGuardado {
    Folio,
    Encabezado,
    Partida,
    Impuestos,
    Aduanas,
    Complementos,
    Relacionados,
    Liverpool,
    Addenda,
    Cadena,
    Sello
};
using FallaGuardado = std::function<platform::Status(PasoGuardado)>;

// The header's and the lines' texts as the tax authority's patterns and the tables take them
// (cfdi::ValidaTextoCapturado): a Validation error naming the field (and the line) otherwise.
platform::Status RevisaTextosDocumento(const DocumentoCaptura &doc);

// Upper-cases a text as the stored address, observations and descriptions are: accented vowels
// too, runs of blanks collapsed to one.
QString ConvertirMay(const QString &texto);

// The word stored in COMPLEMENTO: the addendum's title, replaced by the word of the complement
// when that complement has one.
QString palabraComplemento(const QString &addenda, const QString &complementos);

// "No existe la Serie:" message of a series with no CLAFIEL row for the branch and kind.
platform::Message avisoSinSerie(const QString &serie);

// The series whose next folio a save takes: the header table that counts its folios (a table of
// the program, never input), the CLAFIEL kind, the series and the branch.
struct SerieGuardado {
    QString tablaEncabezado;
    QString tipoDocumento;
    QString serie;
    QString sucursal;
};

// What the frame of a save needs besides the rows: the series, the message for a series the branch
// lacks, the error for a document left without a seal, and how to seal.
struct GuardadoEnSerie {
    SerieGuardado serie;
    platform::Message sinSerie;
    platform::Error sinSello;
    cfdi::OpcionesSello sello;
};

// The frame of a document's save, in one transaction. It writes the series' CLAFIEL row first,
// which takes SQLite's write lock or PostgreSQL's row lock, so that the folio read next (one above
// the highest of the series and branch) already sees what another workstation saved meanwhile;
// `filas` writes the document under that folio with the database's time; then the document is
// sealed, and one left without a seal (the sealing told the operator why) fails with `sinSello`.
// Any failure keeps nothing and consumes no folio. Returns the folio, or 0 after the sink showed
// `sinSerie` when the branch has no such series. `antesDelFolio` runs between the lock and the
// read (a test makes it fail).
platform::Result<int>
GuardaEnSerie(platform::db::Db &db, platform::MessageSink &sink, const GuardadoEnSerie &g,
              const std::function<platform::Status()> &antesDelFolio,
              const std::function<platform::Status(int folio, const QDateTime &ahora)> &filas);

// One related CFDI of a document being saved: the relation's two-character code and the UUID.
platform::Status GuardaRelacionado(platform::db::Db &db, const QString &serie, int folio,
                                   const QString &tipoRelacion, const QString &uuid, const QDateTime &fecha);

// Saves the receipt under the next folio of its series and branch: header, lines, the capture's
// taxes, customs entries and complements staged again from what the capture holds and copied to
// their final tables, related documents,
// the staged Liverpool addendum moved to the document, the free addendum, the original string and
// the seal, all in one transaction. Concurrent saves in one series are serialised on
// the series' CLAFIEL row, so each gets its own folio. Any failure (including a seal that cannot
// be made) rolls back everything: no row stays, the folio is not consumed and the staging is as
// it was. Returns the folio, or 0 after the "no series" message (nothing written).
platform::Result<int> GuardarDocumento(platform::db::Db &db, platform::MessageSink &sink,
                                       const DocumentoCaptura &doc, const cfdi::Sesion &sesion,
                                       const cfdi::OpcionesSello &sello = {},
                                       const FallaGuardado &falla = {});

// Whether the database still takes this workstation's writes: a transaction begun and given up
// at once, so that a restore made or running at another workstation is told in its own words
// before any field of the capture is checked against what the database holds now.
platform::Status RevisaBaseDisponible(platform::db::Db &db);

// The operator's "Incluir Addenda en PDF" kept with a saved receipt.
platform::Result<bool> AddendaEnPdf(platform::db::Db &db, const QString &serie, int folio);

// Marks a receipt as generated once its XML is written (HONORARIOS.GENFACTURA = 'A').
platform::Status MarcaFacturaGenerada(platform::db::Db &db, const QString &serie, int folio);

} // namespace capture
