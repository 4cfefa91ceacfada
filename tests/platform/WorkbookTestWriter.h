/*
 * Turns lists of cells into workbook files for tests. For .xls, workbookStream() lays out the
 * records and compoundFile() wraps them in sectors; xlsBytes() joins the two and writeXls() saves
 * the result. The stream is built in one pass over the output, so the sheet list goes out with
 * blank offsets that are patched once each sheet's position is known. The text table is gathered
 * beforehand, because cells refer to their texts by index.
 */
#pragma once

// Writes the same sheets as an Excel 97-2003 (.xls) or an Excel 2007 (.xlsx) workbook, so tests
// and benchmarks can feed both readers identical content. The .xlsx goes through the platform's
// WorkbookWriter; nothing on this machine writes .xls, so a minimal BIFF8 writer lives here:
// one compound file (version 4, 4096-byte sectors, no mini stream) holding a Workbook stream of
// BOF, code page, cell formats, sheet list, shared strings and, per sheet, its cells.

#include "platform/workbook/Workbook.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace testwb {

using platform::workbook::Cell;

struct Sheet {
    QString name;
    QList<QList<Cell>> rows; // the first row is the header row
};

inline Cell t(const char *text)
{
    return Cell::ofText(QString::fromUtf8(text));
}
inline Cell n(double v)
{
    return Cell::ofNumber(v);
}
inline Cell e()
{
    return Cell{};
}

// Stops at the first failure and returns it. Rows go to the sheet added last, so each addSheet()
// comes before its own rows, and the status of close() counts as part of the result.
inline platform::Status writeXlsx(const QString &path, const QList<Sheet> &sheets)
{
    platform::workbook::WorkbookWriter w(path);
    for (const Sheet &s : sheets) {
        if (auto st = w.addSheet(s.name); !st)
            return st;
        for (const auto &row : s.rows)
            if (auto st = w.appendRow(row); !st)
                return st;
    }
    return w.close();
}

namespace biff {

// Byte buffer that writes little-endian whatever the machine, as both BIFF and the compound file
// require.
class Stream {
public:
    void u8(quint8 v) { m_b.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_b.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_b.append(b, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        m_b.append(b, 8);
    }
    // Writes neither length nor terminator; callers put the count in the form their record needs.
    void utf16(const QString &s)
    {
        for (const QChar c : s)
            u16(c.unicode());
    }
    // The length field has 16 bits and BIFF8 allows 8224 bytes of data, so longer content must be
    // split by the caller, as writeSst() does.
    void record(quint16 type, const QByteArray &data)
    {
        u16(type);
        u16(quint16(data.size()));
        m_b.append(data);
    }
    // Overwrites four bytes that must already exist; it does not extend the buffer.
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, m_b.data() + at); }
    qsizetype size() const { return m_b.size(); }
    QByteArray &bytes() { return m_b; }

private:
    QByteArray m_b;
};

// Builds a record's data apart from the output, because record() has to write the length ahead of
// it.
inline QByteArray body(const std::function<void(Stream &)> &f)
{
    Stream s;
    f(s);
    return s.bytes();
}

// Shared string table: the SST record and as many CONTINUE records as needed. As Excel does, a
// string of Latin-1 characters is stored one byte per character, any other as UTF-16; a string
// that does not fit is split between characters and its rest starts its CONTINUE record with the
// option byte again. (freexl reassembles a string split over two records, not over three.)
inline void writeSst(Stream &out, const QStringList &strings, quint32 total)
{
    // Largest data size of a BIFF8 record. Alone in the table, a string of 11090 one-byte
    // characters gets 8224 - 8 - 3 = 8213 of them into the first record, after the table's counts
    // and its own header, and the other 2877 go to a CONTINUE record.
    const int kMax = 8224;
    QList<QByteArray> records{QByteArray()};
    Stream head;
    head.u32(total);
    head.u32(quint32(strings.size()));
    records.back() = head.bytes();
    for (const QString &s : strings) {
        bool wide = false;
        for (const QChar c : s)
            wide = wide || c.unicode() > 0xFF;
        const int unit = wide ? 2 : 1;
        // Keeps the 3-byte string header together with at least one character. A record opened
        // here starts with a new string, so it takes no option byte.
        if (records.back().size() + 3 + unit > kMax)
            records.append(QByteArray());
        Stream h;
        h.u16(quint16(s.size()));
        h.u8(wide ? 1 : 0);
        records.back().append(h.bytes());
        qsizetype done = 0;
        while (done < s.size()) {
            // Integer division leaves an odd last byte unused for wide text, so a two-byte
            // character is not cut in half.
            const qsizetype room = (kMax - records.back().size()) / unit;
            if (room <= 0) {
                records.append(QByteArray(1, char(wide ? 1 : 0)));
                continue;
            }
            const qsizetype take = qMin(room, s.size() - done);
            if (wide) {
                Stream c;
                c.utf16(s.mid(done, take));
                records.back().append(c.bytes());
            } else {
                records.back().append(s.mid(done, take).toLatin1());
            }
            done += take;
        }
    }
    // The CONTINUE records must follow the SST directly, as a reader attaches them to the record
    // before.
    out.record(0x00FC, records.takeFirst());
    for (const QByteArray &r : records)
        out.record(0x003C, r);
}

