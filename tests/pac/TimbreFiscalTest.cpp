#include "pac/TimbreFiscal.h"

#include "support/UuidsPrueba.h"

#include <gtest/gtest.h>

namespace {

// A provider's UUID becomes part of file names and queries: only the exact form passes.
TEST(TimbreFiscal, uuidAtEveryGroupsLength)
{
    for (const auto &c : testsupport::casosUuid())
        EXPECT_EQ(pac::EsUUID(c.texto), c.valido) << c.por.toStdString();
}

} // namespace
