#pragma once

#include "platform/Result.h"
#include "platform/report/Data.h"

#include <QString>
#include <QVariantList>

namespace platform::db {
class Db;
}

namespace printing {

// A statement with its bound values, as the layouts' data sources and the document browser run it.
struct Consulta {
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The print query of a stored CFDI 4.0 document: one row per line (ordered by PARTIDA; a payment
// receipt repeats each line for every payment) carrying the header, the electronic data, the
// branch and, for payment receipts, the payment. CADENATIMBRE is the stamp's original string
// "||1.1|UUID|FECHATIMBRADO|RfcProvCertif|SELLO|CERTIFICADOSAT||", NULL when a part of it is;
// the first of the two ADDENDA columns is always empty, so a look-up by name finds "".
// Only the header tables "HONORARIOS" (with "DETHONORARIOS") and "PAGOS" (with "DETPAGOS") are
// known, spelt exactly; any other gives an empty Consulta. The stamp's RfcProvCertif is read
// from the stored stamp and bound as a value.
Consulta ConsultaImpresion(platform::db::Db &db, const QString &serie, int folio,
                           const QString &tablaEncabezado, const QString &tablaDetalle);

// The print query of the CFDI 4.0 payment-receipt layout: the payment-receipt form above reduced to
// one row (in no particular order), with the payment's key CONTROL_RP as well.
Consulta ConsultaImpresionPago40(platform::db::Db &db, const QString &serie, int folio);

// The print query of a lease receipt stamped as CFDI 3.3, before its catalog filter.
Consulta ConsultaImpresion33(platform::db::Db &db, const QString &serie, int folio);

// The rows of the CFDI 3.3 print query that keep their catalog texts: a line whose unit name or
// product description, or a document whose use, regime, payment method, payment form or currency
// description, is not in its SAT catalog (compared without regard to accents, letter case and
// trailing blanks) prints no row.
platform::Result<platform::report::DataSet> LeeImpresion33(platform::db::Db &db, const QString &serie,
                                                           int folio);

// LeeImpresion33's rows with the electoral complement's five values of the document's first
// REGINE row: an empty committee, federal entity or scope reads "-", an empty accounting id the
// IDCONTABILIDAD; NULL stays NULL, and a document without a row gets NULLs.
platform::Result<platform::report::DataSet> LeeImpresion33INE(platform::db::Db &db, const QString &serie,
                                                              int folio);

// Text compared as the CFDI 3.3 catalogs were: accents and letter case ignored, trailing blanks too.
QString TextoSinAcentos(const QString &texto);

} // namespace printing