inline QByteArray workbookStream(const QList<Sheet> &sheets)
{
    QStringList strings;
    QHash<QString, quint32> index;
    // Counts uses, not distinct texts: a text found in two cells adds 2 here and one entry to
    // `strings`. Empty texts are left out, matching the cell loop below; a text missing from
    // `index` would be looked up as 0 and show the first string.
    quint32 total = 0;
    for (const Sheet &s : sheets)
        for (const auto &row : s.rows)
            for (const Cell &c : row)
                if (c.type == Cell::Type::Text && !c.text.isEmpty()) {
                    ++total;
                    if (!index.contains(c.text)) {
                        index.insert(c.text, quint32(strings.size()));
                        strings.append(c.text);
                    }
                }

    Stream out;
    out.record(0x0809, body([](Stream &s) {
                   s.u16(0x0600);
                   s.u16(0x0005);
                   s.u16(0x0DBB);
                   s.u16(0x07CC);
                   s.u32(0);
                   s.u32(0x06);
               }));
    out.record(0x0042, body([](Stream &s) { s.u16(1200); }));
    // Zero selects the 1900 date system, on which the serial numbers below are based.
    out.record(0x0022, body([](Stream &s) { s.u16(0); }));
    // Cell formats: 0-15 general, 16 the built-in date format 14.
    for (int i = 0; i < 17; ++i)
        out.record(0x00E0, body([i](Stream &s) {
                       s.u16(0);
                       s.u16(i == 16 ? 14 : 0);
                       // The first fifteen are style formats; 15 and 16 are cell formats, the two
                       // that cells refer to.
                       s.u16(i < 15 ? 0xFFF5 : 0x0001);
                       for (int k = 0; k < 7; ++k)
                           s.u16(0);
                   }));
    QList<qsizetype> offsetAt;
    for (const Sheet &s : sheets) {
        Stream b;
        b.u32(0);
        b.u16(0);
        b.u8(quint8(s.name.size()));
        b.u8(1);
        b.utf16(s.name);
        // Position of the offset field: four bytes on, past the type and length that record() is
        // about to write.
        offsetAt.append(out.size() + 4);
        out.record(0x0085, b.bytes());
    }
    writeSst(out, strings, total);
    // A stream of 4096 bytes or less would belong in the mini stream, which this writer lacks.
    while (out.size() < 4200)
        out.record(0x005C, QByteArray(112, ' '));
    out.record(0x000A, {});

    for (int i = 0; i < sheets.size(); ++i) {
        const Sheet &s = sheets[i];
        // The offset must point at the sheet's BOF record, so it is patched just before that
        // record is written.
        out.patch32(offsetAt[i], quint32(out.size()));
        out.record(0x0809, body([](Stream &b) {
                       b.u16(0x0600);
                       b.u16(0x0010);
                       b.u16(0x0DBB);
                       b.u16(0x07CC);
                       b.u32(0);
                       b.u32(0x06);
                   }));
        int cols = 0;
        for (const auto &row : s.rows)
            cols = qMax(cols, int(row.size()));
        // Declares the used area, with the last row and column given as one past the end. Empty
        // rows at the end count here although they produce no cell records.
        out.record(0x0200, body([&](Stream &b) {
                       b.u32(0);
                       b.u32(quint32(s.rows.size()));
                       b.u16(0);
                       b.u16(quint16(cols));
                       b.u16(0);
                   }));
        for (int r = 0; r < s.rows.size(); ++r) {
            for (int c = 0; c < s.rows[r].size(); ++c) {
                const Cell &cell = s.rows[r][c];
                // As in Excel, an empty text is no cell at all (freexl refuses an empty shared string).
                if (cell.type == Cell::Type::Text && cell.text.isEmpty()) {
                    continue;
                } else if (cell.type == Cell::Type::Text) {
                    out.record(0x00FD, body([&](Stream &b) {
                                   b.u16(quint16(r));
                                   b.u16(quint16(c));
                                   b.u16(15);
                                   b.u32(index.value(cell.text));
                               }));
                } else if (cell.type == Cell::Type::Number ||
                           (cell.type == Cell::Type::Date &&
                            QDate::fromString(cell.text, QStringLiteral("yyyy-MM-dd")).isValid())) {
                    double v = cell.number;
                    quint16 xf = 15;
                    if (cell.type == Cell::Type::Date) {
                        // 1900-01-01 is day 1. Excel also counts a 29 February 1900 that did not
                        // exist, so days from 60 on move up by one: 2017-01-01 is 42735 days away
                        // and is stored as 42736. A date whose text does not parse as yyyy-MM-dd
                        // is not written.
                        qint64 serial =
                            QDate(1899, 12, 31)
                                .daysTo(QDate::fromString(cell.text, QStringLiteral("yyyy-MM-dd")));
                        v = double(serial >= 60 ? serial + 1 : serial);
                        xf = 16;
                    }
                    out.record(0x0203, body([&](Stream &b) {
                                   b.u16(quint16(r));
                                   b.u16(quint16(c));
                                   b.u16(xf);
                                   b.f64(v);
                               }));
                }
            }
        }
        out.record(0x000A, {});
    }
    return out.bytes();
}

