#pragma once

#include "platform/Result.h"
#include "printing/ui/ReporteDocumento.h"
#include "printing/ui/SubReportes.h"

#include <QString>

#include <functional>
#include <memory>

namespace printing::ui {

class ArSubPagos;

// The printed CFDI 4.0 payment receipt (Pagos 2.0), and in the mode "preview" its twin under the
// title "VISTA PREVIA". The header is the CFDI 4.0 lease receipt's with the payment's title; the
// one concept line prints with its catalog keys; the payments complement (totals, then every
// payment with its taxes and the documents it settles, each with its own taxes) and the related
// CFDI print through sub-reports, which take no room when there is nothing to print; the seals,
// the stamp's string and the QR stand in the report footer.
class ArPago40 : public ReporteDocumento {
public:
    static platform::Result<std::unique_ptr<ArPago40>> crea(EntornoImpresion &entorno,
                                                            const QString &modo = {});
    ~ArPago40() override;

    void ReportHeader_Format();
    void Detail_Format();
    void GroupFooter2_Format();
    void GroupFooter1_Format();
    void PageFooter_Format();
    void ReportFooter_Format();

protected:
    platform::Status borraPreliminar() override;

private:
    using ReporteDocumento::ReporteDocumento;
    std::unique_ptr<ArSubPagos> m_subPagos;
};

// The CFDI 4.0 payment-receipt layout (or its twin of `modo`), ready for its launcher.
platform::Result<std::unique_ptr<ReporteDocumento>> CreaPago40(EntornoImpresion &entorno,
                                                               const QString &modo = {});

// The sub-reports of the payments complement. Each keeps its children and gives them their rows
// again for every row of its own, so nothing of one payment or document carries over to the next.
// A failed query is handed to `alFallar` (the receipt reports it when the report ends).
class SubReportePago : public SubReporte {
public:
    SubReportePago(platform::db::Db &db, std::unique_ptr<platform::report::Report> reporte)
        : SubReporte(db, std::move(reporte))
    {
    }
    std::function<void(const platform::Error &)> alFallar;

protected:
    platform::report::Control &ctl(const char *nombre);
    platform::report::Section &sec(const char *nombre);
    void falla(const platform::Error &e);
    // Puts `hijo` (created on first use from the stored layout `nombre`) into the placeholder with
    // the rows of `consulta`.
    template <class Hijo>
    void pon(const char *marcador, std::unique_ptr<Hijo> &hijo, const char *nombre, const Consulta &consulta);
    // The placeholder shows the child when the query has rows, and is emptied otherwise.
    template <class Hijo>
    void ponSiHay(const char *marcador, std::unique_ptr<Hijo> &hijo, const char *nombre,
                  const Consulta &consulta);
    // Code, " - " and the catalog's description; "" when the catalog lacks the code.
    QString descripcion(const char *catalogo, const QString &clave);

    // How one text box is filled from its column.
    struct Campo {
        const char *control;
        const char *columna;
        const char *mascara; // "" for none
        const char *nulo;    // the text of a NULL column
        const char *catalogo = nullptr;
    };
    void llena(std::initializer_list<Campo> campos);

private:
    platform::report::Control m_vacio;
    platform::report::Section m_seccionVacia;
};

class ArSubTotalesPagos;
class ArSubRecepcionPagos;
class ArSubListaImpuestos;

class ArSubPagos : public SubReportePago {
public:
    using SubReportePago::SubReportePago;
    ~ArSubPagos() override;
    void conecta();
    void GroupHeader1_Format();
    void Detail_Format();

private:
    std::unique_ptr<ArSubTotalesPagos> m_totales;
    std::unique_ptr<ArSubRecepcionPagos> m_recepcion;
};

// The eleven totals, those above zero packed one after another into a grid of three columns, the
// section as high as the rows they fill.
class ArSubTotalesPagos : public SubReportePago {
public:
    using SubReportePago::SubReportePago;
    void conecta();
    void Detail_Format();

private:
};

// Taxes side by side, the transferred on the left and the retained on the right: of a payment
// (ArSubImpuestosP) or of one document a payment settles (ArSubImpuestosDR).
class ArSubImpuestosPago : public SubReportePago {
public:
    using SubReportePago::SubReportePago;
    ~ArSubImpuestosPago() override;
    void conecta();
    void Detail_Format();

private:
    bool m_documento = false;
    std::unique_ptr<ArSubListaImpuestos> m_traslados;
    std::unique_ptr<ArSubListaImpuestos> m_retenciones;
};

// A list of the stored tax rows of a payment or a related document, by its layout's name
// (ArSubImpTrasP, ArSubImpRetP, ArSubImpTrasDR, ArSubImpRetDR): bases, rates and amounts with six
// decimals, the tax code and factor type as stored.
class ArSubListaImpuestos : public SubReportePago {
public:
    using SubReportePago::SubReportePago;
    void conecta();
    void Detail_Format();
};

class ArDocRelPagos40 : public SubReportePago {
public:
    using SubReportePago::SubReportePago;
    ~ArDocRelPagos40() override;
    void conecta();
    void Detail_Format();

private:
    std::unique_ptr<ArSubImpuestosPago> m_impuestos;
};

// One payment: its data, the bank frame only when the ordering account's RFC is given, its taxes
// and the documents it settles, the frames closing up under what shows.
class ArSubRecepcionPagos : public SubReportePago {
public:
    using SubReportePago::SubReportePago;
    ~ArSubRecepcionPagos() override;
    void conecta();
    void Detail_Format();

private:
    std::unique_ptr<ArSubImpuestosPago> m_impuestos;
    std::unique_ptr<ArDocRelPagos40> m_documentos;
};

} // namespace printing::ui
