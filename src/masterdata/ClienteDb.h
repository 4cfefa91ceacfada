#pragma once

#include "masterdata/BuscaEntrada.h"
#include "masterdata/Cliente.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "shell/Guardante.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace masterdata {

// The column the customer list searches, as its "Buscar por:" list names it.
enum class BusquedaCliente { Contribuyente, RFC };
// "Contribuyente" or "RFC" (the list's items); nothing for any other text.
std::optional<BusquedaCliente> busquedaCliente(const QString &texto);
// The items of the list, in order.
QStringList itemsBusquedaCliente();

// The customer of a row of CLIENTES; a column the row lacks leaves its field empty.
Cliente clienteDeFila(const platform::db::Row &r);

// Every customer, in the order they were added.
platform::Result<QList<Cliente>> leeClientes(platform::db::Db &db);
// The customers whose name or RFC begins with the text, compared without regard to letter case.
// The text is taken literally ("%" and "_" are no wildcards); an empty text lists every customer
// that has a value in that column.
platform::Result<QList<Cliente>> buscaClientes(platform::db::Db &db, BusquedaCliente campo,
                                               const QString &texto);

// A customer found by name or RFC: both values as stored.
struct ClienteCatalogo {
    QString rfc;
    QString nombre;
};
// The customer whose name (CONTRIBUYENTE) or RFC is `valor`, letter case aside; the last matching
// row decides, as several may match. Nothing when none does. The look-up of every window that
// lets the operator type a customer of the catalog.
platform::Result<std::optional<ClienteCatalogo>> BuscaClienteCatalogo(platform::db::Db &db, bool porNombre,
                                                                      const QString &valor);
// The same in another table that names customers by RFC and by `columnaNombre` (a document's
// header table: NOMBRE). The table and the column are the program's own names, never typed text.
platform::Result<std::optional<ClienteCatalogo>> BuscaClienteEn(platform::db::Db &db, const QString &tabla,
                                                                const QString &columnaNombre, bool porNombre,
                                                                const QString &valor);
// Every customer's RFC and name, each list ascending, without NULLs.
struct ListasClientes {
    QStringList rfcs;
    QStringList nombres;
};
platform::Result<ListasClientes> ListasCatalogoClientes(platform::db::Db &db);

// The customer of an ID as the database holds it now (nullopt: none).
platform::Result<std::optional<Cliente>> leeCliente(platform::db::Db &db, qint64 id);

// The editor's saves, each in a transaction that first checks the operator's right to it and that
// the editor read the customer from this database (shell::CompruebaGuardado): refused, nothing is
// written. The identity column gives a new customer its number.
platform::Result<qint64> insertaCliente(platform::db::Db &db, const shell::Guardante &quien,
                                        const Cliente &c);
platform::Status modificaCliente(platform::db::Db &db, const shell::Guardante &quien, const Cliente &c);
platform::Status eliminaCliente(platform::db::Db &db, const shell::Guardante &quien, qint64 id);

// The editor's lists, read from the catalogs: the payment forms in code order, each shown by its
// description alone (what the customer keeps) and found by its code too, and the receiver's
// regimes as "code - description".
platform::Result<QList<EntradaCatalogo>> leeDescripcionesFormaPago(platform::db::Db &db);
platform::Result<QStringList> leeRegimenesFiscales(platform::db::Db &db);

} // namespace masterdata
