/*
 * Runs SQL on one SQLite or PostgreSQL connection behind a single interface, through Qt's drivers
 * and, where those fall short, SQLite's and libpq's own calls. A statement outside a transaction
 * first passes reviveSession, then takes its values through bindable; sqlError words most driver
 * failures for the operator. Transactions nest by a depth count: the outermost begins and commits,
 * and an inner rollback condemns the whole. Tables keyed by the Db's address, each under a mutex,
 * hold open transactions, session holds and begin checks until ~Db clears them. Schema changes
 * keep each column's portable spelling, so that probes read it back.
 */
#include "platform/db/Db.h"

#include "platform/db/BeginCheck.h"
#include "platform/db/DbEngines.h"
#include "platform/db/EnTransaccion.h"
#include "platform/db/ReadTransaction.h"
#include "platform/db/ServerReason.h"
#include "platform/db/SessionHold.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

namespace platform::db {

namespace {

// Numbers the Qt connections. Qt keeps them by name and a repeated name replaces the earlier
// connection, so no two may share one; being atomic, it serves opens from several threads.
QAtomicInt g_connectionSerial;

const QRegularExpression &identifierPattern()
{
    // Letters beyond ASCII too: the schema has a column named Año.
    static const QRegularExpression re(QStringLiteral("^[\\p{L}_][\\p{L}0-9_]*$"));
    // Names go into SQL text as they are, without quotes, since an identifier cannot be bound like
    // a value. "Año" and "_x1" match; "1a", "a b" and an empty name do not.
    return re;
}

// SQL Server's sys.columns.max_length of a decimal of precision p.
int decimalBytes(int precision)
{
    // Each bound belongs to its own band: precision 9 gives 5 bytes and 10 gives 9, so a
    // DECIMAL(18,2) answers 9. The scale plays no part.
    if (precision <= 9)
        return 5;
    if (precision <= 19)
        return 9;
    if (precision <= 28)
        return 13;
    return 17;
}

// A row of the table below, looked up from type to name only. Two types may therefore share a
// name: VarChar and VarCharMax both answer "varchar", and the length (-1 for the second) tells
// them apart.
struct TypeName {
    SqlType type;
    const char *name;
};

// The names SQL Server's sysTypes gives each type.
const TypeName kTypeNames[] = {
    {SqlType::Char, "char"},
    {SqlType::VarChar, "varchar"},
    {SqlType::VarCharMax, "varchar"},
    {SqlType::NVarChar, "nvarchar"},
    {SqlType::Text, "text"},
    {SqlType::Xml, "xml"},
    {SqlType::Bit, "bit"},
    {SqlType::TinyInt, "tinyint"},
    {SqlType::SmallInt, "smallint"},
    {SqlType::Int, "int"},
    {SqlType::BigInt, "bigint"},
    {SqlType::Decimal, "decimal"},
    {SqlType::Money, "money"},
    {SqlType::Float, "float"},
    {SqlType::Real, "real"},
    {SqlType::DateTime, "datetime"},
    {SqlType::Date, "date"},
    {SqlType::Image, "image"},
    {SqlType::VarBinary, "varbinary"},
    {SqlType::SmallDateTime, "smalldatetime"},
};

// Answers an empty name for a type that has no row. portableSpelling falls back on this function,
// so a new SqlType needs its row here before a column of that type can be declared.
QString sqlServerName(SqlType t)
{
    for (const auto &n : kTypeNames)
        if (n.type == t)
            return QLatin1String(n.name);
    return {};
}

// The length in bytes, as SQL Server's catalog counts it, not in characters: an NVARCHAR(50)
// answers 100 while a VARCHAR(50) answers 50. For fixed-size types the declared length is ignored.
int sqlServerLength(const ColumnType &t)
{
    switch (t.type) {
    case SqlType::Char:
    case SqlType::VarChar:
    case SqlType::VarBinary: return t.length;
    case SqlType::NVarChar: return 2 * t.length;
    // -1 is how SQL Server's catalog marks a column without a length limit.
    case SqlType::VarCharMax:
    case SqlType::Xml: return -1;
    case SqlType::Text:
    case SqlType::Image: return 16;
    case SqlType::Bit:
    case SqlType::TinyInt: return 1;
    case SqlType::SmallInt: return 2;
    case SqlType::Int:
    case SqlType::Real: return 4;
    case SqlType::BigInt:
    case SqlType::Money:
    case SqlType::Float:
    case SqlType::DateTime: return 8;
    case SqlType::SmallDateTime: return 4;
    case SqlType::Date: return 3;
    case SqlType::Decimal: return decimalBytes(t.precision);
    }
    return 0;
}

// Looks at the first word alone, after any blanks; the word boundary keeps a longer word such as
// CREATED from matching. COMMENT counts as well, because PostgreSQL columns keep their portable
// type in one.
bool isDdl(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(CREATE|ALTER|DROP|COMMENT)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// Asked by exec when a begin check is set and no transaction is open. WITH is in the list because
// a common table expression can head an INSERT or UPDATE; one that merely reads gets a transaction
// of its own, which does it no harm.
bool writesRows(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|REPLACE|MERGE|TRUNCATE|WITH)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// Whether `db` has a begin check (setBeginCheck).
bool hasBeginCheck(const Db &db);

} // namespace

namespace detail {

bool isIdentifier(const QString &name)
{
    return identifierPattern().match(name).hasMatch();
}

Error badIdentifier(const QString &name)
{
    return {ErrorKind::Validation, QStringLiteral("identifier"), QStringLiteral("Nombre de objeto no válido"),
            name};
}

// The portable spelling kept with each column (SQLite: its declared type; PostgreSQL: the
// column comment), so a probe answers with SQL Server's meaning on both engines.
QString portableSpelling(const ColumnType &t)
{
    // Each spelling made here must have its row in parseSpelling, which reads it back. On SQLite
    // the text also sets the column's affinity: VARCHARMAX contains CHAR and XMLTEXT contains
    // TEXT, so both store text as text. The default arm gives names such as DATETIME or BIGINT.
    switch (t.type) {
    case SqlType::Char: return QStringLiteral("CHAR(%1)").arg(t.length);
    case SqlType::VarChar: return QStringLiteral("VARCHAR(%1)").arg(t.length);
    case SqlType::NVarChar: return QStringLiteral("NVARCHAR(%1)").arg(t.length);
    case SqlType::VarBinary: return QStringLiteral("VARBINARY(%1)").arg(t.length);
    case SqlType::VarCharMax: return QStringLiteral("VARCHARMAX");
    case SqlType::Xml: return QStringLiteral("XMLTEXT");
    case SqlType::Decimal: return QStringLiteral("DECIMAL(%1,%2)").arg(t.precision).arg(t.scale);
    case SqlType::Int: return QStringLiteral("INT");
    default: return sqlServerName(t.type).toUpper();
    }
}

// The way back from portableSpelling, which also takes the engines' own names. "DECIMAL(12,2)"
// splits into the name, 12 and 2. The brackets must come last, so "timestamp(0) without time zone"
// does not match and answers nothing, as does a name without a row.
std::optional<ColumnType> parseSpelling(const QString &declared)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"));
    const auto m = re.match(declared);
    if (!m.hasMatch())
        return std::nullopt;
    // simplified() turns runs of blanks into one, so "CHARACTER   VARYING" finds its row. A number
    // left out is captured as empty text and becomes 0.
    const QString name = m.captured(1).toLower().simplified();
    const int a = m.captured(2).toInt();
    const int b = m.captured(3).toInt();
    struct Alias {
        const char *name;
        SqlType type;
    };
    static const Alias kAliases[] = {
        {"char", SqlType::Char},
        {"character", SqlType::Char},
        {"bpchar", SqlType::Char},
        {"varchar", SqlType::VarChar},
        {"character varying", SqlType::VarChar},
        {"nvarchar", SqlType::NVarChar},
        {"varcharmax", SqlType::VarCharMax},
        {"text", SqlType::Text},
        {"xmltext", SqlType::Xml},
        {"xml", SqlType::Xml},
        {"bit", SqlType::Bit},
        {"boolean", SqlType::Bit},
        {"tinyint", SqlType::TinyInt},
        {"smallint", SqlType::SmallInt},
        {"int", SqlType::Int},
        {"integer", SqlType::Int},
        {"bigint", SqlType::BigInt},
        {"decimal", SqlType::Decimal},
        {"numeric", SqlType::Decimal},
        {"money", SqlType::Money},
        {"float", SqlType::Float},
        {"double precision", SqlType::Float},
        {"double", SqlType::Float},
        {"real", SqlType::Real},
        {"datetime", SqlType::DateTime},
        {"timestamp", SqlType::DateTime},
        {"timestamp without time zone", SqlType::DateTime},
        {"date", SqlType::Date},
        {"smalldatetime", SqlType::SmallDateTime},
        {"image", SqlType::Image},
        {"blob", SqlType::Image},
        {"bytea", SqlType::Image},
        {"varbinary", SqlType::VarBinary},
    };
    for (const auto &al : kAliases) {
        if (name == QLatin1String(al.name)) {
            ColumnType t{al.type, 0, 0, 0};
            // For a decimal the two numbers are precision and scale; for every other type the
            // first is a length. A bare DECIMAL becomes (18,0), while DECIMAL(10) becomes (10,0).
            if (t.type == SqlType::Decimal) {
                t.precision = m.captured(2).isEmpty() ? 18 : a;
                t.scale = b;
            } else {
                t.length = a;
            }
            // A VARCHAR without brackets has no limit, so it is reported as the unlimited type.
            // The test is on the captured text, not on its value: VARCHAR(0) stays a VarChar of
            // length 0.
            if (t.type == SqlType::VarChar && m.captured(2).isEmpty())
                t.type = SqlType::VarCharMax;
            return t;
        }
    }
    return std::nullopt;
}

// Puts a portable type in SQL Server's catalog terms, so that code comparing a column with its
// definition sees the same figures on either engine.
ColumnInfo infoFor(const QString &name, const ColumnType &t, bool nullable)
{
    ColumnInfo c;
    c.name = name;
    c.type = t;
    c.typeName = sqlServerName(t.type);
    c.maxLength = sqlServerLength(t);
    c.nullable = nullable;
    if (t.type == SqlType::Decimal) {
        c.precision = t.precision;
        c.scale = t.scale;
    } else if (t.type == SqlType::Money) {
        // Money has a fixed precision and scale that its spelling does not carry, so they are
        // filled in here. Types other than Decimal and Money leave both fields as ColumnInfo
        // starts them.
        c.precision = 19;
        c.scale = 4;
    }
    return c;
}

// Both binding routes, Prepared::exec and runBound, pass their values through here, so a date
// reaches SQLite in one form whichever is used. PostgreSQL gets the value unchanged, since its
// driver has real date types.
QVariant bindable(Engine engine, const QVariant &v)
{
    if (engine != Engine::SQLite)
        return v;
    // SQLite keeps dates as text; one format makes them compare and sort correctly.
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // An invalid date becomes a null value, so the column gets NULL and not an empty text.
        if (!dt.isValid())
            return QVariant(QMetaType(QMetaType::QString));
        // Milliseconds are written only when there are some: 14:07:09 gives "2024-03-05 14:07:09",
        // and with 250 ms it ends in ".250". The shorter text is a prefix of the longer one and
        // sorts before it, so the order by time holds.
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
    }
    default: return v;
    }
}

