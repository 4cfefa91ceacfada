#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace platform::db {
class Db;
}

namespace printing {

// The issuer block of every printed document, from the issuer's row.
struct EmisorImpresion {
    QString empresa;
    QString contribuyente; // empty when it is the company's name
    QString lineaDireccion;
    QString lineaCiudad;
    QString lineaRfc;
    QString logotipo;         // its name (and, before it was kept in the database, its file's)
    QByteArray datosLogotipo; // the picture kept with the issuer; empty: the pictures folder's file
};

// What a launcher reads of one stored document before it fills its layout.
struct DatosImpresion {
    double registros = 0; // lines of the document
    QString ruta;         // the series' output folder
    bool hayDocumento = false;
    QString sucursal;
    bool cancelada = false;
    QString pagare;
    QString promocion;
    QString servicio;
    QString cupon;
    QString garantia;
    QString nombreCliente;
    QString direccionCliente;
    QString coloniaCliente;
    int DRelacionados = 0;
    int DAduanales = 0;
    // The promissory note, when PAGARE is not empty.
    QString tasaPagare;
    QString plazoPagare;
    QString fechaPagare; // "dd de mmm"
    QString vencimientoPagare;
    int anioPagare = 0;
    QString importePagare; // TOTAL as "$ ###,##0.00"
    QString letra;         // the total in words; empty for a currency without a word
    EmisorImpresion emisor;
    QString lineaSucursal; // the branch's "CIUDAD, ESTADO"
    QString titulo;        // notes: "NOTA CREDITO", "NOTA CARGO" or "NOTA DESCTO"
    QString complemento;   // lease receipts: the word of the complement they carry ("INE", ...)
};

// Reads, for a lease receipt and in this order, the document's line count, its series' output
// folder, its header row, whether it has customs data, the promissory-note values, the amount in
// words, the issuer and the branch. The first missing piece ends the read with its error: no
// series row or no output folder, no issuer row, no document row, no branch row, no issue date or
// term for a promissory note, no total for a currency that has words. NULL texts read as empty.
platform::Result<DatosImpresion> LeeDatosImpresionFactura(platform::db::Db &db, const QString &serie,
                                                          int folio);

// The same for a payment receipt (PAGOS): `registros` counts its related documents, the name beside
// the company is the issuer's name without corporate regime, the promissory note's amount is the
// receipt's total, and there is no amount in words, customs flag or related-documents flag.
platform::Result<DatosImpresion> LeeDatosImpresionPago(platform::db::Db &db, const QString &serie, int folio);

// The same for a note of kind 1 (credit: NOTASCRED and DETNCRED), 2 (charge: NOTASCARGO and
// DETNCARGO) or 3 (discount: NOTASDESC and DETNDESC), with its title; the place of issue is that of
// branch "1" and no optional block is read. The currency is recognised with its letter case and
// outer blanks ignored: MXN or PESO MEXICANO, USD or DOLAR AMERICANO, EUR or EURO. Fails for any
// other kind and where this edition's schema lacks the note tables.
platform::Result<DatosImpresion> LeeDatosImpresionNota(platform::db::Db &db, const QString &serie, int folio,
                                                       int tipoNota);

// The issuer block from the issuer's row (VARSIS); fails when there is no row. The name beside the
// company is CONTRIBUYENTE, or Denominacion with `denominacion`; it is left out when it is the
// company's name.
platform::Result<EmisorImpresion> LeeEmisorImpresion(platform::db::Db &db, bool denominacion = false);

} // namespace printing
