/*
 * Loads stored layouts into child reports and binds one query's rows to them whenever the parent
 * asks. The related-documents child also hooks its Detail section, so each row's fiscal folio is
 * looked up in the database to fill in its series and folio. A failed load comes back as the
 * Result's error, while a failed row look-up goes to alFallar, because the format event returns
 * nothing.
 */
#include "printing/ui/SubReportes.h"

#include "printing/ConsultasReporte.h"
#include "printing/ui/EntornoImpresion.h"

namespace printing::ui {

using platform::report::Report;

SubReporte::SubReporte(platform::db::Db &db, std::unique_ptr<Report> reporte)
    : m_db(db), m_reporte(std::move(reporte))
{
}

platform::Result<std::unique_ptr<SubReporte>> SubReporte::crea(const QString &nombre, platform::db::Db &db)
{
    auto r = CargaDiseno(nombre);
    if (!r)
        return r.error();
    // The constructor is protected, so std::make_unique could not call it.
    return std::unique_ptr<SubReporte>(new SubReporte(db, std::move(*r)));
}

void SubReporte::asigna(const Consulta &consulta)
{
    m_consulta = consulta;
    m_reporte->setDataSource(platform::report::sqlSource(m_db, consulta.sql, consulta.params));
}

platform::Result<std::unique_ptr<ArDocRelacionados>> ArDocRelacionados::crea(platform::db::Db &db)
{
    auto r = CargaDiseno(QStringLiteral("ArDocRelacionados"));
    if (!r)
        return r.error();
    std::unique_ptr<ArDocRelacionados> d(new ArDocRelacionados(db, std::move(*r)));
    // The raw pointer avoids an ownership cycle: d owns the report whose section holds this
    // handler.
    if (auto *detalle = d->m_reporte->section(QStringLiteral("Detail")))
        detalle->onFormat = [p = d.get()] { p->Detail_Format(); };
    return d;
}

void ArDocRelacionados::Detail_Format()
{
    auto *serie = m_reporte->control(QStringLiteral("fldSerie"));
    auto *folio = m_reporte->control(QStringLiteral("fldFolio"));
    auto *uuid = m_reporte->control(QStringLiteral("fldUUID"));
    if (!serie || !folio || !uuid)
        return;
    const auto doc = DocumentoPorUUID(m_db, uuid->text);
    if (!doc) {
        if (alFallar)
            alFallar(doc.error());
        return;
    }
    // A document issued elsewhere has no series and folio here: print none rather than the
    // design texts or the previous row's.
    serie->text = *doc ? (*doc)->serie : QString();
    folio->text = *doc ? (*doc)->folio : QString();
}

} // namespace printing::ui
