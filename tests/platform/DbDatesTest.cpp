/*
 * Checks how a stored date is read back as local time, and that pinning the process's time zone
 * moves no instant. A Zona object sets TZ for a scope and restores it afterwards, as the
 * environment is shared by the whole process. Within that scope a one-column Row is built from a
 * text or a typed value and read through date() and dateTime(), which can disagree: a day may
 * stand where the time does not exist.
 */
#include "platform/db/Db.h"
#include "platform/sys/LocalZone.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

#include <time.h>

using platform::db::Row;

namespace {

// The local zone set to `tz` (unset for a null) while it lives, as the C library sees it.
class Zona {
public:
    explicit Zona(const char *tz)
    {
        // An unset TZ is recorded as nothing, not as an empty value, because the C library treats
        // an empty TZ differently from a missing one.
        if (qEnvironmentVariableIsSet("TZ"))
            m_antes = qgetenv("TZ");
        if (tz)
            qputenv("TZ", tz);
        else
            qunsetenv("TZ");
        // The C library may keep the zone it read earlier, so it has to be told to read TZ again,
        // here and after the restore.
        tzset();
    }
    ~Zona()
    {
        if (m_antes)
            qputenv("TZ", *m_antes);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    std::optional<QByteArray> m_antes;
};

Row fila(const QVariant &v)
{
    return Row(std::make_shared<const QStringList>(QStringList{QStringLiteral("FECHA")}), {v});
}

struct CasoFecha {
    const char *texto;
    QDate fecha;     // what date() reads; invalid: none
    const char *utc; // the instant dateTime() reads, ISO in UTC; null: none
};

// Stored texts read in a zone with daylight saving (Tijuana: UTC-8, UTC-7 from 2024-03-10 02:00 to
// 2024-11-03 02:00) and in another one (Madrid: UTC+1, UTC+2 from 2024-03-31 02:00).
void compruebaCasos(const char *zona, std::initializer_list<CasoFecha> casos)
{
    const Zona z(zona);
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(zona) + " " + c.texto);
        const Row r = fila(QString::fromLatin1(c.texto));
        // Compared as ISO text so that a mismatch prints readably; an invalid date gives an empty
        // string, so two invalid dates match.
        EXPECT_EQ(r.date(QStringLiteral("FECHA")).toString(Qt::ISODate).toStdString(),
                  c.fecha.toString(Qt::ISODate).toStdString());
        const QDateTime dt = r.dateTime(QStringLiteral("FECHA"));
        if (!c.utc) {
            EXPECT_FALSE(dt.isValid());
            continue;
        }
        ASSERT_TRUE(dt.isValid());
        EXPECT_EQ(dt.timeSpec(), Qt::LocalTime) << "a stored date is local time";
        EXPECT_EQ(dt.toUTC().toString(Qt::ISODateWithMs).toStdString(), std::string(c.utc));
    }
}

TEST(DbRowDates, storedTextsAreLocalTimeAcrossDaylightSaving)
{
    // The first two instants are one second apart: 01:59:59 at UTC-8 is 09:59:59 UTC, and 03:00:00
    // at UTC-7 is 10:00:00 UTC. Blanks around the text are ignored, seconds may be missing, and a
    // date alone means local midnight, 08:00 UTC in December.
    compruebaCasos("America/Tijuana",
                   {
                       {"2024-03-10 01:59:59", QDate(2024, 3, 10), "2024-03-10T09:59:59.000Z"},
                       {"2024-03-10 03:00:00", QDate(2024, 3, 10), "2024-03-10T10:00:00.000Z"},
                       {"2024-03-10T03:30:00.250", QDate(2024, 3, 10), "2024-03-10T10:30:00.250Z"},
                       {"  2024-07-01 12:00  ", QDate(2024, 7, 1), "2024-07-01T19:00:00.000Z"},
                       {"2024-12-01", QDate(2024, 12, 1), "2024-12-01T08:00:00.000Z"},
                       // The hour the clocks skip: no such local time, but the document's day stands.
                       {"2024-03-10 02:30:00", QDate(2024, 3, 10), nullptr},
                   });
    compruebaCasos("Europe/Madrid",
                   {
                       {"2024-01-15 12:00:00", QDate(2024, 1, 15), "2024-01-15T11:00:00.000Z"},
                       {"2024-07-01 12:00:00", QDate(2024, 7, 1), "2024-07-01T10:00:00.000Z"},
                       {"2024-03-31 02:30:00", QDate(2024, 3, 31), nullptr},
                   });
}

