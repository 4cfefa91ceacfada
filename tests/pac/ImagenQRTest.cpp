/*
 * Follows the QR code of a tax document from its text to the image kept in the database. The first
 * tests need no database: they encode text, decode it again and check how the verification address
 * is put together. The ImagenQRDb tests then run the stored path, where TextoVerificacion builds
 * the address from the stored UUID and the stamped XML, GeneraImagenQR stores the picture, and the
 * fixture decodes what was stored. The fixture's document starts without a UUID, so a test that
 * expects an address has to store one first. The last test covers GuardaTimbre, which keeps a
 * stamp even when its QR cannot be made.
 */
#include "pac/ImagenQR.h"
#include "pac/Timbrado.h"
#include "pac/TimbreFiscal.h"
#include "platform/qr/Qr.h"

#include "PacPrueba.h"

#include <QImage>

using pruebapac::kFolio;
using pruebapac::kSerie;
using pruebapac::kUUID;

namespace {

TEST(Qr, encodesTextThatAReaderDecodes)
{
    QTemporaryDir dir;
    const QByteArray texto =
        "https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=5FB2822E-396D-4725-"
        "8521-CDC4BDD20CCF&re=EKU9003173C9&rr=XAXX010101000&tt=1160.50&fe=Ab12+/==";
    // The decoder takes a file path, so each format is written to disk and closed before it is
    // read back. The text includes characters such as &, +, / and =, which have to survive the
    // round trip.
    for (const char *formato : {"PNG", "BMP"}) {
        auto bytes = platform::qr::encodeFile(texto, formato);
        ASSERT_TRUE(bytes.ok()) << bytes.error().text().toStdString();
        const QString archivo = dir.filePath(QStringLiteral("qr.") + QString::fromLatin1(formato).toLower());
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*bytes);
        f.close();
        EXPECT_EQ(pruebapac::DecodificaQR(archivo), QString::fromUtf8(texto)) << formato;
    }
    auto imagen = platform::qr::encode(texto, {platform::qr::Level::M, 3, 4});
    ASSERT_TRUE(imagen.ok());
    EXPECT_EQ(imagen->width(), imagen->height());
    // With 3 pixels to a module, a width that is not a multiple of 3 would mean that some module
    // was cut or stretched.
    EXPECT_EQ(imagen->width() % 3, 0) << "whole modules";
    // A QR symbol has the dark corner of a finder pattern at its top left, so a white first pixel
    // shows that a margin surrounds it.
    EXPECT_EQ(imagen->pixelColor(0, 0), QColor(Qt::white)) << "quiet zone";
}

TEST(Qr, refusesWhatNoSymbolHolds)
{
    EXPECT_FALSE(platform::qr::encode({}).ok());
    // Version 40, the largest symbol, holds 2953 bytes at the lowest correction level, so 8000
    // cannot fit at any level.
    EXPECT_FALSE(platform::qr::encode(QByteArray(8000, 'x')).ok()) << "beyond version 40";
    // The text would fit here. What is refused is a module size of 0 pixels, which would leave
    // nothing to draw.
    EXPECT_FALSE(platform::qr::encode("abc", {platform::qr::Level::L, 0, 4}).ok());
}

TEST(TextoVerificacion, totalMaskAndSealEnding)
{
    struct Caso {
        const char *total;
        const char *tt;
    };
    // The total is written with at least two decimals and at most six. 1160 is padded to 1160.00,
    // 1234567.891 keeps its three decimals, and 0.1234565 is rounded at the seventh. That last
    // value is an exact half after an even digit, so it also tells rounding up (0.123457) from
    // rounding to even (0.123456).
    const Caso casos[] = {{"1160", "1160.00"},       {"1160.5", "1160.50"}, {"0.123456", "0.123456"},
                          {"0.1234565", "0.123457"}, {"12.3", "12.30"},     {"1234567.891", "1234567.891"}};
    const QString sello = fakes::SelloFalso('x');
    // The expected text takes the seal's last eight characters as mid(336, 8), which is right only
    // for a length of 344, the Base64 form of 256 bytes.
    ASSERT_EQ(sello.size(), 344);
    for (const auto &c : casos) {
        const auto total = platform::Decimal::parse(QString::fromLatin1(c.total));
        ASSERT_TRUE(total.ok());
        const QString texto = pac::ArmaTextoVerificacion(QStringLiteral("https://v.example/default.aspx"),
                                                         kUUID, QStringLiteral("EKU9003173C9"),
                                                         QStringLiteral("XAXX010101000"), *total, sello);
        EXPECT_EQ(texto, QStringLiteral("https://v.example/default.aspx?id=") + kUUID +
                             QStringLiteral("&re=EKU9003173C9&rr=XAXX010101000&tt=") +
                             QString::fromLatin1(c.tt) + QStringLiteral("&fe=") + sello.mid(336, 8))
            << c.total;
    }
}

// Adds nothing to BasePac. It gives these tests a suite name of their own, which the macro at the
// end of the file registers.
class ImagenQRDb : public pruebapac::BasePac {};

