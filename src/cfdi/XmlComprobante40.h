#pragma once

#include "cfdi/Comprobante.h"
#include "platform/Result.h"
#include "platform/xml/SchemaValidator.h"
#include "platform/xml/XmlWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {
class Db;
}

namespace cfdi {

// Published namespaces and schema locations of the nodes these writers produce.
namespace ns {
inline const QString kCfdi = QStringLiteral("http://www.sat.gob.mx/cfd/4");
inline const QString kCfdiXsd = QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd");
inline const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
inline const QString kDetallista = QStringLiteral("http://www.sat.gob.mx/detallista");
} // namespace ns

// The cfdi:Comprobante element of a document: the pre-stamp CFDI 4.0 with its namespaces, its
// attributes, its nodes and one cfdi:Complemento holding the complements (local taxes,
// electoral, foreign trade, notaries, construction services, retail detail) in that order.
// Pure.
platform::xml::Element NodoComprobante40(const Comprobante &c);

// The pre-stamp file's content: UTF-8 with a byte-order mark, one element per line, tab
// indentation, lines ended by CR LF. Fails only when a value holds a character that XML cannot
// carry (see platform::xml::write).
platform::Result<QByteArray> GeneraXML40(const Comprobante &c);

struct OpcionesXml {
    // Where a certificate stored by name is looked up; the program's folder when empty.
    QString carpeta;
    // Where a writer leaves what the operator must be told (a stamped file kept aside); none when
    // null.
    QStringList *avisos = nullptr;
    // Where the schema check leaves the place of what it refused, for a message in the words of
    // the form the values came from; none when null.
    platform::xml::SchemaFinding *hallazgo = nullptr;
};

// Writes the pre-stamp CFDI 4.0 XML of a saved and sealed lease receipt and returns the path of
// the file: with an empty `ruta`, the series' output folder (CLAFIEL.RUTA) + the trimmed series +
// the folio + ".xml", else `ruta` itself. The file replaces any earlier one of the same
// document atomically (QSaveFile).
//
// Gives no path, writing nothing, when the series is not of the kind "Arrendamientos" and when
// the series' certificate file cannot be read. Fails, writing nothing, when the document cannot
// be read (see leeComprobante40), has no stored original string yet, when the values read now
// would give another original string than the one stored and sealed (the file would not verify),
// when the series would make a file name outside the output folder, when the target file holds
// another document (two series that share a folder meeting on one name), when the tax
// authority's schema refuses the document (the message names the element and attribute), and
// when the file cannot be written.
//
// Stamping the file is up to the caller.
platform::Result<std::optional<QString>> GeneraXML40(platform::db::Db &db, const QString &serie, int folio,
                                                     const QString &ruta = {},
                                                     const OpcionesXml &opciones = {});

} // namespace cfdi
