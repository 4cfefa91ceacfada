/*
 * Checks the numbered table of field patterns, the matcher that applies a pattern to a text, and
 * the UUID check that stands beside them. The first test runs sample texts through PatronSAT and
 * ValidaPatron together. The second looks at the table itself, at indices outside it and at a
 * pattern that does not compile. The third puts a shared list of UUID samples through both EsUUID
 * and the table's own UUID entry. The tests share no state, so they may run in any order.
 */
#include "cancellation/Patrones.h"
#include "cancellation/SolicitudOperador.h"
#include "support/UuidsPrueba.h"

#include <gtest/gtest.h>

namespace {

using cancellation::PatronSAT;
using cancellation::ValidaPatron;

TEST(Patrones, EntriesAdmitWhatTheAuthoritysFieldsAdmit)
{
    struct Caso {
        int entrada;
        QString texto;
        bool pasa;
    };
    const QString uuid = QStringLiteral("5fb2822e-396d-4725-8521-cdc4bdd20ccf");
    // Several rows sit on both sides of a limit: entry 2 takes 254 characters and refuses 255,
    // entry 16 takes 2099 and refuses 2100.
    const QList<Caso> casos{
        {0, QStringLiteral("EKU9003173C9"), true},      // company
        {0, QStringLiteral("GOMA800101AB1"), true},     // person
        {0, QStringLiteral("\u00D1&A010101AB1"), true}, // Ñ and & are letters of an RFC
        {0, QStringLiteral("EKU9013173C9"), false},     // month 13
        {0, QStringLiteral("EKU9001323C9"), false},     // day 32
        {0, QStringLiteral("eku9003173c9"), false},     // case-sensitive
        {1, QStringLiteral("OR123456"), true},
        {1, QStringLiteral("OR12345"), false},
        {2, QStringLiteral("a|b"), false},
        {2, QString(254, QLatin1Char('x')), true},
        {2, QString(255, QLatin1Char('x')), false},
        {3, QStringLiteral("12345"), false},
        {5, QStringLiteral("DE000001"), true},
        {13, QStringLiteral("ab"), false},
        {15, QStringLiteral("ABC123"), true},
        {15, QStringLiteral("ABC-123"), false},
        {15, QStringLiteral("AB C12"), false},
        {15, QStringLiteral("AB.C12"), false},
        {16, QStringLiteral("1999"), true},
        {16, QStringLiteral("2099"), true},
        {16, QStringLiteral("2100"), false},
        {18, QStringLiteral("12345678901"), true},
        {19, QStringLiteral("1234"), false},
        {20, uuid, true},
        {20, uuid.toUpper(), true},
        {20, QString(uuid).remove(QLatin1Char('-')), false},
        {20, u' ' + uuid, false},
        {20, uuid + u' ', false},
        {20, uuid + u'\n', false}, // no line feed slips past the end anchor
        {20, QStringLiteral(" "), false},
        {20, QString(), true}, // an empty text always passes
        {0, QString(), true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::to_string(c.entrada) + " [" + c.texto.toStdString() + "]");
        EXPECT_EQ(ValidaPatron(PatronSAT(c.entrada), c.texto), c.pasa);
    }
}

TEST(Patrones, TableHasItsTwentyOneEntries)
{
    for (int i = 0; i < cancellation::kNumeroPatrones; ++i)
        EXPECT_FALSE(PatronSAT(i).isEmpty()) << i;
    // These pairs hold the same pattern, so a change to one must be made to its twin as well.
    EXPECT_EQ(PatronSAT(10), PatronSAT(8));
    EXPECT_EQ(PatronSAT(12), PatronSAT(4));
    EXPECT_EQ(PatronSAT(17), PatronSAT(15));
    // Counts backslashes in the finished string: an escape lost or doubled in the C++ literal
    // would change the number.
    EXPECT_EQ(PatronSAT(15).count(QLatin1Char('\\')), 1);
    EXPECT_TRUE(PatronSAT(21).isEmpty());
    EXPECT_TRUE(PatronSAT(-1).isEmpty());
    // An invalid pattern admits only the empty text.
    EXPECT_FALSE(ValidaPatron(QStringLiteral("^([a-$"), QStringLiteral("a")));
    EXPECT_TRUE(ValidaPatron(QStringLiteral("^([a-$"), QString()));
    // A UUID, as the dialog and the receiver-side requests check it, is never empty.
    EXPECT_FALSE(cancellation::EsUUID(QString()));
    EXPECT_TRUE(cancellation::EsUUID(QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF")));
}

TEST(Patrones, uuidAtEveryGroupsLength)
{
    // The list cannot hold an empty text: EsUUID refuses it while ValidaPatron admits it, so one
    // expected value could not serve both.
    for (const auto &c : testsupport::casosUuid()) {
        EXPECT_EQ(cancellation::EsUUID(c.texto), c.valido) << c.por.toStdString();
        EXPECT_EQ(ValidaPatron(PatronSAT(cancellation::kPatronUUID), c.texto), c.valido)
            << c.por.toStdString();
    }
}

} // namespace
