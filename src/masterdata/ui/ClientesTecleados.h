#pragma once

#include "masterdata/ClienteDb.h"
#include "platform/Result.h"
#include "shell/ui/AutocompletaCliente.h"

#include <functional>
#include <optional>

class QComboBox;

namespace shell {
struct Contexto;
}

namespace masterdata::ui {

// A look-up of a customer by name (true) or RFC, in the catalog or in another table of customers.
using BuscaCliente =
    std::function<platform::Result<std::optional<ClienteCatalogo>>(bool porNombre, const QString &valor)>;

// The customer type-ahead's look-up through `busca`: the customer found fills both boxes; a
// failure goes to `reporta` and fills nothing.
shell::ui::AutocompletaCliente::Busca buscaTecleado(BuscaCliente busca,
                                                    std::function<void(const platform::Error &)> reporta);

// The customer type-ahead of a name and an RFC box over the customer catalog; a failed look-up
// reaches the operator through the context's sink, with its reason.
shell::ui::AutocompletaCliente *autocompletaCatalogo(QComboBox *nombre, QComboBox *rfc, shell::Contexto &ctx);

// Fills both boxes afresh with every customer's name and RFC, none chosen.
platform::Status llenaClientesCatalogo(QComboBox *nombre, QComboBox *rfc, platform::db::Db &db);

} // namespace masterdata::ui
