#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <functional>

namespace platform::db {

// A check every outermost transaction of `db` makes as soon as it begins, inside it: an error ends
// the transaction before anything was written and is what it begins with. An empty one removes it;
// the connection's end removes it too.
void setBeginCheck(Db &db, std::function<Status(Db &)> check);

} // namespace platform::db
