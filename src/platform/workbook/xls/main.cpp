// The child process that reads an Excel 97-2003 workbook for the program. freexl is not trusted
// with damaged files: it runs here, under the memory and time limits its parent sets, and
// whatever it does ends as this process's exit, never as a crash of the program.
//
//   telorina-xls FILE            opens the workbook once, then answers commands read from
//                                standard input, one a line, until it ends:
//     names                      the sheet names
//     sheet N                    the cells present of sheet N, row by row
//     head N                     the same, up to the first row that holds a value (the header)
//
// The answers on standard output, little-endian:
//   'N' u32 count, then per sheet u32 length + UTF-8 name        (names)
//   'P'                                                          (password-protected book)
//   'R' u32 row (1-based) u32 cells, then per cell u16 column and
//       'n' f64 | 't' u32 length + UTF-8 | 'd' u32 length + UTF-8 (sheet rows)
//   'E'                                                          (the end of an answer)
//   'X' i32 freexl code                                          (a failure; a workbook that does
//                                                                 not open answers this at once)

#include <freexl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>

namespace {

void put(const void *p, size_t n)
{
    if (std::fwrite(p, 1, n, stdout) != n)
        std::exit(3);
}

void tag(char c)
{
    put(&c, 1);
}

void u32(uint32_t v)
{
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    put(b, 4);
}

void text(const char *s)
{
    const size_t n = s ? std::strlen(s) : 0;
    u32(uint32_t(n));
    put(s, n);
}

int fail(int code)
{
    tag('X');
    u32(uint32_t(code));
    std::fflush(stdout);
    return 1;
}

int names(const void *h)
{
    unsigned int password = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED) {
        tag('P');
        return 0;
    }
    unsigned int count = 0;
    if (int rc = freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count); rc != FREEXL_OK)
        return fail(rc);
    if (count > 65535)
        return fail(FREEXL_BIFF_INVALID_SST);
    tag('N');
    u32(count);
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (int rc = freexl_get_worksheet_name(h, (unsigned short)i, &name); rc != FREEXL_OK)
            return fail(rc);
        text(name);
    }
    tag('E');
    return 0;
}

int sheet(const void *h, unsigned short index, bool headOnly)
{
    if (int rc = freexl_select_active_worksheet(h, index); rc != FREEXL_OK)
        return fail(rc);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (int rc = freexl_worksheet_dimensions(h, &rows, &columns); rc != FREEXL_OK)
        return fail(rc);
    std::string row;
    for (unsigned int r = 0; r < rows; ++r) {
        uint32_t present = 0;
        bool holdsValue = false;
        row.clear();
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (int rc = freexl_get_cell_value(h, r, c, &v); rc != FREEXL_OK)
                return fail(rc);
            char type = 0;
            switch (v.type) {
            case FREEXL_CELL_INT:
            case FREEXL_CELL_DOUBLE: type = 'n'; break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: type = 't'; break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: type = 'd'; break;
            default: continue;
            }
            ++present;
            row.push_back(char(c & 0xFF));
            row.push_back(char(c >> 8));
            row.push_back(type);
            holdsValue = holdsValue || type == 'n' || (v.value.text_value && v.value.text_value[0] != '\0');
            if (type == 'n') {
                const double d = v.type == FREEXL_CELL_INT ? double(v.value.int_value) : v.value.double_value;
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                for (int i = 0; i < 8; ++i)
                    row.push_back(char(bits >> (8 * i)));
            } else {
                const char *s = v.value.text_value ? v.value.text_value : "";
                const uint32_t n = uint32_t(std::strlen(s));
                for (int i = 0; i < 4; ++i)
                    row.push_back(char(n >> (8 * i)));
                row.append(s, n);
            }
        }
        if (present == 0)
            continue;
        tag('R');
        u32(r + 1);
        u32(present);
        put(row.data(), row.size());
        if (headOnly && holdsValue)
            break;
    }
    tag('E');
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    // Sheets go out in big writes through a wide pipe rather than stdio's few kilobytes at a time.
    static char out[1 << 20];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);
    (void)fcntl(1, F_SETPIPE_SZ, 1 << 20);
    const void *h = nullptr;
    if (int rc = freexl_open(argv[1], &h); rc != FREEXL_OK || !h)
        return fail(rc == FREEXL_OK ? FREEXL_INVALID_HANDLE : rc);
    char line[64];
    int rc = 0;
    while (std::fgets(line, sizeof line, stdin)) {
        unsigned int index = 0;
        char extra = 0;
        if (!std::strcmp(line, "names\n"))
            rc = names(h);
        else if (std::sscanf(line, "sheet %u%c", &index, &extra) == 2 && extra == '\n' && index <= 65535)
            rc = sheet(h, (unsigned short)index, false);
        else if (std::sscanf(line, "head %u%c", &index, &extra) == 2 && extra == '\n' && index <= 65535)
            rc = sheet(h, (unsigned short)index, true);
        else
            rc = 2;
        std::fflush(stdout);
        if (rc == 2)
            break;
    }
    freexl_close(h);
    return rc;
}