Error readTxError(const QString &detail)
{
    return {ErrorKind::Database, QStringLiteral("tx"), QStringLiteral("Error de base de datos"), detail};
}

} // namespace detail

using detail::appendCopyText;
using detail::badIdentifier;
using detail::bindable;
using detail::createPrivateFile;
using detail::isIdentifier;
using detail::pgHandle;
using detail::portableSpelling;
using detail::pq;
using detail::Pq;
using detail::readTxError;
using detail::sqliteHandle;
using detail::sqliteRows;
using detail::sqliteRun;
using detail::sqliteStatement;

namespace {
// The words are libpq's own sslmode values. One table serves both directions, so a name written by
// sslModeName is read back by sslModeFromName.
const std::pair<SslMode, const char *> kSslModes[] = {{SslMode::Disable, "disable"},
                                                      {SslMode::Prefer, "prefer"},
                                                      {SslMode::Require, "require"},
                                                      {SslMode::VerifyFull, "verify-full"}};
} // namespace

QString sslModeName(SslMode mode)
{
    for (const auto &[m, name] : kSslModes)
        if (m == mode)
            return QString::fromLatin1(name);
    return QStringLiteral("prefer");
}

// Blanks around the name and letter case do not count: " Require " answers Require. A word outside
// the table, "verify-ca" among them, answers nothing and leaves the choice to the caller.
std::optional<SslMode> sslModeFromName(const QString &name)
{
    for (const auto &[m, n] : kSslModes)
        if (name.trimmed().compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return m;
    return std::nullopt;
}

// Only PostgreSQL with a verified server needs the certificate file; the rest pass at once.
// Db::open and reviveSession both call this, because the file can disappear while the program
// runs. It proves that the file can be read, not that it holds a certificate: the client library
// finds that out when it connects.
Status ConnSettings::checkTls() const
{
    if (engine != Engine::PostgreSQL || sslMode != SslMode::VerifyFull)
        return {};
    const auto falta = [](const QString &detail) {
        return Error{ErrorKind::Connection, QStringLiteral("sslrootcert"),
                     QStringLiteral("Para verificar el servidor hace falta el archivo del certificado CA "
                                    "que firmó el suyo"),
                     detail};
    };
    if (sslRootCert.trimmed().isEmpty())
        return falta(QStringLiteral("no se indicó el archivo"));
    // The driver joins its options with ';' and passes control characters on: such a name
    // cannot be given to it whole.
    for (const QChar ch : sslRootCert)
        if (ch == QLatin1Char(';') || ch.category() == QChar::Other_Control)
            return falta(
                QStringLiteral("el nombre del archivo no puede llevar ';' ni caracteres de control: ") +
                sslRootCert);
    const QFileInfo fi(sslRootCert);
    if (!fi.isFile() || !fi.isReadable())
        return falta(QStringLiteral("no se puede leer ") + sslRootCert);
    return {};
}

QString ConnSettings::describe() const
{
    if (engine == Engine::SQLite)
        return path;
    return QStringLiteral("postgres://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

// ---- Row ----------------------------------------------------------------------------------

int Row::indexOf(const QString &column) const
{
    // A row without names and an unknown column both answer -1. The exact pass covers every column
    // before the loose one starts: with columns "ID" and "id", asking for "id" finds the second,
    // while "Id" finds the first of the two.
    if (!m_names)
        return -1;
    // Callers mostly spell a column as the table declares it: the exact look first is much cheaper.
    for (int i = 0; i < m_names->size(); ++i)
        if (m_names->at(i) == column)
            return i;
    for (int i = 0; i < m_names->size(); ++i)
        if (m_names->at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown column reads as a null value, just as a NULL does. indexOf tells the two apart.
QVariant Row::value(const QString &column) const
{
    const int i = indexOf(column);
    return i < 0 ? QVariant() : m_values.at(i);
}

QString Row::text(const QString &column) const
{
    return text(indexOf(column));
}

// NULL and an empty text both read as ""; isNull tells them apart where the difference matters.
QString Row::text(int index) const
{
    const QVariant v = value(index);
    return v.isNull() ? QString() : v.toString();
}

qint64 Row::integer(const QString &column) const
{
    return integer(indexOf(column));
}

// NULL reads as 0. Text such as "12.7" is no whole number, so toLongLong refuses it and the route
// through double cuts it to 12. Text that is no number at all gives 0.
qint64 Row::integer(int index) const
{
    const QVariant v = value(index);
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    return qint64(v.toString().toDouble());
}

bool Row::isNull(const QString &column) const
{
    return value(column).isNull();
}

namespace {

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd HH:mm:ss.zzz" (a 'T' for
// the blank too), the shapes dates are written in, read field by field: the general parser costs
// tens of microseconds a row. False for any other text and for a day or time that does not exist.
bool readStamp(QStringView s, QDate &date, QTime &time)
{
    // Reads a fixed run of ASCII digits without checking the end of the text: the caller must know
    // that the positions exist, which the length test below ensures.
    const auto number = [s](qsizetype from, qsizetype digits, int &out) {
        out = 0;
        for (qsizetype i = from; i < from + digits; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    // The length picks the shape: 10 is a day alone, 16 adds hours and minutes, 19 seconds, 23
    // milliseconds. Each later index is used only for lengths that contain it, so this test must
    // stay first.
    const qsizetype n = s.size();
    if (n != 10 && n != 16 && n != 19 && n != 23)
        return false;
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (!number(0, 4, y) || s[4] != u'-' || !number(5, 2, mo) || s[7] != u'-' || !number(8, 2, d))
        return false;
    // With "2024-03-05T14:07" the length is 16: the hour 14 and the minute 7 are read here, the
    // next two tests are skipped, and seconds and milliseconds keep their 0.
    if (n > 10 &&
        ((s[10] != u' ' && s[10] != u'T') || !number(11, 2, h) || s[13] != u':' || !number(14, 2, mi)))
        return false;
    if (n > 16 && (s[16] != u':' || !number(17, 2, sec)))
        return false;
    if (n > 19 && (s[19] != u'.' || !number(20, 3, ms)))
        return false;
    // Digits in the right places can still name a day that does not exist, such as 2023-02-30.
    // Both outputs are already written by then, so a caller may use them only when the answer is
    // true.
    date = QDate(y, mo, d);
    time = QTime(h, mi, sec, ms);
    return date.isValid() && time.isValid();
}

} // namespace

// Takes the value as the driver gave it when it is already a date type, else reads text: first
// through readStamp, then through Qt's slower parser. NULL and unreadable text both answer an
// invalid QDateTime.
QDateTime Row::dateTime(const QString &column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // startOfDay gives the first moment the day has, which is not midnight where a clock change
    // skips it.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    QString s = v.toString().trimmed();
    QDate d;
    QTime t;
    if (readStamp(s, d, t))
        if (QDateTime dt(d, t); dt.isValid())
            return dt;
    // The formats below have a blank where ISO text has a 'T'. The parser wants the whole text to
    // fit a format, so a longer text is not cut to a shorter shape.
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    for (const auto *fmt :
         {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    return {};
}

// Takes the day straight from a date type or from text, without building a QDateTime. Only text
// that readStamp does not know goes through dateTime, and text unreadable there too gives an
// invalid QDate.
QDate Row::date(const QString &column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    QDate d;
    QTime t;
    // The view looks into a temporary string that lives to the end of this condition. readStamp
    // hands back values and no view, so nothing points into the string afterwards.
    if (readStamp(QStringView(v.toString()).trimmed(), d, t))
        return d;
    return dateTime(column).date();
}

namespace {

// "1e-06" -> "0.000001", "1.5e+20" -> "150000000000000000000": SQLite writes floating values
// in exponent form, which decimal parsers of amounts do not read.
QString plainDecimal(const QString &s)
{
    // Rewrites the number by moving its decimal point through the digits as text, so no digit is
    // lost to rounding. Text without an exponent comes back untouched, trailing zeros included:
    // "1.50" stays "1.50".
    const qsizetype e = s.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e < 0)
        return s;
    QString mantissa = s.left(e);
    const int exponent = s.mid(e + 1).toInt();
    QString sign;
    // The sign comes off first so that it does not count as a digit when the point moves.
    // "-2.5e-3" goes on as "2.5" and ends as "-0.0025"; a plus sign is dropped.
    if (mantissa.startsWith(QLatin1Char('-')) || mantissa.startsWith(QLatin1Char('+'))) {
        if (mantissa.startsWith(QLatin1Char('-')))
            sign = QStringLiteral("-");
        mantissa.remove(0, 1);
    }
    qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = mantissa.size();
    QString digits = mantissa;
    digits.remove(QLatin1Char('.'));
    // For "1.5e+20" the digits are "15" and the point moves from 1 to 21, so 19 zeros are added
    // behind. For "1e-06" it moves from 1 to -5, so five zeros go in front and the point settles
    // at 0, which leaves the whole part empty until "0" is put in below.
    qsizetype newPoint = point + exponent;
    if (newPoint <= 0) {
        digits.prepend(QString(-newPoint, QLatin1Char('0')));
        newPoint = 0;
    } else if (newPoint > digits.size()) {
        digits.append(QString(newPoint - digits.size(), QLatin1Char('0')));
    }
    QString intPart = digits.left(newPoint);
    QString frac = digits.mid(newPoint);
    // Moving the point can leave zeros at the end: "1.50e+1" gives "15" and "0", and becomes "15"
    // without a point.
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    return sign + intPart + (frac.isEmpty() ? QString() : QLatin1Char('.') + frac);
}

} // namespace

// A double is written with 15 significant digits and a float with 7, which hides the noise of
// binary fractions: 0.1 + 0.2 gives "0.3". Large and tiny values come out in exponent form, which
// plainDecimal undoes. NULL gives an empty text.
QString numericText(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double: return plainDecimal(QString::number(v.toDouble(), 'g', 15));
    case QMetaType::Float: return plainDecimal(QString::number(double(v.toFloat()), 'g', 7));
    default: return plainDecimal(v.toString().trimmed());
    }
}

QString serverReason(const QString &sqlState, const QString &serverText)
{
    struct Reason {
        const char *code; // SQLSTATE, or "" when only the text tells
        const char *text; // lower-case pieces of the client library's text, all present; or ""
        const char *text2;
        const char *words;
    };
    // A connection that fails before the server answers carries no SQLSTATE, only the client
    // library's text: that is read only then.
    static const Reason kReasons[] = {
        {"3D000", "database \"", "does not exist", "la base de datos no existe en el servidor"},
        {"", "role \"", "does not exist", "el usuario no existe en el servidor"},
        {"28P01", "password authentication failed", "", "el usuario o la contraseña no son correctos"},
        {"28000", "no pg_hba.conf entry", "", "el servidor no admite a este usuario desde esta estación"},
        {"53300", "too many clients", "", "el servidor no acepta más conexiones"},
        {"57P03", "the database system is starting up", "",
         "el servidor está arrancando; intente en un momento"},
        {"42501", "permission denied", "", "el usuario no tiene permiso para esta operación"},
        {"42P04", "", "", "la base de datos ya existe"},
        {"40P01", "deadlock detected", "",
         "otra estación de trabajo guardaba al mismo tiempo y no se guardó nada; intente de nuevo"},
        {"40001", "could not serialize access", "",
         "otra estación de trabajo guardaba al mismo tiempo y no se guardó nada; intente de nuevo"},
        {"", "could not translate host name", "", "no se encontró el servidor con ese nombre"},
        {"", "connection refused", "", "el servidor no responde en esa dirección y puerto"},
        {"", "timeout expired", "", "el servidor no respondió a tiempo"},
        {"", "no password supplied", "", "falta la contraseña del usuario"},
        {"", "server does not support ssl", "ssl was required",
         "el servidor no ofrece conexión cifrada y esta estación la requiere"},
        {"", "root certificate file", "", "no se pudo leer el certificado CA"},
        {"", "certificate verify failed", "",
         "el certificado del servidor no está firmado por el certificado CA indicado"},
        {"", "server certificate for", "does not match host name",
         "el certificado del servidor no corresponde al nombre del servidor"},
    };
    // A code from the server settles the matter: one without a row answers nothing, and the text
    // is not tried, since it may be in the server's own language. An empty answer makes the
    // callers use their general message.
    if (!sqlState.isEmpty()) {
        for (const auto &r : kReasons)
            if (sqlState == QLatin1String(r.code))
                return QString::fromUtf8(r.words);
        return {};
    }
    const QString lower = serverText.toLower();
    // Rows without text are skipped, because an empty text is contained in everything and would
    // match each failure. An empty second piece is harmless for the same reason. The first row
    // that fits wins.
    for (const auto &r : kReasons)
        if (*r.text && lower.contains(QLatin1String(r.text)) && lower.contains(QLatin1String(r.text2)))
            return QString::fromUtf8(r.words);
    return {};
}

// ---- Transaction --------------------------------------------------------------------------

SessionLock::SessionLock(Db &db, const QString &name) : m_db(&db)
{
    // Two minutes, the longest wait for the lock file that SQLite uses.
    constexpr int kWaitMs = 120000;
    // For a database "datos.db" and the name "x" the lock file is "datos.db.x.lock", beside the
    // database, so every program that opens that path meets at the same file. The QLockFile gives
    // it up when m_file goes, so the destructor has nothing to do for it. A failure is kept in
    // m_taken, as a constructor cannot answer one.
    if (db.engine() == Engine::SQLite) {
        m_file = std::make_unique<QLockFile>(db.settings().path + QLatin1Char('.') + name +
                                             QStringLiteral(".lock"));
        m_file->setStaleLockTime(0); // a holder that died is found by its process id
        if (!m_file->tryLock(kWaitMs))
            m_taken =
                Error{ErrorKind::Database, QStringLiteral("lock"), QStringLiteral("Error de base de datos"),
                      QStringLiteral("otro proceso retiene %1").arg(m_file->fileName())};
        return;
    }
    // Keyed by the schema the connection really works in: the settings name one only when the
    // operator chose it, and a NULL key part would make the server skip the lock silently.
    const auto current = db.scalar(QStringLiteral("SELECT coalesce(current_schema(), '')"));
    if (!current) {
        m_taken = current.error();
        return;
    }
    // A filled key is what tells the destructor that there is a lock to give back. It is cleared
    // again when taking the lock fails, so that a lock never held is not released.
    m_key = {name, current->toString()};
    if (auto r = db.scalar(QStringLiteral("SELECT pg_advisory_lock(hashtext(?), hashtext(coalesce(?, '')))"),
                           m_key);
        !r) {
        m_taken = r.error();
        m_key.clear();
    } else {
        // The lock belongs to the server session and ends with it. The hold keeps reviveSession
        // from quietly opening a new session that would go on without the lock.
        holdSession(db);
    }
}

SessionLock::~SessionLock()
{
    // The unlock comes before the hold is given up: if the session was lost meanwhile, the hold
    // makes this statement fail instead of opening a new session just to release a lock it never
    // had.
    if (m_key.isEmpty())
        return;
    (void)m_db->scalar(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?), hashtext(coalesce(?, '')))"),
                       m_key);
    releaseSession(*m_db);
}

// The result of begin is kept and answered again by commit, so a caller that does not look at it
// here still learns of the failure at the end.
Transaction::Transaction(Db &db) : m_db(&db)
{
    m_begun = m_db->begin();
    m_open = m_begun.ok();
}

// Leaving the scope without a commit undoes the work. Functions such as createTable rely on this
// when they return an error halfway.
Transaction::~Transaction()
{
    if (m_open)
        rollback();
}

Status Transaction::commit()
{
    if (!m_open)
        return m_begun.ok() ? Status(Error{ErrorKind::Database,
                                           QStringLiteral("tx"),
                                           QStringLiteral("La transacción ya terminó"),
                                           {}})
                            : m_begun;
    // Cleared before the commit so that the destructor does not roll back after a commit that
    // failed. commitTx has already lowered the depth by then, and a second call would lower it for
    // an enclosing transaction.
    m_open = false;
    return m_db->commitTx();
}

// Inside another transaction this cannot undo its own part alone: rollbackTx marks the whole as
// failed, and the outermost commit then undoes everything. A second call does nothing.
void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_db->rollbackTx();
}

// ---- Prepared -----------------------------------------------------------------------------

Status Prepared::exec(const QVariantList &params)
{
    // A Prepared made by default, not by Db::prepare, has no query and answers this error.
    if (!m_query)
        return Error{
            ErrorKind::Internal, QStringLiteral("prepare"), QStringLiteral("Sentencia no preparada"), {}};
    for (int i = 0; i < params.size(); ++i)
        m_query->bindValue(i, bindable(m_db->engine(), params.at(i)));
    if (!m_query->exec())
        return m_db->sqlError(m_query->lastError(), m_sql);
    return {};
}

// ---- BulkInsert ---------------------------------------------------------------------------

namespace {

// Binds by position from 0 and runs. It answers only yes or no, because its callers must also drop
// the kept statement and mark the transaction when it fails.
bool runBound(QSqlQuery &q, Engine engine, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, bindable(engine, params.at(i)));
    return q.exec();
}

} // namespace

BulkInsert::~BulkInsert()
{
    // finish() sets the pointer to null, so this runs only for a load that was abandoned or never
    // finished.
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    if (m_pg) {
        // Abandoned mid-stream: the rows sent go with the transaction. A stream is open only where
        // the library was loaded.
        auto *conn = static_cast<PGconn *>(m_pg);
        const Pq &api = *pq();
        // An end of copy with a message makes the server fail the COPY instead of keeping the
        // rows. The results must then be read until there are none, or the connection stays busy
        // and takes no further command.
        api.PQputCopyEnd(conn, "carga abandonada");
        while (PGresult *r = api.PQgetResult(conn))
            api.PQclear(r);
        m_db->markFailed();
    }
}

// Keeps the first error and answers it from then on. Once it is set, the value functions only
// count and endRow sends nothing, so a long load can be checked at its end rather than at every
// value.
Status BulkInsert::fail(Error e)
{
    if (!m_error) {
        m_error = std::move(e);
        m_db->markFailed();
    }
    return *m_error;
}

void BulkInsert::text(QStringView value)
{
    // A value too many, or one after an error, is counted but not stored: endRow can then say how
    // many came, and the index below stays within the one buffer per column.
    if (m_error || m_next >= m_columns) {
        ++m_next;
        return;
    }
    // The database keeps UTF-8: converting here, into a buffer that lives until the row is sent,
    // spares SQLite a copy and a conversion of its own per value.
    QByteArray &buffer = m_utf8[size_t(m_next)];
    // requiredSpace is an upper bound, so the buffer is usually longer than the text and the real
    // length is passed on. Each column has its own buffer because SQLite reads the bytes only when
    // the row is stepped: a shared one would be overwritten by the next column.
    buffer.resize(m_encoder.requiredSpace(value.size()));
    const qsizetype n = m_encoder.appendToBuffer(buffer.data(), value) - buffer.data();
    utf8(QByteArrayView(buffer.constData(), n));
}

// On SQLite the bytes are bound without a copy (SQLITE_STATIC), so the caller must keep them
// unchanged until endRow has run. On PostgreSQL they are written into the pending line at once.
// SQLite numbers its parameters from 1, hence the + 1.
void BulkInsert::utf8(QByteArrayView value)
{
    if (m_error || m_next >= m_columns) {
        ++m_next;
        return;
    }
    if (m_stmt) {
        // Never a null pointer, which SQLite would store as NULL.
        const char *data = value.isNull() ? "" : value.data();
        if (sqlite3_bind_text(m_stmt, m_next + 1, data, int(value.size()), SQLITE_STATIC) != SQLITE_OK)
            (void)fail({ErrorKind::Database, QStringLiteral("bind"), QStringLiteral("Error de base de datos"),
                        QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)))});
    } else {
        // COPY's text form separates columns with a tab, so each value but the first brings one
        // before it.
        if (m_next > 0)
            m_line.append('\t');
        appendCopyText(m_line, value);
    }
    ++m_next;
}