TEST_P(ImagenQRDb, storesTheImageOfTheStoredDocument)
{
    // The fixture's row has no UUID yet, and TextoVerificacion fails without one.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = ? WHERE SERIE = ? AND FOLIO = ?"),
            {kUUID, kSerie, kFolio});
    const auto texto = pac::TextoVerificacion(*entorno, kSerie, kFolio, ruta);
    ASSERT_TRUE(texto.ok());
    EXPECT_EQ(*texto, pruebapac::VerificacionEsperada());
    ASSERT_TRUE(pac::GeneraImagenQR(*entorno, *texto, kSerie, kFolio))
        << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(qrGuardado(), pruebapac::VerificacionEsperada());
    EXPECT_FALSE(QFile::exists(QStringLiteral("tempQR.bmp"))) << "no work file in the current folder";
}

TEST_P(ImagenQRDb, theExpressionCarriesTheStampedDocumentsValuesEscaped)
{
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = ? WHERE SERIE = ? AND FOLIO = ?"),
            {kUUID, kSerie, kFolio});
    // The rows say otherwise: the issuer stored in small letters, another receiver and total.
    ejecuta(QStringLiteral("UPDATE VARSIS SET RFC = 'eku9003173c9'"));
    // From here the row disagrees with the XML on receiver and total, so an address built from the
    // table instead of the stamped file would not match.
    ejecuta(QStringLiteral("UPDATE HONORARIOS SET RFC = 'OTRO010101AAA', TOTAL = 99"));
    struct Caso {
        const char *emisor;
        const char *receptor;
        const char *re;
        const char *rr;
    };
    // Each & of an RFC becomes &amp; in the address while Ñ stays as it is: &&A010101AA1 gives
    // &amp;&amp;A010101AA1. The cases cover the issuer and the receiver separately, since both
    // pass through the escaping.
    const Caso casos[] = {
        {"EKU9003173C9", "XAXX010101000", "EKU9003173C9", "XAXX010101000"},
        {"EKU9003173C9", "R&M850101AB3", "EKU9003173C9", "R&amp;M850101AB3"},
        {"&&A010101AA1", "R&M850101AB3", "&amp;&amp;A010101AA1", "R&amp;M850101AB3"},
        {"EKU9003173C9", "MUÑA850101AB1", "EKU9003173C9", "MUÑA850101AB1"},
        {"ÑAB010101AB1", "R&ÑA850101AB1", "ÑAB010101AB1", "R&amp;ÑA850101AB1"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.receptor);
        const QString documento = carpeta.filePath(QStringLiteral("estampado.xml"));
        QFile f(documento);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pruebapac::XmlPrevio(QString::fromUtf8(c.emisor), QString::fromUtf8(c.receptor)));
        f.close();
        // Keeps a badly built fixture from being mistaken for a fault in the address.
        ASSERT_TRUE(pac::ValidaArchivoPrevio(documento).ok()) << "the fixture is a valid document";
        const auto texto = pac::TextoVerificacion(*entorno, kSerie, kFolio, documento);
        ASSERT_TRUE(texto.ok());
        // Only the page and the UUID come from outside the file. The RFCs, the total 1160.50 and
        // the seal ending are those that XmlPrevio wrote into it.
        const QString esperado = config.paginaVerificacion + QStringLiteral("?id=") + kUUID +
                                 QStringLiteral("&re=") + QString::fromUtf8(c.re) + QStringLiteral("&rr=") +
                                 QString::fromUtf8(c.rr) + QStringLiteral("&tt=1160.50&fe=") +
                                 fakes::SelloFalso('d').right(8);
        EXPECT_EQ(*texto, esperado);
        ASSERT_TRUE(pac::GeneraImagenQR(*entorno, *texto, kSerie, kFolio));
        EXPECT_EQ(qrGuardado().toStdString(), esperado.toStdString()) << "as a reader decodes the image";
    }
    EXPECT_FALSE(
        pac::TextoVerificacion(*entorno, kSerie, kFolio, carpeta.filePath(QStringLiteral("no.xml"))).ok())
        << "no file, no values of its own";
}

TEST_P(ImagenQRDb, headerTableFollowsTheSeriesColumnOfAnyBranch)
{
    struct Caso {
        const char *sql;
        const char *tabla;
    };
    // The statements add up, each running on what the one before left. Series A starts as an
    // invoice series, is then a payment series too, then belongs to no branch, and at last is
    // found again in a second branch's row.
    const Caso casos[] = {
        {nullptr, "HONORARIOS"},
        {"UPDATE SUCURSALES SET SERIEPAGO = 'A'", "PAGOS"}, // both columns: the later one wins
        {"UPDATE SUCURSALES SET SERIEFACTURA = 'X', SERIEPAGO = 'Y'", ""},
        {"INSERT INTO SUCURSALES (SUCURSAL, SERIEFACTURA) VALUES ('2', 'A')", "HONORARIOS"}, // second branch
    };
    for (const auto &c : casos) {
        if (c.sql)
            ejecuta(QString::fromLatin1(c.sql));
        const auto tabla = pac::TablaEncabezadoSerie(db(), kSerie);
        // A series that no branch names is not an error: the call succeeds and gives an empty
        // table name.
        ASSERT_TRUE(tabla.ok());
        EXPECT_EQ(*tabla, QString::fromLatin1(c.tabla)) << (c.sql ? c.sql : "fixture");
    }
}

