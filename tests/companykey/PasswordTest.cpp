/*
 * Checks that a typed password is accepted through its stored hash whatever its letter case, and
 * that clearing a password overwrites the buffer of the copy it is given while the text it came
 * from stays whole.
 */
#include "companykey/Password.h"

#include "platform/settings/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordValido, onlyOurHashesMatch)
{
    const auto hash = platform::settings::PasswordHash::hash(QStringLiteral("ABC"), {10, 8, 1});
    ASSERT_TRUE(hash.ok());
    // The hash was taken from upper-case letters, so this match holds because the check leaves
    // letter case out of account.
    EXPECT_TRUE(companykey::PasswordValido(QStringLiteral("abc"), *hash));
    EXPECT_TRUE(companykey::PasswordValido(QStringLiteral("ABC"), *hash));
    EXPECT_FALSE(companykey::PasswordValido(QStringLiteral("ABD"), *hash));
    EXPECT_FALSE(companykey::PasswordValido(QStringLiteral("ABC"), QStringLiteral("ABC")))
        << "a clear text never matches";
    EXPECT_FALSE(companykey::PasswordValido(QString(), QString()));
}

// A password copy is cleared in its own buffer, and no other copy of it is touched.
TEST(BorraTexto, fillsTheCopysOwnBufferWithZeros)
{
    const QString original = QStringLiteral("SECRETA1");
    QString copia = companykey::CopiaPrivada(original);
    const QChar *datos = copia.constData();
    ASSERT_NE(datos, original.constData()) << "a buffer of its own";
    companykey::BorraTexto(copia);
    EXPECT_EQ(copia.constData(), datos) << "cleared where it was, not copied first";
    EXPECT_EQ(copia, QString(original.size(), QChar(0)));
    EXPECT_EQ(original, u"SECRETA1") << "the copy it was taken from is untouched";

    // Assigning a QString shares its buffer until one side writes. Zeros written straight through
    // it would wipe the original too.
    QString compartida = original;
    companykey::BorraTexto(compartida);
    EXPECT_EQ(original, u"SECRETA1") << "a shared buffer belongs to its other copy";
}

} // namespace
