// The namespace tidy-up of stamped files: declarations of the known complements move to the
// root, saved files are re-declared and re-indented.

#include "cfdi/ParcheArchivoXML.h"
#include "support/Literales.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using cfdi::ParcheArchivoXML;

namespace {

using testsupport::t;

// Only the start tag: documento() supplies the end tag. Version stands after xsi:schemaLocation on
// purpose, which lets the expected strings tell two moves apart: a location pair goes inside the
// existing attribute's value, while a new xmlns declaration goes behind Version, at the end of the
// tag.
const char *const kRaiz = "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 cfdv40.xsd\" Version=\"4.0\">";

// raiz must be an open cfdi:Comprobante start tag, since the end tag is fixed. Nothing is put
// between the parts, not even a line break, so a body without layout gives a document without
// layout and can be compared character by character.
QString documento(const char *cuerpo, const char *raiz = kRaiz)
{
    return t(raiz) + t(cuerpo) + t("</cfdi:Comprobante>");
}

// One row of the table: a complete input text and the complete text expected for it, so an
// attribute lost or moved elsewhere in the document fails the row too.
struct CasoParche {
    const char *por;
    QString entrada;
    QString salida; // markup as ParcheNamespaces gives it
};

// Covers the in-memory step alone, text in and text out. A known complement gives its xmlns
// declaration and its schemaLocation pair to the root and keeps its other attributes, such as
// Version. Input that is not handled must come back unchanged, because the function returns just a
// string and has no other way to report it.
TEST(ParcheNamespaces, movesTheDeclarationsOfKnownComplementsToTheRoot)
{
    // In the third row the root already declares implocal as urn:viejo: the value becomes
    // urn:nuevo in place and no second declaration is added, as a repeated attribute would not be
    // well-formed. Its location pair is appended without looking for an equal one, so it appears
    // twice. In the last row the root has no xsi:schemaLocation, and then the xmlns declaration
    // stays on the complement as well.
    const CasoParche casos[] = {
        {"foreign trade: declaration after the root's attributes, its pair after the root's",
         documento("<cfdi:Complemento><cce11:ComercioExterior xmlns:cce11=\"urn:cce11\" "
                   "xsi:schemaLocation=\"urn:cce11 cce11.xsd\" Version=\"1.1\"/></cfdi:Complemento>"),
         t("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 cfdv40.xsd urn:cce11 cce11.xsd\" "
           "Version=\"4.0\" "
           "xmlns:cce11=\"urn:cce11\"><cfdi:Complemento><cce11:ComercioExterior Version=\"1.1\"/>"
           "</cfdi:Complemento></cfdi:Comprobante>")},
        {"the order of the list, not of the document; only the declaration, only the location",
         documento("<cfdi:Complemento><ine:INE xmlns:ine=\"urn:ine\"/>"
                   "<implocal:ImpuestosLocales xmlns:implocal=\"urn:implocal\" "
                   "xsi:schemaLocation=\"urn:implocal implocal.xsd\"/>"
                   "<servicioparcial:parcialesconstruccion xmlns:servicioparcial=\"urn:spc\" "
                   "xsi:schemaLocation=\"urn:spc spc.xsd\"><servicioparcial:Inmueble/>"
                   "</servicioparcial:parcialesconstruccion></cfdi:Complemento>",
                   "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xmlns:servicioparcial=\"urn:spc\" "
                   "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 cfdv40.xsd\" Version=\"4.0\">"),
         t("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:servicioparcial=\"urn:spc\" "
           "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 cfdv40.xsd urn:implocal implocal.xsd urn:spc "
           "spc.xsd\" Version=\"4.0\" xmlns:implocal=\"urn:implocal\" xmlns:ine=\"urn:ine\">"
           "<cfdi:Complemento><ine:INE/><implocal:ImpuestosLocales/><servicioparcial:parcialesconstruccion>"
           "<servicioparcial:Inmueble/></servicioparcial:parcialesconstruccion></cfdi:Complemento>"
           "</cfdi:Comprobante>")},
        {"a prefix the root declares takes the complement's value; its pair is listed again",
         documento("<cfdi:Complemento><implocal:ImpuestosLocales xmlns:implocal=\"urn:nuevo\" "
                   "xsi:schemaLocation=\"urn:implocal implocal.xsd\"/></cfdi:Complemento>",
                   "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:implocal=\"urn:viejo\" "
                   "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 cfdv40.xsd urn:implocal implocal.xsd\" "
                   "Version=\"4.0\">"),
         t("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:implocal=\"urn:nuevo\" "
           "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 cfdv40.xsd urn:implocal implocal.xsd "
           "urn:implocal "
           "implocal.xsd\" Version=\"4.0\"><cfdi:Complemento><implocal:ImpuestosLocales/></cfdi:Complemento>"
           "</cfdi:Comprobante>")},
        {"only the first education element moves; the payments 2.0 and the stamp stay",
         documento("<cfdi:Conceptos><cfdi:Concepto><cfdi:ComplementoConcepto><iedu:instEducativas "
                   "xmlns:iedu=\"urn:iedu\" xsi:schemaLocation=\"urn:iedu iedu.xsd\" version=\"1.0\"/>"
                   "</cfdi:ComplementoConcepto></cfdi:Concepto><cfdi:Concepto><cfdi:ComplementoConcepto>"
                   "<iedu:instEducativas xmlns:iedu=\"urn:iedu\" xsi:schemaLocation=\"urn:iedu iedu.xsd\" "
                   "version=\"1.0\"/></cfdi:ComplementoConcepto></cfdi:Concepto></cfdi:Conceptos>"
                   "<cfdi:Complemento><pago20:Pagos xmlns:pago20=\"urn:p20\" "
                   "xsi:schemaLocation=\"urn:p20 p20.xsd\"/><tfd:TimbreFiscalDigital xmlns:tfd=\"urn:tfd\" "
                   "xsi:schemaLocation=\"urn:tfd tfd.xsd\"/></cfdi:Complemento>"),
         t("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 cfdv40.xsd urn:iedu iedu.xsd\" Version=\"4.0\" "
           "xmlns:iedu=\"urn:iedu\"><cfdi:Conceptos><cfdi:Concepto><cfdi:ComplementoConcepto>"
           "<iedu:instEducativas version=\"1.0\"/></cfdi:ComplementoConcepto></cfdi:Concepto><cfdi:Concepto>"
           "<cfdi:ComplementoConcepto><iedu:instEducativas xmlns:iedu=\"urn:iedu\" "
           "xsi:schemaLocation=\"urn:iedu iedu.xsd\" version=\"1.0\"/></cfdi:ComplementoConcepto>"
           "</cfdi:Concepto></cfdi:Conceptos><cfdi:Complemento><pago20:Pagos xmlns:pago20=\"urn:p20\" "
           "xsi:schemaLocation=\"urn:p20 p20.xsd\"/><tfd:TimbreFiscalDigital xmlns:tfd=\"urn:tfd\" "
           "xsi:schemaLocation=\"urn:tfd tfd.xsd\"/></cfdi:Complemento></cfdi:Comprobante>")},
        {"complements are looked for under cfdi:Complemento only",
         documento("<cfdi:Addenda><ine:INE xmlns:ine=\"urn:ine\"/></cfdi:Addenda>"),
         documento("<cfdi:Addenda><ine:INE xmlns:ine=\"urn:ine\"/></cfdi:Addenda>")},
        {"an XML declaration stays first, the layout goes",
         t("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") +
             documento("\r\n  <cfdi:Emisor Rfc=\"EKU9003173C9\"/>\r\n"),
         t("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + documento("<cfdi:Emisor Rfc=\"EKU9003173C9\"/>")},
        {"not XML comes back as it was", t("Error 301: <cfdi:Comprobante"),
         t("Error 301: <cfdi:Comprobante")},
        {"a DTD is not read", t("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"),
         t("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>")},
        {"a root with no schema location to extend stays as it was",
         t("<cfdi:Comprobante xmlns:cfdi=\"urn:c\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<cfdi:Complemento><ine:INE xmlns:ine=\"urn:ine\" xsi:schemaLocation=\"urn:ine ine.xsd\"/>"
           "</cfdi:Complemento></cfdi:Comprobante>"),
         t("<cfdi:Comprobante xmlns:cfdi=\"urn:c\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<cfdi:Complemento><ine:INE xmlns:ine=\"urn:ine\" xsi:schemaLocation=\"urn:ine ine.xsd\"/>"
           "</cfdi:Complemento></cfdi:Comprobante>")},
    };
    // Compared as std::string so that a mismatch prints as readable text; the row's por tells
    // which case it was.
    for (const auto &c : casos)
        EXPECT_EQ(cfdi::ParcheNamespaces(c.entrada).toStdString(), c.salida.toStdString()) << c.por;
}

// The layout of a tidied file, line by line.
const char *const kOrdenado = "<?xml version='1.0' encoding='UTF-8'?>\r\n"
                              "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
                              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                              "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 cfdv40.xsd urn:ine ine.xsd\" "
                              "Version=\"4.0\" xmlns:ine=\"urn:ine\">\r\n"
                              "  <cfdi:Emisor Rfc=\"EKU9003173C9\"/>\r\n"
                              "  <cfdi:Complemento>\r\n"
                              "    <ine:INE Version=\"1.1\">\r\n"
                              "      <ine:Entidad ClaveEntidad=\"AGU\"/>\r\n"
                              "    </ine:INE>\r\n"
                              "  </cfdi:Complemento>\r\n"
                              "  <cfdi:Addenda>\r\n"
                              "    <Pedido>Año 2024 &amp; más</Pedido>\r\n"
                              "  </cfdi:Addenda>\r\n"
                              "</cfdi:Comprobante>\r\n";

// The whole path on disk: read, move the declarations, indent, write back to the same name. The
// expected text has two blanks per level, CRLF after each line, an element with plain text kept on
// one line, and the declaration in single quotes although the input has it in double quotes.
TEST(ParcheArchivoXML, rewritesAFileDeclaredOnceAndIndentedByTwoBlanks)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("A15.xml"));
    {
        // The inner block closes the file, and so flushes it, before ParcheArchivoXML opens the
        // same path.
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A byte order mark and a declaration with a blank before its end, which the reader has to
        // get past. The old declaration must be replaced, not kept below the new one. The hex
        // escape ends at the angle bracket because that is no hex digit.
        f.write("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");
        // The layout is irregular on purpose: tabs, blanks at line ends, a line break inside the
        // ine:Entidad tag and white space as its only content. None of it may survive;
        // ine:Entidad, for one, comes out as a self-closing tag. The accented letters and the
        // escaped ampersand in Pedido must come through the rewrite intact.
        f.write(
            documento(
                "\t<cfdi:Emisor Rfc=\"EKU9003173C9\" />\r\n\t<cfdi:Complemento> \r\n"
                "\t<ine:INE Version=\"1.1\" xmlns:ine=\"urn:ine\" xsi:schemaLocation=\"urn:ine ine.xsd\">"
                "\r\n\t\t<ine:Entidad ClaveEntidad=\"AGU\"\r\n>\r\n\t\t</ine:Entidad>\r\n\t</ine:INE>\r\n"
                "\t</cfdi:Complemento>\r\n\t\t<cfdi:Addenda> \r\n\t<Pedido>Año 2024 &amp; más</Pedido>\r\n"
                "\t\t</cfdi:Addenda> \r\n")
                .toUtf8());
    }
    // ParcheArchivoXML is a class whose constructor or function-style call yields a result to ask
    // with ok(); the file itself is changed in place, so the text is read back from the same path.
    ASSERT_TRUE(ParcheArchivoXML(ruta).ok());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray escrito = f.readAll();
    EXPECT_EQ(QString::fromUtf8(escrito).toStdString(), std::string(kOrdenado));
    // Tidying a tidied file keeps one declaration and its layout.
    f.close();
    // f was closed just before, so no handle is held during the second rewrite. Opening it again
    // goes by name and reads what the path holds then.
    ASSERT_TRUE(ParcheArchivoXML(ruta).ok());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray otraVez = f.readAll();
    // Guards against a new declaration being put in front of the one the first pass wrote.
    EXPECT_EQ(otraVez.count("<?xml"), 1);
    // The first two pieces are the declaration and the root's start tag; the comparison begins at
    // cfdi:Emisor, the third line, and shows that the indentation does not grow with each pass.
    EXPECT_EQ(otraVez.split('\n').mid(2), escrito.split('\n').mid(2));
}

// On failure the result is not ok and the disk is as before: no new file, no changed bytes, no
// leftover beside the file.
TEST(ParcheArchivoXML, leavesAFileItCannotReadAsItWas)
{
    QTemporaryDir dir;
    const QString falta = dir.filePath(QStringLiteral("no-existe.xml"));
    EXPECT_FALSE(ParcheArchivoXML(falta).ok());
    // A failed call must not create the file it was asked to tidy, as opening it for writing
    // would.
    EXPECT_FALSE(QFile::exists(falta));

    // cfdi:Emisor is never closed, so the text is not well-formed and the parser has to reject it.
    const QByteArray roto("<cfdi:Comprobante><cfdi:Emisor></cfdi:Comprobante>");
    const QString ruta = dir.filePath(QStringLiteral("roto.xml"));
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(roto);
    }
    EXPECT_FALSE(ParcheArchivoXML(ruta).ok());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte for byte the same: the file may not be truncated or partly written before its content
    // is known to be readable.
    EXPECT_EQ(f.readAll(), roto);
    // The listing covers both halves of the test: neither the missing file nor an intermediate one
    // may show up next to roto.xml.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("roto.xml")});
}

} // namespace
