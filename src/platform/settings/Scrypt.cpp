#include "platform/settings/Scrypt.h"

#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <sys/mman.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::settings {

namespace {

// Words of one Salsa20 block; a scrypt block of r is 2r of them.
constexpr std::size_t kWords = 16;

inline quint32 rotl(quint32 a, int b)
{
    return (a << b) | (a >> (32 - b));
}

// b = Salsa20/8(b xor x), or Salsa20/8(b xor x xor v) with the table's block v. The sixteen words
// stay in locals and each step of a round is written for its four columns (or rows) together:
// the four are independent, so the processor works on them at once and only the round's latency
// is paid. Written column after column, the same rounds spilled to the stack and took a third
// longer.
template <bool ConTabla> inline void salsa208(quint32 *b, const quint32 *x, const quint32 *v)
{
    quint32 in[kWords];
    for (std::size_t k = 0; k < kWords; ++k)
        in[k] = ConTabla ? b[k] ^ x[k] ^ v[k] : b[k] ^ x[k];
    quint32 x0 = in[0], x1 = in[1], x2 = in[2], x3 = in[3], x4 = in[4], x5 = in[5], x6 = in[6], x7 = in[7];
    quint32 x8 = in[8], x9 = in[9], x10 = in[10], x11 = in[11], x12 = in[12], x13 = in[13], x14 = in[14],
            x15 = in[15];
#pragma GCC unroll 4
    for (int i = 0; i < 8; i += 2) {
        // clang-format off
        // Columns.
        x4 ^= rotl(x0 + x12, 7);   x9 ^= rotl(x5 + x1, 7);    x14 ^= rotl(x10 + x6, 7);  x3 ^= rotl(x15 + x11, 7);
        x8 ^= rotl(x4 + x0, 9);    x13 ^= rotl(x9 + x5, 9);   x2 ^= rotl(x14 + x10, 9);  x7 ^= rotl(x3 + x15, 9);
        x12 ^= rotl(x8 + x4, 13);  x1 ^= rotl(x13 + x9, 13);  x6 ^= rotl(x2 + x14, 13);  x11 ^= rotl(x7 + x3, 13);
        x0 ^= rotl(x12 + x8, 18);  x5 ^= rotl(x1 + x13, 18);  x10 ^= rotl(x6 + x2, 18);  x15 ^= rotl(x11 + x7, 18);
        // Rows.
        x1 ^= rotl(x0 + x3, 7);    x6 ^= rotl(x5 + x4, 7);    x11 ^= rotl(x10 + x9, 7);  x12 ^= rotl(x15 + x14, 7);
        x2 ^= rotl(x1 + x0, 9);    x7 ^= rotl(x6 + x5, 9);    x8 ^= rotl(x11 + x10, 9);  x13 ^= rotl(x12 + x15, 9);
        x3 ^= rotl(x2 + x1, 13);   x4 ^= rotl(x7 + x6, 13);   x9 ^= rotl(x8 + x11, 13);  x14 ^= rotl(x13 + x12, 13);
        x0 ^= rotl(x3 + x2, 18);   x5 ^= rotl(x4 + x7, 18);   x10 ^= rotl(x9 + x8, 18);  x15 ^= rotl(x14 + x13, 18);
        // clang-format on
    }
    const quint32 w[kWords] = {x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13, x14, x15};
    for (std::size_t k = 0; k < kWords; ++k)
        b[k] = in[k] + w[k];
}

// out = BlockMix(in xor v), or BlockMix(in) without v: the 2r Salsa outputs, even ones first.
template <bool ConTabla> void blockMix(const quint32 *in, const quint32 *v, quint32 *out, std::size_t r)
{
    if constexpr (ConTabla) {
        // The block's place is known only now; its lines are asked for at once rather than one
        // Salsa after another.
        for (std::size_t k = 0; k < 2 * r * kWords; k += 64 / sizeof(quint32))
            __builtin_prefetch(v + k);
    }
    const std::size_t ultimo = (2 * r - 1) * kWords;
    quint32 x[kWords];
    std::memcpy(x, in + ultimo, sizeof x);
    const quint32 *vUltimo = ConTabla ? v + ultimo : nullptr;
    // x = in[last] (xor v[last]); then each Salsa takes x xor in[i] (xor v[i]).
    for (std::size_t k = 0; ConTabla && k < kWords; ++k)
        x[k] ^= vUltimo[k];
    for (std::size_t i = 0; i < 2 * r; ++i) {
        salsa208<ConTabla>(x, in + i * kWords, ConTabla ? v + i * kWords : nullptr);
        std::memcpy(out + (i % 2 ? r + i / 2 : i / 2) * kWords, x, sizeof x);
    }
}

// The table of N blocks. Its pages are asked for in one call, and on huge pages where the kernel
// allows: one page fault per 4 KiB page (4,096 at the default costs) and a TLB miss on nearly
// every random read cost more than the mixing itself on a virtual machine. Unmapped pages go back
// to the kernel, which clears them before anyone else gets them.
class Tabla {
public:
    explicit Tabla(std::size_t bytes) : m_bytes(bytes)
    {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        m_words = static_cast<quint32 *>(p);
        // Hints only: a kernel without them faults the pages in one by one.
        madvise(p, bytes, MADV_HUGEPAGE);
        madvise(p, bytes, MADV_POPULATE_WRITE);
    }
    ~Tabla()
    {
        if (m_words)
            munmap(m_words, m_bytes);
    }
    Tabla(const Tabla &) = delete;
    Tabla &operator=(const Tabla &) = delete;
    quint32 *words() const { return m_words; }
    std::size_t bytes() const { return m_bytes; }

private:
    std::size_t m_bytes;
    quint32 *m_words = nullptr;
};

std::mutex g_reservaMutex;
std::unique_ptr<Tabla> g_reservada;

std::size_t bytesTabla(const ScryptParams &params)
{
    return (std::size_t(1) << params.log2N) * 128 * std::size_t(params.r);
}

bool costesValidos(const ScryptParams &params)
{
    // N must be at least 2: the loops take two steps a turn.
    return params.log2N >= 1 && params.log2N <= 32 && params.r >= 1 && params.r <= (1 << 16) && params.p >= 1;
}

// The reserved table when it has this size, else a table of its own.
std::unique_ptr<Tabla> tablaDe(std::size_t bytes)
{
    {
        const std::lock_guard<std::mutex> candado(g_reservaMutex);
        if (g_reservada && g_reservada->bytes() == bytes)
            return std::move(g_reservada);
    }
    return std::make_unique<Tabla>(bytes);
}

// False when asked to stop; a look every 64 turns (about 0.1 ms) costs nothing measurable.
bool roMix(unsigned char *b, std::size_t r, quint64 n, quint32 *v, const std::stop_token &parar)
{
    constexpr quint64 kCadaTanto = 128;
    bool parado = false;
    const std::size_t palabras = 2 * r * kWords;
    std::vector<quint32> x(palabras), y(palabras);
    for (std::size_t k = 0; k < palabras; ++k)
        x[k] = qFromLittleEndian<quint32>(b + 4 * k);
    // Two steps a turn, so x and y swap roles without a copy.
    for (quint64 i = 0; i < n && !parado; i += 2) {
        if (i % kCadaTanto == 0)
            parado = parar.stop_requested();
        std::memcpy(v + i * palabras, x.data(), palabras * 4);
        blockMix<false>(x.data(), nullptr, y.data(), r);
        std::memcpy(v + (i + 1) * palabras, y.data(), palabras * 4);
        blockMix<false>(y.data(), nullptr, x.data(), r);
    }
    // Integerify: the first word of the last Salsa block, modulo N (a power of two).
    const std::size_t ultimo = palabras - kWords;
    for (quint64 i = 0; i < n && !parado; i += 2) {
        if (i % kCadaTanto == 0)
            parado = parar.stop_requested();
        blockMix<true>(x.data(), v + (x[ultimo] & (n - 1)) * palabras, y.data(), r);
        blockMix<true>(y.data(), v + (y[ultimo] & (n - 1)) * palabras, x.data(), r);
    }
    for (std::size_t k = 0; k < palabras; ++k)
        qToLittleEndian(x[k], b + 4 * k);
    OPENSSL_cleanse(x.data(), palabras * 4);
    OPENSSL_cleanse(y.data(), palabras * 4);
    return !parado;
}

} // namespace

