#pragma once

#include "platform/Result.h"
#include "platform/report/Report.h"
#include "printing/ConsultaImpresion.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform::db {
class Db;
}

namespace printing::ui {

// A child report of the printed documents: a stored layout without events of its own, given the
// rows of one query each time its parent puts it in a placeholder.
class SubReporte {
public:
    virtual ~SubReporte() = default;
    // `nombre`: ArImpuestosPartida, ArDatosAduanales, ArCuentaPredial or ArIEDU.
    static platform::Result<std::unique_ptr<SubReporte>> crea(const QString &nombre, platform::db::Db &db);

    platform::report::Report &reporte() { return *m_reporte; }
    // The data control: the rows of this query, read when the parent prints it.
    void asigna(const Consulta &consulta);
    const Consulta &consulta() const { return m_consulta; }

protected:
    SubReporte(platform::db::Db &db, std::unique_ptr<platform::report::Report> reporte);
    platform::db::Db &m_db;
    std::unique_ptr<platform::report::Report> m_reporte;
    Consulta m_consulta;
};

// The related documents of a document: for each one its series and folio when this system
// issued it (looked up by its fiscal folio), its relation type and its fiscal folio.
class ArDocRelacionados : public SubReporte {
public:
    static platform::Result<std::unique_ptr<ArDocRelacionados>> crea(platform::db::Db &db);
    // Told when the look-up of a row fails.
    std::function<void(const platform::Error &)> alFallar;

private:
    using SubReporte::SubReporte;
    void Detail_Format();
};

} // namespace printing::ui
