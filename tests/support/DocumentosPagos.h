#pragma once

// Payment receipts in the document browser: the database of payments (payments/PagosPrueba.h)
// with a stamped lease receipt A1 of 1000 to pay and a provider on file, the browser's
// workstation with ADMIN signed in, a payment receipt to A1 saved as the payment form saves it,
// and the browser opened on the payment receipts, stamping at a provider's double. Header-only,
// for the binaries that link documents.

#include "cfdi/TimbradoPrueba.h"
#include "documents/ui/frmDocumentos.h"
#include "payments/PagosPrueba.h"
#include "support/ContextoForma.h"
#include "support/ProveedorDoble.h"

#include <QComboBox>
#include <QDate>
#include <QTableWidget>

#include <functional>
#include <memory>

namespace testsupport {

// The browser at the workstation `ctx`, its only branch chosen and the kind at `tipo` of its list
// (0 lease receipts, 1 payment receipts), searched.
inline std::unique_ptr<documents::ui::frmDocumentos>
abreDocumentos(shell::Contexto &ctx, documents::ui::EntornoDocumentos e, int tipo)
{
    auto f = std::make_unique<documents::ui::frmDocumentos>(ctx, std::move(e));
    f->carga();
    hijo<QComboBox>(f.get(), "cmbSucursal")->setCurrentIndex(0);
    f->cmbSucursal_Click();
    hijo<QComboBox>(f.get(), "cmbDocumento")->setCurrentIndex(tipo);
    f->cmbDocumento_Click();
    f->cmdbuscar_Click();
    return f;
}

// The browser at a workstation of its own where ADMIN signed in, its files in `carpeta`, on the
// lease receipts: where a person goes to make the files a stamp left missing.
struct NavegadorRecibos {
    NavegadorRecibos(platform::RecordingSink &sink, const ScratchDb &base, const QString &carpeta)
        : estacion(sink, base, t("ADMIN"))
    {
        estacion.ctx->RFCContribuyente = t("EKU9003173C9");
        documents::ui::EntornoDocumentos e;
        e.carpetaPrograma = carpeta;
        e.xml.carpeta = carpeta;
        forma = abreDocumentos(*estacion.ctx, std::move(e), 0);
    }

    ContextoForma estacion;
    std::unique_ptr<documents::ui::frmDocumentos> forma;
};

class BaseDocumentosPagos : public pruebapagos::BasePagos {
protected:
    void SetUp() override
    {
        BasePagos::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        facturaTimbrada(1, "1000");
        ejecuta(t("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (2, 'DFACTURE', 'urn:d', "
                  "'https://d.example/post')"));
        estacion = std::make_unique<ContextoForma>(sink, scratch(), t("ADMIN"));
        estacion->ctx->RFCContribuyente = t("EKU9003173C9");
    }

    // A payment of today by transfer, before its documents.
    static payments::PagoCapturado pagoDeHoy()
    {
        payments::PagoCapturado p;
        p.controlRP = 1;
        p.fechaPago = QDate::currentDate();
        p.formaDePagoP = t("03");
        return p;
    }

    // The receipt of `p` paying 580 of A1, as the payment form captures it.
    payments::ReciboPagoCaptura reciboPago(payments::PagoCapturado p)
    {
        payments::ReciboPagoCaptura r;
        r.encabezado = encabezadoPago();
        auto f = payments::buscaFactura(db(), t("A"), 1);
        EXPECT_TRUE(f.ok() && f->has_value());
        auto doc = payments::documentoDeFactura(db(), **f, {p}, 1, pruebapagos::d("580"));
        EXPECT_TRUE(doc.ok());
        p.documentos << *doc;
        p.monto = payments::calculaMontoPago(p).value();
        r.pagos = {p};
        return r;
    }

    // The receipt of `p` paying 580 of A1, saved and sealed as the payment form saves it; its folio,
    // 0 when it was not saved.
    int guardaPago(payments::PagoCapturado p)
    {
        const payments::ReciboPagoCaptura r = reciboPago(std::move(p));
        auto folio = payments::GuardaReciboPago(db(), sink, r, sesion, {carpeta.path(), nullptr});
        EXPECT_TRUE(folio.ok()) << (folio ? std::string() : folio.error().text().toStdString());
        return folio.valueOr(0);
    }

    // The browser on the payment receipts of the branch, stamping at a provider that answers with
    // `uuid` over the receipt's seal; "Guardar como" answers with `guardarComo` of the name it
    // proposes.
    std::unique_ptr<documents::ui::frmDocumentos> abre(const QString &uuid,
                                                       std::function<QString(const QString &)> guardarComo)
    {
        documents::ui::EntornoDocumentos e;
        e.carpetaPrograma = carpeta.path();
        e.xml.carpeta = carpeta.path();
        e.leePagos20 = payments::leePagos20;
        const pac::ClienteTimbrado c = timbraSobreSello(db(), uuid, [this](const pac::SolicitudTimbrado &s) {
            ++solicitudes;
            solicitado = pruebacfdi::leeArchivo(s.ruta);
        });
        e.clientes = pac::ClientesTimbrado{c, c, c};
        e.guardarComo = std::move(guardarComo);
        return abreDocumentos(*estacion->ctx, std::move(e), 1);
    }

    std::unique_ptr<ContextoForma> estacion;
    // What the provider was asked: how many times, and the last file it got.
    int solicitudes = 0;
    QByteArray solicitado;
};

} // namespace testsupport
