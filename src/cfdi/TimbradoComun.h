#pragma once

// What the two stamped writers (lease receipts and payment receipts) share: the series, the
// stored electronic record, the stamp, the addenda and the output file.

#include "cfdi/XmlTimbrado40.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "platform/pki/Certificate.h"

#include <QString>

#include <functional>
#include <optional>

namespace cfdi::timbrado {

// A series whose files a writer makes: its output folder and the certificate of its file.
struct SerieArchivo {
    QString carpeta; // CLAFIEL.RUTA as stored
    platform::pki::Certificate certificado;
};

// The series of kind `tipo` with the certificate it keeps in the database (one registered earlier
// is moved there from `carpeta` or the program's folder). Nothing when the series has no CLAFIEL
// row, is of another kind or its certificate is found nowhere or cannot be read: an orderly stop
// with no file (the seal has told the operator what to do).
platform::Result<std::optional<SerieArchivo>> leeSerie(platform::db::Db &db, const QString &serie,
                                                       const QString &tipo, const QString &carpeta);

// The output file: `ruta` trimmed when given, else the folder + the trimmed series + the folio +
// ".xml". Fails when the series would lead out of the folder.
platform::Result<QString> archivoDestino(const QString &carpeta, const QString &serie, int folio,
                                         const QString &ruta);

// The document's DATOSELECTRONICA row.
struct Electronica {
    QString cadena;        // CADENAORIG
    QString sello;         // SELLO
    QString noCertificado; // NOCERTIFICADO, trimmed
    QString uuid;          // UUID, trimmed
    QString timbrado;      // TIMBRADO
};

// Fails when the document has no row: it has no original string, so nothing sealed to write.
platform::Result<Electronica> leeElectronica(platform::db::Db &db, const QString &serie, int folio);

// The stored stamp when the document has a UUID; nothing while it is not stamped. Fails as
// LeeTimbreGuardado does.
platform::Result<std::optional<platform::xml::Element>> timbre(const Electronica &e);

// The document's ADDENDA rows other than Liverpool's (which travel inside cfdi:Complemento), in
// PARTIDA order.
platform::Result<QList<FilaAddenda>> leeAddenda(platform::db::Db &db, const QString &serie, int folio);

// Fails when the certificate is not the one whose number the document carries.
platform::Status compruebaCertificado(const platform::pki::Certificate &certificado,
                                      const QString &noCertificado);

// The final file of a document tree: the stamp last inside its cfdi:Complemento (made when
// missing), the addenda after it, the complements' declarations moved to the root, laid out as
// tidied files are. Pure.
platform::Result<QByteArray> completa(platform::xml::Element raiz,
                                      const std::optional<platform::xml::Element> &timbre,
                                      const std::optional<platform::xml::Element> &addenda);

// The Serie and Folio of the document an existing file holds; nothing when it cannot be read
// safely (not XML, a DTD, beyond the readers' bounds).
std::optional<std::pair<QString, QString>> documentoDelArchivo(const QString &ruta);

// For the writers that cannot rebuild the original string a document was sealed with (CFDI 3.3):
// fails, naming the file, when `enSerie` holds the stamped copy of the document that `contenido`
// carries (the same UUID) and the two differ in anything but layout, namespace declarations,
// schema locations and customer addenda. That copy is what was stamped: a file that differs from
// it would not verify, and it is never replaced by one. Nothing to compare (no copy, no stamp, a
// copy of another stamp) passes.
platform::Status compruebaCopiaTimbrada(const QString &enSerie, const QByteArray &contenido,
                                        const QString &serie, int folio);

// The refusal of a writer whose document no longer gives the original string it was sealed with:
// a file of it would not verify, so none is written; the operator is told where the series' folder
// (`carpeta`, CLAFIEL.RUTA) keeps the stamped file.
platform::Error cadenaDistinta(const QString &serie, int folio, const QString &carpeta);

// What a writer of a sealed document's file starts from: the series' certificate, the output
// file and the stored electronic record.
struct Sellado {
    SerieArchivo serie;
    QString destino;
    Electronica electronica;
};

// The series of kind `tipo` (nothing when leeSerie finds none), the output file as archivoDestino
// makes it, and the document's record (leeElectronica).
platform::Result<std::optional<Sellado>> leeSellado(platform::db::Db &db, const QString &serie, int folio,
                                                    const QString &tipo, const QString &ruta,
                                                    const QString &carpeta);

// A saved and sealed lease receipt ready to be written: leeSellado's, and the document with its
// seal and certificate, checked to be sealed with the series' certificate and to still give the
// stored original string (else no file of it would verify). Nothing as leeSellado.
struct Sellado40 {
    Sellado sellado;
    Comprobante comprobante;
};
platform::Result<std::optional<Sellado40>> leeSellado40(platform::db::Db &db, const QString &serie, int folio,
                                                        const QString &ruta, const QString &carpeta);

// Writes the file atomically. With `propio`, refuses a file that holds another document (two
// series sharing a folder meet on one name: "A" 11 and "A1" 1).
// A file that holds another stamp than `contenido` (a folio issued again after a restore) is never
// replaced: it and its PDF are renamed aside with the stamp's UUID in their names, and `avisos`
// gets the sentence that tells the operator.
platform::Status escribe(const QString &destino, const QByteArray &contenido, const QString &serie, int folio,
                         bool propio, QStringList *avisos = nullptr);

// The UUID of the stamp a document's text or file carries; "" when none (or not readable safely).
QString uuidDeContenido(const QByteArray &contenido);
QString uuidDelArchivo(const QString &ruta);

// Renames a stamped document's XML `ruta` and its PDF beside it to "<name>-<uuid>.<ext>" (a
// number added when taken); the new names.
platform::Result<QStringList> apartaTimbrado(const QString &ruta, const QString &uuid);

// A writer of the final file from the stamp and the addenda (each may be missing).
using EscritorFinal =
    std::function<platform::Result<QByteArray>(const std::optional<platform::xml::Element> &timbre,
                                               const std::optional<platform::xml::Element> &addenda)>;

// The end every stamped writer shares: the stored stamp, the addenda (one that cannot be built is
// left out of the file, its reason among the warnings), the file `genera` makes of them, written
// as `escribe` does.
platform::Result<ArchivoTimbrado> escribeFinal(platform::db::Db &db, const Electronica &e,
                                               const QString &destino, const QString &serie, int folio,
                                               bool propio, const EscritorFinal &genera);

} // namespace cfdi::timbrado