void BulkInsert::integer(qint64 value)
{
    if (m_error || m_next >= m_columns) {
        ++m_next;
        return;
    }
    if (m_stmt) {
        sqlite3_bind_int64(m_stmt, m_next + 1, value);
    } else {
        if (m_next > 0)
            m_line.append('\t');
        // Digits and a minus sign need no escaping, so the number goes into the line directly.
        m_line.append(QByteArray::number(value));
    }
    ++m_next;
}

void BulkInsert::null()
{
    if (m_error || m_next >= m_columns) {
        ++m_next;
        return;
    }
    if (m_stmt) {
        sqlite3_bind_null(m_stmt, m_next + 1);
    } else {
        if (m_next > 0)
            m_line.append('\t');
        // A backslash and an N are COPY's mark for NULL; an empty field would be an empty text
        // instead.
        m_line.append("\\N", 2);
    }
    ++m_next;
}

Status BulkInsert::endRow()
{
    if (m_error)
        return *m_error;
    // Too few values and too many are both refused: with 3 columns, 2 or 4 values stop the load.
    // On PostgreSQL the half-built line may still be in m_line, but it is not sent, because
    // finish() ends a failed stream with an error instead of sending the rest.
    if (m_next != m_columns) {
        const int given = m_next;
        m_next = 0;
        return fail(
            {ErrorKind::Internal, QStringLiteral("bulk"), QStringLiteral("Error de base de datos"),
             QStringLiteral("la fila trae %1 valores de %2 [%3]").arg(given).arg(m_columns).arg(m_sql)});
    }
    m_next = 0;
    if (m_stmt) {
        const int rc = sqlite3_step(m_stmt);
        // Reset before looking at the result, whatever it was: a statement that was stepped and
        // not reset refuses new values. The connection's error message survives the reset. The old
        // bindings remain, but a full row replaces each of them.
        sqlite3_reset(m_stmt);
        if (rc != SQLITE_DONE)
            return fail({ErrorKind::Database, QString::number(rc), QStringLiteral("Error de base de datos"),
                         QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt))) + QStringLiteral(" [") +
                             m_sql + QLatin1Char(']')});
        return {};
    }
    m_line.append('\n');
    // Rows gather until they reach 64 KiB and go out together, which spares a call to the library
    // per row. The size is tested after a whole row, so each piece ends at a row's end.
    constexpr qsizetype kChunk = 1 << 16;
    if (m_line.size() >= kChunk)
        return sendCopy(false);
    return {};
}

