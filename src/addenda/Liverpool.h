#pragma once

#include "platform/Result.h"
#include "platform/text/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {
class Db;
}

namespace addenda {

// One item of the document being captured, as the retail-detail lines take it.
struct PartidaLiverpool {
    QString articulo;
    QString descripcion;
    QString cantidad; // as the capture holds it
    QString unidad;
    platform::Decimal precio;
    platform::Decimal importe;
};

// What the retail-detail fragment takes from the document being captured.
struct DocumentoLiverpool {
    QString tipoDocumento; // "Factura", "Nota de Crédito", "Nota de Cargo", "Arrendamientos"...
    QString importeLetra;
    platform::Decimal subtotal;
    QList<PartidaLiverpool> partidas;
};

// What the operator captures; list values are the chosen entries as they stand (empty: none).
struct DatosLiverpool {
    QString estado;
    QString orden;
    QDate fechaOrden;
    QString tipoReferencia;
    QString referencia;
    QString contraRecibo;
    QDate fechaContraRecibo;
    QString glnComprador;
    QString contactoCompras;
    QString glnVendedor;
    QString claveVendedor;
    QString indicadorCargo;
    QString generado;
    QString tipoDescuento;
    platform::Decimal porcentaje;
    QString descuentoGlobal;
    platform::Decimal importeDescuentoGlobal;
};

// What a save hands back to the capture form: the staging folio and the values its original
// string segment needs. Both GLNs are the normalised ones written in the fragment.
struct EntregaLiverpool {
    int folioTemp = 0;
    QString orden;
    QDate fechaRef;
    QString glnBuyer;
    QString glnVendedor;
    QString claveVend;
    QString descCargoGlobal;
    QString importeDescGlobal;
};

inline const QString kPalabraLiverpool = QStringLiteral("LIVERPOOL");
inline const QString kSerieTemporal = QStringLiteral("TEMPO");

// A GLN as the fragment and the original string carry it: the last 13 characters of thirteen
// zeros followed by the text, so that a short GLN fills to the schema's fixed length.
QString normalizaGln(const QString &gln);

// The retail-detail entity type of a capture document type; empty when none fits.
QString tipoEntidadLiverpool(const QString &tipoDocumento);

// The fragment's lines, each with its leading tabs: 39 opening lines, 24 per item and 8 closing
// ones. Every value is XML-escaped; both GLNs are normalised.
QStringList lineasLiverpool(const DatosLiverpool &datos, const DocumentoLiverpool &documento);

// Whose capture the staged rows belong to: the operator (QUIEN) and the capture's own key
// (CAPTURA). Every statement on the staged rows filters by both as well as by the folio, so one
// workstation's capture never replaces, takes or discards another's.
struct ClaveLiverpool {
    QString quien;
    QString captura;
};

// The first value the retail-detail schema requires that the operator left empty (blanks alone
// count as empty), as "El campo <label> es requerido" with the form's label; nothing when all are
// there. The form asks it at "Guardar", before staging.
std::optional<QString> RevisaLiverpool(const DatosLiverpool &datos);

// Stages the fragment in TEMP_ADDENDA under series "TEMPO" and the capture's key: under
// `folioTemp` when it is not 0 (the capture's earlier rows replaced), else under a new folio one
// above the table's highest. One transaction: on failure nothing of it stays and the earlier
// rows are kept.
platform::Result<EntregaLiverpool> GuardaLiverpool(platform::db::Db &db, const ClaveLiverpool &clave,
                                                   int folioTemp, const DatosLiverpool &datos,
                                                   const DocumentoLiverpool &documento);

// Moves the capture's staged rows of `folioTemp` to ADDENDA under the saved document's series
// and folio, replacing that document's earlier Liverpool rows. Runs inside the caller's
// transaction (the document's save), so the rows move with the document or not at all.
platform::Status TrasladaLiverpool(platform::db::Db &db, const ClaveLiverpool &clave, int folioTemp,
                                   const QString &serie, int folio);

// Discards the capture's staged rows of `folioTemp` (the capture was reset or closed).
platform::Status DescartaLiverpool(platform::db::Db &db, const ClaveLiverpool &clave, int folioTemp);

} // namespace addenda
