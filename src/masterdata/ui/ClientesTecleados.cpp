/*
 * Connects customer look-ups that can fail to the type-ahead of a name box and an RFC box, and
 * loads both boxes from the catalogue. buscaTecleado() turns a failed look-up and a customer not
 * found into the same empty optional, but only the failure is reported.
 */
#include "masterdata/ui/ClientesTecleados.h"

#include "shell/Contexto.h"

#include <QComboBox>

namespace masterdata::ui {

shell::ui::AutocompletaCliente::Busca buscaTecleado(BuscaCliente busca,
                                                    std::function<void(const platform::Error &)> reporta)
{
    return [busca = std::move(busca), reporta = std::move(reporta)](
               bool porNombre, const QString &valor) -> std::optional<shell::ui::ClienteTecleado> {
        auto c = busca(porNombre, valor);
        if (!c) {
            reporta(c.error());
            return std::nullopt;
        }
        if (!*c)
            return std::nullopt;
        return shell::ui::ClienteTecleado{(*c)->rfc, (*c)->nombre};
    };
}

// Both lambdas keep a reference to ctx, so the context must outlive the type-ahead returned here.
shell::ui::AutocompletaCliente *autocompletaCatalogo(QComboBox *nombre, QComboBox *rfc, shell::Contexto &ctx)
{
    // The connection is asked for at each look-up: the context may hold another by then.
    return new shell::ui::AutocompletaCliente(
        nombre, rfc,
        buscaTecleado(
            [&ctx](bool porNombre, const QString &valor) {
                return BuscaClienteCatalogo(ctx.db(), porNombre, valor);
            },
            [&ctx](const platform::Error &e) { ctx.sink.critical(QStringLiteral("TELORINA"), e.message); }));
}

platform::Status llenaClientesCatalogo(QComboBox *nombre, QComboBox *rfc, platform::db::Db &db)
{
    nombre->clear();
    rfc->clear();
    auto listas = ListasCatalogoClientes(db);
    if (!listas)
        return listas.error();
    rfc->addItems(listas->rfcs);
    nombre->addItems(listas->nombres);
    // Adding items to an empty combo makes the first one current, so the choice is taken away
    // after the lists are in.
    rfc->setCurrentIndex(-1);
    nombre->setCurrentIndex(-1);
    return platform::Status::success();
}

} // namespace masterdata::ui
