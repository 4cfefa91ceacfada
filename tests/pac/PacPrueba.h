/*
 * Ties one receipt's file, table rows and expected stamp together, so that a PAC test can run a
 * client and compare stored columns with known values. The free functions build the pre-stamp XML,
 * its stamped form and the text its QR image must hold; BasePac writes the same series, folio and
 * RFCs into the tables and a temporary folder. Its SetUp has to finish before a test uses
 * `entorno`, which is built from the fixture's own sink, configuration and state. Tests then
 * adjust `config`, call a client or the dispatch, and read the outcome through columna and
 * qrGuardado.
 */
#pragma once

// A database with the program's schema and one lease receipt (series A, folio 12) saved and
// sealed but not stamped, its pre-stamp file, and the PAC environment pointed at loopback
// doubles.

#include "fakes/LoopbackServer.h"
#include "fakes/PacDobles.h"
#include "pac/EntornoPac.h"
#include "schema/Esquema.h"
#include "support/BaseEsquema.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pruebapac {

// XmlPrevio writes the same series and folio as literals, so a change here needs one there and in
// DocumentoTimbrado's search text.
inline const QString kSerie = QStringLiteral("A");
inline const int kFolio = 12;
inline const QString kUUID = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");

// A pre-stamp file that the tax authority's schema accepts, with CR LF between lines and a
// UTF-8 "Ñ"; the RFCs are given unescaped.
inline QByteArray XmlPrevio(const QString &rfcEmisor = QStringLiteral("EKU9003173C9"),
                            const QString &rfcReceptor = QStringLiteral("XAXX010101000"))
{
    // Takes its argument by value because replace works in place. The ampersand is the one markup
    // character an RFC can hold; a quote or an angle bracket would still break the attribute.
    const auto escapa = [](QString t) {
        return t.replace(QLatin1Char('&'), QStringLiteral("&amp;")).toUtf8();
    };
    // Starts with the three-byte UTF-8 mark. Further down, the literal is split after \x91 because
    // a hexadecimal escape takes every hex digit that follows, and the A of PEÑA would be read as
    // part of it.
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 "
           "http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd\" Version=\"4.0\" Serie=\"A\" "
           "Folio=\"12\" Fecha=\"2024-03-05T10:20:30\" Sello=\"" +
           fakes::SelloFalso('d').toLatin1() +
           "\" FormaPago=\"03\" NoCertificado=\"30001000000500003416\" Certificado=\"MIIB\" "
           "SubTotal=\"1000.43\" Moneda=\"MXN\" Total=\"1160.50\" TipoDeComprobante=\"I\" "
           "Exportacion=\"01\" MetodoPago=\"PUE\" LugarExpedicion=\"06600\">\r\n"
           "\t<cfdi:Emisor Rfc=\"" +
           escapa(rfcEmisor) +
           "\" Nombre=\"ESCUELA KEMPER URGATE\" RegimenFiscal=\"601\"/>\r\n"
           "\t<cfdi:Receptor Rfc=\"" +
           escapa(rfcReceptor) +
           "\" Nombre=\"PE\xC3\x91"
           "A\" DomicilioFiscalReceptor=\"06600\" RegimenFiscalReceptor=\"616\" UsoCFDI=\"S01\"/>\r\n"
           "\t<cfdi:Conceptos>\r\n"
           "\t\t<cfdi:Concepto ClaveProdServ=\"80131500\" Cantidad=\"1\" ClaveUnidad=\"E48\" "
           "Descripcion=\"Renta.\" ValorUnitario=\"1160.50\" Importe=\"1160.50\" ObjetoImp=\"01\"/>\r\n"
           "\t</cfdi:Conceptos>\r\n"
           "</cfdi:Comprobante>\r\n";
}
// SetUp writes these bytes to disk, and tests that need a refused document alter a copy of them.
inline const QByteArray kXmlPrevio = XmlPrevio();

// The fixture's document as a PAC returns it stamped, without the byte-order mark: the pre-stamp
// file with `timbre` in its cfdi:Complemento and the series, folio and issuer's RFC given.
inline QByteArray DocumentoTimbrado(const fakes::DatosTimbre &timbre = {}, const QByteArray &serie = "A",
                                    const QByteArray &folio = "12",
                                    const QString &rfcEmisor = QStringLiteral("EKU9003173C9"))
{
    QByteArray d = XmlPrevio(rfcEmisor).mid(3);
    const QByteArray numeracion = "Serie=\"" + serie + "\" Folio=\"" + folio + "\"";
    const QByteArray complemento = "\t<cfdi:Complemento>" + fakes::TimbreFalso(timbre).toUtf8() +
                                   "</cfdi:Complemento>\r\n</cfdi:Comprobante>";
    // QByteArray::replace does nothing when the text is not found, so both search texts must stay
    // identical to what XmlPrevio writes.
    d.replace("Serie=\"A\" Folio=\"12\"", numeracion);
    // The replacement ends with the closing tag it takes the place of, which makes the complement
    // the last child of the root.
    d.replace("</cfdi:Comprobante>", complemento);
    return d;
}

// Decodes the QR symbols of an image file with zbarimg; the text of the first one.
inline QString DecodificaQR(const QString &archivo)
{
    QProcess p;
    // With --raw the symbol's text comes without its type prefix, and -q leaves out the
    // statistics.
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), archivo});
    // Also false when zbarimg could not be started, so a machine without it gives this text in the
    // failed comparison instead of an empty one.
    if (!p.waitForFinished(30000))
        return QStringLiteral("(zbarimg no terminó)");
    QString salida = QString::fromUtf8(p.readAllStandardOutput());
    while (salida.endsWith(QLatin1Char('\n')))
        salida.chop(1);
    return salida;
}