// Ends the load and answers the first error of all its rows. On PostgreSQL the last rows leave
// only here, so a load without this call loses them. No row may follow it.
Status BulkInsert::finish()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    if (m_pg) {
        if (m_error) {
            // Stop the stream; the error already stands.
            auto *conn = static_cast<PGconn *>(m_pg);
            // Cleared first so that the destructor does not end the same stream a second time.
            m_pg = nullptr;
            const Pq &api = *pq();
            api.PQputCopyEnd(conn, "carga interrumpida");
            while (PGresult *r = api.PQgetResult(conn))
                api.PQclear(r);
        } else if (auto st = sendCopy(true); !st) {
            return st;
        }
    }
    return m_error ? Status(*m_error) : Status();
}

Result<std::unique_ptr<BulkInsert>> Db::bulkInsert(const QString &table, const QStringList &columns)
{
    if (!isIdentifier(table))
        return badIdentifier(table);
    if (columns.isEmpty())
        return badIdentifier(table + QStringLiteral("()"));
    for (const QString &c : columns)
        if (!isIdentifier(c))
            return badIdentifier(c);
    // Rows loaded in bulk are checked by their transaction's begin: none is taken here.
    if (m_txDepth == 0 && hasBeginCheck(*this))
        return Error{ErrorKind::Internal, QStringLiteral("tx"), QStringLiteral("Error de base de datos"),
                     QStringLiteral("una carga de filas se escribe dentro de una transacción")};
    // From here on the BulkInsert owns the statement or the stream: each early return below
    // destroys it, and its destructor cleans up what had been opened. It keeps a reference to this
    // Db, which must outlive it.
    std::unique_ptr<BulkInsert> b(new BulkInsert(*this));
    b->m_columns = int(columns.size());
    b->m_utf8.resize(size_t(columns.size()));
    const QString list = columns.join(QLatin1Char(','));
    if (engine() == Engine::SQLite) {
        b->m_sql =
            QStringLiteral("INSERT INTO %1(%2)VALUES(%3)")
                .arg(table, list, QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        sqlite3 *h = sqliteHandle(m_db);
        if (!h)
            return Error{ErrorKind::Connection, QStringLiteral("sqlite"),
                         QStringLiteral("Error de base de datos"), QStringLiteral("sin conexión")};
        // This statement is not among the kept ones, so forgetStatements does not release it.
        // SQLite cannot fully close a connection that still has one, so the load must end before
        // the connection does.
        const QByteArray utf8 = b->m_sql.toUtf8();
        if (sqlite3_prepare_v3(h, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &b->m_stmt,
                               nullptr) != SQLITE_OK) {
            markFailed();
            return Error{ErrorKind::Database, QString::number(sqlite3_errcode(h)),
                         QStringLiteral("Error de base de datos"),
                         QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral(" [") + b->m_sql +
                             QLatin1Char(']')};
        }
        return b;
    }
    b->m_sql = QStringLiteral("COPY %1(%2) FROM STDIN").arg(table, list);
    PGconn *conn = pgHandle(m_db);
    if (!conn)
        return Error{ErrorKind::Connection, QStringLiteral("pg"), QStringLiteral("Error de base de datos"),
                     QStringLiteral("sin conexión")};
    const Result<Pq> &loaded = pq();
    if (!loaded) {
        markFailed();
        return loaded.error();
    }
    const Pq &api = *loaded;
    // The server answers COPY by waiting for rows, not with a finished command. Code and message
    // are copied out before PQclear frees them; on success both are empty and go unused.
    PGresult *r = api.PQexec(conn, b->m_sql.toUtf8().constData());
    const bool copying = api.PQresultStatus(r) == PGRES_COPY_IN;
    const Error e{ErrorKind::Database, QString::fromUtf8(api.PQresultErrorField(r, PG_DIAG_SQLSTATE)),
                  QStringLiteral("Error de base de datos"),
                  QString::fromUtf8(api.PQresultErrorMessage(r)).trimmed() + QStringLiteral(" [") + b->m_sql +
                      QLatin1Char(']')};
    api.PQclear(r);
    if (!copying) {
        markFailed();
        return e;
    }
    // While the stream is open the connection takes no other statement: finish the load before
    // running anything else on this Db.
    b->m_pg = conn;
    return b;
}

namespace {
// The connections inside a transaction of their own (Db::begin to its commit or rollback): while a
// kept statement's rows are still pending, the server's client library reports a command in
// progress and not whether a transaction is open.
QMutex g_enTransaccionMutex;
QSet<const Db *> g_enTransaccion;

void marcaTransaccion(const Db &db, bool abierta)
{
    QMutexLocker lock(&g_enTransaccionMutex);
    if (abierta)
        g_enTransaccion.insert(&db);
    else
        g_enTransaccion.remove(&db);
}
} // namespace

// SQLite is asked through its autocommit flag, which is off exactly while a transaction is open.
// On PostgreSQL a transaction spoilt by a failed statement still counts, since it must be ended
// before new work can begin.
bool inTransaction(Db &db)
{
    if (db.engine() == Engine::SQLite) {
        sqlite3 *h = sqliteHandle(db.handle());
        return h && !sqlite3_get_autocommit(h);
    }
    PGconn *c = pgHandle(db.handle());
    const Result<Pq> &loaded = pq();
    if (!c || !loaded)
        return false;
    switch (loaded->PQtransactionStatus(c)) {
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR: return true;
    // A running command hides whether a transaction surrounds it, so the answer comes from the set
    // that begin and ReadTransaction keep.
    case PQTRANS_ACTIVE: {
        QMutexLocker lock(&g_enTransaccionMutex);
        return g_enTransaccion.contains(&db);
    }
    default: return false;
    }
}

// ---- ReadTransaction ----------------------------------------------------------------------

ReadTransaction::ReadTransaction(Db &db) : m_db(&db)
{
    if (db.engine() == Engine::SQLite) {
        sqlite3 *h = sqliteHandle(db.handle());
        if (!h) {
            m_begun = readTxError(QStringLiteral("la conexión no está abierta"));
            return;
        }
        if (!sqlite3_get_autocommit(h)) {
            m_open = true; // joins the transaction already open
            return;
        }
        // A deferred begin takes no lock yet: the snapshot starts with the first read, and other
        // connections can go on writing.
        if (auto s = sqliteRun(h, "BEGIN DEFERRED"); !s) {
            m_begun = s;
            return;
        }
    } else {
        PGconn *c = pgHandle(db.handle());
        if (!c) {
            m_begun = readTxError(QStringLiteral("la conexión no está abierta"));
            return;
        }
        const Result<Pq> &loaded = pq();
        if (!loaded) {
            m_begun = loaded.error();
            return;
        }
        // A kept statement's pending rows read as a command in progress, not as a transaction.
        if (inTransaction(db)) {
            m_open = true;
            return;
        }
        // REPEATABLE READ gives every statement the snapshot of the first, where the server's
        // default would take a new one for each. READ ONLY makes the server refuse a write that
        // slips in.
        if (auto r = db.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")); !r) {
            m_begun = r.error();
            return;
        }
        marcaTransaccion(db, true); // a read begun inside this one joins it
    }
    // Set only when the transaction was started here. One that was joined has m_open alone, and
    // end() then leaves it to whoever began it.
    m_own = true;
    m_open = true;
}

ReadTransaction::~ReadTransaction()
{
    rollback();
}

Status ReadTransaction::commit()
{
    if (!m_open)
        return m_begun.ok() ? Status(readTxError(QStringLiteral("La transacción ya terminó"))) : m_begun;
    return end(true);
}

void ReadTransaction::rollback()
{
    if (m_open)
        (void)end(false);
}

// Both flags are cleared before anything is sent, so a commit that fails is not followed by
// another end from the destructor.
Status ReadTransaction::end(bool commit)
{
    m_open = false;
    if (!m_own)
        return {};
    m_own = false;
    if (m_db->engine() == Engine::SQLite) {
        sqlite3 *h = sqliteHandle(m_db->handle());
        if (!h)
            return readTxError(QStringLiteral("la conexión no está abierta"));
        if (sqlite3_get_autocommit(h))
            return {}; // SQLite ended it already (a statement's failure can)
        Status s = sqliteRun(h, commit ? "COMMIT" : "ROLLBACK");
        // A COMMIT that fails can leave the transaction open, and the next begin would fail or
        // join it. The commit's own error is still what is answered.
        if (!s && commit)
            (void)sqliteRun(h, "ROLLBACK");
        return s;
    }
    marcaTransaccion(*m_db, false);
    PGconn *c = pgHandle(m_db->handle());
    // A transaction that a failed statement spoilt ends in a rollback whatever is asked; the
    // reader has had that failure already.
    const Result<Pq> &loaded = pq();
    // Read before the ROLLBACK is sent, since that returns the state to idle. When a commit was
    // asked for, the caller still gets an error, so that it does not take an incomplete set of
    // reads for a good one.
    const bool failed = c && loaded && loaded->PQtransactionStatus(c) == PQTRANS_INERROR;
    auto r = m_db->exec(commit && !failed ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    if (!r)
        return r.error();
    if (commit && failed)
        return readTxError(QStringLiteral("una lectura de la transacción falló"));
    return {};
}

// ---- Db -----------------------------------------------------------------------------------

namespace {

// The message is the given sentence plus, when serverReason knows one, ": " and the reason.
// reviveSession looks for that ": " to take the reason out again, so the separator must stay the
// same in both.
Error openError(const QSqlError &e, const QString &failed)
{
    // The driver's own words are English; the server's text stays as the detail.
    const QString server = e.databaseText().trimmed();
    const QString reason = serverReason(e.nativeErrorCode(), server);
    return Error{ErrorKind::Connection, e.nativeErrorCode(),
                 reason.isEmpty() ? failed : failed + QStringLiteral(": ") + reason,
                 server.isEmpty() ? e.text().trimmed() : server};
}

// The path belongs to the session, so it is set again after each reconnection. The probes ask for
// current_schema() and depend on it. The name goes in as text: Db::open has refused one that is no
// identifier before it gets here.
Status useSchema(QSqlDatabase &db, const ConnSettings &settings, const QString &failed)
{
    if (settings.engine != Engine::PostgreSQL || settings.schema.isEmpty())
        return {};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SET search_path TO %1").arg(settings.schema)))
        return Error{ErrorKind::Connection, q.lastError().nativeErrorCode(), failed,
                     q.lastError().text().trimmed()};
    return {};
}

// ---- A session the server ended -------------------------------------------------------------
// A server that restarts, or an administrator who ends a session, ends the connection under a
// running workstation. Outside a transaction its next statement opens it again, the way the
// program's start did; what was in flight when it ended is never sent again, and the operator
// reads plain words, never a statement's text.

QMutex g_holdsMutex;
// How many holders each connection has. Above 0, its session carries something a new one would not
// have, such as SessionLock's lock.
QHash<const Db *, int> g_holds;

// Asks only the set, not the client library, which can no longer tell once the connection is
// broken. The set also holds the transactions of Db::begin, so these answer true as well.
bool inReadTransaction(const Db &db)
{
    QMutexLocker lock(&g_enTransaccionMutex);
    return g_enTransaccion.contains(&db);
}

// For a cut where it is certain that nothing was kept: inside a transaction, in a statement that
// changes nothing, or while someone held the session.
const QString kPerdidaSinGuardar = QStringLiteral(
    "Se perdió la conexión con el servidor de la base de datos (se reinició o se terminó la sesión de "
    "esta estación) y no se guardó nada de lo que se hacía. La siguiente acción vuelve a conectar: "
    "repita lo que hacía; lo capturado sigue en pantalla.");
// For a cut during a lone write or a COMMIT, which the server may have completed before its answer
// was lost. commitTx lowers the depth to 0 before it commits, which is how sqlError comes to
// choose this one.
const QString kPerdidaAlGuardar = QStringLiteral(
    "Se perdió la conexión con el servidor de la base de datos mientras se guardaba (se reinició o se "
    "terminó la sesión de esta estación) y no se sabe si se guardó. La siguiente acción vuelve a "
    "conectar: revise si quedó guardado antes de repetirlo.");
// This text and the next form one sentence, with the reason, if known, put between them. That is
// why the second starts with its full stop.
const QString kSinReconexion = QStringLiteral(
    "Se perdió la conexión con el servidor de la base de datos y no se pudo volver a conectar");
const QString kQueHacer = QStringLiteral(
    ". Revise que el servidor esté encendido y que esta estación llegue a él por la red, y repita lo "
    "que hacía; lo capturado sigue en pantalla.");
const QString kOcupada = QStringLiteral(
    "La base de datos está ocupada: otra estación de trabajo (u otra ventana) escribe en ella desde "
    "hace rato y no terminó a tiempo. No se cambió nada; intente de nuevo en un momento.");

// Whether the server ended the connection's session, found without sending anything: it says why
// on the idle connection and closes it at once, so what waits on the socket is read, and after
// anything arrived the close is waited for a moment (an idle connection is otherwise told nothing).
bool sessionEnded(Db &db)
{
    PGconn *c = pgHandle(db.handle());
    const Result<Pq> &loaded = pq();
    // Without a handle there is no session, so the answer is yes. With a handle but no client
    // library nothing can be asked, and the session is taken as alive.
    if (!c || !loaded)
        return !c;
    const Pq &api = *loaded;
    int waitMs = 0;
    // The first round does not wait, so an idle healthy connection costs one poll and answers
    // false. When the server has said goodbye, that round reads its message and the next waits up
    // to 200 ms for the close. A mere notice ends in a time-out and false. Three rounds wait 400
    // ms at most.
    for (int i = 0; i < 3; ++i) {
        if (api.PQstatus(c) == CONNECTION_BAD)
            return true;
        pollfd p{api.PQsocket(c), POLLIN, 0};
        if (p.fd < 0)
            return true;
        if (::poll(&p, 1, waitMs) <= 0)
            return false;
        if (!api.PQconsumeInput(c))
            return true;
        waitMs = 200;
    }
    return api.PQstatus(c) == CONNECTION_BAD;
}

// Before a statement outside any transaction: a connection whose session ended is opened again,
// unless someone holds what the old session held. The kept statements belonged to that session.
Status reviveSession(Db &db, int txDepth, QHash<QString, std::shared_ptr<QSqlQuery>> &statements)
{
    // The cheap tests come first and the look at the socket last. Inside a transaction nothing is
    // reopened: its earlier work went with the session, and a new one would carry on with the
    // second half alone. The statement then fails and sqlError words it.
    if (db.engine() != Engine::PostgreSQL || txDepth > 0 || !db.handle().isValid() || inReadTransaction(db) ||
        !sessionEnded(db))
        return {};
    {
        // The block ends before the reconnection, so that the mutex is not kept while the network
        // is waited for. Once the holder lets go, the next statement gets past this test and
        // connects.
        QMutexLocker lock(&g_holdsMutex);
        if (g_holds.value(&db) > 0)
            return Error{ErrorKind::Connection, QStringLiteral("sesion.perdida"), kPerdidaSinGuardar, {}};
    }
    // This is the Db's own store, passed by reference. It is emptied while the old connection
    // still exists, as its queries belong to that one.
    statements.clear();
    QSqlDatabase &h = db.handle();
    h.close();
    const auto sinReconexion = [](const Error &e) {
        // The reason in plain words when one is known; the client library's text goes to the log.
        qWarning("%s", qUtf8Printable(e.detail));
        // The errors arriving here were made with an empty sentence, so the message is either ": "
        // and a reason or nothing. With a reason the operator reads the loss, the reason and what
        // to do; without one, the first and the last.
        const qsizetype at = e.message.indexOf(QStringLiteral(": "));
        return Error{ErrorKind::Connection,
                     e.code,
                     kSinReconexion + (at < 0 ? QString() : e.message.mid(at)) + kQueHacer,
                     {}};
    };
    // The message gets a leading ": " so that the search above finds its reason as it does in
    // openError's messages.
    if (auto tls = db.settings().checkTls(); !tls)
        return sinReconexion(
            Error{ErrorKind::Connection, tls.error().code, QStringLiteral(": ") + tls.error().message, {}});
    const QString failed;
    if (!h.open())
        return sinReconexion(openError(h.lastError(), failed));
    if (auto s = useSchema(h, db.settings(), failed); !s) {
        // Closed again, because the next statement would otherwise find a live connection and run
        // in the server's default schema.
        h.close();
        return sinReconexion(s.error());
    }
    return {};
}

bool sessionLost(Db &db, const QString &sqlState)
{
    if (db.engine() != Engine::PostgreSQL)
        return false;
    // Class 08 is the connection failures; 57P01 and 57P02 are sessions ended by an administrator
    // or by a crash of the server. A connection cut without a word has no code at all, so the
    // client library's own state is asked as well.
    if (sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01") ||
        sqlState == QLatin1String("57P02"))
        return true;
    PGconn *c = pgHandle(db.handle());
    const Result<Pq> &loaded = pq();
    return !c || (loaded && loaded->PQstatus(c) == CONNECTION_BAD);
}

// A statement that changes nothing when it is cut (BEGIN and ROLLBACK among them).
bool changesNothing(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(SELECT|WITH|SHOW|SET|BEGIN|START|ROLLBACK)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

} // namespace

// Holds are counted, so several may overlap. Each needs its own releaseSession, or the connection
// is not reopened after a loss.
void holdSession(Db &db)
{
    QMutexLocker lock(&g_holdsMutex);
    ++g_holds[&db];
}

void releaseSession(Db &db)
{
    QMutexLocker lock(&g_holdsMutex);
    // Looked up with find, because [] would add an entry for a connection that has no hold. The
    // entry goes when the count reaches 0.
    if (auto it = g_holds.find(&db); it != g_holds.end() && --*it <= 0)
        g_holds.erase(it);
}

// Sets up the driver, connects, then prepares the session. A failure on the way needs no clean-up
// of its own: the unique_ptr destroys the Db, and close() takes the connection out of Qt's list.
Result<std::unique_ptr<Db>> Db::open(const ConnSettings &settings)
{
    std::unique_ptr<Db> db(new Db);
    db->m_settings = settings;
    db->m_connectionName = QStringLiteral("telorina-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1));
    const QString failed = QStringLiteral("No se pudo abrir la base de datos %1").arg(settings.describe());

    if (settings.engine == Engine::SQLite) {
        if (settings.path.isEmpty())
            return Error{ErrorKind::Connection, QStringLiteral("path"), failed,
                         QStringLiteral("no se indicó el archivo")};
        const QFileInfo fi(settings.path);
        if (fi.exists() && (!fi.isFile() || !fi.isReadable() || !fi.isWritable()))
            return Error{ErrorKind::Connection, QStringLiteral("path"), failed,
                         QStringLiteral("el archivo no se puede leer o escribir")};
        // Created here and not left to SQLite, which would give the new file permissions by the
        // process's defaults.
        if (!fi.exists()) {
            if (auto s = createPrivateFile(fi); !s)
                return Error{ErrorKind::Connection, QStringLiteral("path"), failed, s.error().detail};
        }
        db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->m_connectionName);
        db->m_db.setDatabaseName(settings.path);
        // A statement that meets another connection's lock waits up to ten seconds. After that it
        // fails with code 5, which sqlError turns into the message that the database is busy.
        db->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        // An empty schema is allowed and leaves the server's own search path. Anything else ends
        // up as plain text in useSchema's statement, so it must be an identifier.
        if (!isIdentifier(settings.schema) && !settings.schema.isEmpty())
            return Error{ErrorKind::Connection, QStringLiteral("schema"), failed,
                         QStringLiteral("nombre de esquema no válido")};
        db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), db->m_connectionName);
        db->m_db.setHostName(settings.host);
        db->m_db.setPort(settings.port);
        db->m_db.setUserName(settings.user);
        db->m_db.setPassword(settings.password);
        db->m_db.setDatabaseName(settings.database);
        // Must run before the options are put together: a ';' in the file's name would otherwise
        // be read as the start of another option.
        if (auto tls = settings.checkTls(); !tls)
            return Error{ErrorKind::Connection, tls.error().code, failed, tls.error().text()};
        // At least one second, because the client library takes 0 as no limit and would wait for a
        // silent server indefinitely.
        QString options = QStringLiteral("connect_timeout=%1;sslmode=%2")
                              .arg(qMax(1, settings.connectTimeoutSeconds))
                              .arg(sslModeName(settings.sslMode));
        if (settings.sslMode == SslMode::VerifyFull) {
            // A quoted value of the client library's own syntax: blanks and quotes in the name stay.
            QString quoted = settings.sslRootCert;
            // Backslashes are doubled first; in the other order, those added before the quotes
            // would be doubled too. "ca's.pem" becomes "ca\'s.pem".
            quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('\''), QStringLiteral("\\'"));
            options += QStringLiteral(";sslrootcert='") + quoted + QLatin1Char('\'');
        }
        db->m_db.setConnectOptions(options);
    }
    if (!db->m_db.isValid())
        return Error{ErrorKind::Connection, QStringLiteral("driver"), failed,
                     QStringLiteral("falta el controlador de Qt para este motor")};
    if (!db->m_db.open())
        return openError(db->m_db.lastError(), failed);

    if (settings.engine == Engine::SQLite) {
        // SQLite keeps added functions per connection, so each open registers them anew, before a
        // statement that uses fold_lower can run.
        if (!detail::registerFolding(sqliteHandle(db->m_db)))
            return Error{ErrorKind::Connection, QStringLiteral("sqlite"), failed,
                         QStringLiteral("no se pudieron registrar las funciones de texto")};
        // A file that is not a database opens fine; the first read tells.
        for (const auto *pragma :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "SELECT count(*) FROM sqlite_master"}) {
            QSqlQuery q(db->m_db);
            if (!q.exec(QLatin1String(pragma)))
                return Error{ErrorKind::Connection, q.lastError().nativeErrorCode(), failed,
                             q.lastError().text().trimmed()};
        }
        if (auto s = db->reindexOnce(); !s)
            return Error{ErrorKind::Connection, s.error().code, failed, s.error().detail};
    } else if (auto s = useSchema(db->m_db, settings, failed); !s) {
        return s.error();
    }
    return db;
}

