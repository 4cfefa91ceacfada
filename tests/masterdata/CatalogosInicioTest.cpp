// The two checks that end the main window's load.
#include "CatalogoFixture.h"

#include "masterdata/CatalogosInicio.h"

namespace {

class CatalogosInicio : public catalogotest::CatalogoTest {};
TELORINA_DB_TEST_SUITE(CatalogosInicio);

TEST_P(CatalogosInicio, missingCatalogsSendTheOperatorToTheImport)
{
    // True means the catalogs are missing and the operator has accepted or is sent on to the
    // import; the schema alone leaves CAT_EXPORTACION without rows.
    auto r = masterdata::ValidaCatalogos40(db(), sink);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(*r);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].title, QStringLiteral("Descargar Plantilla"));
    EXPECT_EQ(sink.messages[0].icon, platform::Icon::Warning);
    EXPECT_TRUE(
        sink.messages[0].text.contains(QStringLiteral("que el SAT  esta Indicando, ¿Desea descargar")));

    // The sink keeps what it recorded, so without this the first warning would still be there for
    // the isEmpty() check.
    sink.messages.clear();
    // A single row in this one table is enough for the check to count the catalogs as present.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CAT_EXPORTACION VALUES('01','No aplica')")).ok());
    r = masterdata::ValidaCatalogos40(db(), sink);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(*r);
    EXPECT_TRUE(sink.messages.isEmpty());

    // A failure while reading ends the check silently, for the load to go on.
    ASSERT_TRUE(db().dropTable(QStringLiteral("CAT_EXPORTACION")).ok());
    // With the table gone the result is an error, which a caller can tell from both true and
    // false.
    EXPECT_FALSE(masterdata::ValidaCatalogos40(db(), sink).ok());
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_P(CatalogosInicio, aMissingNameWithoutCorporateRegimeSendsTheOperatorToTheIssuer)
{
    struct Caso {
        const char *por;
        const char *sql; // what VARSIS holds
        bool pasa;
    };
    // The cases share one database and depend on their order: the second inserts the row that the
    // later updates change. NULL and the empty string are refused, but a name of three blanks
    // passes, so the value is not trimmed before it is judged.
    const Caso casos[] = {
        {"no issuer row", nullptr, true},
        {"a NULL name", "INSERT INTO VARSIS(EMPRESA) VALUES('X')", false},
        {"an empty name", "UPDATE VARSIS SET DENOMINACION=''", false},
        {"a name of blanks", "UPDATE VARSIS SET DENOMINACION='   '", true},
        {"a name", "UPDATE VARSIS SET DENOMINACION='ESCUELA KEMPER URGATE'", true},
    };
    for (const auto &c : casos) {
        // A null sql leaves VARSIS as the schema made it, which is the case without an issuer.
        if (c.sql) {
            ASSERT_TRUE(db().exec(QString::fromLatin1(c.sql)).ok()) << c.por;
        }
        sink.messages.clear();
        int cargas = 0;
        // The callback stands for the reload of the permissions; counting it shows that it runs
        // exactly once whether the name passes or not.
        auto r = masterdata::ValidaDenominacion(db(), sink, [&] {
            ++cargas;
            return platform::Status{};
        });
        ASSERT_TRUE(r.ok()) << c.por;
        EXPECT_EQ(*r, c.pasa) << c.por;
        EXPECT_EQ(cargas, 1) << c.por;
        ASSERT_EQ(sink.messages.size(), c.pasa ? 0 : 1) << c.por;
        if (!c.pasa) {
            EXPECT_EQ(sink.messages[0].title, QStringLiteral("Denominación sin Régimen Societario"));
            EXPECT_EQ(sink.messages[0].text,
                      QStringLiteral("Para el uso del Sistema CFDI Versión 4.0, es necesario "
                                     "Ingresar El Nombre sin Régimen Societario."));
        }
    }
    sink.messages.clear();
    // VARSIS still holds the good name of the last case, so the error can come from nowhere but
    // the callback.
    auto fallo = masterdata::ValidaDenominacion(db(), sink, [] {
        return platform::Status(
            platform::Error{platform::ErrorKind::Database, {}, QStringLiteral("sin operador"), {}});
    });
    EXPECT_FALSE(fallo.ok()) << "a failed reload of the permissions ends the check";
    EXPECT_TRUE(sink.messages.isEmpty());
}

} // namespace
