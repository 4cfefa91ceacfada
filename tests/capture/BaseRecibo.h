#pragma once

// What the tests that save, stamp and print lease receipts share on the CFDI 4.0 database: the tax
// names the capture writes, the receipt's header (support/ReciboPrueba.h), the issuer's logo and
// a provider row for those that print, and, for those that generate a receipt without the form,
// the capture, the printing and provider environments and a provider double that stamps.

#include "capture/GeneraRecibo.h"
#include "cfdi/BaseCfdi40.h"
#include "cfdi/TimbradoPrueba.h"
#include "pac/TimbreFiscal.h"
#include "printing/ui/EntornoImpresion.h"
#include "support/LogoPrueba.h"
#include "support/ReciboPrueba.h"

#include <QDir>

#include <memory>

namespace pruebarecibo {

inline const cfdi::Sesion kSesion{QStringLiteral("CAJA1"), QStringLiteral("EQUIPO1")};

// The database with the catalog names of the taxes the capture writes in words ("ISR", "IVA").
class BaseRecibo : public pruebacfdi::BaseCfdi40 {
protected:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(QStringLiteral("UPDATE CAT_IMPUESTO SET DESCRIPCION = 'ISR' WHERE C_IMPUESTO = '001'"));
        ejecuta(QStringLiteral("UPDATE CAT_IMPUESTO SET DESCRIPCION = 'IVA' WHERE C_IMPUESTO = '002'"));
    }

    // The issuer's logo in the program's pictures folder and a second provider, for the tests that
    // stamp and print.
    void paraImprimir()
    {
        ejecuta(QStringLiteral("UPDATE VARSIS SET LOGOTIPO = 'logo.png'"));
        ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (2, 'DFACTURE', 'urn:d', "
                               "'https://d.example/post')"));
        ASSERT_TRUE(testsupport::guardaLogoPrueba(carpeta.path()));
    }
};

// A receipt generated without the form: its capture, the printing and provider environments, and
// a provider that answers with `uuid`.
class BaseGeneracion : public BaseRecibo {
protected:
    void SetUp() override
    {
        BaseRecibo::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        partidas = std::make_unique<capture::PartidasCaptura>(db(), kSesion.usuario);
        impresion = std::make_unique<printing::ui::EntornoImpresion>(db(), sink);
        impresion->carpetaPrograma = carpeta.path();
        entornoPac = std::make_unique<pac::EntornoPac>(pac::EntornoPac{
            db(), sink, config, estado, QStringLiteral("EKU9003173C9"), nullptr, nullptr, nullptr});
    }

    // A provider that answers: it stores a stamp with `uuid` over the document's seal, as the
    // clients do.
    pac::ClienteTimbrado responde(const QString &uuid)
    {
        return [this, uuid](pac::EntornoPac &e, const pac::SolicitudTimbrado &s) {
            const QString sello =
                valor(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                      {s.serie, s.folio})
                    .toString();
            const QString timbre = pruebacfdi::timbreFiscal(uuid, sello);
            e.estado.EstatusHttpPAC = QStringLiteral("200");
            return pac::GuardaTimbre(e, s.serie, s.folio, s.ruta, timbre, pac::LeeTimbre(timbre), false);
        };
    }

    capture::EntornoGeneracion entorno(const pac::ClienteTimbrado &cliente)
    {
        return capture::EntornoGeneracion{*entornoPac,      *impresion,
                                          kSesion,          {carpeta.path(), nullptr},
                                          {carpeta.path()}, pac::ClientesTimbrado{cliente, cliente, cliente}};
    }

    QString cadena(int folio)
    {
        return valor(
                   QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"),
                   {folio})
            .toString();
    }

    platform::RecordingSink sink;
    pac::ConfiguracionPac config;
    pac::EstadoPac estado;
    std::unique_ptr<capture::PartidasCaptura> partidas;
    std::unique_ptr<printing::ui::EntornoImpresion> impresion;
    std::unique_ptr<pac::EntornoPac> entornoPac;
};

} // namespace pruebarecibo