Db::~Db()
{
    // The process-wide tables are keyed by this object's address. An entry left behind would pass
    // to a later Db created at the same address, which would then inherit a check, a hold or an
    // open transaction.
    setBeginCheck(*this, {});
    {
        QMutexLocker lock(&g_holdsMutex);
        g_holds.remove(this);
    }
    marcaTransaccion(*this, false);
    close();
}

bool Db::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

void Db::close()
{
    // An empty name means already closed, so a second call, such as the destructor's, does
    // nothing.
    if (m_connectionName.isEmpty())
        return;
    forgetStatements();
    if (m_db.isValid())
        m_db.close();
    // Qt wants no query and no handle left when a connection is removed, or it warns and they stop
    // working. So the kept statements go first, then this copy of the handle, and the name last.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

Error Db::sqlError(const QSqlError &e, const QString &sql) const
{
    // Tested first, because a lost session can come with many codes and the operator needs to know
    // whether the work was saved. sessionLost takes a non-const Db but only reads from it.
    if (sessionLost(const_cast<Db &>(*this), e.nativeErrorCode())) {
        qWarning("%s", qUtf8Printable(e.text().trimmed()));
        return {ErrorKind::Connection,
                QStringLiteral("sesion.perdida"),
                m_txDepth > 0 || changesNothing(sql) ? kPerdidaSinGuardar : kPerdidaAlGuardar,
                {}};
    }
    // 5 and 6 are SQLite's codes for a database and a table locked by someone else. The operator
    // gets the advice to try again, and the driver's text goes to the log.
    if (engine() == Engine::SQLite &&
        (e.nativeErrorCode() == QLatin1String("5") || e.nativeErrorCode() == QLatin1String("6"))) {
        qWarning("%s", qUtf8Printable(e.text().trimmed()));
        return {ErrorKind::Database, e.nativeErrorCode(), kOcupada, {}};
    }
    const ErrorKind kind = isOpen() ? ErrorKind::Database : ErrorKind::Connection;
    const QString reason = serverReason(e.nativeErrorCode(), e.databaseText());
    // Two workstations' saves that met: what the operator reads says so, without the server's text.
    const bool encuentro =
        e.nativeErrorCode() == QLatin1String("40P01") || e.nativeErrorCode() == QLatin1String("40001");
    // The detail carries the first 300 characters of the statement with its blanks folded. Bound
    // values are not part of it, so they do not appear there.
    return {kind, e.nativeErrorCode(),
            reason.isEmpty() ? QStringLiteral("Error de base de datos")
                             : QStringLiteral("Error de base de datos: ") + reason,
            encuentro
                ? QString()
                : e.text().trimmed() + QStringLiteral(" [") + sql.simplified().left(300) + QLatin1Char(']')};
}

// Called before the statement runs, so one that fails is counted too. The kept statements are
// dropped because they were prepared against the old layout, and PostgreSQL refuses a plan whose
// result type has changed.
void Db::countDdl(const QString &sql)
{
    if (isDdl(sql)) {
        ++m_ddlCount;
        forgetStatements();
    }
}

Result<int> Db::exec(const QString &sql, const QVariantList &params)
{
    // A row written outside a transaction passes the same check as a transaction's begin (a
    // restore that runs or ran elsewhere refuses it): it is a transaction of its own then.
    if (m_txDepth == 0 && writesRows(sql) && hasBeginCheck(*this)) {
        // begin() raises the depth to 1, so the inner call of exec does not come through here
        // again and runs the statement plainly. The caller sees success only after the commit, and
        // a failed check means that nothing was sent.
        if (auto s = begin(); !s)
            return s.error();
        auto r = exec(sql, params);
        if (!r) {
            rollbackTx();
            return r;
        }
        if (auto s = commitTx(); !s)
            return s.error();
        return r;
    }
    countDdl(sql);
    // Without values the text runs directly and is not kept. This also lets it hold several
    // commands, as createTable does with its column comments; PostgreSQL accepts only one in a
    // prepared statement.
    if (params.isEmpty()) {
        if (auto s = reviveSession(*this, m_txDepth, m_statements); !s)
            return s.error();
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            markFailed();
            return sqlError(q.lastError(), sql);
        }
        return q.numRowsAffected();
    }
    auto q = statement(sql);
    if (!q)
        return q.error();
    // q shares ownership of the query, so this reference stays good even after the statement is
    // removed from the store below.
    QSqlQuery &s = **q;
    if (!runBound(s, engine(), params)) {
        const Error e = sqlError(s.lastError(), sql);
        m_statements.remove(sql); // a statement that failed is prepared afresh next time
        markFailed();
        return e;
    }
    // Read before finish(), which ends the execution but leaves the query prepared for its next
    // use.
    const int affected = s.numRowsAffected();
    s.finish();
    return affected;
}

