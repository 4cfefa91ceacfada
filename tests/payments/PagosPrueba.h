/*
 * The fixture stacks on BaseCfdi40: the base SetUp runs first, and the payment rows are added only
 * if it neither failed nor skipped. Tests then call facturaTimbrada for the invoices to pay, which
 * go to series A, and take encabezadoPago, sesion and sink ready made. They count what was written
 * through cuenta, which looks only at series P, so the invoices being paid never enter its result.
 */
#pragma once

// A database with the whole schema, the issuer, series "A" of lease receipts and series "P" of
// payment receipts with the test CSD, and builders of stamped lease receipts to be paid.

#include "cfdi/BaseCfdi40.h"
#include "payments/ReciboPago.h"
#include "platform/MessageSink.h"
#include "platform/db/Db.h"
#include "support/Literales.h"

#include <QDir>
#include <QFileInfo>

namespace pruebapagos {

using testsupport::t;

using testsupport::d;

// The folio fills the last group, padded to twelve digits: folio 7 ends in 000000000007. One folio
// gives one UUID, so a test can name an invoice's UUID without reading it back.
inline QString uuidFactura(int folio)
{
    return QStringLiteral("6F1A2B3C-0000-4000-8000-%1").arg(folio, 12, 10, QLatin1Char('0'));
}

class BasePagos : public pruebacfdi::BaseCfdi40 {
public:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        // A fatal failure or a skip in the base returns only from the base's own SetUp, so it has
        // to be asked for here before more SQL runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QDir().mkpath(carpetaPagos()));
        ejecuta(
            QStringLiteral("INSERT INTO CLAFIEL (serie, TIPO_DOCUMENTO, SUCURSAL, CERTIFICADO, archivo, "
                           "archivocer, clave, ruta, DATOSLLAVE, DATOSCER) VALUES ('P', 'Pagos', 'MATRIZ', "
                           "'30001000000500003416', ?, ?, ?, ?, ?, ?)"),
            {QFileInfo(pruebacfdi::llavePrueba()).fileName(),
             QFileInfo(pruebacfdi::certificadoPrueba()).fileName(),
             platform::text::CodificaBase64(pruebacfdi::kContrasenaPrueba),
             QString(carpetaPagos() + QLatin1Char('/')),
             pruebacfdi::contenidoPrueba(pruebacfdi::llavePrueba()),
             pruebacfdi::contenidoPrueba(pruebacfdi::certificadoPrueba())});
        ejecuta(QStringLiteral("INSERT INTO CAT_USOCFDI (C_USOCFDI) VALUES ('CP01')"));
        // The branch names both series; a stamped receipt's QR tells its kind by them.
        ejecuta(QStringLiteral("UPDATE SUCURSALES SET SERIEFACTURA = 'A', SERIEPAGO = 'P'"));
    }
    QString carpetaPagos() const { return carpeta.path() + QStringLiteral("/pagos"); }

    // A stamped lease receipt to be paid in parts (PPD), with IVA 16 % over `base`.
    void facturaTimbrada(int folio, const char *base, const QVariantMap &cambios = {})
    {
        const platform::Decimal b = d(base);
        QVariantMap h{{QStringLiteral("METODOPAGO"), t("PPD")},
                      {QStringLiteral("FORMAPAGO"), t("99")},
                      {QStringLiteral("SUBTOTAL"), b.toString()},
                      {QStringLiteral("TOTAL"), (b + b * d("0.16")).toString()},
                      {QStringLiteral("TOTALIMPUESTOSTRASLADADOS"), (b * d("0.16")).toString()},
                      {QStringLiteral("CANCELADA"), 0}};
        // Changes replace or add header columns only. The line and its tax still come from `base`,
        // so with 1000 they keep 1000 and 160 even if a test sets another SUBTOTAL.
        for (auto it = cambios.begin(); it != cambios.end(); ++it)
            h.insert(it.key(), it.value());
        encabezado(folio, h);
        linea(folio, 1,
              {{QStringLiteral("PRECIO"), b.toString()}, {QStringLiteral("IMPORTE"), b.toString()}});
        impuesto(folio, 1, "Traslado", "002", "Tasa", b.toString(), pruebacfdi::dec("0.16"),
                 (b * d("0.16")).toString());
        ejecuta(
            QStringLiteral("INSERT INTO DATOSELECTRONICA (FOLIO, SERIE, CADENAORIG, SELLO, UUID, TIMBRADO) "
                           "VALUES (?, 'A', '||x||', 'c2VsbG8=', ?, '<tfd/>')"),
            {folio, uuidFactura(folio)});
    }

    payments::EncabezadoPago encabezadoPago() const
    {
        payments::EncabezadoPago e;
        e.sucursal = t("MATRIZ");
        e.serie = t("P");
        e.nombre = t("UNIVERSIDAD ROBOTICA ESPAÑOLA");
        e.cp = t("86991");
        e.rfc = t("URE180429TM6");
        e.lugarExpedicion = t("06600");
        e.regimen = t("601");
        e.regimenFiscalReceptor = t("601");
        return e;
    }

    int cuenta(const char *tabla, int folio)
    {
        // The table name goes into the SQL text because a placeholder can only stand for a value.
        // Pass a fixed name of a table that has SERIE and FOLIO.
        return valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SERIE = 'P' AND FOLIO = ?")
                         .arg(QString::fromLatin1(tabla)),
                     {folio})
            .toInt();
    }

    cfdi::Sesion sesion{t("ADMIN"), t("CAJA1")};
    platform::RecordingSink sink;
};

} // namespace pruebapagos
