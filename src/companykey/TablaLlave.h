#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

namespace companykey {

// Makes the table that holds the company key's rows when it is missing. The schema's upgrade runs
// it, so that a database and every backup brought up to date hold it before the first key exists.
platform::Status CreaTablaLlaveEmpresa(platform::db::Db &db);

} // namespace companykey