Result<Rows> Db::query(const QString &sql, const QVariantList &params)
{
    auto q = statement(sql);
    if (!q)
        return q.error();
    QSqlQuery &s = **q;
    // On SQLite the rows are read from the prepared statement directly, without Qt's layer in
    // between. When Qt's query gives no such handle, the general route below does the work.
    if (engine() == Engine::SQLite)
        if (sqlite3_stmt *stmt = sqliteStatement(s)) {
            auto rows = sqliteRows(stmt, params);
            if (!rows) {
                m_statements.remove(sql); // a statement that failed is prepared afresh next time
                markFailed();
                return Error{ErrorKind::Database, rows.error().code, QStringLiteral("Error de base de datos"),
                             rows.error().detail + QStringLiteral(" [") + sql.simplified().left(300) +
                                 QLatin1Char(']')};
            }
            return rows;
        }
    if (!runBound(s, engine(), params)) {
        const Error e = sqlError(s.lastError(), sql);
        m_statements.remove(sql); // a statement that failed is prepared afresh next time
        markFailed();
        return e;
    }
    const QSqlRecord rec = s.record();
    const int n = rec.count();
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names.append(rec.fieldName(i));
    // One list of names serves all the rows of the answer, so each row carries only a pointer to
    // it.
    auto shared = std::make_shared<const QStringList>(std::move(names));
    Rows rows;
    while (s.next()) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values.append(s.value(i));
        rows.append(Row(shared, std::move(values)));
    }
    // next() answers false both at the end and on a failure. Without this test a read that broke
    // off would pass for a shorter but complete answer.
    if (s.lastError().isValid()) {
        const Error e = sqlError(s.lastError(), sql);
        m_statements.remove(sql);
        return e;
    }
    s.finish(); // releases the read at once: a cached statement must not hold it
    return rows;
}

