#pragma once

#include "masterdata/Cliente.h"
#include "platform/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {
class Db;
}

namespace capture {

// One entry of the capture form's customer lists: the text shown and the customer's ID.
struct EntradaCliente {
    qint64 id = 0;
    QString texto;
};
// The RFC list (by RFC) and the name list (by name) of every customer.
struct ListasClientes {
    QList<EntradaCliente> rfcs;
    QList<EntradaCliente> nombres;
};
platform::Result<ListasClientes> leeListasClientes(platform::db::Db &db);

// The customer whose RFC (or, `porNombre`, whose name) is the trimmed text, and whose ID is `id`
// when a list entry was chosen. Several matches without an ID give the last one, as the database
// returns them; nothing when none matches.
platform::Result<std::optional<masterdata::Cliente>>
buscaClienteCaptura(platform::db::Db &db, bool porNombre, const QString &texto, std::optional<qint64> id);

// The first list entry that begins with the text, without regard to case; -1 when none does or
// the text is empty.
int autocompleta(const QStringList &lista, const QString &texto);

// What the tax authority's catalogs offer for a postal code: state, municipality, every locality
// of the state (alphabetical) and the colonias of the code (alphabetical), each already cleaned
// for display. The first entry of each list is the one to show. Nothing when the code is not in
// the catalog.
struct DireccionCP {
    QStringList estados;
    QStringList municipios;
    QStringList localidades;
    QStringList colonias;
};
platform::Result<std::optional<DireccionCP>> leeDireccionCP(platform::db::Db &db, const QString &cp);

// The decimals of a currency code; nothing when the catalog does not hold it.
platform::Result<std::optional<int>> leeDecimalesMoneda(platform::db::Db &db, const QString &clave);

// The look-up of a related document by its series and folio.
struct BusquedaRelacionado {
    enum class Estado { FolioInvalido, NoExiste, SinTimbre, Encontrado } estado = Estado::FolioInvalido;
    QString uuid;
};
platform::Result<BusquedaRelacionado> buscaRelacionado(platform::db::Db &db, const QString &serie,
                                                       const QString &folio);

} // namespace capture
