#pragma once

#include "masterdata/Articulo.h"
#include "masterdata/ArticuloImpuestos.h"
#include "masterdata/CatalogoConsultas.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "shell/Guardante.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace masterdata {

// The column the article list searches, as its "Buscar por:" list names it.
enum class BusquedaArticulo { Articulo, Descripcion };
// "Articulo" or "Descripcion"; nothing for any other text.
std::optional<BusquedaArticulo> busquedaArticulo(const QString &texto);
QStringList itemsBusquedaArticulo();

// Every article, in the order they were added.
platform::Result<QList<Articulo>> leeArticulos(platform::db::Db &db);
// The articles whose code or description begins with the text, compared without regard to letter
// case; "%" and "_" in the text stand for themselves.
platform::Result<QList<Articulo>> buscaArticulos(platform::db::Db &db, BusquedaArticulo campo,
                                                 const QString &texto);

// Where the line editor's search text must occur: "Buscar al Inicio", "Buscar en Medio",
// "Buscar al Final". Any other text searches from the start.
enum class PosicionBusqueda { Inicio, Medio, Final };
PosicionBusqueda posicionBusqueda(const QString &texto);
QStringList itemsPosicionBusqueda();
// The line editor's list: the articles whose column holds the text at that place (letter case
// aside; "%" and "_" stand for themselves), ordered by that column.
platform::Result<QList<Articulo>> buscaArticulos(platform::db::Db &db, BusquedaArticulo campo,
                                                 PosicionBusqueda posicion, const QString &texto);
// Every article, ordered by the column (a click on the list's header).
platform::Result<QList<Articulo>> leeArticulos(platform::db::Db &db, BusquedaArticulo orden);

// True when no other article carries the code (letter case and trailing blanks aside). A new
// article (idPropio 0) may not share its code with any article; a modified one may keep its own.
platform::Result<bool> codigoArticuloLibre(platform::db::Db &db, const QString &codigo, qint64 idPropio);

// The article of an ID as the database holds it now (nullopt: none).
platform::Result<std::optional<Articulo>> leeArticulo(platform::db::Db &db, qint64 id);

// Writes the article and its staged taxes as one transaction: all of it lands or none of it. The
// transaction first checks the operator's right to the action and that the editor read the article
// from this database (shell::CompruebaGuardado): refused, nothing is written.
// Add: the article row, then its taxes numbered 1, 2, 3... under the ID the database gave it.
// Modify: the article row by its ID; kept tax rows updated by their PARTIDA, new ones inserted
// after the highest stored PARTIDA, removed ones deleted last. Delete: the article row and every
// tax row of its ID. Returns the article's ID.
platform::Result<qint64> guardaArticulo(platform::db::Db &db, const shell::Guardante &quien,
                                        ModoArticulo modo, const Articulo &articulo,
                                        const ImpuestosArticulo &impuestos);

// The stored taxes of an article, as the database returns them.
platform::Result<QList<ImpuestoArticulo>> leeImpuestosArticulo(platform::db::Db &db, qint64 idArticulo);

// The factor types offered for a tax type: every one, or without Exento for a withheld tax.
platform::Result<QStringList> leeTiposFactorArticulo(platform::db::Db &db, const QString &tipo);

// Which entry combo changed: its text is matched exactly, the other one as a prefix (so that an
// empty one matches everything).
enum class CambioTasa { Impuesto, Factor };
// The CAT_TASAOCUOTA rows of a tax and factor that apply to the tax type ("Traslado",
// "Retencion", or "" for both), as the database returns them.
platform::Result<QList<TasaCatalogo>> leeTasasArticulo(platform::db::Db &db, CambioTasa cambio,
                                                       const QString &impuesto, const QString &factor,
                                                       const QString &tipo);

// The code of the first catalog row whose code or description (name, for units) equals the text,
// ignoring letter case, accents and trailing blanks; "" when none does.
platform::Result<QString> TraeClaveCatalogo(platform::db::Db &db, const QString &texto,
                                            CatalogoClaves catalogo);
platform::Result<bool> TraeClaveCatalogoTexto(platform::db::Db &db, const QString &texto,
                                              CatalogoClaves catalogo);

// The comparison form of TraeClaveCatalogo: accents removed, case folded, trailing blanks off.
QString pliegaClave(const QString &texto);

} // namespace masterdata
