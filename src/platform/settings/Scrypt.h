#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <stop_token>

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
// false when the table's memory cannot be had or the key derivation fails, and as soon as `parar`
// asks it to stop (`out` then holds nothing of use).
bool scrypt(QByteArrayView password, QByteArrayView salt, const ScryptParams &params, unsigned char *out,
            std::size_t outLen, std::stop_token parar = {});

// Maps the table of the next scrypt of these costs and has its pages now, while nobody waits:
// on a virtual machine they may be cold on the host too, and getting them took from 1 to 20 ms
// of a sign-in's hash. The next scrypt of the same size takes it; any other maps its own. The
// table holds nothing until that scrypt, which unmaps it when done.
void reserveScryptTable(const ScryptParams &params);

} // namespace platform::settings
