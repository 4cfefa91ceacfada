/*
 * Turns stored addendum rows and the stored stamp into XML elements and joins them to a document's
 * node tree to give the final file. NodoAddenda and LeeTimbreGuardado check the stored text and
 * return an error in place of an element that does not fit. timbrado::completa puts both in place,
 * settles the namespaces and lays out the result. It does not compare the stamp with the document,
 * so a caller must have done that through LeeTimbreGuardado.
 */
#include "cfdi/XmlTimbrado40.h"

#include "cfdi/ParcheArchivoXML.h"
#include "cfdi/TimbradoComun.h"

namespace cfdi {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::xml::Element;

namespace {

// Names of the customer forms whose rows are lines of a finished fragment.
const QStringList kFragmentos = {QStringLiteral("FEMSA"),
                                 QStringLiteral("DUPONT"),
                                 QStringLiteral("GAMESA"),
                                 QStringLiteral("MABE"),
                                 QStringLiteral("PILGRIMS"),
                                 QStringLiteral("SANMINA"),
                                 QStringLiteral("PEPSICO"),
                                 QStringLiteral("ASOFARMA"),
                                 QStringLiteral("SANOFI"),
                                 QStringLiteral("COMMSA"),
                                 QStringLiteral("COMPLEMENTO_SANOFI"),
                                 QStringLiteral("PEMEX"),
                                 QStringLiteral("LOREAL")};

// The prefixes an addendum may use without declaring them: the root's own.
const QList<platform::xml::Attribute> kDeclaradosRaiz = {{QStringLiteral("xmlns:cfdi"), ns::kCfdi},
                                                         {QStringLiteral("xmlns:xsi"), ns::kXsi}};

// A blank title is shown as "sin título", so the message still reads as a sentence.
Error addendaInvalida(const QString &nombre, const QString &detalle)
{
    return Error{ErrorKind::Validation, QStringLiteral("cfdi.addenda"),
                 QStringLiteral("La addenda %1 no se incluyó en el archivo: no es un XML válido")
                     .arg(nombre.trimmed().isEmpty() ? QStringLiteral("sin título") : nombre.trimmed()),
                 detalle};
}

Error timbreInvalido(const QString &detalle)
{
    return Error{ErrorKind::Validation, QStringLiteral("cfdi.timbre"),
                 QStringLiteral("El timbre guardado no corresponde al documento"), detalle};
}

// Works on its own copy and changes only the capital letter: "AÑO" becomes "AñO".
QString conEnie(QString s)
{
    return s.replace(QChar(0x00D1), QChar(0x00F1));
}

// The element as it will stand in the file, written and read back: names that are no XML names,
// characters XML cannot carry and undeclared prefixes all show here.
platform::Status compruebaEscritura(const Element &e)
{
    // Layout has no bearing on this check, so the byte-order mark, line ends and indentation are
    // left out of the text that is read back.
    platform::xml::WriteOptions plano;
    plano.byteOrderMark = false;
    plano.crlf = false;
    plano.indent = false;
    auto bytes = platform::xml::write(e, plano);
    if (!bytes)
        return bytes.error();
    QString texto = QString::fromUtf8(*bytes);
    // The fragment reader is given the element alone, so everything up to and including the first
    // "?>" is cut; the 2 is the length of that mark.
    const qsizetype fin = texto.indexOf(QLatin1String("?>"));
    if (fin >= 0)
        texto.remove(0, fin + 2);
    // The addendum stands outside its root here, so the root's prefixes are supplied; otherwise
    // its own cfdi: prefix would count as undeclared.
    auto leido = platform::xml::parseFragment(texto, kDeclaradosRaiz);
    if (!leido)
        return leido.error();
    return {};
}

} // namespace

bool EsAddendaDeCliente(const QString &nombre)
{
    return kFragmentos.contains(nombre);
}

Result<std::optional<Element>> NodoAddenda(const QList<FilaAddenda> &filas)
{
    if (filas.isEmpty())
        return std::optional<Element>();
    // Only the first row's name is looked at, so the caller must pass the rows of a single
    // addendum.
    const QString nombre = filas.first().nombre;
    Element addenda(QStringLiteral("cfdi:Addenda"));
    if (EsAddendaDeCliente(nombre)) {
        QStringList lineas;
        for (const auto &f : filas)
            lineas.append(f.valor);
        // The rows are joined before parsing because an element may open in one and close in
        // another: "<a>" and "</a>" are well formed only together.
        auto nodos = platform::xml::parseFragment(lineas.join(QLatin1Char('\n')), kDeclaradosRaiz);
        if (!nodos)
            return addendaInvalida(nombre, nodos.error().detail);
        // Without this test, text that parses to no element would leave an empty cfdi:Addenda in
        // the file.
        if (nodos->isEmpty())
            return addendaInvalida(nombre, QStringLiteral("no tiene ningún elemento"));
        for (auto &n : *nodos)
            addenda.append(std::move(n));
    } else {
        Element &titulo = addenda.child(QStringLiteral("cfdi:Documento")).child(conEnie(nombre));
        for (const auto &f : filas)
            titulo.child(conEnie(f.campo)).text = conEnie(f.valor);
    }
    // Needed above all for the free form, whose element names come straight from the rows and have
    // not been through the parser yet.
    if (auto s = compruebaEscritura(addenda); !s)
        return addendaInvalida(nombre, s.error().text());
    return std::optional<Element>(std::move(addenda));
}

Result<Element> LeeTimbreGuardado(const QString &timbrado, const QString &uuid, const QString &sello)
{
    // Only xsi is supplied, so the stored stamp has to declare the tfd prefix itself.
    auto nodos = platform::xml::parseFragment(timbrado, {{QStringLiteral("xmlns:xsi"), ns::kXsi}});
    if (!nodos)
        return timbreInvalido(nodos.error().detail);
    // The size is tested first because first() must not be called on an empty list.
    if (nodos->size() != 1 || nodos->first().name != QLatin1String("tfd:TimbreFiscalDigital") ||
        nodos->first().attributeValue(QStringLiteral("xmlns:tfd")) != ns::kTfd)
        return timbreInvalido(QStringLiteral("se esperaba un solo elemento tfd:TimbreFiscalDigital"));
    const Element &t = nodos->first();
    if (t.attributeValue(QStringLiteral("UUID")).trimmed().compare(uuid.trimmed(), Qt::CaseInsensitive) != 0)
        return timbreInvalido(QStringLiteral("el UUID del timbre no es el del documento"));
    // Compared exactly, unlike the UUID, because letter case carries meaning in a Base64 seal.
    if (t.attributeValue(QStringLiteral("SelloCFD")) != sello)
        return timbreInvalido(QStringLiteral("el timbre no se hizo sobre el sello del documento"));
    return t;
}

namespace timbrado {

// The root is taken by value, so the additions below do not touch the caller's element.
Result<QByteArray> completa(Element raiz, const std::optional<Element> &timbre,
                            const std::optional<Element> &addenda)
{
    if (timbre) {
        // This points into raiz.children, so the stamp has to go in before the addenda is
        // appended, which may move those children.
        Element *complemento = nullptr;
        for (auto &h : raiz.children)
            if (h.name == QLatin1String("cfdi:Complemento"))
                complemento = &h;
        if (!complemento)
            complemento = &raiz.child(QStringLiteral("cfdi:Complemento"));
        complemento->append(*timbre);
    }
    if (addenda)
        raiz.append(*addenda);
    // Runs once the stamp and the addenda are in place, so that it works on the whole tree, and
    // before the layout turns that tree into bytes.
    if (auto s = ParcheNamespaces(raiz); !s)
        return s.error();
    return IndentaNodoXML(raiz);
}

} // namespace timbrado

Result<QByteArray> GeneraXMLTimbrado40(const Comprobante &c, const std::optional<Element> &timbre,
                                       const std::optional<Element> &addenda)
{
    return timbrado::completa(NodoComprobante40(c), timbre, addenda);
}

} // namespace cfdi
