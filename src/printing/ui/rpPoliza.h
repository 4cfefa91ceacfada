#pragma once

#include "platform/Result.h"
#include "platform/text/Decimal.h"
#include "printing/ui/ReporteDocumento.h"

#include <memory>

namespace printing::ui {

// The accounting vouchers of lease receipts: "rpPoliza" prints one receipt's voucher,
// "rpPolizagral" the vouchers of a month, each on its page with its own totals. A credit entry's
// concept prints indented under the debit entries; the totals of the debit and credit columns close
// each voucher; in the month's vouchers the headings print with their voucher (at the top of its
// page), so a page never carries the voucher before it. With no rows the operator is told "No existe
// información".
class rpPoliza : public ReporteDocumento {
public:
    // `nombre`: "rpPoliza" or "rpPolizagral".
    static platform::Result<std::unique_ptr<rpPoliza>> crea(EntornoImpresion &entorno, const QString &nombre);

    void Detail_Format();
    void serie_Format();
    void Totales_Format();
    void ActiveReport_ReportStart() override;
    void ActiveReport_ReportEnd() override;

private:
    using ReporteDocumento::ReporteDocumento;
    void titulos(const QString &llave, const QString &fecha);
    platform::Decimal m_cargo;
    platform::Decimal m_abono;
    bool m_general = false;
    int m_lineas = 0;
};

// The voucher of one receipt, or of every receipt of a month, shown in its viewer. The captions no
// rule gives (the titles of the single voucher) are the receipt's.
platform::Status ImprimePoliza(EntornoImpresion &entorno, const QString &serie, int folio);
platform::Status ImprimePolizasDelMes(EntornoImpresion &entorno, int mes, int anio);

} // namespace printing::ui
