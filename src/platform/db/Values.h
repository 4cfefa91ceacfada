#pragma once

#include "platform/Result.h"
#include "platform/text/Decimal.h"

#include <QString>
#include <QVariant>

// Small pieces that statements of every room use the same way: running a statement whose count of
// rows does not matter, reading a column as a number or as trimmed text, binding a text column.
namespace platform::db {

class Db;
class Row;

// Runs a statement whose count of changed rows the caller does not need.
Status execute(Db &db, const QString &sql, const QVariantList &params = {});

// A numeric column as a Decimal; NULL or a value that is no number is an error.
Result<Decimal> decimalOf(const Row &row, const QString &column);

// A column's text without the blanks around it (NULL: "").
QString trimmedText(const Row &row, const QString &column);
QString trimmedText(const Row &row, const char *latin1Column);

// Text for a column that must not be NULL: a null string is bound as "".
QVariant notNullText(const QString &text);

} // namespace platform::db