TEST_P(ImagenQRDb, aMissingRowIsReported)
{
    // Folio 99 has no row, while the next line uses the existing document before any UUID is
    // stored. Both must fail, though for different reasons.
    EXPECT_FALSE(pac::TextoVerificacion(*entorno, kSerie, 99, ruta).ok());
    EXPECT_FALSE(pac::TextoVerificacion(*entorno, kSerie, kFolio, ruta).ok()) << "not stamped: no UUID";
    EXPECT_FALSE(pac::GeneraImagenQR(*entorno, QStringLiteral("texto"), kSerie, 99));
    EXPECT_EQ(estado.MensajeErrorPAC, u"Error al generar imagen CBB");
}

// The stamp is stored whatever happens to its QR; the client's message then says why there is no
// QR, where the QR step used to fail without a word when the document was not found.
TEST_P(ImagenQRDb, aStampWhoseQrCannotBeMadeIsKeptWithTheReason)
{
    const struct {
        const char *caso;
        const char *sql;       // the database as the case has it
        const char *documento; // the stamped file, relative to the fixture's folder; null: the fixture's
        const char *razon;
    } casos[] = {
        {"a series no branch names", "UPDATE SUCURSALES SET SERIEFACTURA = NULL", nullptr,
         "ninguna sucursal tiene la serie A"},
        {"the series named for payment receipts only",
         "UPDATE SUCURSALES SET SERIEFACTURA = NULL, SERIEPAGO = 'A'", nullptr,
         "no se encontró el documento A12"},
        {"the stamped file unreadable", nullptr, "no.xml", "no se pudo leer el XML"},
    };
    fakes::DatosTimbre datos;
    datos.uuid = kUUID;
    const QString timbre = fakes::TimbreFalso(datos);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Puts the branch back to a known state before the case's own statement runs, so that no
        // case depends on the one before it.
        ejecuta(QStringLiteral("UPDATE SUCURSALES SET SERIEFACTURA = ?, SERIEPAGO = 'P'"), {kSerie});
        // Without this the UUID kept by the previous case would satisfy the check below even if
        // nothing had been stored now.
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = NULL, IMGCBBPAC = NULL"));
        if (c.sql)
            ejecuta(QString::fromLatin1(c.sql));
        const QString documento = c.documento ? carpeta.filePath(QString::fromLatin1(c.documento)) : ruta;
        estado = {};
        // The result is false because the QR failed, not the stamp. A caller learns that the stamp
        // itself succeeded from TimbradoExitoso, checked next.
        EXPECT_FALSE(
            pac::GuardaTimbre(*entorno, kSerie, kFolio, documento, timbre, pac::LeeTimbre(timbre), false));
        EXPECT_TRUE(estado.TimbradoExitoso);
        EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), kUUID) << "the stamp is kept";
        EXPECT_TRUE(estado.MensajeErrorPAC.startsWith(
            QStringLiteral("El timbre se guardó, pero no se pudo generar su código QR: ")))
            << estado.MensajeErrorPAC.toStdString();
        EXPECT_TRUE(estado.MensajeErrorPAC.contains(QString::fromUtf8(c.razon)))
            << estado.MensajeErrorPAC.toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE IMGCBBPAC IS NOT NULL"))
                      .toInt(),
                  0);
    }

    // Told the document's kind, the QR no longer needs the branch; a stored UUID must be one.
    ejecuta(QStringLiteral("UPDATE SUCURSALES SET SERIEFACTURA = NULL"));
    // The table name is passed in, so the series lookup that failed in the first case above is not
    // needed and the same document now gets its image.
    const auto hecho = pac::GeneraQRDocumento(*entorno, kSerie, kFolio, ruta, QStringLiteral("HONORARIOS"));
    ASSERT_TRUE(hecho.ok()) << hecho.error().text().toStdString();
    EXPECT_EQ(qrGuardado(), pruebapac::VerificacionEsperada());
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = 'no-es-un-uuid'"));
    const auto s = pac::GeneraQRDocumento(*entorno, kSerie, kFolio, ruta, QStringLiteral("HONORARIOS"));
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.error().message.contains(QStringLiteral("no es un UUID")))
        << s.error().message.toStdString();
    // A table name cannot be bound as a statement parameter, so it has to be checked against the
    // known names before it becomes part of the SQL text.
    const auto ajena = pac::GeneraQRDocumento(*entorno, kSerie, kFolio, ruta, QStringLiteral("VARSIS; --"));
    ASSERT_FALSE(ajena.ok()) << "only a document table's name goes into the statement";
}

TELORINA_DB_TEST_SUITE(ImagenQRDb);

} // namespace
