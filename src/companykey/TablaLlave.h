#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

namespace companykey {

// Makes the tables that hold the company key's rows and what the database records of its key, when
// missing. The schema's upgrade runs it, so that a database and every backup brought up to date
// hold them before the first key exists.
platform::Status CreaTablaLlaveEmpresa(platform::db::Db &db);

} // namespace companykey
