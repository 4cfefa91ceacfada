/*
 * Builds a voucher report from its stored design and fills it in while its sections are formatted.
 * crea ties the section events to the handlers, and the two print functions then set the query and
 * the captions and hand the report to Muestra. During the run the detail handler adds up the
 * amounts that the totals handler prints.
 */
#include "printing/ui/rpPoliza.h"

#include "printing/Polizas.h"
#include "printing/TextosImpresion.h"

namespace printing::ui {

using platform::Decimal;

platform::Result<std::unique_ptr<rpPoliza>> rpPoliza::crea(EntornoImpresion &entorno, const QString &nombre)
{
    auto diseno = CargaDiseno(nombre);
    if (!diseno)
        return diseno.error();
    std::unique_ptr<rpPoliza> r(new rpPoliza(entorno, std::move(*diseno)));
    const bool general = nombre == QLatin1String("rpPolizagral");
    r->m_general = general;
    // The handlers hold the bare pointer, which stays valid when the unique_ptr is moved to the
    // caller, since the report itself stays where it is on the heap.
    r->sec("Detail").onFormat = [p = r.get()] { p->Detail_Format(); };
    r->sec(general ? "totalserie" : "ReportFooter").onFormat = [p = r.get()] { p->Totales_Format(); };
    if (general)
        r->sec("serie").onFormat = [p = r.get()] { p->serie_Format(); };
    r->MustStateOpen = true;
    return r;
}

void rpPoliza::Detail_Format()
{
    const auto &f = m_reporte->fields();
    ctl("Field1").left = f.decimal(QStringLiteral("TIPO")) == Decimal(1) ? 360 : 1200;
    // A NULL amount is an empty cell and adds nothing.
    if (!f.isNull(QStringLiteral("CARGO")))
        m_cargo += f.decimal(QStringLiteral("CARGO"));
    if (!f.isNull(QStringLiteral("ABONO")))
        m_abono += f.decimal(QStringLiteral("ABONO"));
    // Counts every row of the run, those without amounts too; serie_Format leaves it alone because
    // Totales_Format compares it with the row count of the whole report.
    ++m_lineas;
}

void rpPoliza::titulos(const QString &llave, const QString &fecha)
{
    ctl("Label1").text = QStringLiteral("POLIZA FOLIO ") + llave;
    ctl("Label3").text = fecha;
    ctl("Label8").text = QStringLiteral("POLIZA DE DOCUMENTO ") + llave;
}

// Field7 carries the voucher's key here, while in the single voucher it holds the printing time;
// that layout does not get this handler.
void rpPoliza::serie_Format()
{
    titulos(ctl("Field7").text, ctl("Field8").text);
    m_cargo = Decimal(0);
    m_abono = Decimal(0);
}

// With vouchers of 4, 2 and 5 rows m_lineas stands at 4, 6 and 11 here, so only the third one
// switches the break off.
void rpPoliza::Totales_Format()
{
    // The last voucher's page break would leave an empty page behind.
    if (m_general && m_lineas == m_reporte->rowCount())
        ctl("PageBreak1").enabled = false;
    ctl("Field5").text = m_cargo.format(QStringLiteral("$#,##0.00"));
    ctl("Field6").text = m_abono.format(QStringLiteral("$#,##0.00"));
}

void rpPoliza::ActiveReport_ReportStart()
{
    m_lineas = 0;
    m_cargo = Decimal(0);
    m_abono = Decimal(0);
    ReporteDocumento::ActiveReport_ReportStart();
}

void rpPoliza::ActiveReport_ReportEnd()
{
    if (m_reporte->rowCount() == 0)
        m_e.sink.info(QStringLiteral("VARNEL"), QStringLiteral("No existe información"));
    ReporteDocumento::ActiveReport_ReportEnd();
}

platform::Status ImprimePoliza(EntornoImpresion &e, const QString &serie, int folio)
{
    auto r = rpPoliza::crea(e, QStringLiteral("rpPoliza"));
    if (!r)
        return r.error();
    (*r)->setConsulta(ConsultaPoliza(serie, folio));
    (*r)->ctl("Label1").text = QStringLiteral("POLIZA DE INGRESOS");
    (*r)->ctl("Label2").text = QStringLiteral("POLIZA FOLIO ") + serie.trimmed() + QString::number(folio);
    (*r)->ctl("Field7").text = QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
    (*r)->ctl("Label8").text =
        QStringLiteral("POLIZA DE DOCUMENTO ") + serie.trimmed() + QString::number(folio);
    return Muestra(std::move(*r), e);
}

// The month is padded to two digits: 3 and 2024 print as 03/2024.
platform::Status ImprimePolizasDelMes(EntornoImpresion &e, int mes, int anio)
{
    auto r = rpPoliza::crea(e, QStringLiteral("rpPolizagral"));
    if (!r)
        return r.error();
    (*r)->setConsulta(ConsultaPolizaGeneral(mes, anio));
    (*r)->ctl("Label2").text =
        QStringLiteral("POLIZAS DE INGRESOS %1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(anio);
    return Muestra(std::move(*r), e);
}

} // namespace printing::ui
