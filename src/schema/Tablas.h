#pragma once

#include "platform/db/Db.h"

#include <QList>
#include <QString>

namespace schema {

// Width of USUARIOS.password: it keeps a salted hash, never the password itself.
inline constexpr int kAnchoHashPassword = 255;
// Passwords of certificates, mail and PAC accounts are kept encrypted; the sealed text is longer
// than the clear password the columns were sized for.
inline constexpr int kAnchoSecreto = 255;

// The layouts with which the schema creates each table, written once and rendered per engine by
// platform::db::Db. Columns that later upgrade steps add or retype are not here: a new database is
// created with these layouts and brought to the current one by the same steps as an old database.
//
// The layout of a table by its name (letter case is ignored). Every name the steps create is
// known; asking for another is a programming error.
const platform::db::TableDef &tabla(const QString &nombre);

// USUARIOS in its current layout, with which the operators step replaces the first one.
const platform::db::TableDef &tablaUsuariosActual();

// The thirteen base tables of a new database, in the order of their creation.
const QList<platform::db::TableDef> &tablasBase();

// Every table the schema creates (base tables and those of the upgrade steps).
const QList<platform::db::TableDef> &todasLasTablas();

// Short spellings of the column types, for the steps that add or retype columns.
namespace tipo {
platform::db::ColumnType varchar(int n);
platform::db::ColumnType chr(int n);
platform::db::ColumnType decimal(int p, int s);
platform::db::ColumnType entero();
platform::db::ColumnType tinyint();
platform::db::ColumnType bit();
platform::db::ColumnType money();
platform::db::ColumnType datetime();
platform::db::ColumnType smalldatetime();
platform::db::ColumnType varcharMax();
platform::db::ColumnType text();
platform::db::ColumnType xml();
platform::db::ColumnType image();
} // namespace tipo

// A nullable column with no default, the form of every column the upgrade steps add.
platform::db::ColumnDef columna(const char *nombre, const platform::db::ColumnType &t);

} // namespace schema
