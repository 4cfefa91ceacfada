#pragma once

#include "cfdi/XmlComprobante40.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

namespace platform::db {
class Db;
}

namespace addenda {

// The stamped document a customer addendum goes to, as the last search found it.
struct DocumentoEncontrado {
    QString serie; // CLAFIEL.SERIE as stored
    int folio = 0;
    QString tablaDocumento; // "HONORARIOS" or "PAGOS"; empty: nothing found
    QString tablaDetalle;   // "DETHONORARIOS" or "DETPAGOS"
    bool encontrado() const { return !tablaDocumento.isEmpty(); }
};

// What the search allows for the folio box: some customers' forms keep it in 16 bits.
struct OpcionesBusqueda {
    int folioMaximo = 2147483647;
};

// Looks a stamped document up by the typed series and folio: the series' CLAFIEL kind chooses
// the tables ("Arrendamientos" or "Pagos"), and the document is found when its electronic data
// has a UUID and it has a header and at least one line. Fails with a Validation error carrying
// the message to show: "Ingrese el Folio.", a folio that is no number in range, "No Existe un
// Tipo de Documento." or "No Existe un Documento con Serie A y con Folio 7.".
platform::Result<DocumentoEncontrado> BuscaDocumento(platform::db::Db &db, const QString &serie,
                                                     const QString &folioTexto,
                                                     const OpcionesBusqueda &opciones = {});

// A customer's fragment: its word (NOMBREADDENDA) and its lines in order, each a piece of XML
// that stands on its own line of the file.
struct Addenda {
    QString palabra;
    QStringList lineas;
};

// Stores a customer's addendum on the found document and writes the document's final XML again
// with it, as one step: the customer's earlier rows are replaced and the file rewritten inside
// one transaction; the file is checked (it parses, keeps its stamp and holds cfdi:Addenda)
// before the rows are committed. On any failure the previous rows and file stay as they were and
// the error says why. Refused with a Validation error: no document found; a payment receipt
// (its writer carries no addendum); a fragment that is not well-formed XML; a document that
// already carries another addendum (one addendum per document). Gives the file written.
platform::Result<QString> GuardaAddenda(platform::db::Db &db, const DocumentoEncontrado &documento,
                                        const Addenda &addenda, const cfdi::OpcionesXml &opciones = {});

// The message shown when a store is tried with no document found.
QString mensajeSinDocumento();

} // namespace addenda