// Compound file, version 4: header sector, FAT sectors, one directory sector, the stream.
inline QByteArray compoundFile(const QByteArray &stream)
{
    const quint32 kSector = 4096;
    const quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD, kNoStream = 0xFFFFFFFF;
    const quint32 streamSectors = quint32((stream.size() + kSector - 1) / kSector);
    // The FAT needs one entry for each sector, its own included, hence the loop. With 1024 entries
    // per sector, one is enough for up to 1022 stream sectors; at 1023 the total is 1025 and a
    // second is added.
    quint32 fatSectors = 1;
    while (fatSectors * (kSector / 4) < fatSectors + 1 + streamSectors)
        ++fatSectors;
    // Sectors are numbered from the one after the header: the FAT takes 0 onwards, then the
    // directory, then the stream.
    const quint32 dirSector = fatSectors;
    const quint32 firstStream = fatSectors + 1;

    Stream f;
    f.bytes().append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    f.bytes().append(QByteArray(16, '\0'));
    f.u16(0x003E);
    f.u16(0x0004);
    f.u16(0xFFFE);
    // Sector size as a power of two: 12 gives 4096 and must agree with kSector.
    f.u16(0x000C);
    f.u16(0x0006);
    f.bytes().append(QByteArray(6, '\0'));
    f.u32(1); // directory sectors
    f.u32(fatSectors);
    f.u32(dirSector);
    f.u32(0);
    // Streams shorter than this many bytes are looked up in the mini stream.
    f.u32(0x1000);
    f.u32(kEnd);
    f.u32(0);
    f.u32(kEnd);
    f.u32(0);
    // The header has room for 109 FAT sector numbers and no further list is written, so the stream
    // must fit in what those can map, a little under 457 MB.
    for (quint32 i = 0; i < 109; ++i)
        f.u32(i < fatSectors ? i : kFree);
    f.bytes().append(QByteArray(int(kSector) - int(f.size()), '\0'));

    Stream fat;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat.u32(kFatSect);
    fat.u32(kEnd);
    // Each entry holds the number of the next sector. With one FAT sector and a two-sector stream,
    // entry 2 holds 3 and entry 3 ends the chain.
    for (quint32 i = 0; i < streamSectors; ++i)
        fat.u32(i + 1 < streamSectors ? firstStream + i + 1 : kEnd);
    while (fat.size() < qsizetype(fatSectors * kSector))
        fat.u32(kFree);
    f.bytes().append(fat.bytes());

    // Produces exactly 128 bytes, so that 32 entries fill the directory sector. The name field is
    // 64 bytes including its terminator, and the length stored after it is in bytes: 18 for
    // Workbook.
    const auto entry = [&](const QString &name, quint8 type, quint32 child, quint32 start, quint64 size) {
        Stream d;
        d.utf16(name);
        d.u16(0);
        d.bytes().append(QByteArray(64 - int(d.size()), '\0'));
        d.u16(quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        d.u8(type);
        d.u8(1);
        d.u32(kNoStream);
        d.u32(kNoStream);
        d.u32(child);
        d.bytes().append(QByteArray(16 + 4 + 16, '\0'));
        d.u32(start);
        d.u32(quint32(size));
        d.u32(quint32(size >> 32));
        return d.bytes();
    };
    QByteArray dir;
    // The root's child is entry 1, so the Workbook entry has to come straight after it.
    dir.append(entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0));
    dir.append(entry(QStringLiteral("Workbook"), 2, kNoStream, firstStream, quint64(stream.size())));
    while (dir.size() < qsizetype(kSector))
        dir.append(entry(QString(), 0, kNoStream, 0, 0));
    f.bytes().append(dir);
    QByteArray padded = stream;
    // Filled up to whole sectors; the directory entry keeps the true size, so the padding is not
    // read as records.
    padded.append(QByteArray(int(streamSectors * kSector) - int(stream.size()), '\0'));
    f.bytes().append(padded);
    return f.bytes();
}

} // namespace biff

inline QByteArray xlsBytes(const QList<Sheet> &sheets)
{
    return biff::compoundFile(biff::workbookStream(sheets));
}

// A short write also counts as failure.
inline bool writeXls(const QString &path, const QList<Sheet> &sheets)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray b = xlsBytes(sheets);
    return f.write(b) == b.size();
}

} // namespace testwb
