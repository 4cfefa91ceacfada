#pragma once

#include "platform/Result.h"
#include "platform/text/Decimal.h"
#include "shell/Aviso.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace platform::db {
class Db;
}

namespace complements {

// A staged row: column and value pairs, in the order they are written.
using Fila = QList<QPair<QString, QVariant>>;

// What a capture staged in each of the complements' staging tables, as it was written.
using StagingCaptura = QHash<QString, QList<Fila>>;

// Whose capture a staged row belongs to: the operator (QUIEN) and the capture's own key
// (CAPTURA, the key of capture::PartidasCaptura). Every statement on the complements' staging
// tables filters by both, so one operator's capture never reads, replaces or deletes another's.
// `copia`, when the capture keeps one, takes each table's rows as they are staged, so that the
// capture can stage them again (ReponComplementos) whatever became of the database meanwhile.
struct ClaveCaptura {
    QString quien;
    QString captura;
    std::shared_ptr<StagingCaptura> copia = {};
    bool valida() const { return !quien.trimmed().isEmpty() && !captura.isEmpty(); }
};

// The receiver's data of the capture, which the foreign-trade complement takes at the save.
struct ReceptorCaptura {
    QString numRegIdTrib;
    QString calle;
    QString colonia;
    QString localidad;
    QString municipio;
    QString estado;
    QString pais;
    QString codigoPostal;
};

// What a complement's form needs of the capture that opened it. The capture form hands it over
// right after opening the form (ui::FormaComplemento::enlaza); a form never linked stages nothing.
struct EnlaceCaptura {
    ClaveCaptura clave;
    // The capture's subtotal (the local taxes' rates apply to it).
    std::function<platform::Decimal()> subtotal;
    // The capture recomputes its totals and amount in words (they include the staged local taxes).
    std::function<void()> recalculaTotales;
    // The voucher type as the capture shows it ("Ingreso", "Traslado"...).
    std::function<QString()> tipoDeComprobante;
    // The capture forgets the complement chosen (the electoral and education forms' Cancelar).
    std::function<void()> quitaComplemento;
    // The capture's lines as goods of the foreign-trade complement (article, amount in dollars).
    std::function<QList<QPair<QString, platform::Decimal>>()> partidas;
    // The capture's exchange rate, which the foreign-trade form starts from.
    std::function<platform::Decimal()> tipoCambio;
    // The capture's currency code ("MXN", "USD"...): only a receipt in dollars knows the dollar's
    // rate; any other asks for it.
    std::function<QString()> moneda;
    // False when the operator chose to prepare the foreign-trade form afresh from the document
    // although the capture has staged data (kept until the form stores again).
    bool recargaGuardados = true;
};

// Copies every complement staged by the capture (local taxes, electoral, foreign trade,
// notaries, construction services, education) to its final tables under the document's series
// and folio. Runs inside the caller's transaction and leaves the staged rows in place (the
// capture's reset deletes them), so a failure anywhere rolls the copy back with the document.
platform::Status GuardaComplementos(platform::db::Db &db, const ClaveCaptura &clave, const QString &serie,
                                    int folio, const ReceptorCaptura &receptor);

// Deletes every complement row the capture staged (the capture's reset and exit).
platform::Status BorraComplementos(platform::db::Db &db, const ClaveCaptura &clave);

// Each table the capture's copy (`clave.copia`) holds staged again from it, its other rows of
// that table deleted: run inside the save's transaction, before GuardaComplementos. Every table a
// complement form stored into is in the copy (empty once the form emptied it).
platform::Status ReponComplementos(platform::db::Db &db, const ClaveCaptura &clave);

// Whether the capture staged anything in the table (one of the staging tables).
platform::Result<bool> hayStaging(platform::db::Db &db, const QString &tabla, const ClaveCaptura &clave);

// The first value longer than its column of `tabla`, as a finding on the control that holds it:
// "El campo <name> admite <n> caracteres como máximo." Texts only; numbers are not measured.
// `controles` maps a column to its control; a column with no control is named by itself.
platform::Result<shell::Revision> revisaLongitudes(platform::db::Db &db, const QString &tabla,
                                                   const Fila &fila,
                                                   const QList<QPair<QString, QString>> &controles);

namespace staging {

// Replaces the capture's rows of one staging table with `filas` (SERIE '' and FOLIO 0, the
// capture's QUIEN and CAPTURA added to each), and the capture's copy of that table. Runs in its
// own transaction, or the caller's.
platform::Status reemplaza(platform::db::Db &db, const QString &tabla, const ClaveCaptura &clave,
                           const QList<Fila> &filas, const QString &filtroExtra = {},
                           const QVariantList &paramsExtra = {});

// The capture's rows of one staging table, in the given order (a plain column list).
platform::Result<QList<QVariantMap>> lee(platform::db::Db &db, const QString &tabla,
                                         const ClaveCaptura &clave, const QString &orden = {});

} // namespace staging

} // namespace complements
