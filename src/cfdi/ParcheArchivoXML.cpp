/*
 * Moves the namespace declarations and schema locations of known complements up to the root
 * element and lays the document out again. The work is done on a parsed Element tree: the Element
 * overload of ParcheNamespaces finds the complements and hands each to MueveNamespace, which edits
 * the attribute lists of both elements. The text overload and ParcheArchivoXML wrap that step with
 * parsing and writing, the first giving back its input on failure and the second an error. Layout
 * blanks are dropped only after the moves, just before writing.
 */
#include "cfdi/ParcheArchivoXML.h"

#include "platform/sys/SafeFile.h"

#include <QFile>

namespace cfdi {

using platform::Error;
using platform::ErrorKind;
using platform::Status;
using platform::xml::Element;

namespace {

const QString kUbicacion = QStringLiteral("xsi:schemaLocation");

// Both names are compared as literal text, prefix included, so a complement bound to another
// prefix is not matched and keeps its declaration.
struct Movido {
    const char *elemento;
    const char *declaracion;
};

// Children of cfdi:Complemento, in the order their declarations land on the root.
constexpr Movido kComplementos[] = {
    {"pago10:Pagos", "xmlns:pago10"},
    {"implocal:ImpuestosLocales", "xmlns:implocal"},
    {"cce11:ComercioExterior", "xmlns:cce11"},
    {"cce20:ComercioExterior", "xmlns:cce20"},
    {"detallista:detallista", "xmlns:detallista"},
    {"ine:INE", "xmlns:ine"},
    {"nomina12:Nomina", "xmlns:nomina12"},
    {"notariospublicos:NotariosPublicos", "xmlns:notariospublicos"},
    {"servicioparcial:parcialesconstruccion", "xmlns:servicioparcial"},
    {"vehiculousado:VehiculoUsado", "xmlns:vehiculousado"},
};

// Gives a position rather than a pointer, which holds only until an earlier attribute is removed;
// -1 when there is none.
qsizetype indice(const Element &e, const QString &nombre)
{
    for (qsizetype i = 0; i < e.attributes.size(); ++i)
        if (e.attributes.at(i).name == nombre)
            return i;
    return -1;
}

// Looks at direct children only. The pointer leads into e.children, so it lasts until that list
// changes; MueveNamespace touches attributes alone.
Element *hijo(Element &e, const QString &nombre)
{
    for (auto &c : e.children)
        if (c.name == nombre)
            return &c;
    return nullptr;
}

// The first element of that name in document order.
Element *primero(Element &e, const QString &nombre)
{
    if (e.name == nombre)
        return &e;
    for (auto &c : e.children)
        if (Element *x = primero(c, nombre))
            return x;
    return nullptr;
}

// Whitespace-only text is layout, as between elements: a document object drops it on reading.
void quitaBlancos(Element &e)
{
    // Text with any visible character is kept whole, its outer blanks included.
    if (!e.text.isEmpty() && e.text.trimmed().isEmpty())
        e.text.clear();
    for (auto &c : e.children)
        quitaBlancos(c);
}

// The writer's own declaration, in the form the tidied files have always carried.
QByteArray conDeclaracion(QByteArray bytes)
{
    static const QByteArray escrita("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    static const QByteArray tidy("<?xml version='1.0' encoding='UTF-8'?>");
    if (bytes.startsWith(escrita))
        bytes.replace(0, escrita.size(), tidy);
    return bytes;
}

} // namespace

Status MueveNamespace(Element &raiz, Element &complemento, const QString &declaracion)
{
    // The search for iedu:instEducativas starts at the root and may return it; its attributes are
    // then already in place.
    if (&raiz == &complemento)
        return {};
    const qsizetype ubicacion = indice(complemento, kUbicacion);
    const qsizetype ubicacionRaiz = indice(raiz, kUbicacion);
    // Checked before the first edit, so a failure leaves both elements as they were.
    if (ubicacion >= 0 && ubicacionRaiz < 0)
        return Error{ErrorKind::Validation, QStringLiteral("cfdi.parche.ubicacion"),
                     QStringLiteral("El elemento raíz no tiene xsi:schemaLocation"), complemento.name};
    if (const qsizetype d = indice(complemento, declaracion); d >= 0) {
        const QString valor = complemento.attributes.at(d).value;
        if (const qsizetype enRaiz = indice(raiz, declaracion); enRaiz >= 0)
            raiz.attributes[enRaiz].value = valor;
        else
            raiz.attributes.append({declaracion, valor});
        complemento.attributes.removeAt(d);
    }
    if (ubicacion >= 0) {
        // Looked up again because removing the declaration may have shifted it: with xmlns:cce11
        // at 0 and xsi:schemaLocation at 1, the latter is now at 0.
        const qsizetype u = indice(complemento, kUbicacion);
        raiz.attributes[indice(raiz, kUbicacion)].value +=
            QLatin1Char(' ') + complemento.attributes.at(u).value;
        complemento.attributes.removeAt(u);
    }
    return {};
}

Status ParcheNamespaces(Element &raiz)
{
    Element *complemento = raiz.name == QLatin1String("cfdi:Comprobante")
                               ? hijo(raiz, QStringLiteral("cfdi:Complemento"))
                               : nullptr;
    if (complemento) {
        // hijo returns the first match, so a second complement of the same name keeps its own
        // attributes.
        for (const auto &m : kComplementos) {
            if (Element *e = hijo(*complemento, QString::fromLatin1(m.elemento)))
                if (auto s = MueveNamespace(raiz, *e, QString::fromLatin1(m.declaracion)); !s)
                    return s;
        }
    }
    // Only the first education element: one per line may follow, each keeping its own.
    if (Element *iedu = primero(raiz, QStringLiteral("iedu:instEducativas")))
        return MueveNamespace(raiz, *iedu, QStringLiteral("xmlns:iedu"));
    return {};
}

QString ParcheNamespaces(const QString &texto)
{
    auto raiz = platform::xml::parseDocument(texto);
    if (!raiz)
        return texto;
    // The moves made before a failure are on the parsed tree, which is discarded here.
    if (!ParcheNamespaces(*raiz))
        return texto;
    quitaBlancos(*raiz);
    platform::xml::WriteOptions plano;
    plano.byteOrderMark = false;
    plano.crlf = false;
    plano.indent = false;
    auto bytes = platform::xml::write(*raiz, plano);
    if (!bytes)
        return texto;
    QString salida = QString::fromUtf8(*bytes).trimmed();
    QStringView inicio(texto);
    // trimmed() does not count the byte-order mark as a blank, so it would hide the declaration
    // from the test below.
    if (inicio.startsWith(QChar(0xFEFF)))
        inicio = inicio.mid(1);
    if (!inicio.trimmed().startsWith(QLatin1String("<?xml"))) {
        const qsizetype fin = salida.indexOf(QLatin1String("?>"));
        // The 2 covers "?>" itself: in a 38-character declaration it is found at 36, and 38
        // characters go.
        if (fin >= 0)
            salida.remove(0, fin + 2);
    }
    return salida;
}

platform::Result<QByteArray> IndentaNodoXML(const Element &raiz)
{
    platform::xml::WriteOptions tidy;
    tidy.byteOrderMark = false;
    tidy.crlf = true;
    tidy.indent = true;
    tidy.indentWidth = 2;
    // Works on a copy, as the caller's tree must keep its blanks.
    Element sinBlancos = raiz;
    quitaBlancos(sinBlancos);
    auto bytes = platform::xml::write(sinBlancos, tidy);
    if (!bytes)
        return bytes.error();
    return conDeclaracion(*bytes);
}

Status ParcheArchivoXML(const QString &ruta)
{
    QFile entrada(ruta);
    if (!entrada.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("cfdi.parche.lee"),
                     QStringLiteral("No se pudo leer el archivo %1").arg(ruta), entrada.errorString()};
    auto raiz = platform::xml::parseDocument(entrada.readAll());
    entrada.close();
    if (!raiz)
        return raiz.error();
    // Nothing has been written yet, so an error up to here leaves the file on disk untouched.
    if (auto s = ParcheNamespaces(*raiz); !s)
        return s;
    auto bytes = IndentaNodoXML(*raiz);
    if (!bytes)
        return bytes.error();
    if (auto s = platform::sys::writeFile(ruta, *bytes, {platform::sys::Copy::Only}); !s)
        return Error{ErrorKind::Io, QStringLiteral("cfdi.parche.escribe"),
                     QStringLiteral("No se pudo escribir el archivo %1").arg(ruta), s.error().detail};
    return {};
}

} // namespace cfdi
