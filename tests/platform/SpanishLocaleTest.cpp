/*
 * Checks that an object switches Qt's button texts, dates and numbers to Mexican Spanish during
 * its lifetime and undoes it on destruction.
 */
#include "platform/ui/SpanishLocale.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Builds a new box on each call, so the text reflects the translators installed at that moment.
// The "&" marking the shortcut key is removed: "&Cancel" reads "Cancel".
QString textoBoton(QDialogButtonBox::StandardButton b)
{
    QDialogButtonBox caja(b);
    return caja.button(b)->text().remove(QLatin1Char('&'));
}

TEST(SpanishLocale, qtsOwnButtonsDatesAndNumbersAreSpanishWhileItLives)
{
    // Copies the default locale before the change, to compare at the end.
    const QLocale antes;
    {
        const platform::ui::SpanishLocale espanol;
        ASSERT_TRUE(espanol.translated()) << "Debian qt6-translations-l10n is missing";
        EXPECT_EQ(textoBoton(QDialogButtonBox::Cancel), QStringLiteral("Cancelar"));
        EXPECT_EQ(textoBoton(QDialogButtonBox::Save), QStringLiteral("Guardar"));
        EXPECT_EQ(textoBoton(QDialogButtonBox::Open), QStringLiteral("Abrir"));
        const QLocale l;
        EXPECT_EQ(l.name(), QStringLiteral("es_MX"));
        EXPECT_TRUE(l.toString(QDate(2026, 12, 13), QStringLiteral("d MMMM yyyy")) ==
                    QStringLiteral("13 diciembre 2026"))
            << l.toString(QDate(2026, 12, 13), QStringLiteral("d MMMM yyyy")).toStdString();
        // Mexican format: comma for thousands, point for decimals.
        EXPECT_EQ(l.toString(1234.5, 'f', 2), QStringLiteral("1,234.50"));
    }
    EXPECT_EQ(textoBoton(QDialogButtonBox::Cancel), QStringLiteral("Cancel")) << "removed with the object";
    EXPECT_EQ(QLocale().name(), antes.name());
}

} // namespace
