#pragma once

#include "capture/EditorPartida.h"
#include "capture/Partida.h"
#include "complements/Complementos.h"
#include "platform/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform::db {
class Db;
}

namespace capture {

// A staged tax of the capture, as the tax detail grid lists it.
struct ImpuestoCaptura {
    int control = 0;
    int partida = 0;
    QString articulo;
    QString tipo;
    QString impuesto; // as entered
    QString clave;    // its catalog code ("" when the catalog has none)
    QString factor;
    Decimal base;
    Decimal tasa;
    Decimal importe;
};

// A line of the capture as the save reads it (the line record): the editor's values, the line's
// control number, which ties its staged taxes and customs entries to it and never changes, and
// those taxes and entries as accepted (each with its PARTIDA), from which they are staged.
struct LineaCaptura {
    CapturaPartida datos;
    int control = 0;
    QList<ImpuestoCaptura> impuestos = {};
    QList<AduanaPartida> aduanas = {};
};

// What the totals depend on besides the lines and the staged rows: the document's currency.
struct ParametrosTotales {
    QString formatoMoneda = QStringLiteral("$##,###,###,##0.00"); // FormatoMoneda
    QString moneda;                                               // txtMoneda: "MXN - Peso Mexicano"
    Decimal porcentajeIva;                                        // the branch's rate, in percent
    QString letra;                                                // the words shown now
};

// The document's totals, recomputed from the lines and the staged rows; never typed.
struct TotalesDocumento {
    Decimal subtotal;           // Σ amounts, rounded to the currency
    Decimal descuento;          // Σ discounts, rounded to the currency
    Decimal impuesto;           // legacy carrier: branch rate x (subtotal - discount)
    Decimal trasladados;        // Σ transferred taxes, each group rounded
    Decimal retenidos;          // Σ withheld taxes, each group rounded
    Decimal localesTrasladados; // local taxes staged for the document
    Decimal localesRetenidos;
    Decimal total; // subtotal - discount + transferred - withheld + local transferred - local withheld
    QString letra;
};

enum class Aceptacion { Agregada, Modificada, ExcedeLimite };

// The lines of one capture (the item grid and its line records) with their taxes and customs
// entries, and what the complement forms staged for it. The capture holds them in memory and
// answers from there (the editor, the tax grid, the totals); it also stages them in the shared
// database, where the save copies them from, and stages them again from memory when the document
// is saved (reponStaging), so that rows lost with the database under an open capture (a restore
// at another workstation) are never lost from the document. Staged rows carry the operator
// (QUIEN), the capture's own key (CAPTURA) and the capture's temporary folio; every statement
// filters by all three, so two captures, of one operator or of two, never see, change or delete
// each other's rows.
//
// Each change (accept, delete, discard) is one transaction: on failure nothing is staged and the
// lines in memory stay as they were.
class PartidasCaptura {
public:
    PartidasCaptura(platform::db::Db &db, const QString &usuario);

    const QString &usuario() const { return m_usuario; }
    const QString &captura() const { return m_captura; }
    int Partida() const { return int(m_lineas.size()); }
    int partidaID() const { return m_partidaID; }
    int FolioTempImpuestos() const { return m_folioImpuestos; }
    int FolioTempAduanas() const { return m_folioAduanas; }
    // The line records, rows 0 to Partida()-1, as the save reads them.
    const QList<LineaCaptura> &partidas() const { return m_lineas; }
    int renglonDeControl(int control) const;

    // All eleven checks of "Agregar a Factura", in order; the SAT keys are trimmed in place, and a
    // catalog name typed for one becomes its key.
    platform::Result<std::optional<AvisoPartida>> revisa(CapturaPartida &p, const QString &textoObjetoImp,
                                                         int numImpuestos);

    // A new line (after the amount limit, checked against the current total) or the change of the
    // line the edition names. A changed line whose ObjetoImp is no longer "02" loses its staged
    // taxes.
    platform::Result<Aceptacion> acepta(const EdicionPartida &e, const ParametrosTotales &p);
    // Deletes line `renglon` (from 0) with its staged rows.
    platform::Status elimina(int renglon);
    // Line `renglon` with its staged taxes and customs entries, ready for the editor.
    platform::Result<EdicionPartida> leePartida(int renglon);

    // The taxes of the capture, by control number and row.
    platform::Result<QList<ImpuestoCaptura>> impuestos();
    platform::Result<TotalesDocumento> totales(const ParametrosTotales &p);

    // "Salir" and the reset after a generated document: the capture's staged rows deleted, no
    // lines, counters at 0, and a fresh capture key.
    platform::Status descarta();

    // A new capture key (a random UUID).
    static QString nuevaClave();

    // The key the complement forms stage under, with the capture's copy of what they stage.
    complements::ClaveCaptura claveComplementos() const { return {m_usuario, m_captura, m_complementos}; }

    // Inside the save's transaction, on the save's connection: the capture's staged taxes, customs
    // entries and complements replaced by what the capture holds, whatever became of them in the
    // database meanwhile.
    platform::Status reponStaging(platform::db::Db &db) const;

private:
    platform::Result<int> tomaFolio(const QString &tabla, int actual) const;
    // Whether a line other than `control` has taxes (or customs entries): the table's folio stays.
    bool otraLineaCon(int control, bool impuestos) const;
    template <typename Fila>
    platform::Status insertaFila(platform::db::Db &db, const QString &tabla, int folio, int control,
                                 const Fila &f) const;
    // The line's staged rows replaced by those it holds; the folios taken and given back as needed.
    platform::Status estageaLinea(const LineaCaptura &l, int &folioImpuestos, int &folioAduanas) const;

    platform::db::Db &m_db;
    QString m_usuario;
    QString m_captura;
    QList<LineaCaptura> m_lineas;
    int m_partidaID = 0;
    int m_folioImpuestos = 0;
    int m_folioAduanas = 0;
    std::shared_ptr<complements::StagingCaptura> m_complementos;
};

// Look-ups of the line editor.

// The article's default taxes (IMPUESTOS_ARTICULOS) in their order, with base and amount 0.
platform::Result<QList<ImpuestoPartida>> leeImpuestosArticuloPartida(platform::db::Db &db, qint64 idArticulo,
                                                                     const QString &articulo);

// The line of an earlier receipt with this article code (trimmed), when there is one.
struct HistorialArticulo {
    QString articulo;
    QString descripcion;
    Decimal precio;
    QString unidad;
    std::optional<QString> objetoImp; // none when NULL
};
platform::Result<std::optional<HistorialArticulo>> leeHistorialArticulo(platform::db::Db &db,
                                                                        const QString &articulo);

// The patentes registered for a customs office (by its description), once per year as stored.
platform::Result<QStringList> leePatentesAduana(platform::db::Db &db, const QString &descripcion);
// The office code of a description ("" when none).
platform::Result<QString> claveAduana(platform::db::Db &db, const QString &descripcion);
// The CAT_IMPUESTO code of a tax given by code or description, letter case and accents aside.
platform::Result<QString> claveImpuesto(platform::db::Db &db, const QString &texto);

} // namespace capture
