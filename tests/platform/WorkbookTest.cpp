/*
 * Checks that .xls and .xlsx workbooks read back as written, and that damaged, oversized or
 * hostile files end in an error with a known code. Input comes from the testwb writer, whole or
 * altered by rezip(), which copies an .xlsx while replacing, dropping or mislabelling parts.
 * Reading goes through readSheet(), headers first and rows after; firstError() runs it over the
 * sheets in turn and firstErrorCode() reduces the outcome to its code. Some .xls tests put a shell
 * script in place of the reader process through TELORINA_XLS_READER, which belongs to the whole
 * process and must be unset before later tests run.
 */
#include "platform/workbook/Workbook.h"
#include "platform/WorkbookTestWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <map>
#include <optional>

using platform::workbook::Cell;
using platform::workbook::Limits;
using platform::workbook::Workbook;
using testwb::e;
using testwb::n;
using testwb::t;

namespace {

// Holds one sheet's contents by value, so results of two workbooks can be compared after the first
// one is gone.
struct Read {
    QStringList headers;
    QList<QList<Cell>> rows;
};

// Asks for the headers first and gives up if they fail, so a broken sheet costs one request and
// not two; the reader start counts expected further down depend on this. The row handler accepts
// whatever it is given, so an error after that point comes from the reader itself.
platform::Result<Read> readSheet(Workbook &book, int sheet)
{
    Read r;
    auto h = book.headers(sheet);
    if (!h)
        return h.error();
    r.headers = *h;
    auto st = book.readRows(sheet, [&](const QList<Cell> &cells) {
        r.rows.append(cells);
        return platform::Status{};
    });
    if (!st)
        return st.error();
    return r;
}

// Sheets that exercise what the catalog import relies on: text and numbers kept apart, leading
// zeros of texts, empty cells, an empty row between data rows, empty rows at the end, accents,
// control characters, texts split over two BIFF records (one-byte and two-byte characters) and
// a date.
QList<testwb::Sheet> sampleSheets()
{
    // Lengths are chosen against the 8224 bytes a BIFF record holds. longText has 11090 characters
    // at one byte each, and wideText has 5490 characters that the euro sign forces to two bytes,
    // 10980 in all. Each is therefore too long for one record and short enough to end in the next
    // one, which matters because freexl does not join a string spread over three.
    QString longText, wideText;
    for (int i = 0; i < 700; ++i)
        longText += QStringLiteral("Descripción %1 ").arg(i);
    for (int i = 0; i < 350; ++i)
        wideText += QStringLiteral("Dirección € %1 ").arg(i);
    return {
        {QStringLiteral("c_Aduana"),
         {{t("c_aduana"), t(" DESCRIPCION "), t("Fecha")},
          {n(1), t("ACAPULCO, ACAPULCO DE JUÁREZ, GUERRERO."), Cell::ofDate(QStringLiteral("2017-01-01"))},
          {t("01"), t("Línea\r\ncon\tcontrol"), e()},
          {e(), e(), e()},
          {n(0.16), e(), n(-12.5)},
          {n(1e20), Cell::ofText(longText), n(123456789)},
          {t("después"), Cell::ofText(wideText), t("fin")},
          {e(), e(), e()},
          {e(), e(), e()}}},
        {QStringLiteral("Vacía"), {}},
        {QStringLiteral("SoloEncabezado"), {{t("A"), e(), t("C")}}},
    };
}

// Runs each test body once per format, so a difference between the two readers shows up as a
// failure of one variant.
class WorkbookFormats : public ::testing::TestWithParam<Workbook::Format> {
protected:
    // Uses one fixed name per format, so a second call in the same test would overwrite the first
    // book. A failed write is recorded without ending the test, and the path is returned all the
    // same.
    QString write(const QList<testwb::Sheet> &sheets)
    {
        const bool xls = GetParam() == Workbook::Format::Xls;
        const QString path = m_dir.filePath(xls ? QStringLiteral("libro.xls") : QStringLiteral("libro.xlsx"));
        if (xls)
            EXPECT_TRUE(testwb::writeXls(path, sheets));
        else
            EXPECT_TRUE(testwb::writeXlsx(path, sheets).ok());
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_P(WorkbookFormats, readsSheetsHeadersAndRowsAsWritten)
{
    const auto sheets = sampleSheets();
    // The format is passed explicitly from the test parameter instead of being left to the file
    // name.
    auto book = Workbook::open(write(sheets), GetParam());
    ASSERT_TRUE(book) << book.error().text().toStdString();
    EXPECT_EQ((*book)->sheetNames(), (QStringList{QStringLiteral("c_Aduana"), QStringLiteral("Vacía"),
                                                  QStringLiteral("SoloEncabezado")}));
    // Lookup by name ignores case but is otherwise exact: a trailing $ makes it a different name,
    // and a name that is not there gives -1.
    EXPECT_EQ((*book)->sheetIndex(QStringLiteral("C_ADUANA")), 0);
    EXPECT_EQ((*book)->sheetIndex(QStringLiteral("c_Aduana$")), -1);

    auto aduana = readSheet(**book, 0);
    ASSERT_TRUE(aduana) << aduana.error().text().toStdString();
    EXPECT_EQ(aduana->headers, (QStringList{QStringLiteral("c_aduana"), QStringLiteral(" DESCRIPCION "),
                                            QStringLiteral("Fecha")}));
    // Data rows as written, the empty row between them kept, the two at the end dropped.
    const auto &expected = sheets[0].rows;
    // The sheet has eight rows below its header; dropping the two empty ones at the end leaves
    // six. This has to be an ASSERT, since the loop below indexes the rows without checking. Row r
    // of the result is compared with r + 1 of the source because the header was taken out.
    ASSERT_EQ(aduana->rows.size(), 6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(aduana->rows[r][c], expected[r + 1][c]) << "row " << r << " col " << c;
    // Numbers turn into text without a decimal part they do not need and without an exponent: 1
    // and not 1.0, and 1e20 as a one followed by twenty zeros.
    EXPECT_EQ(aduana->rows[0][0].toText(), QStringLiteral("1"));
    EXPECT_EQ(aduana->rows[3][0].toText(), QStringLiteral("0.16"));
    EXPECT_EQ(aduana->rows[4][0].toText(), QStringLiteral("100000000000000000000"));

    // A sheet with no rows at all is read successfully, with no headers, and is not treated as an
    // error.
    auto empty = readSheet(**book, 1);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->headers.isEmpty());
    EXPECT_TRUE(empty->rows.isEmpty());

    auto headerOnly = readSheet(**book, 2);
    ASSERT_TRUE(headerOnly);
    // A blank header cell is named after its position counted from one, so the gap between A and C
    // becomes F2 and the columns after it keep their places.
    EXPECT_EQ(headerOnly->headers,
              (QStringList{QStringLiteral("A"), QStringLiteral("F2"), QStringLiteral("C")}));
    EXPECT_TRUE(headerOnly->rows.isEmpty());
}

// The error returned by the handler must come out of readRows() unchanged, and the handler must
// not be called again after it: with 100 data rows on offer, the count stays at 3.
TEST_P(WorkbookFormats, handlerFailureStopsTheRead)
{
    QList<QList<Cell>> rows{{t("K")}};
    for (int i = 0; i < 100; ++i)
        rows.append({n(i)});
    auto book = Workbook::open(write({{QStringLiteral("h"), rows}}), GetParam());
    ASSERT_TRUE(book);
    int seen = 0;
    const auto st = (*book)->readRows(0, [&](const QList<Cell> &) {
        if (++seen == 3)
            return platform::Status(platform::Error{
                platform::ErrorKind::Validation, QStringLiteral("x"), QStringLiteral("alto"), {}});
        return platform::Status{};
    });
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message, QStringLiteral("alto"));
    EXPECT_EQ(seen, 3);
}

// A sheet whose rows far outrun any one read of the reader's answer: values of every kind and
// length land across the boundaries of those reads and must come back whole and in order.
TEST_P(WorkbookFormats, aLargeSheetReadsBackWhole)
{
    // Text lengths cycle through 1 to 13 repetitions so that values do not line up with a fixed
    // block size. One row in five ends in an empty cell, and since whole rows are compared, that
    // row must still come back three cells long. The 20001 rows fit in the 65536 that an .xls
    // sheet can number.
    QList<QList<Cell>> rows{{t("c_CP"), t("Estado"), t("Valor")}};
    for (int i = 0; i < 20000; ++i)
        rows.append({n(i * 7 + 0.5), Cell::ofText(QStringLiteral("Región ñ %1 ").arg(i).repeated(i % 13 + 1)),
                     i % 5 == 0 ? e() : Cell::ofText(QString::number(i, 36))});
    auto book = Workbook::open(write({{QStringLiteral("grande"), rows}}), GetParam());
    ASSERT_TRUE(book);
    auto r = readSheet(**book, 0);
    ASSERT_TRUE(r) << r.error().text().toStdString();
    // Checked before the loop, which would otherwise index past the end of a short result; the
    // loop asserts too, so one lost row does not report thousands of mismatches.
    ASSERT_EQ(r->rows.size(), rows.size() - 1);
    for (qsizetype i = 1; i < rows.size(); ++i)
        ASSERT_EQ(r->rows[i - 1], rows[i]) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookFormats,
                         ::testing::Values(Workbook::Format::Xls, Workbook::Format::Xlsx),
                         [](const ::testing::TestParamInfo<Workbook::Format> &p) {
                             // Gives the variants readable suffixes in place of 0 and 1; gtest
                             // accepts only letters, digits and underscores here.
                             return p.param == Workbook::Format::Xls ? std::string("Xls")
                                                                     : std::string("Xlsx");
                         });

// Readers keep the spaces around a header as written, so it is the lookup that has to overlook
// them.
TEST(WorkbookHeaders, matchTrimmedAndIgnoringCase)
{
    const QStringList headers{QStringLiteral("c_aduana"), QStringLiteral(" Descripcion "),
                              QStringLiteral("F3")};
    EXPECT_EQ(platform::workbook::headerIndex(headers, QStringLiteral("C_ADUANA")), 0);
    EXPECT_EQ(platform::workbook::headerIndex(headers, QStringLiteral("DESCRIPCION")), 1);
    EXPECT_EQ(platform::workbook::headerIndex(headers, QStringLiteral("NOMBRE")), -1);
}

TEST(WorkbookNumbers, plainNotationIsShortestAndExact)
{
    struct Case {
        double v;
        const char *text;
    };
    // The cases sit where ordinary formatting goes wrong: 1e20 and 0.000001 tend to turn into
    // exponents, 123456789012 loses digits at six significant figures, and negative zero would
    // carry its sign into the text.
    const Case cases[] = {{1, "1"},
                          {0.16, "0.16"},
                          {-2.5, "-2.5"},
                          {1e20, "100000000000000000000"},
                          {0.000001, "0.000001"},
                          {123456789012, "123456789012"},
                          {-0.0, "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(platform::workbook::plainNumber(c.v), QString::fromLatin1(c.text)) << c.text;
}

// ---------------------------------------------------------------------------------------------
// Damaged and hostile files

// Copies a zip, replacing or dropping entries (nullopt drops); new names are added at the end.
// The entry `declared` names is stored as it is under a ZIP64 size of its own (a lie about it).
struct DeclaredSize {
    // Part name as stored in the zip, with its folders, such as xl/workbook.xml.
    QString entry;
    // Uncompressed size to declare, in bytes; the data actually stored stays as small as it was.
    quint64 size = 0;
};
// Walks the source in its own order and decides for each entry whether to copy, replace or drop
// it. What is left in `changes` afterwards names parts the source lacks, and those are appended.
// Entry names must be shorter than 512 bytes, as minizip ends the name with a zero only when there
// is room for it.
bool rezip(const QString &from, const QString &to,
           const std::map<QString, std::optional<QByteArray>> &changes, const QString &badCrc = {},
           const DeclaredSize &declared = {})
{
    unzFile in = unzOpen64(QFile::encodeName(from).constData());
    zipFile out = zipOpen64(QFile::encodeName(to).constData(), 0);
    if (!in || !out)
        return false;
    // A working copy from which each change is removed once met; what remains after the walk is
    // what must be added as new.
    std::map<QString, std::optional<QByteArray>> pending = changes;
    const auto add = [&](const QString &name, const QByteArray &data) {
        zip_fileinfo zi{};
        const QByteArray n = name.toUtf8();
        // Opened in raw mode, where minizip takes the size and checksum given at closing instead
        // of working them out. That is what lets the declared size differ from the data. The last
        // argument of the open call asks for ZIP64 fields, needed for sizes past 4 GiB.
        if (name == declared.entry)
            return zipOpenNewFileInZip2_64(out, n.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1,
                                           1) == ZIP_OK &&
                   zipWriteInFileInZip(out, data.constData(), unsigned(data.size())) == ZIP_OK &&
                   zipCloseFileInZipRaw64(out, declared.size, 0x12345678) == ZIP_OK;
        if (name == badCrc) // stored as it is, under a checksum that is not its own
            return zipOpenNewFileInZip2(out, n.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) ==
                       ZIP_OK &&
                   zipWriteInFileInZip(out, data.constData(), unsigned(data.size())) == ZIP_OK &&
                   zipCloseFileInZipRaw(out, uLong(data.size()), 0x12345678) == ZIP_OK;
        // The ordinary route: deflated at level 9, with size and checksum computed by minizip, so
        // a replaced part is a valid zip entry and only its content is under test.
        return zipOpenNewFileInZip64(out, n.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9,
                                     1) == ZIP_OK &&
               zipWriteInFileInZip(out, data.constData(), unsigned(data.size())) == ZIP_OK &&
               zipCloseFileInZip(out) == ZIP_OK;
    };
    for (int rc = unzGoToFirstFile(in); rc == UNZ_OK; rc = unzGoToNextFile(in)) {
        char name[512];
        unz_file_info64 fi{};
        unzGetCurrentFileInfo64(in, &fi, name, sizeof name, nullptr, 0, nullptr, 0);
        const QString entry = QString::fromUtf8(name);
        QByteArray data;
        if (auto it = pending.find(entry); it != pending.end()) {
            const auto change = it->second;
            // Removed before the drop is decided, so that a replaced entry is not written a second
            // time by the loop that appends new ones.
            pending.erase(it);
            if (!change)
                continue;
            data = *change;
        } else {
            // Sized from the directory entry so that one read call takes the whole part.
            data.resize(qsizetype(fi.uncompressed_size));
            unzOpenCurrentFile(in);
            unzReadCurrentFile(in, data.data(), unsigned(data.size()));
            unzCloseCurrentFile(in);
        }
        if (!add(entry, data))
            return false;
    }
    for (const auto &[name, change] : pending)
        if (change && !add(name, *change))
            return false;
    unzClose(in);
    // Closing writes the zip's central directory, so the copy cannot be opened as a zip until this
    // has succeeded.
    return zipClose(out, nullptr) == ZIP_OK;
}

// Wraps rows in the smallest sheet part. The prolog goes between the XML declaration and the root
// element, the one place where XML allows a DOCTYPE.
QByteArray sheetXml(const QByteArray &rows, const QByteArray &prolog = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + prolog +
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

// Declares no uniqueCount, so a reader can find out that there are too many strings only by
// counting them as they arrive.
QByteArray manySharedStrings(int count)
{
    QByteArray x =
        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (int i = 0; i < count; ++i)
        x += "<si><t>s" + QByteArray::number(i) + "</t></si>";
    return x + "</sst>";
}

// Starts from one valid .xlsx and derives the broken ones from it, so that each case differs from
// a readable book in a single respect.
class DamagedWorkbook : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_good = m_dir.filePath(QStringLiteral("bueno.xlsx"));
        // If this fails, gtest skips the test body, so no case runs against a base file that was
        // not written.
        ASSERT_TRUE(testwb::writeXlsx(m_good, {{QStringLiteral("c_Aduana"),
                                                {{t("c_aduana"), t("DESCRIPCION")}, {n(1), t("X")}}}})
                        .ok());
    }
    // Writes a new altered copy and leaves m_good untouched. A part named in `changes` that m_good
    // lacks is added, so a case need not know which parts the writer produced.
    QString variant(const std::map<QString, std::optional<QByteArray>> &changes, const QString &badCrc = {})
    {
        const QString p = m_dir.filePath(QStringLiteral("v%1.xlsx").arg(++m_n));
        EXPECT_TRUE(rezip(m_good, p, changes, badCrc));
        return p;
    }
    // The file is flushed and closed when f goes out of scope. Callers rely on this when the
    // content is a script, because Linux refuses to execute a file still open for writing.
    QString bytes(const QByteArray &b, const char *suffix)
    {
        const QString p = m_dir.filePath(QStringLiteral("b%1.%2").arg(++m_n).arg(QLatin1String(suffix)));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        return p;
    }
    QByteArray goodBytes(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir m_dir;
    QString m_good;
    // Shared by the helpers and by tests that name their own files. The case tables create their
    // files before the first one is read, so a repeated number could overwrite a file still
    // waiting to be used.
    int m_n = 0;
};

// Opens the file and reads every sheet's headers and rows; the first error, if any.
std::optional<platform::Error> firstError(const QString &path, Workbook::Format format,
                                          const Limits &limits = {})
{
    auto book = Workbook::open(path, format, limits);
    if (!book)
        return book.error();
    for (int s = 0; s < (*book)->sheetNames().size(); ++s) {
        auto r = readSheet(**book, s);
        if (!r)
            return r.error();
    }
    return std::nullopt;
}

// No error gives an empty string, which is how the tests below state that a file must be readable.
QString firstErrorCode(const QString &path, Workbook::Format format, const Limits &limits = {})
{
    const auto e = firstError(path, format, limits);
    return e ? e->code : QString();
}

TEST_F(DamagedWorkbook, xlsxFailuresAreErrorsNotCrashes)
{
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray good = goodBytes(m_good);
    // 24 MiB of spaces after the closing tag, where XML permits white space, so the sheet remains
    // well formed and deflates to almost nothing. It is far below the 536870912 bytes allowed to a
    // part by default, so the plain size cap does not catch it.
    QByteArray bomb(24 << 20, ' ');
    bomb = sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>A</t></is></c></row>") + bomb;
    Limits tiny;
    // Lowers the cap so that 2000 strings exceed it and no huge file has to be built.
    tiny.maxSharedStrings = 1000;

    struct Case {
        const char *why;
        QString path;
        Limits limits;
        const char *code;
        const char *detail = ""; // what the error's detail must name
    };
    // The DTD cases are small on purpose: a is 10 characters, b is ten times a and c ten times b,
    // so &c; would grow to just 1000 and no size cap would trip. They are expected to count as
    // corrupt, not as too large.
    const Case cases[] = {
        {"truncated to half", bytes(good.left(good.size() / 2), "xlsx"), {}, "workbook.corrupt", "zip"},
        {"not a zip at all", bytes(QByteArray(5000, 'x'), "xlsx"), {}, "workbook.corrupt"},
        {"empty file", bytes(QByteArray(), "xlsx"), {}, "workbook.corrupt"},
        {"an .xls read as .xlsx",
         bytes(testwb::xlsBytes({{QStringLiteral("a"), {{t("A")}}}}), "xlsx"),
         {},
         "workbook.corrupt"},
        {"workbook part missing",
         variant({{QStringLiteral("xl/workbook.xml"), std::nullopt}}),
         {},
         "workbook.corrupt",
         "xl/workbook.xml"},
        {"a sheet whose checksum is not its own",
         variant({}, sheet),
         {},
         "workbook.corrupt",
         "suma de verificación"},
        {"sheet part missing",
         variant({{sheet, std::nullopt}}),
         {},
         "workbook.corrupt",
         "falta la parte de la hoja"},
        {"zip bomb in a sheet", variant({{sheet, bomb}}), {}, "workbook.too-large", "se expande"},
        {"declared shared strings beyond the cap",
         variant(
             {{QStringLiteral("xl/sharedStrings.xml"),
               QByteArray("<?xml version=\"1.0\"?><sst uniqueCount=\"999999999\"><si><t>a</t></si></sst>")}}),
         {},
         "workbook.too-large",
         "cadenas compartidas"},
        {"more shared strings than the cap",
         variant({{QStringLiteral("xl/sharedStrings.xml"), manySharedStrings(2000)}}), tiny,
         "workbook.too-large", "cadenas compartidas"},
        {"entity expansion attack",
         variant({{sheet,
                   sheetXml(
                       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&c;</t></is></c></row>",
                       "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>")}}),
         {},
         "workbook.corrupt",
         "DTD"},
        {"external entity",
         variant({{sheet, sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&x;</t></is></c></row>",
                                   "<!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>")}}),
         {},
         "workbook.corrupt",
         "DTD"},
        {"shared string index out of range",
         variant({{sheet, sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>99</v></c></row>")}}),
         {},
         "workbook.corrupt",
         "cadena compartida"},
        {"number that is no number",
         variant({{sheet, sheetXml("<row r=\"1\"><c r=\"A1\"><v>abc</v></c></row>")}}),
         {},
         "workbook.corrupt",
         "número no válido"},
        {"unknown cell type",
         variant({{sheet, sheetXml("<row r=\"1\"><c r=\"A1\" t=\"zz\"><v>1</v></c></row>")}}),
         {},
         "workbook.corrupt",
         "tipo de celda"},
        {"rows out of order",
         variant({{sheet, sheetXml("<row r=\"5\"><c r=\"A5\"><v>1</v></c></row><row r=\"2\"><c "
                                   "r=\"A2\"><v>1</v></c></row>")}}),
         {},
         "workbook.corrupt",
         "fila"},
        {"column beyond the format",
         variant({{sheet, sheetXml("<row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row>")}}),
         {},
         "workbook.corrupt",
         "referencia de celda"},
        {"malformed XML",
         variant(
             {{sheet, QByteArray("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></sheetData>")}}),
         {},
         "workbook.corrupt",
         "XML mal formado"},
    };
    for (const auto &c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(firstErrorCode(c.path, Workbook::Format::Xlsx, c.limits), QString::fromLatin1(c.code))
            << c.why;
        // A right answer that arrives late also fails, which covers input meant to make the reader
        // expand or loop for long.
        EXPECT_LT(timer.elapsed(), 5000) << c.why;
    }
}

TEST_F(DamagedWorkbook, xlsFailuresAreErrorsNotCrashes)
{
    const QByteArray good =
        testwb::xlsBytes({{QStringLiteral("c_Aduana"), {{t("c_aduana"), t("DESCRIPCION")}, {n(1), t("X")}}}});
    QByteArray scrambled = good;
    // Starts after the 4096-byte header sector, so the file still presents itself as a compound
    // file while its FAT, directory and stream are hit. A step of 7 against 4-byte FAT entries
    // changes a different byte position from one hit to the next.
    for (qsizetype i = 4096; i < scrambled.size(); i += 7)
        scrambled[i] = char(0xFF);
    struct Case {
        const char *why;
        QByteArray bytes;
    };
    // Half of this 20480-byte book is 10240 bytes: the header, the FAT and the directory entries
    // survive, but the stream they point to, which begins at 12288, is gone.
    const Case cases[] = {
        {"truncated to half", good.left(good.size() / 2)}, {"header only", good.left(512)},
        {"not a compound file", QByteArray(9000, 'x')},    {"empty file", QByteArray()},
        {"an .xlsx read as .xls", goodBytes(m_good)},      {"sectors overwritten", scrambled},
    };
    for (const auto &c : cases) {
        const QString code = firstErrorCode(bytes(c.bytes, "xls"), Workbook::Format::Xls);
        EXPECT_TRUE(code == QLatin1String("workbook.corrupt")) << c.why << ": " << code.toStdString();
    }
}

TEST_F(DamagedWorkbook, anXlsReaderThatDiesOrHangsEndsInAnError)
{
    const QString good = bytes(
        testwb::xlsBytes({{QStringLiteral("c_Aduana"), {{t("c_aduana"), t("DESCRIPCION")}, {n(1), t("X")}}}}),
        "xls");
    // Shows first that the book is readable, so that the errors below can be put down to the
    // script and not to the file.
    ASSERT_EQ(firstErrorCode(good, Workbook::Format::Xls), QString()) << "the real reader reads it";
    struct Case {
        const char *why;
        const char *script;
    };
    // The hanging case uses exec so that sleep takes over the shell's process and ending that
    // process ends the sleep as well. Nzzz begins like a sheet list but stops inside the four-byte
    // count that follows the N.
    const Case cases[] = {
        {"killed by a signal, as on a read past its buffer", "kill -SEGV $$"},
        {"hangs past the time limit", "exec sleep 20"},
        {"answers garbage", "printf 'Nzzz'"},
        {"answers nothing", "exit 0"},
    };
    Limits quick;
    // Far below the 20 seconds the script sleeps, so the time limit is what ends that case.
    quick.maxXlsReadMs = 700;
    for (const auto &c : cases) {
        const QString script = bytes(QByteArray("#!/bin/sh\n") + c.script + "\n", "sh");
        // The shell needs to read the script and the system to execute it; without both the case
        // would fail at the start and not in the way it describes.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("TELORINA_XLS_READER", QFile::encodeName(script));
        const auto e = firstError(good, Workbook::Format::Xls, quick);
        // Unset before the assertions, because a failing ASSERT leaves the test at once and the
        // script would then serve the tests that follow.
        qunsetenv("TELORINA_XLS_READER");
        ASSERT_TRUE(e.has_value()) << c.why;
        EXPECT_EQ(e->code, QStringLiteral("workbook.corrupt")) << c.why;
        EXPECT_FALSE(e->message.isEmpty()) << c.why;
    }
}

// Lines a reader script wrote to its log: one per start of the reader.
int startsIn(const QString &log)
{
    QFile f(log);
    // No log means that no reader has started, which counts as zero.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().count('\n'));
}

TEST_F(DamagedWorkbook, oneXlsReaderServesTheWholeWorkbook)
{
    const QString path = bytes(testwb::xlsBytes(sampleSheets()), "xls");
    // Results of the real reader started directly, kept as the reference for the reads made
    // through the logging script.
    std::vector<platform::Result<Read>> direct;
    {
        auto book = Workbook::open(path, Workbook::Format::Xls);
        ASSERT_TRUE(book.ok());
        for (int s = 0; s < (*book)->sheetNames().size(); ++s)
            direct.push_back(readSheet(**book, s));
    }
    const QString log = m_dir.filePath(QStringLiteral("arranques.log"));
    // Logs a line and then becomes the real reader with the same arguments and pipes. The reader's
    // path is taken while the variable is still unset, so the script does not end up calling
    // itself.
    const QString script = bytes("#!/bin/sh\necho start >> '" + QFile::encodeName(log) + "'\nexec '" +
                                     QFile::encodeName(platform::workbook::xlsReaderPath()) + "' \"$@\"\n",
                                 "sh");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    qputenv("TELORINA_XLS_READER", QFile::encodeName(script));
    {
        auto book = Workbook::open(path, Workbook::Format::Xls);
        ASSERT_TRUE(book.ok());
        ASSERT_EQ(size_t((*book)->sheetNames().size()), direct.size());
        // Two passes over the three sheets show that the reader can go back to a sheet already
        // read without being started again.
        for (int pass = 0; pass < 2; ++pass)
            for (int s = 0; s < (*book)->sheetNames().size(); ++s) {
                auto r = readSheet(**book, s);
                ASSERT_TRUE(r.ok() && direct[size_t(s)].ok()) << s;
                EXPECT_EQ(r->headers, direct[size_t(s)]->headers) << s;
                EXPECT_EQ(r->rows, direct[size_t(s)]->rows) << s;
            }
        // A handler that stops a read halfway leaves the next read whole.
        int seen = 0;
        // The first row is accepted and the second refused, which leaves the rest of the sheet's
        // answer undelivered. The read after it must not pick up those leftovers, and the count
        // below expects a new reader for it.
        EXPECT_FALSE((*book)
                         ->readRows(0,
                                    [&](const QList<Cell> &) {
                                        return ++seen < 2 ? platform::Status{}
                                                          : platform::Status(platform::Error{});
                                    })
                         .ok());
        auto again = readSheet(**book, 0);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again->rows, direct[0]->rows);
    }
    qunsetenv("TELORINA_XLS_READER");
    EXPECT_EQ(startsIn(log), 2) << "one reader for every sheet, a second after the read given up";
}

// A reader that speaks the child's language over three sheets and breaks on the second one.
TEST_F(DamagedWorkbook, aBrokenSheetMidWorkbookSparesTheOthers)
{
    const QString good = bytes(
        testwb::xlsBytes({{QStringLiteral("c_Aduana"), {{t("c_aduana"), t("DESCRIPCION")}, {n(1), t("X")}}}}),
        "xls");
    struct Case {
        const char *why;
        const char *broken; // what the reader does when asked for the second sheet
        int starts;
    };
    // Only the refusal keeps the reader, since it is a complete answer and the next request can
    // follow it. After a death, a broken-off answer or garbage the stream can no longer be relied
    // on, so the third sheet needs a second start.
    const Case cases[] = {
        {"the reader dies on it", "kill -SEGV $$", 2},
        {"freexl refuses it", R"(printf 'X\372\377\377\377')", 1},
        {"the answer breaks off", R"(printf 'R\001\000\000\000\002\000\000\000'; exit 0)", 2},
        {"the answer is garbage", "printf 'Qzzz'", 2},
    };
    // Raw strings leave the octal escapes for the shell's printf to turn into bytes; a real zero
    // byte would cut short the `broken` texts, which are C strings. This reply gives the header H
    // and one row with v, and it serves both the head and the sheet request.
    const QByteArray sheet = R"(printf 'R\001\000\000\000\001\000\000\000\000\000t\001\000\000\000H)"
                             R"(R\002\000\000\000\001\000\000\000\000\000t\001\000\000\000vE')";
    for (const auto &c : cases) {
        const QString log = m_dir.filePath(QStringLiteral("arranques%1.log").arg(++m_n));
        // The request for names carries no number, so n is empty and the pattern ends in a space.
        // Sheet numbers count from zero, which makes 1 the second sheet.
        const QByteArray text =
            "#!/bin/sh\necho start >> '" + QFile::encodeName(log) +
            "'\nwhile read cmd n; do\n  case \"$cmd $n\" in\n"
            R"(    "names ") printf 'N\003\000\000\000\001\000\000\000a\001\000\000\000b\001\000\000\000cE' ;;)"
            "\n    \"head 1\"|\"sheet 1\") " +
            QByteArray(c.broken) + " ;;\n    *) " + sheet + " ;;\n  esac\ndone\n";
        const QString script = bytes(text, "sh");
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("TELORINA_XLS_READER", QFile::encodeName(script));
        {
            Limits quick;
            // Bounds the wait in cases where the script stays alive without completing its answer.
            quick.maxXlsReadMs = 2000;
            auto book = Workbook::open(good, Workbook::Format::Xls, quick);
            ASSERT_TRUE(book.ok()) << c.why;
            EXPECT_EQ((*book)->sheetNames(),
                      QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
            // Reading on past the failed sheet is the point: sheet 2 must come back whole from the
            // same Workbook object, without opening it again.
            for (int s = 0; s < 3; ++s) {
                auto r = readSheet(**book, s);
                if (s == 1) {
                    ASSERT_FALSE(r.ok()) << c.why;
                    EXPECT_EQ(r.error().code, QStringLiteral("workbook.corrupt")) << c.why;
                    continue;
                }
                ASSERT_TRUE(r.ok()) << c.why << " " << s << ": " << r.error().text().toStdString();
                EXPECT_EQ(r->headers, QStringList{QStringLiteral("H")}) << c.why;
                EXPECT_EQ(r->rows, QList<QList<Cell>>{{t("v")}}) << c.why;
            }
        }
        qunsetenv("TELORINA_XLS_READER");
        EXPECT_EQ(startsIn(log), c.starts) << c.why;
    }
}

TEST_F(DamagedWorkbook, capsApplyToEveryPart)
{
    Limits small;
    small.maxEntryBytes = 200;
    EXPECT_EQ(firstErrorCode(m_good, Workbook::Format::Xlsx, small), QStringLiteral("workbook.too-large"));
    Limits smallFile;
    smallFile.maxFileBytes = 100;
    EXPECT_EQ(firstErrorCode(m_good, Workbook::Format::Xlsx, smallFile),
              QStringLiteral("workbook.too-large"));
    EXPECT_EQ(firstErrorCode(m_dir.filePath(QStringLiteral("no-existe.xlsx")), Workbook::Format::Xlsx),
              QStringLiteral("workbook.not-found"));
    // The same file passes under the default limits, so the first two refusals come from the
    // lowered caps.
    EXPECT_EQ(firstErrorCode(m_good, Workbook::Format::Xlsx), QString());
}

// A part declared larger than the cap is refused by its real declared size, also past 4 GiB.
TEST_F(DamagedWorkbook, aPartTooLargeIsNamedWithItsRealSize)
{
    const QString hoja = QStringLiteral("xl/worksheets/sheet1.xml");
    const struct {
        // The casts make the shifts 64-bit, as 10 << 30 does not fit in an int. Cut to 32 bits,
        // 10737418240 would become 2147483648, still over the cap but the wrong figure, which is
        // why the whole detail text is compared. The second size fits in 32 bits and covers the
        // ordinary case.
        quint64 size;
        const char *detail;
    } casos[] = {
        {quint64(10) << 30, "la parte xl/worksheets/sheet1.xml ocupa 10737418240 bytes, más de los 536870912 "
                            "permitidos"},
        {quint64(600) << 20, "la parte xl/worksheets/sheet1.xml ocupa 629145600 bytes, más de los 536870912 "
                             "permitidos"},
    };
    for (const auto &c : casos) {
        const QString p = m_dir.filePath(QStringLiteral("grande%1.xlsx").arg(++m_n));
        ASSERT_TRUE(rezip(m_good, p, {}, {}, {hoja, c.size}));
        const auto e = firstError(p, Workbook::Format::Xlsx);
        ASSERT_TRUE(e.has_value()) << c.size;
        EXPECT_EQ(e->code, QStringLiteral("workbook.too-large"));
        EXPECT_EQ(e->detail.toStdString(), c.detail);
    }
}

} // namespace