bool scrypt(QByteArrayView password, QByteArrayView salt, const ScryptParams &params, unsigned char *out,
            std::size_t outLen, std::stop_token parar)
{
    if (!costesValidos(params))
        return false;
    const std::size_t r = std::size_t(params.r);
    const quint64 n = quint64(1) << params.log2N;
    const std::size_t bloque = 128 * r;
    std::vector<unsigned char> b(bloque * std::size_t(params.p));
    const auto pbkdf2 = [](QByteArrayView p, const unsigned char *s, std::size_t sLen, unsigned char *o,
                           std::size_t oLen) {
        return PKCS5_PBKDF2_HMAC(p.data(), int(p.size()), s, int(sLen), 1, EVP_sha256(), int(oLen), o) == 1;
    };
    bool ok = pbkdf2(password, reinterpret_cast<const unsigned char *>(salt.data()), std::size_t(salt.size()),
                     b.data(), b.size());
    if (ok) {
        const std::unique_ptr<Tabla> tabla = tablaDe(bytesTabla(params));
        ok = tabla->words() != nullptr;
        for (int i = 0; ok && i < params.p; ++i)
            ok = roMix(b.data() + std::size_t(i) * bloque, r, n, tabla->words(), parar);
    }
    ok = ok && pbkdf2(password, b.data(), b.size(), out, outLen);
    OPENSSL_cleanse(b.data(), b.size());
    return ok;
}

void reserveScryptTable(const ScryptParams &params)
{
    if (!costesValidos(params))
        return;
    auto tabla = std::make_unique<Tabla>(bytesTabla(params));
    if (!tabla->words())
        return;
    const std::lock_guard<std::mutex> candado(g_reservaMutex);
    g_reservada = std::move(tabla);
}

} // namespace platform::settings
