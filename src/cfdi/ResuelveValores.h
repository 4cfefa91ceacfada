#pragma once

#include "cfdi/Comprobante.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "platform/text/Decimal.h"

#include <QString>

#include <optional>

namespace cfdi {

// The header values of a document settled once before anything of it is written: its codes
// checked against the SAT catalogs (the value carried is the catalog's), the place of issue, the
// amount mask of the currency and the receiver's values as captured.
struct ValoresComprobante {
    QString lugarExpedicion;
    QString formaPago;         // empty when the code is not in CAT_FORMAPAGO
    QString moneda;            // the catalog's code, or the stored one trimmed when it is not there
    QString mascaraImporte;    // empty for a currency that is not in CAT_MONEDA
    QString tipoDeComprobante; // empty when the code is not in CAT_TIPODECOMPROBANTE
    QString metodoPago;        // the catalog's code, or the stored one trimmed
    QString condicionesDePago; // "CONTADO" or "CREDITO"; empty for "T" and "P"
    QString confirmacion;
    QString regimenEmisor; // the catalog's code, or the stored one trimmed
    int compRelacionados = 0;
    QString complemento; // HONORARIOS.COMPLEMENTO as stored
    platform::Decimal totalImpuestosRetenidos;
    platform::Decimal totalImpuestosTrasladados;
    QString exportacion; // the catalog's code, or the stored text as it is

    // The receiver as captured (NULL read as empty).
    QString rfc;
    QString nombre;
    QString cp;
    QString numRegIdTrib;
    QString residenciaFiscal;
    QString regimenFiscalReceptor;
    QString usoCFDI;

    // RFC "XAXX010101000" and name "PUBLICO EN GENERAL" as a person reads them (see
    // EsPublicoEnGeneral).
    bool publicoEnGeneral = false;

    bool esTrasladoOPago() const
    {
        return tipoDeComprobante == QLatin1String("T") || tipoDeComprobante == QLatin1String("P");
    }
};

inline const QString kRfcPublicoGeneral = QStringLiteral("XAXX010101000");
inline const QString kRfcExtranjero = QStringLiteral("XEXX010101000");
inline const QString kNombrePublicoGeneral = QStringLiteral("PUBLICO EN GENERAL");

// A receiver of the public in general, whose document is a global receipt: the generic RFC
// (blanks around it and letter case aside) and the name "PUBLICO EN GENERAL" whatever its letter
// case, accents and surrounding blanks ("Público en General" is one).
bool EsPublicoEnGeneral(const QString &rfc, const QString &nombre);

// The receiver node as both writers give it: RFC and name upper-cased and cleaned (the public in
// general always named "PUBLICO EN GENERAL"); the generic RFCs take the place of issue as their
// fiscal address and regime 616; residence and tax registry only for a foreign-trade document
// that has both; use S01 for a global receipt and for any other generic receiver of a document
// that is not a payment receipt.
Receptor resuelveReceptor(const ValoresComprobante &v);

// Settles the values from the document's header row (HONORARIOS). Fails on a database error
// and when the currency found in CAT_MONEDA has no DECIMALES.
platform::Result<ValoresComprobante> ResuelveValoresComprobante(platform::db::Db &db,
                                                                const platform::db::Row &encabezado);

// The code of a SAT catalog as the catalog holds it (trimmed), for a stored value: found as
// SQL Server's default collation finds it (letter case and trailing blanks do not count).
// Nothing when the catalog has no such row. Table and column come from the code, never from input.
platform::Result<std::optional<QString>> claveCatalogo(platform::db::Db &db, const QString &tabla,
                                                       const QString &columna, const QString &valor);

} // namespace cfdi
