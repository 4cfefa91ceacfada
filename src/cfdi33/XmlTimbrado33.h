#pragma once

// The files of documents stamped as CFDI 3.3: the final file written again from the database
// (a duplicate from the document browser, or after an addendum was stored), and the pre-stamp
// writers, which only a document that may still be stamped reaches (see VersionTimbrable).

#include "cfdi/Pagos20.h"
#include "cfdi/XmlComprobante40.h"
#include "cfdi/XmlTimbrado40.h"
#include "platform/Result.h"

#include <QString>

#include <functional>
#include <optional>

namespace platform::db {
class Db;
}

namespace cfdi {

// Rewrites the final XML of a stored 3.3 lease receipt (series of the kind "Arrendamientos"):
// with an empty `ruta` the series' output folder (CLAFIEL.RUTA) + the trimmed series + the folio
// + ".xml", else `ruta` trimmed. The document as leeComprobante33 reads it, its stored seal and
// certificate number, the stored stamp last inside the one cfdi:Complemento, the customer
// addenda after it (unsound ones left out and reported in `avisos`); the complements'
// declarations moved to the root and the file laid out as tidied files are. The file is replaced
// atomically, only once everything is settled.
//
// Certificado is the certificate stored with the document's seal (DATOSELECTRONICA.CERTIFICADO):
// a duplicate reproduces what was stamped, also after the series' certificate was renewed. A
// document stored without it takes the series' certificate file, which must then be the one
// whose number the document carries.
//
// Gives no file, writing nothing, when the series has no CLAFIEL row or is of another kind, or
// when the document has no stored certificate and the series' file cannot be read. Fails,
// writing nothing, when the document cannot be read, has no original string yet, its
// certificate is not the one whose number it carries, its stored stamp does not belong to it,
// the file name would leave the folder or holds another document, or the file cannot be written.
platform::Result<std::optional<ArchivoTimbrado>> GeneraXMLTimbrado33(platform::db::Db &db,
                                                                     const QString &serie, int folio,
                                                                     const QString &ruta = {},
                                                                     const OpcionesXml &opciones = {});

// The same for a stored 3.3 payment receipt (series of the kind "Pagos"): the receipt as
// leeComprobantePago33 reads it, Pagos 1.0 for the marker "CRPagos", the stamp after it inside
// cfdi:Complemento, the addenda after that.
platform::Result<std::optional<ArchivoTimbrado>> GeneraXMLTimbrado33Pagos10(platform::db::Db &db,
                                                                            const QString &serie, int folio,
                                                                            const QString &ruta = {},
                                                                            const OpcionesXml &opciones = {});

// Sends a pre-stamp file to be stamped; true once the stamp is stored with the document.
using Timbrador = std::function<bool(const QString &archivo, const QString &serie, int folio)>;

struct ArchivoPrevio {
    QString ruta;          // the file written: the pre-stamp file, replaced by the stamped one
    bool timbrado = false; // the stamping succeeded and the stamped file replaced it
    QStringList avisos;    // as in ArchivoTimbrado
};

// The pre-stamp 3.3 file of a lease receipt (each complement in a cfdi:Complemento of its own, no
// stamp, no addenda), handed to `timbra`; once stamped, GeneraXMLTimbrado33 replaces it. Gives
// no file and fails as GeneraXMLTimbrado33 does; a failed stamping is no failure of the writer.
platform::Result<std::optional<ArchivoPrevio>> GeneraXML33(platform::db::Db &db, const QString &serie,
                                                           int folio, const Timbrador &timbra,
                                                           const QString &ruta = {},
                                                           const OpcionesXml &opciones = {});

// The same for a 3.3 payment receipt.
platform::Result<std::optional<ArchivoPrevio>> GeneraXML33Pagos10(platform::db::Db &db, const QString &serie,
                                                                  int folio, const Timbrador &timbra,
                                                                  const QString &ruta = {},
                                                                  const OpcionesXml &opciones = {});

// The tables whose documents have stamped files.
enum class TablaDocumento { Honorarios, Pagos };

// Only CFDI 4.0 may still be stamped: any other stored version is refused with "Ya no es Posible
// Timbrar Documentos Versión 3.3" (shown under the title "TELORIn"). Every road to the pre-stamp 3.3 writers
// passes here.
platform::Status VersionTimbrable(const QString &version);

// The stored CFDI version of a document (VersionCFDI, trimmed; empty for documents stamped as
// 3.3). Fails when the document does not exist.
platform::Result<QString> versionDocumento(platform::db::Db &db, TablaDocumento tabla, const QString &serie,
                                           int folio);

// The final file of a stored document, written by the writer of its stored version: "4.0" the
// 4.0 writers (lease receipt, or payment receipt with `leePagos20`), an empty version the 3.3
// writers. The document browser's duplicate and the addenda rewrite call this. Fails, writing
// nothing, for any other version; otherwise as the chosen writer.
platform::Result<std::optional<ArchivoTimbrado>> GuardaXMLTimbrado(platform::db::Db &db,
                                                                   const LectorPagos20 &leePagos20,
                                                                   TablaDocumento tabla, const QString &serie,
                                                                   int folio, const QString &ruta = {},
                                                                   const OpcionesXml &opciones = {});

} // namespace cfdi