Result<std::shared_ptr<QSqlQuery>> Db::statement(const QString &sql)
{
    // Before the look in the store, because a reconnection empties it: a statement taken earlier
    // would belong to the closed session.
    if (auto s = reviveSession(*this, m_txDepth, m_statements); !s)
        return s.error();
    if (auto it = m_statements.constFind(sql); it != m_statements.cend())
        return *it;
    // Enough for every statement of a document's read and a form's look-ups; beyond it the
    // store starts again rather than keeping an order of use.
    constexpr qsizetype kMaxStatements = 256;
    // This lets go only of the store's share. A query that a caller still holds lives until that
    // caller is done with it.
    if (m_statements.size() >= kMaxStatements)
        m_statements.clear();
    auto q = std::make_shared<QSqlQuery>(m_db);
    q->setForwardOnly(true);
    // Makes the driver hand over PostgreSQL's numeric values as text and not as double, so an
    // amount keeps all its digits. numericText takes them in that form.
    q->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q->prepare(sql)) {
        markFailed();
        return sqlError(q->lastError(), sql);
    }
    m_statements.insert(sql, q);
    return q;
}

void Db::forgetStatements()
{
    m_statements.clear();
}

// No row gives an invalid QVariant, which tableExists and indexExists use as their "no". The whole
// answer is read before its first value is taken, so the statement should ask for little.
Result<QVariant> Db::scalar(const QString &sql, const QVariantList &params)
{
    auto rows = query(sql, params);
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return QVariant();
    return rows->first().value(0);
}

Result<Prepared> Db::prepare(const QString &sql)
{
    if (auto s = reviveSession(*this, m_txDepth, m_statements); !s)
        return s.error();
    // Not among the kept statements: it belongs to the caller, and countDdl does not drop it. It
    // holds a plain pointer to this Db, which must outlive it.
    Prepared p;
    p.m_db = this;
    p.m_sql = sql;
    p.m_query = std::make_shared<QSqlQuery>(m_db);
    p.m_query->setForwardOnly(true);
    if (!p.m_query->prepare(sql))
        return sqlError(p.m_query->lastError(), sql);
    return p;
}

Result<qint64> Db::lastInsertId(const QString &table, const QString &identityColumn)
{
    if (!isIdentifier(table) || !isIdentifier(identityColumn))
        return badIdentifier(table + QLatin1Char('.') + identityColumn);
    // SQLite answers the last row number given on this connection, whatever the table, so ask
    // right after the insert. PostgreSQL answers the last number this session drew from the
    // column's sequence and fails if it drew none. Its names are lowered because the tables are
    // created without quotes and the function takes the column name literally.
    const QString sql = engine() == Engine::SQLite
                            ? QStringLiteral("SELECT last_insert_rowid()")
                            : QStringLiteral("SELECT currval(pg_get_serial_sequence(?, ?))");
    auto v =
        engine() == Engine::SQLite ? scalar(sql) : scalar(sql, {table.toLower(), identityColumn.toLower()});
    if (!v)
        return v.error();
    return v->toLongLong();
}

namespace {

QMutex g_beginChecksMutex;
QHash<const Db *, std::function<Status(Db &)>> g_beginChecks;

bool hasBeginCheck(const Db &db)
{
    QMutexLocker lock(&g_beginChecksMutex);
    return g_beginChecks.contains(&db);
}

Status runBeginCheck(Db &db)
{
    // Copied out and run without the mutex: the check runs statements, which takes time and would
    // hold up other connections' transactions, and it may call setBeginCheck, which takes the same
    // mutex.
    std::function<Status(Db &)> check;
    {
        QMutexLocker lock(&g_beginChecksMutex);
        check = g_beginChecks.value(&db);
    }
    return check ? check(db) : Status();
}

} // namespace

void setBeginCheck(Db &db, std::function<Status(Db &)> check)
{
    QMutexLocker lock(&g_beginChecksMutex);
    if (check)
        g_beginChecks.insert(&db, std::move(check));
    else
        g_beginChecks.remove(&db);
}

Status Db::begin()
{
    if (auto s = reviveSession(*this, m_txDepth, m_statements); !s)
        return s;
    // Only the first level reaches the database; the others just count, and each needs its own
    // commitTx or rollbackTx.
    if (m_txDepth++ > 0)
        return {};
    // commitTx leaves the mark set after a failed transaction, so it is cleared here, or it would
    // condemn this one too.
    m_txFailed = false;
    if (engine() == Engine::SQLite) {
        // A deferred transaction that reads first cannot wait for the write lock later (the busy
        // time-out does not apply to that upgrade): take the lock at the start and wait for it.
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            // Back to 0, so a begin that failed must not be followed by a commit or rollback.
            // Transaction sees to that with m_open.
            m_txDepth = 0;
            return sqlError(q.lastError(), QStringLiteral("BEGIN IMMEDIATE"));
        }
    } else if (!m_db.transaction()) {
        m_txDepth = 0;
        return sqlError(m_db.lastError(), QStringLiteral("BEGIN"));
    }
    // The depth is already 1, so statements the check runs through exec belong to this transaction
    // and do not start another. The transaction enters the set only after the check has passed.
    if (auto s = runBeginCheck(*this); !s) {
        m_db.rollback();
        m_txDepth = 0;
        m_txFailed = false;
        return s;
    }
    marcaTransaccion(*this, true);
    return {};
}

Status Db::commitTx()
{
    if (m_txDepth <= 0)
        return Error{
            ErrorKind::Internal, QStringLiteral("tx"), QStringLiteral("No hay transacción abierta"), {}};
    // An inner commit saves nothing by itself. With two levels the first call lowers the depth
    // from 2 to 1 and answers success; only the outermost answer tells whether the work was kept.
    if (--m_txDepth > 0)
        return {};
    marcaTransaccion(*this, false);
    // Some part failed or was rolled back inside, possibly in code that did not pass its error on.
    // The rest is undone as well, and the caller gets an error even if it saw none before.
    if (m_txFailed) {
        m_db.rollback();
        return Error{ErrorKind::Database, QStringLiteral("tx"), QStringLiteral("Error de base de datos"),
                     QStringLiteral("una parte de la transacción falló; se deshizo completa")};
    }
    if (!m_db.commit()) {
        // The error is built before the rollback, which could replace the connection's last error.
        const Error e = sqlError(m_db.lastError(), QStringLiteral("COMMIT"));
        m_db.rollback();
        return e;
    }
    return {};
}

void Db::rollbackTx()
{
    if (m_txDepth <= 0)
        return;
    // The database has a single transaction for all the levels, so an inner rollback cannot undo
    // its part alone. It leaves the mark that makes the outermost commit undo everything.
    if (--m_txDepth > 0) {
        m_txFailed = true;
        return;
    }
    marcaTransaccion(*this, false);
    m_db.rollback();
    m_txFailed = false;
}

// ---- Probes -------------------------------------------------------------------------------

Result<bool> Db::tableExists(const QString &table)
{
    const QString sql =
        engine() == Engine::SQLite
            ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                             "lower(name) = lower(?)")
            : QStringLiteral("SELECT 1 FROM information_schema.tables WHERE "
                             "table_schema = current_schema() AND lower(table_name) = lower(?)");
    auto v = scalar(sql, {table});
    if (!v)
        return v.error();
    return v->isValid();
}

Result<bool> Db::indexExists(const QString &index)
{
    const QString sql = engine() == Engine::SQLite
                            ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND "
                                             "lower(name) = lower(?)")
                            : QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() "
                                             "AND lower(indexname) = lower(?)");
    auto v = scalar(sql, {index});
    if (!v)
        return v.error();
    return v->isValid();
}

