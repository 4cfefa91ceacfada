#pragma once

// A database test on the program's whole schema, created and brought up to date as a new
// installation gets it.

#include "support/BaseEsquema.h"

namespace pruebapki {

using BaseConEsquema = testsupport::BaseEsquema;

} // namespace pruebapki
