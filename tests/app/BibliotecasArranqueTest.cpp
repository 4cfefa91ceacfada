// The program's start maps none of the libraries that only some features use: this binary links
// what the program links.

#include "support/BibliotecasDiferidas.h"

#include <gtest/gtest.h>

namespace {

TEST(Arranque, noLibraryOpenedWhenUsedIsLinked)
{
    ASSERT_EQ(testsupport::bibliotecasDiferidas().size(), 6);
    EXPECT_EQ(testsupport::diferidasAlInicio(), QStringList());
}

} // namespace
