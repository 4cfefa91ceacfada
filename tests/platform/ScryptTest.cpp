#include "platform/settings/Scrypt.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

using platform::settings::reserveScryptTable;
using platform::settings::scrypt;
using platform::settings::ScryptParams;

namespace {

QByteArray derived(const QByteArray &password, const QByteArray &salt, const ScryptParams &params,
                   std::size_t length)
{
    QByteArray out(qsizetype(length), '\0');
    EXPECT_TRUE(scrypt(password, salt, params, reinterpret_cast<unsigned char *>(out.data()), length));
    return out;
}

// The test vectors published with the algorithm (RFC 7914, section 12).
struct VectorPublicado {
    const char *password, *salt;
    ScryptParams params;
    const char *hex;
};
const VectorPublicado kVectors[] = {
    {"",
     "",
     {4, 1, 1},
     "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"
     "fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d3628cf35e20c38d18906"},
    {"password",
     "NaCl",
     {10, 8, 16},
     "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"
     "2eaf30d92e22a3886ff109279d9830dac727afb94a83ee6d8360cbdfa2cc0640"},
    {"pleaseletmein",
     "SodiumChloride",
     {14, 8, 1},
     "7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2"
     "d5432955613f0fcf62d49705242a9af9e61e85dc0d651e40dfcf017b45575887"},
};

QByteArray derivedHex(const VectorPublicado &v)
{
    return derived(v.password, v.salt, v.params, 64).toHex();
}

TEST(Scrypt, givesThePublishedTestVectors)
{
    for (const auto &v : kVectors)
        EXPECT_EQ(derivedHex(v), QByteArray(v.hex)) << v.password;
}

// A table reserved ahead serves the next scrypt of its size, once; a scrypt of other costs, larger
// ones too, maps its own.
TEST(Scrypt, aReservedTableServesOnlyTheNextHashOfItsSize)
{
    const VectorPublicado &pequeno = kVectors[0];
    const VectorPublicado &grande = kVectors[2];
    reserveScryptTable(pequeno.params);
    EXPECT_EQ(derivedHex(grande), QByteArray(grande.hex));
    EXPECT_EQ(derivedHex(pequeno), QByteArray(pequeno.hex));
    reserveScryptTable(grande.params);
    EXPECT_EQ(derivedHex(grande), QByteArray(grande.hex));
    EXPECT_EQ(derivedHex(grande), QByteArray(grande.hex));
    reserveScryptTable({0, 8, 1});
    EXPECT_EQ(derivedHex(pequeno), QByteArray(pequeno.hex));
}

// Costs and lengths the published vectors leave out (odd r, several lanes, short and long
// outputs, bytes beyond ASCII) against OpenSSL's own scrypt.
TEST(Scrypt, agreesWithOpenSslOnOtherCostsAndLengths)
{
    const struct {
        QByteArray password, salt;
        ScryptParams params;
        std::size_t length;
    } cases[] = {
        {"ADMIN", "0123456789abcdef", {1, 1, 1}, 32},
        {"PE\xc3\x91"
         "A",
         "sal",
         {10, 3, 2},
         32},
        {"", "x", {11, 1, 3}, 1},
        {QByteArray("a\0b", 3), QByteArray("\0\xff", 2), {12, 5, 1}, 100},
        {"CLAVE", "salt-of-sixteen!", {14, 8, 1}, 32},
    };
    for (const auto &c : cases) {
        QByteArray expected(qsizetype(c.length), '\0');
        ASSERT_EQ(EVP_PBE_scrypt(c.password.constData(), std::size_t(c.password.size()),
                                 reinterpret_cast<const unsigned char *>(c.salt.constData()),
                                 std::size_t(c.salt.size()), quint64(1) << c.params.log2N,
                                 quint64(c.params.r), quint64(c.params.p), quint64(1) << 30,
                                 reinterpret_cast<unsigned char *>(expected.data()), c.length),
                  1);
        EXPECT_EQ(derived(c.password, c.salt, c.params, c.length).toHex(), expected.toHex())
            << c.params.log2N << "," << c.params.r << "," << c.params.p;
    }
}

TEST(Scrypt, refusesCostsItCannotRun)
{
    unsigned char out[32];
    for (const ScryptParams p :
         {ScryptParams{0, 8, 1}, ScryptParams{14, 0, 1}, ScryptParams{14, 8, 0}, ScryptParams{-3, 8, 1}})
        EXPECT_FALSE(scrypt("x", "salt", p, out, sizeof out)) << p.log2N << "," << p.r << "," << p.p;
}

// A stop asked for ends the hash early with false, whether asked before it starts or while it
// runs; a source that never asks changes nothing.
TEST(Scrypt, stopsWhenAskedAndOnlyThen)
{
    const VectorPublicado &grande = kVectors[2];
    unsigned char out[64];
    std::stop_source antes;
    antes.request_stop();
    EXPECT_FALSE(scrypt(grande.password, grande.salt, grande.params, out, sizeof out, antes.get_token()));

    // Lanes enough for an unstopped hash to take seconds: the stop ends it in the first.
    const ScryptParams largo{14, 8, 400};
    std::stop_source durante;
    std::thread parador([&durante] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        durante.request_stop();
    });
    EXPECT_FALSE(scrypt(grande.password, grande.salt, largo, out, sizeof out, durante.get_token()));
    parador.join();

    std::stop_source nunca;
    QByteArray hecho(64, '\0');
    ASSERT_TRUE(scrypt(grande.password, grande.salt, grande.params,
                       reinterpret_cast<unsigned char *>(hecho.data()), 64, nunca.get_token()));
    EXPECT_EQ(hecho.toHex(), QByteArray(grande.hex));
}

} // namespace