class BasePac : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        // A skip or fatal failure in the base returns from the base's SetUp alone, so it has to be
        // tested here before a statement runs.
        if (IsSkipped() || HasFatalFailure())
            return;

        ejecuta(
            QStringLiteral("INSERT INTO VARSIS (EMPRESA, RFC, USUARIOPAC, PASSWORDPAC) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("ESCUELA KEMPER URGATE"), QStringLiteral("EKU9003173C9"),
             QStringLiteral("usuario.ateb"), QStringLiteral("clave'ateb")});
        ejecuta(QStringLiteral("INSERT INTO SUCURSALES (SUCURSAL, SERIEFACTURA, SERIEPAGO) VALUES (?, ?, ?)"),
                {QStringLiteral("1"), kSerie, QStringLiteral("P")});
        // The total has one decimal here but two in the file and in VerificacionEsperada, so the
        // column's text cannot stand in for the expected one.
        ejecuta(
            QStringLiteral(
                "INSERT INTO HONORARIOS (SUCURSAL, SERIE, FOLIO, RFC, TOTAL) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("1"), kSerie, kFolio, QStringLiteral("XAXX010101000"), QStringLiteral("1160.5")});
        // The seal equals the one in XmlPrevio. UUID and TIMBRADO are left out, which makes the
        // receipt an unstamped one.
        ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (FOLIO, SERIE, SELLO) VALUES (?, ?, ?)"),
                {kFolio, kSerie, fakes::SelloFalso('d')});
        // Tests clear and read this row with UPDATE and SELECT, so it has to exist beforehand.
        ejecuta(QStringLiteral("INSERT INTO DATOS_RESPONSE (SERIE, FOLIO) VALUES (?, ?)"), {kSerie, kFolio});

        ruta = carpeta.filePath(QStringLiteral("A12.xml"));
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kXmlPrevio);
        f.close();

        config.permiteHttp = true; // the doubles listen on plain HTTP at 127.0.0.1
        config.soap.connectTimeoutMs = 2000;
        config.soap.timeoutMs = 5000;
        config.espacioAteb = QStringLiteral("https://ateb.example/timbradov2");
        config.direccionAtebRec = server.url(QStringLiteral("/wsTimbradoRec.asmx"));
        config.direccionDfacture = server.url(QStringLiteral("/WSTimbradoSOAP.svc"));
        config.usuarioDfacture = QStringLiteral("DIS010101AB1");
        config.passwordDfacture = QStringLiteral("secreto&12");
        config.paginaVerificacion =
            QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx");
        config.intentosAcuse = 3;
        config.pausaReintentoMs = 0;
        // The members are filled by position. Tests of the wait window set `espera` themselves
        // afterwards.
        entorno = std::make_unique<pac::EntornoPac>(pac::EntornoPac{
            db(), sink, config, estado, QStringLiteral("EKU9003173C9"), nullptr, nullptr, nullptr});
    }

    // ASSERT_TRUE leaves just this helper: after a failed statement the calling test runs on,
    // already marked as failed.
    void ejecuta(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().exec(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }
    // EXPECT is used because ASSERT needs a function returning void. A failed query gives an
    // invalid QVariant, which callers read as an empty text.
    QVariant valor(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().scalar(sql, params);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        return r ? *r : QVariant();
    }
    // Table and column names cannot be bound, so they are put into the text and must be literals
    // of the test. NULL and an empty string both come back as an empty text.
    QString columna(const char *tabla, const char *col)
    {
        return valor(QStringLiteral("SELECT %1 FROM %2 WHERE SERIE = ? AND FOLIO = ?")
                         .arg(QLatin1String(col), QLatin1String(tabla)),
                     {kSerie, kFolio})
            .toString();
    }
    // The QR image stored with the document, decoded.
    QString qrGuardado()
    {
        const QByteArray imagen =
            valor(QStringLiteral("SELECT IMGCBBPAC FROM DATOSELECTRONICA WHERE SERIE = ? AND "
                                 "FOLIO = ?"),
                  {kSerie, kFolio})
                .toByteArray();
        // An empty result matches no expected verification text, so a missing image fails the
        // comparison.
        if (imagen.isEmpty())
            return {};
        const QString archivo = carpeta.filePath(QStringLiteral("qr.png"));
        QFile f(archivo);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(imagen);
        f.close();
        return DecodificaQR(archivo);
    }
    // The structure takes the SOAP action before the address, the reverse of this helper's
    // parameters.
    pac::SolicitudTimbrado solicitud(const QString &direccion, const QString &soapAction = {})
    {
        return {ruta, kSerie, kFolio, soapAction, direccion};
    }

    QTemporaryDir carpeta;
    QString ruta;
    fakes::LoopbackServer server;
    platform::RecordingSink sink;
    pac::ConfiguracionPac config;
    pac::EstadoPac estado;
    // Declared last and so destroyed first, before the sink, configuration and state it was built
    // from.
    std::unique_ptr<pac::EntornoPac> entorno;
};

// The verification text of the fixture's document once stamped with `uuid`.
inline QString VerificacionEsperada(const QString &uuid = kUUID)
{
    // RFCs and total are those of XmlPrevio's defaults, and `fe` is the last eight characters of
    // the seal; a document with other RFCs needs another text.
    return QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=") + uuid +
           QStringLiteral("&re=EKU9003173C9&rr=XAXX010101000&tt=1160.50&fe=") +
           fakes::SelloFalso('d').right(8);
}

} // namespace pruebapac
