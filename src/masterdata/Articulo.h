#pragma once

#include "masterdata/ClienteComun.h"
#include "platform/text/Decimal.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace masterdata {

// A row of ARTICULOS as the list shows it: the carried columns that are NULL read as 0,
// "Descuento:" or an empty text.
struct Articulo {
    qint64 id = 0;
    QString articulo; // the operator's code of the article
    QString descripcion;
    QString unidad;
    platform::Decimal precio;
    int gravado = 0;
    platform::Decimal pgravado;
    QString descripDescuento;
    platform::Decimal pdescuento;
    QString claveProdServ;
    QString claveUnidad;
    QString objetoImp; // c_ObjetoImp code

    bool operator==(const Articulo &) const = default;
};

// The editor's modes, as the list sets them before opening it.
enum class ModoArticulo { Agregar = 1, Modificar = 2, Eliminar = 3 };

// The unit box's list and first text.
QStringList unidadesArticulo();
inline const QString kUnidadInicial = QStringLiteral("PZA");
// What the discount text box and the list show for a discount without a text of its own.
inline const QString kDescuentoInicial = QStringLiteral("Descuento:");

// The unit box's key filter: Enter and Backspace pass; any other key is dropped once the box's
// trimmed text holds more than 9 characters, or when it is not a capital (A to Z, Ñ, the accented
// vowels, Ü), a digit, "-", "." or a blank.
int SoloLetrasArticulo(int tecla, const QString &textoActual);

// The first text longer than its ARTICULOS column, in the editor's tab order.
std::optional<AvisoCampo> revisaLongitudesArticulo(const Articulo &a);

// The price as the list shows it: "$1,234.50".
QString precioLista(const platform::Decimal &precio);

} // namespace masterdata
