#pragma once

#include "platform/Result.h"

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
    QString logotipo; // file name in the pictures folder
};

// What the lease-receipt launcher reads of one stored document before it fills its layout.
struct DatosImpresionFactura {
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
};

// Reads, in this order, the document's line count, its series' output folder, its header row,
// whether it has customs data, the promissory-note values, the amount in words, the issuer and
// the branch. The first missing piece ends the read with its error: no series row or no output
// folder, no issuer row, no document row, no branch row, no issue date or term for a promissory
// note, no total for a currency that has words. NULL texts read as empty.
platform::Result<DatosImpresionFactura> LeeDatosImpresionFactura(platform::db::Db &db, const QString &serie,
                                                                 int folio);

// The issuer block from the issuer's row (VARSIS); fails when there is no row.
platform::Result<EmisorImpresion> LeeEmisorImpresion(platform::db::Db &db);

} // namespace printing
