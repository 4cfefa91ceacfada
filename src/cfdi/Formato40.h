#pragma once

#include "platform/text/Decimal.h"

#include <QString>

// The written forms of the values of a CFDI 4.0 document, shared by the original string and the
// XML so that both carry the same text.
namespace cfdi::formato {

inline const QString kImporteConcepto = QStringLiteral("#################0.000000");
inline const QString kTasa = QStringLiteral("##0.000000");
inline const QString kImporteLocal = QStringLiteral("####0.00");
inline const QString kTipoCambio = QStringLiteral("######0.000000");

// The amount mask of a currency: "#################0" and, for each decimal, one "0" after a
// point; no decimals for 0 or less.
QString mascaraImporte(int decimales);

// Amounts and quantities of the lines and their taxes: six decimals.
QString importeConcepto(const platform::Decimal &d);
// Rates and quotas: "##0.000000".
QString tasa(const platform::Decimal &d);
// Exchange rates (TipoCambio, TipoCambioP): six decimals whatever the currency's own, as the
// schema allows; a currency without decimals still has a rate below one.
QString tipoCambio(const platform::Decimal &d);
// Local taxes: "####0.00", rates included.
QString importeLocal(const platform::Decimal &d);
// Foreign trade's amounts in dollars: TipoCambioUSD "#########0.00####", TotalUSD two decimals,
// a good's ValorDolares two decimals in version 1.1 and up to four in 2.0, its
// ValorUnitarioAduana two decimals in 1.1 and up to six in 2.0.
QString tipoCambioUsd(const platform::Decimal &d);
QString totalUsd(const platform::Decimal &d);
QString valorDolares(const platform::Decimal &d, bool version20);
QString valorUnitarioAduana(const platform::Decimal &d, bool version20);
// A tax code as three digits ("2" and "002" give "002"); a code that is not a number stays as it is.
QString codigoImpuesto(const QString &codigo);

// XPath's normalize-space: blanks, tabs, carriage returns and line feeds removed at both ends and
// every run of them inside reduced to one blank. The published transformation applies it to
// every value of the original string.
QString normalizaEspacios(const QString &s);

} // namespace cfdi::formato
