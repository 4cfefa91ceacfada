// The Date header of a message says the moment it was written, with its zone's offset from UTC as
// the receiver reads it.

#include "AnalizaCorreo.h"
#include "platform/mail/Mailer.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

TEST(FechaCorreo, theDateHeaderCarriesTheZonesOffsetWithItsSign)
{
    platform::mail::Message m;
    m.from = QStringLiteral("facturas@emisor.mx");
    m.to = {QStringLiteral("cliente@ejemplo.mx")};
    m.subject = QStringLiteral("Recibo A15");
    const QDate dia(2024, 3, 5);
    const QTime hora(10, 20, 30);
    const struct {
        int segundosAdelanteDeUtc;
        const char *cabecera; // as RFC 5322 writes it
    } casos[] = {
        {-6 * 3600, "Tue, 05 Mar 2024 10:20:30 -0600"},          // Mexico City, west of Greenwich
        {5 * 3600 + 30 * 60, "Tue, 05 Mar 2024 10:20:30 +0530"}, // east, with half an hour
        {-(3 * 3600 + 30 * 60), "Tue, 05 Mar 2024 10:20:30 -0330"},
        {0, "Tue, 05 Mar 2024 10:20:30 +0000"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cabecera);
        const QDateTime escrito(dia, hora, QTimeZone(c.segundosAdelanteDeUtc));
        const auto texto = platform::mail::composeMessage(m, escrito);
        ASSERT_TRUE(texto.ok()) << texto.error().text().toStdString();
        const QByteArray fecha = analiza(*texto).cabeceras.value("date");
        EXPECT_EQ(QString::fromLatin1(fecha), QString::fromLatin1(c.cabecera));
        // The receiver's reading of it is the same moment.
        const QDateTime leido = QDateTime::fromString(QString::fromLatin1(fecha), Qt::RFC2822Date);
        ASSERT_TRUE(leido.isValid()) << fecha.constData();
        EXPECT_EQ(leido.toUTC().toString(Qt::ISODate), escrito.toUTC().toString(Qt::ISODate));
    }
}