TEST(DbRowDates, textsThatAreNoDateReadAsNone)
{
    const Zona z("America/Tijuana");
    // "2024-05-06 10:61" has a valid day, yet date() gives none: text that cannot be parsed loses
    // its day as well, unlike an hour that the clocks skip.
    for (const char *t : {"", "2024-02-30", "2024-13-01 10:00:00", "2024-05-06 24:00:00", "2024-05-06 10:61",
                          "2024/05/06", "hoy", "2024-05-06 10:11:12,500", "2024-05-06 10:11:1x"}) {
        SCOPED_TRACE(t);
        const Row r = fila(QString::fromLatin1(t));
        EXPECT_FALSE(r.dateTime(QStringLiteral("FECHA")).isValid());
        EXPECT_FALSE(r.date(QStringLiteral("FECHA")).isValid());
    }
    EXPECT_FALSE(fila(QVariant()).date(QStringLiteral("FECHA")).isValid()) << "NULL";
}

TEST(DbRowDates, typedValuesKeepTheirDate)
{
    const Zona z("America/Tijuana");
    // 23:30 at UTC-8 is already 07:30 on 4 November in UTC, so a conversion on the way would shift
    // the day.
    const QDateTime cuando(QDate(2024, 11, 3), QTime(23, 30));
    EXPECT_EQ(fila(cuando).date(QStringLiteral("FECHA")), QDate(2024, 11, 3));
    EXPECT_EQ(fila(cuando).dateTime(QStringLiteral("FECHA")), cuando);
    EXPECT_EQ(fila(QDate(2024, 3, 10)).date(QStringLiteral("FECHA")), QDate(2024, 3, 10));
}

TEST(LocalZone, pinnedZoneIsTheMachinesAndAUsersZoneStays)
{
    // Instants around the year's changes: their local time must not move when the zone is pinned.
    const auto locales = [] {
        QStringList out;
        // The second and third instants are the moments when Tijuana and Madrid go over to summer
        // time, at 10:00 UTC on 10 March and 01:00 UTC on 31 March 2024. The offset is added
        // because the ISO text of a local time does not show it.
        for (const qint64 s : {1704067200LL, 1710064800LL, 1711846800LL, 1719835200LL, 1730628000LL})
            out << QDateTime::fromSecsSinceEpoch(s).toString(Qt::ISODate) +
                       QString::number(QDateTime::fromSecsSinceEpoch(s).offsetFromUtc());
        return out;
    };
    {
        // With TZ unset the machine's own zone applies, which is the state in which the pin sets
        // the variable. The pin changes the environment, so this object's destructor also keeps it
        // from reaching later tests.
        const Zona z(nullptr);
        const QStringList antes = locales();
        platform::sys::pinLocalTimeZone();
        EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        EXPECT_EQ(locales(), antes);
    }
    {
        const Zona z("America/Tijuana");
        platform::sys::pinLocalTimeZone();
        EXPECT_EQ(qgetenv("TZ"), QByteArray("America/Tijuana")) << "a zone the user set is kept";
        // The instant is 12:00 UTC on 1 July 2024, when Tijuana is on summer time, seven hours
        // behind.
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1719835200).offsetFromUtc(), -7 * 3600);
    }
}

} // namespace
