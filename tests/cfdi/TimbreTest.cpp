/*
 * Checks that the RfcProvCertif value is read out of a stamp's XML, first from bare text and then
 * from the TIMBRADO column of DATOSELECTRONICA, looked up by series and folio. Both readers are
 * expected to give an empty string when there is nothing to read, so a caller cannot tell a
 * missing row from a damaged stamp or a database error. The database test depends on its order: it
 * inserts, reads, and drops the table last.
 */
#include "cfdi/Timbre.h"

#include "shell/TablasCertificado.h"

using cfdi::RfcProvCertifTimbre;

namespace {

const QString kTimbre = QStringLiteral(
    "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"1.1\" "
    "UUID=\"6F2B7C3A-1D4E-4F5A-9B8C-0D1E2F3A4B5C\" FechaTimbrado=\"2024-03-01T10:02:00\" "
    "RfcProvCertif=\"SAT970701NN3\" SelloCFD=\"abc\" NoCertificadoSAT=\"30001000000500003456\" "
    "SelloSAT=\"def\"/>");

class TimbreTest : public pruebapki::TablasCertificado {};

} // namespace

TEST(RfcProvCertif, readsTheAttributeOfTheStampAsWritten)
{
    // The failing cases are cut from kTimbre. Replacing "tfd:" renames the element but leaves
    // xmlns:tfd alone, so the prefix "t" is undeclared; dropping the last two characters removes
    // "/>", so the element never closes.
    const struct {
        const char *caso;
        QString timbrado;
        const char *rfc;
    } kCasos[] = {
        {"the stamp element", kTimbre, "SAT970701NN3"},
        {"with a declaration", QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + kTimbre,
         "SAT970701NN3"},
        {"inside the document's complement",
         QStringLiteral("<cfdi:Complemento xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\">") + kTimbre +
             QStringLiteral("</cfdi:Complemento>"),
         "SAT970701NN3"},
        {"another prefix is another name",
         QString(kTimbre).replace(QStringLiteral("tfd:"), QStringLiteral("t:")), ""},
        {"no such attribute",
         QString(kTimbre).replace(QStringLiteral("RfcProvCertif"), QStringLiteral("Rfc")), ""},
        {"not well-formed", kTimbre.left(kTimbre.size() - 2), ""},
        {"empty", QString(), ""},
        {"blanks", QStringLiteral("   "), ""},
    };
    for (const auto &c : kCasos)
        EXPECT_EQ(cfdi::RfcProvCertifDeTimbre(c.timbrado), QString::fromLatin1(c.rfc)) << c.caso;
}

TEST_P(TimbreTest, readsTheStoredStampOfTheDocument)
{
    // Folios 1 to 3 hold a stamp, NULL and an empty text; folio 4 is left without a row on
    // purpose.
    ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, TIMBRADO) VALUES ('A', 1, ?)"),
            {kTimbre});
    ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, TIMBRADO) VALUES ('A', 2, NULL)"));
    ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, TIMBRADO) VALUES ('A', 3, '')"));
    EXPECT_EQ(RfcProvCertifTimbre(db(), QStringLiteral("A"), 1), QStringLiteral("SAT970701NN3"));
    EXPECT_EQ(RfcProvCertifTimbre(db(), QStringLiteral("A"), 2), QString()) << "never stamped";
    EXPECT_EQ(RfcProvCertifTimbre(db(), QStringLiteral("A"), 3), QString()) << "empty stamp";
    EXPECT_EQ(RfcProvCertifTimbre(db(), QStringLiteral("A"), 4), QString()) << "no row";
    // Folio 1 gave a value above, so an empty answer now can only come from the failed query.
    ejecuta(QStringLiteral("DROP TABLE DATOSELECTRONICA"));
    EXPECT_EQ(RfcProvCertifTimbre(db(), QStringLiteral("A"), 1), QString()) << "a database error";
}

TELORINA_DB_TEST_SUITE(TimbreTest);
