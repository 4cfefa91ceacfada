#pragma once

#include "cfdi/Comprobante.h"
#include "cfdi/XmlComprobante40.h"
#include "platform/Result.h"
#include "platform/xml/XmlWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {
class Db;
}

namespace cfdi {

namespace ns {
inline const QString kTfd = QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital");
} // namespace ns

// One ADDENDA row of a document, as stored (NULL read as empty).
struct FilaAddenda {
    QString nombre; // NOMBREADDENDA
    QString campo;  // NOMCAMPO
    QString valor;  // VALORCAMPO
};

// The cfdi:Addenda element of a document's customer addenda (rows in PARTIDA order, Liverpool's
// left out by the caller). The first row's name chooses for all rows: the names of the customer
// forms ("FEMSA", "DUPONT", "GAMESA", "MABE", "PILGRIMS", "SANMINA", "PEPSICO", "ASOFARMA",
// "SANOFI", "COMMSA", "COMPLEMENTO_SANOFI", "PEMEX", "LOREAL", compared exactly) mean that each
// VALORCAMPO is one line of a finished XML fragment, read with the safe reader (no DTD, no
// entities); any other name is the capture's free addendum: cfdi:Documento holding one element
// named after the title with one child per row, named by NOMCAMPO and holding VALORCAMPO ("Ñ"
// written "ñ" in all three). Nothing for no rows. Fails with a Validation error naming the
// addendum when the fragment is not well-formed XML or uses an undeclared prefix, or when a
// title or field name is no XML name: such rows would break the whole file.
platform::Result<std::optional<platform::xml::Element>> NodoAddenda(const QList<FilaAddenda> &filas);

// Whether an addendum of that name is a customer's fragment (its rows the lines of a finished XML)
// rather than the capture's free fields; compared exactly, as NodoAddenda does.
bool EsAddendaDeCliente(const QString &nombre);

// The stamp stored with a document (DATOSELECTRONICA.TIMBRADO), read with the safe reader: one
// tfd:TimbreFiscalDigital element declaring the stamp's namespace, whose UUID is the stored one
// (letter case aside) and whose SelloCFD is the document's seal. Fails with a Validation error
// otherwise: a stamp that does not belong to the document is never written into its file.
platform::Result<platform::xml::Element> LeeTimbreGuardado(const QString &timbrado, const QString &uuid,
                                                           const QString &sello);

// The final file of a stamped CFDI 4.0 document: the document as the pre-stamp file writes it
// (so that it carries the values of its original string), the stamp last inside the one
// cfdi:Complemento, the addenda after it; the complements' declarations moved to the root and
// laid out as tidied files are (see IndentaNodoXML). Without a stamp the complements are still
// written: they belong to the sealed string. Fails only when a value cannot be written as XML.
platform::Result<QByteArray> GeneraXMLTimbrado40(const Comprobante &c,
                                                 const std::optional<platform::xml::Element> &timbre,
                                                 const std::optional<platform::xml::Element> &addenda);

// What a rewrite produced.
struct ArchivoTimbrado {
    QString ruta;          // the file written
    bool timbrado = false; // it carries the stamp (the document has a UUID)
    QStringList avisos;    // addenda left out of the file, each with its reason; a stamped file set aside
};

// Rewrites the final XML of a lease receipt from the database: after its stamp was stored, for
// a duplicate (`ruta` given) and after a customer addendum was stored. With an empty `ruta` the
// file is the series' output folder (CLAFIEL.RUTA) + the trimmed series + the folio + ".xml", so
// it replaces the pre-stamp file; else `ruta` itself, trimmed. The file is replaced atomically
// and only once everything is settled: a failure leaves the previous file as it was.
//
// The document is read once (leeComprobante40) with its stored seal and certificate number;
// the certificate is the series' file. Addenda whose rows are not sound XML are left out and
// reported in `avisos`: the fiscal document is written without them.
//
// Gives no file, writing nothing, when the series is not of the kind "Arrendamientos" and when
// the series' certificate file cannot be read. Fails, writing nothing, when the document cannot
// be read or has no original string yet; when the certificate file is no longer the one whose
// number the document carries, or the values read now would give another original string than
// the one sealed (the file would not verify); when the stored stamp does not belong to the
// document; when the series would make a file name outside its folder or that file holds
// another document; and when the file cannot be written.
platform::Result<std::optional<ArchivoTimbrado>> GeneraXMLTimbrado40(platform::db::Db &db,
                                                                     const QString &serie, int folio,
                                                                     const QString &ruta = {},
                                                                     const OpcionesXml &opciones = {});

} // namespace cfdi