Result<QStringList> Db::tables()
{
    // The names beginning with sqlite_ are SQLite's own, such as the table it makes to number
    // AUTOINCREMENT columns. The order by name keeps the list the same from call to call.
    const QString sql = engine() == Engine::SQLite
                            ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                             "name NOT LIKE 'sqlite_%' ORDER BY name")
                            : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                             "table_schema = current_schema() AND table_type = 'BASE TABLE' "
                                             "ORDER BY table_name");
    auto rows = query(sql);
    if (!rows)
        return rows.error();
    QStringList out;
    for (const auto &r : *rows)
        out.append(r.value(0).toString());
    return out;
}

Result<QList<ColumnInfo>> Db::columns(const QString &table)
{
    if (!isIdentifier(table))
        return badIdentifier(table);
    return engine() == Engine::SQLite ? detail::sqliteColumns(*this, table)
                                      : detail::postgresColumns(*this, table);
}

// A failed read is an error, while a column that is not there is an empty optional inside a good
// result. Letter case is ignored because PostgreSQL keeps unquoted names in lower case.
Result<std::optional<ColumnInfo>> Db::column(const QString &table, const QString &column)
{
    auto cols = columns(table);
    if (!cols)
        return cols.error();
    for (const auto &c : *cols)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return std::optional<ColumnInfo>(c);
    return std::optional<ColumnInfo>();
}

// ---- Schema changes -----------------------------------------------------------------------

QString Db::typeSql(const ColumnType &t) const
{
    // On SQLite the portable spelling is itself the declared type and is read back from there.
    // PostgreSQL declares its own type, which is why a comment has to carry the spelling beside
    // it.
    return engine() == Engine::SQLite ? portableSpelling(t) : detail::postgresType(t);
}

QString Db::columnSql(const ColumnDef &c) const
{
    // SQLite numbers a column by itself only when it is declared exactly INTEGER PRIMARY KEY, so
    // there the column becomes the key even if primaryKey is not set. The declared type is ignored
    // on both engines. BY DEFAULT lets PostgreSQL still accept a row that brings its own number.
    if (c.identity) {
        if (engine() == Engine::SQLite)
            return c.name + (c.nullable ? QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
                                        : QStringLiteral(" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"));
        return c.name + QStringLiteral(" integer GENERATED BY DEFAULT AS IDENTITY") +
               (c.primaryKey ? QStringLiteral(" PRIMARY KEY") : QString());
    }
    QString s = c.name + QLatin1Char(' ') + typeSql(c.type);
    if (!c.nullable)
        s += QStringLiteral(" NOT NULL");
    // The default goes in as SQL exactly as given, so a text needs its own quotes: 'N' and not N.
    if (!c.defaultSql.isEmpty())
        s += QStringLiteral(" DEFAULT ") + c.defaultSql;
    if (c.primaryKey)
        s += QStringLiteral(" PRIMARY KEY");
    return s;
}

namespace {

// Covers the names that createTable puts into its text: table, columns and key. Types are built
// from fixed words and numbers, and defaults are SQL already, so neither is looked at.
Status checkDef(const TableDef &t)
{
    if (!isIdentifier(t.name))
        return badIdentifier(t.name);
    for (const auto &c : t.columns)
        if (!isIdentifier(c.name))
            return badIdentifier(c.name);
    for (const auto &k : t.primaryKey)
        if (!isIdentifier(k))
            return badIdentifier(k);
    return {};
}

} // namespace

Status Db::createTable(const TableDef &t)
{
    if (auto s = checkDef(t); !s)
        return s;
    QStringList parts;
    bool hasIdentity = false;
    for (const auto &c : t.columns) {
        parts.append(columnSql(c));
        hasIdentity = hasIdentity || c.identity;
    }
    if (!t.primaryKey.isEmpty()) {
        // SQLite's auto-numbered column must be the key itself; the wider key stays unique.
        const bool asUnique = hasIdentity && engine() == Engine::SQLite;
        parts.append((asUnique ? QStringLiteral("UNIQUE (") : QStringLiteral("PRIMARY KEY (")) +
                     t.primaryKey.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    // Table and comments are created together: a table left without its comments would no longer
    // tell its portable types. When the caller has a transaction open, this joins it.
    Transaction tx(*this);
    if (auto r = exec(QStringLiteral("CREATE TABLE ") + t.name + QStringLiteral(" (") +
                      parts.join(QStringLiteral(", ")) + QLatin1Char(')'));
        !r)
        return r.error();
    if (engine() == Engine::PostgreSQL) {
        // One round trip for all the comments: a schema has a thousand columns.
        QStringList comments;
        for (const auto &c : t.columns)
            comments.append(
                QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3'")
                    .arg(t.name, c.name, c.identity ? QStringLiteral("INT") : portableSpelling(c.type)));
        // The spellings are fixed words, numbers and brackets, so none can hold a quote that would
        // end the comment early. An identity column is noted as INT, which is what columnSql
        // declares for it.
        if (auto r = exec(comments.join(QStringLiteral("; "))); !r)
            return r.error();
    }
    return tx.commit();
}

Status Db::addColumn(const QString &table, const ColumnDef &c)
{
    if (!isIdentifier(table) || !isIdentifier(c.name))
        return badIdentifier(table + QLatin1Char('.') + c.name);
    // On a table that already has rows, both engines refuse a NOT NULL column without a default,
    // as those rows would have no value for it.
    Transaction tx(*this);
    if (auto r = exec(QStringLiteral("ALTER TABLE %1 ADD %2%3")
                          .arg(table, engine() == Engine::PostgreSQL ? QStringLiteral("COLUMN ") : QString(),
                               columnSql(c)));
        !r)
        return r.error();
    if (engine() == Engine::PostgreSQL) {
        if (auto r = exec(QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3'")
                              .arg(table, c.name, portableSpelling(c.type)));
            !r)
            return r.error();
    }
    return tx.commit();
}

Status Db::alterColumnType(const QString &table, const QString &column, const ColumnType &type)
{
    if (!isIdentifier(table) || !isIdentifier(column))
        return badIdentifier(table + QLatin1Char('.') + column);
    // SQLite has no command to change a column's type, so the table is rebuilt with the new one.
    if (engine() == Engine::SQLite)
        return rebuildSqliteTable(table, column, type);
    Transaction tx(*this);
    const QString t = typeSql(type);
    // USING converts each stored value with a cast. One value that does not convert fails the
    // statement, and the transaction leaves the column as it was.
    if (auto r =
            exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING %2::%3").arg(table, column, t));
        !r)
        return r.error();
    // The probes read the type from this comment, so it must change together with the column or
    // they would go on answering the old one.
    if (auto r = exec(
            QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3'").arg(table, column, portableSpelling(type)));
        !r)
        return r.error();
    return tx.commit();
}

Status Db::dropTable(const QString &table)
{
    if (!isIdentifier(table))
        return badIdentifier(table);
    // A table that does not exist is an error, not a success. Going through exec also drops the
    // kept statements, which might still refer to the table.
    if (auto r = exec(QStringLiteral("DROP TABLE ") + table); !r)
        return r.error();
    return {};
}

Status Db::createIndex(const QString &name, const QString &table, const QStringList &cols, bool unique)
{
    if (!isIdentifier(name) || !isIdentifier(table))
        return badIdentifier(name);
    // Each entry must be a bare column name: "nombre DESC" or an expression is refused because of
    // its blank or brackets.
    for (const auto &c : cols)
        if (!isIdentifier(c))
            return badIdentifier(c);
    if (auto r = exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name, table,
                               cols.join(QStringLiteral(", "))));
        !r)
        return r.error();
    return {};
}

// ---- Dialect ------------------------------------------------------------------------------

QString Db::serverNow() const
{
    // Both give local time in whole seconds without a zone. SQLite's answer is text in the same
    // shape that bindable writes, so the two compare correctly.
    return engine() == Engine::SQLite ? QStringLiteral("datetime('now', 'localtime')")
                                      : QStringLiteral("LOCALTIMESTAMP(0)");
}

QString Db::limit(const QString &select, int rows) const
{
    // Put at the very end, so the statement must bring its ORDER BY and must not have a LIMIT
    // already.
    return select + QStringLiteral(" LIMIT ") + QString::number(rows);
}

QString Db::coalesce(const QString &expr, const QString &fallback) const
{
    return QStringLiteral("COALESCE(%1, %2)").arg(expr, fallback);
}

QString Db::ciFold(const QString &expr) const
{
    // SQLite's built-in lower() changes ASCII letters only, so it would leave "Ñ" as it is.
    // fold_lower is added by Db::open, and text built here for SQLite runs only on connections
    // opened that way.
    return (engine() == Engine::SQLite ? QStringLiteral("fold_lower(%1)") : QStringLiteral("lower(%1)"))
        .arg(expr);
}

QString Db::ciEquals(const QString &lhs, const QString &rhs) const
{
    return ciFold(lhs) + QStringLiteral(" = ") + ciFold(rhs);
}

QString Db::ciLike(const QString &lhs, const QString &rhs) const
{
    // Only letter case is evened out: % and _ in the pattern are still wildcards, so text typed by
    // the operator needs them escaped beforehand if they are meant literally.
    return ciFold(lhs) + QStringLiteral(" LIKE ") + ciFold(rhs);
}

QString Db::keyEquals(const QString &lhs, const QString &rhs) const
{
    // Uses plain lower() on both engines and not fold_lower, so a condition built here is not
    // interchangeable with one from ciEquals.
    return QStringLiteral("lower(%1) = lower(%2)").arg(lhs, rhs);
}

Result<QDateTime> Db::now()
{
    auto rows = query(QStringLiteral("SELECT ") + serverNow() + QStringLiteral(" AS ahora"));
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return Error{
            ErrorKind::Database, QStringLiteral("now"), QStringLiteral("Error de base de datos"), {}};
    // SQLite answers text and PostgreSQL a date type; Row::dateTime reads either. An answer that
    // cannot be read becomes an error, so a caller never works with an invalid date.
    const QDateTime dt = rows->first().dateTime(QStringLiteral("ahora"));
    if (!dt.isValid())
        return Error{ErrorKind::Database, QStringLiteral("now"), QStringLiteral("Error de base de datos"),
                     QStringLiteral("fecha del servidor ilegible")};
    return dt;
}

} // namespace platform::db
