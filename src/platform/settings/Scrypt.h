#pragma once

#include <QByteArrayView>

#include <cstddef>

namespace platform::settings {

// Cost of scrypt: N = 2^log2N blocks of 128·r bytes, p lanes. The default takes 16 MiB and
// about 30 ms per hash, so a sign-in stays quick while guessing stays slow.
struct ScryptParams {
    int log2N = 14;
    int r = 8;
    int p = 1;
    bool operator==(const ScryptParams &) const = default;
};

// scrypt (RFC 7914) of `password` and `salt` into out[0, outLen). The caller bounds the costs;
// false when the table's memory cannot be had or the key derivation fails.
bool scrypt(QByteArrayView password, QByteArrayView salt, const ScryptParams &params, unsigned char *out,
            std::size_t outLen);

} // namespace platform::settings
