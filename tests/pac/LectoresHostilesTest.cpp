// Stamps and files from outside that try to make a reader expand, fetch or drown.
#include "cfdi/TimbradoComun.h"
#include "cfdi/Timbre.h"
#include "pac/Intercambio.h"
#include "pac/TimbreFiscal.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A complete stamp that both readers accept. The cases below are built from it, so a refusal comes
// from what was added or cut and not from the stamp itself.
const QString kTimbre = QStringLiteral(
    "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"1.1\" "
    "UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\" FechaTimbrado=\"2024-03-01T10:15:30\" "
    "RfcProvCertif=\"SPR190613I52\" SelloCFD=\"a\" NoCertificadoSAT=\"30001000000500003456\" "
    "SelloSAT=\"b\"/>");

// The provider's RFC is replaced by a reference to the declared entity. In the internal case the
// entity expands to that same RFC, so a reader that expanded it would return a plausible value,
// and only a refusal passes.
QString conDtd(const QString &entidad)
{
    return QStringLiteral("<!DOCTYPE t [<!ENTITY e %1>]>").arg(entidad) +
           QString(kTimbre).replace(QStringLiteral("SPR190613I52"), QStringLiteral("&e;"));
}

// The nesting is well formed, with every tag closed, so depth is the only reason to refuse it.
QString profundo(int niveles)
{
    return QStringLiteral("<a>").repeated(niveles) + kTimbre + QStringLiteral("</a>").repeated(niveles);
}

} // namespace

TEST(LectoresHostiles, stampReadersRefuseDtdsAndUnboundedText)
{
    ASSERT_TRUE(pac::LeeTimbre(kTimbre).has_value());
    ASSERT_EQ(cfdi::RfcProvCertifDeTimbre(kTimbre), QStringLiteral("SPR190613I52"));
    const struct {
        const char *why;
        QString texto;
    } casos[] = {
        {"an internal entity", conDtd(QStringLiteral("\"SPR190613I52\""))},
        {"an external entity", conDtd(QStringLiteral("SYSTEM \"file:///etc/hostname\""))},
        {"50,000 levels around the stamp", profundo(50000)},
        {"a truncated stamp", kTimbre.left(kTimbre.size() - 3)},
    };
    for (const auto &c : casos) {
        EXPECT_FALSE(pac::LeeTimbre(c.texto).has_value()) << c.why;
        EXPECT_TRUE(cfdi::RfcProvCertifDeTimbre(c.texto).isEmpty()) << c.why;
    }
}

TEST(LectoresHostiles, theSeriesAndFolioOfAnExistingFileAreReadSafely)
{
    QTemporaryDir dir;
    // The file is closed and flushed when f goes out of scope, so the returned path can be read at
    // once. Opening with WriteOnly also truncates, which lets the loop below reuse one name.
    const auto archivo = [&dir](const char *nombre, const QByteArray &contenido) {
        const QString ruta = dir.filePath(QString::fromLatin1(nombre));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        return ruta;
    };
    const auto propio = cfdi::timbrado::documentoDelArchivo(archivo(
        "propio.xml",
        "<?xml version=\"1.0\"?><cfdi:Comprobante Serie=\" A \" Folio=\"12\"><x/></cfdi:Comprobante>"));
    ASSERT_TRUE(propio.has_value());
    // The spaces around the series in the file are trimmed: " A " is read as "A".
    EXPECT_EQ(*propio, std::pair(QStringLiteral("A"), QStringLiteral("12")));

    // The attribute names a0 to a39999 are all different, so the document is not refused for a
    // repeated attribute but for their number.
    QByteArray atributos = "<cfdi:Comprobante Serie=\"A\" Folio=\"1\"";
    for (int i = 0; i < 40000; ++i)
        atributos += " a" + QByteArray::number(i) + "=\"v\"";
    const struct {
        const char *why;
        QByteArray contenido;
    } casos[] = {
        {"a DTD naming the folio",
         "<!DOCTYPE c [<!ENTITY f \"12\">]><cfdi:Comprobante Serie=\"A\" Folio=\"&f;\"/>"},
        {"40,000 attributes", atributos + "/>"},
        {"not XML", "%PDF-1.4"},
    };
    for (const auto &c : casos)
        EXPECT_FALSE(cfdi::timbrado::documentoDelArchivo(archivo("otro.xml", c.contenido)).has_value())
            << c.why;
}

TEST(LectoresHostiles, aFailedAnswerIsKeptAsAnExcerpt)
{
    EXPECT_EQ(pac::ExtractoRespuesta("<fallo/>"), QStringLiteral("<fallo/>"));
    EXPECT_EQ(pac::Extracto(QStringLiteral("corto")), QStringLiteral("corto"));
    // A multi-byte letter straddling the cut is not split.
    const QByteArray cuerpo = QByteArray(pac::kExtracto - 1, 'x') + "ñ" + QByteArray(50 * 1024 * 1024, 'y');
    // The ñ takes two bytes in UTF-8, the last one within kExtracto and the first one after it.
    // The excerpt therefore ends one byte early, with kExtracto - 1 letters x, instead of showing
    // half a letter.
    const QString extracto = pac::ExtractoRespuesta(cuerpo);
    EXPECT_TRUE(extracto.startsWith(QString(pac::kExtracto - 1, u'x') + QStringLiteral(" ...")));
    EXPECT_TRUE(extracto.contains(QString::number(cuerpo.size())));
    // The 100 characters leave room for the ending that gives the full size, while the body's 50
    // MB stay out.
    EXPECT_LT(extracto.size(), pac::kExtracto + 100);
    // Extracto works on text already decoded, so its cut is counted in characters and keeps
    // kExtracto of them.
    const QString largo = QString(pac::kExtracto + 10, u'z');
    EXPECT_TRUE(pac::Extracto(largo).startsWith(QString(pac::kExtracto, u'z') + QStringLiteral(" ...")));
}
