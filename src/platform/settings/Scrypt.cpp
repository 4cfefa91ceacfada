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

// b = Salsa20/8(b xor x)
inline void salsa208(quint32 *b, const quint32 *x)
{
    quint32 in[kWords];
    quint32 w[kWords];
    for (std::size_t i = 0; i < kWords; ++i)
        w[i] = in[i] = b[i] ^ x[i];
    for (int i = 0; i < 8; i += 2) {
        w[4] ^= rotl(w[0] + w[12], 7), w[8] ^= rotl(w[4] + w[0], 9);
        w[12] ^= rotl(w[8] + w[4], 13), w[0] ^= rotl(w[12] + w[8], 18);
        w[9] ^= rotl(w[5] + w[1], 7), w[13] ^= rotl(w[9] + w[5], 9);
        w[1] ^= rotl(w[13] + w[9], 13), w[5] ^= rotl(w[1] + w[13], 18);
        w[14] ^= rotl(w[10] + w[6], 7), w[2] ^= rotl(w[14] + w[10], 9);
        w[6] ^= rotl(w[2] + w[14], 13), w[10] ^= rotl(w[6] + w[2], 18);
        w[3] ^= rotl(w[15] + w[11], 7), w[7] ^= rotl(w[3] + w[15], 9);
        w[11] ^= rotl(w[7] + w[3], 13), w[15] ^= rotl(w[11] + w[7], 18);

        w[1] ^= rotl(w[0] + w[3], 7), w[2] ^= rotl(w[1] + w[0], 9);
        w[3] ^= rotl(w[2] + w[1], 13), w[0] ^= rotl(w[3] + w[2], 18);
        w[6] ^= rotl(w[5] + w[4], 7), w[7] ^= rotl(w[6] + w[5], 9);
        w[4] ^= rotl(w[7] + w[6], 13), w[5] ^= rotl(w[4] + w[7], 18);
        w[11] ^= rotl(w[10] + w[9], 7), w[8] ^= rotl(w[11] + w[10], 9);
        w[9] ^= rotl(w[8] + w[11], 13), w[10] ^= rotl(w[9] + w[8], 18);
        w[12] ^= rotl(w[15] + w[14], 7), w[13] ^= rotl(w[12] + w[15], 9);
        w[14] ^= rotl(w[13] + w[12], 13), w[15] ^= rotl(w[14] + w[13], 18);
    }
    for (std::size_t i = 0; i < kWords; ++i)
        b[i] = in[i] + w[i];
}

// out = BlockMix(in xor v), or BlockMix(in) without v: the 2r Salsa outputs, even ones first.
template <bool ConTabla> void blockMix(const quint32 *in, const quint32 *v, quint32 *out, std::size_t r)
{
    const std::size_t ultimo = (2 * r - 1) * kWords;
    quint32 x[kWords];
    for (std::size_t k = 0; k < kWords; ++k)
        x[k] = ConTabla ? in[ultimo + k] ^ v[ultimo + k] : in[ultimo + k];
    for (std::size_t i = 0; i < 2 * r; ++i) {
        if constexpr (ConTabla) {
            quint32 t[kWords];
            for (std::size_t k = 0; k < kWords; ++k)
                t[k] = in[i * kWords + k] ^ v[i * kWords + k];
            salsa208(x, t);
        } else {
            salsa208(x, in + i * kWords);
        }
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

void roMix(unsigned char *b, std::size_t r, quint64 n, quint32 *v)
{
    const std::size_t palabras = 2 * r * kWords;
    std::vector<quint32> x(palabras), y(palabras);
    for (std::size_t k = 0; k < palabras; ++k)
        x[k] = qFromLittleEndian<quint32>(b + 4 * k);
    // Two steps a turn, so x and y swap roles without a copy.
    for (quint64 i = 0; i < n; i += 2) {
        std::memcpy(v + i * palabras, x.data(), palabras * 4);
        blockMix<false>(x.data(), nullptr, y.data(), r);
        std::memcpy(v + (i + 1) * palabras, y.data(), palabras * 4);
        blockMix<false>(y.data(), nullptr, x.data(), r);
    }
    // Integerify: the first word of the last Salsa block, modulo N (a power of two).
    const std::size_t ultimo = palabras - kWords;
    for (quint64 i = 0; i < n; i += 2) {
        blockMix<true>(x.data(), v + (x[ultimo] & (n - 1)) * palabras, y.data(), r);
        blockMix<true>(y.data(), v + (y[ultimo] & (n - 1)) * palabras, x.data(), r);
    }
    for (std::size_t k = 0; k < palabras; ++k)
        qToLittleEndian(x[k], b + 4 * k);
    OPENSSL_cleanse(x.data(), palabras * 4);
    OPENSSL_cleanse(y.data(), palabras * 4);
}

} // namespace

bool scrypt(QByteArrayView password, QByteArrayView salt, const ScryptParams &params, unsigned char *out,
            std::size_t outLen)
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
            roMix(b.data() + std::size_t(i) * bloque, r, n, tabla->words());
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
