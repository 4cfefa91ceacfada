/*
 * Cancels one stamped document through Prodigia, from building the signed request to storing the
 * outcome. `cancela` runs the steps in order: armaSolicitud gathers the issuer, the cancellation
 * data and the seal material into an envelope, the envelope is posted, and the text inside the
 * SOAP return is parsed as a second XML document. A refusal goes to guardaFalla, an acceptance
 * through xmlAcuse to guardaAcuse. A false result leaves its reason in `e.estado.MensajeErrorPAC`,
 * shows it through `e.sink`, or both. CancelaProdigia wraps all this to decide the fate of the
 * request file.
 */
#include "cancellation/ProdigiaCancelacion.h"

#include "cancellation/CancelacionPac.h"
#include "cfdi/ParcheArchivoXML.h"
#include "pac/EnvioSeguro.h"
#include "pac/Intercambio.h"
#include "platform/net/SoapAnswer.h"
#include "platform/pki/Secret.h"
#include "platform/xml/XmlWriter.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace cancellation {

using pac::ArmaSolicitudProdigia;
using pac::CargaMaterialSello;
using pac::ConfiguracionProdigia;
using pac::DecodificaBase64Respuesta;
using pac::EntornoPac;
using pac::kPruebaProdigia;
using pac::LeeArchivosSerie;
using pac::TextoErrorXml;
using pac::TextoRechazoProdigia;
using pac::TextoReturnProdigia;
using platform::net::SoapAnswer;

namespace {

const QString kTituloCancelar = QStringLiteral("Error al Cancelar");
// Stored in place of a PAC code when the exchange ended without a readable one.
const QString kNoCancelado = QStringLiteral("No se pudo cancelar");

// Failing to store the failure is only logged, so the message and result of the cancellation
// itself stand.
void guardaFalla(EntornoPac &e, const QString &serie, int folio, const QString &codigo)
{
    if (const auto s = GuardaFallaCancelacion(e.db, serie, folio, codigo, true); !s)
        qWarning("GuardaFallaCancelacion: %s", qPrintable(s.error().text()));
}

// The acknowledgement as stored (one line, with its declaration) and as filed (laid out).
struct Acuse {
    QString texto;
    QByteArray archivo;
};

platform::Result<Acuse> leeAcuse(const QString &xml)
{
    auto raiz = platform::xml::parseDocument(xml);
    if (!raiz)
        return raiz.error();
    // Both forms are written from the same parsed tree, so they differ in layout and not in
    // content; this one has no indentation or byte order mark because it goes into the database.
    platform::xml::WriteOptions plano;
    plano.byteOrderMark = false;
    plano.crlf = false;
    plano.indent = false;
    auto texto = platform::xml::write(*raiz, plano);
    if (!texto)
        return texto.error();
    auto archivo = cfdi::IndentaNodoXML(*raiz);
    if (!archivo)
        return archivo.error();
    return Acuse{QString::fromUtf8(*texto).trimmed(), *archivo};
}

// The signed request of the document, the key and its password wiped from memory once in it;
// nothing, with the reason in `MensajeErrorPAC`, when what it carries cannot be read.
std::optional<QByteArray> armaSolicitud(EntornoPac &e, const ConfiguracionProdigia &c,
                                        const cfdi::OpcionesSello &opciones, const QString &serie, int folio)
{
    // Returning nullopt from here lets each check below record its reason and leave in one
    // statement.
    const auto fallaLectura = [&e](const platform::Error &error) {
        e.estado.MensajeErrorPAC = error.message;
        return std::nullopt;
    };
    const auto rfcEmisor = TraeRFCEmisor(e.db);
    if (!rfcEmisor)
        return fallaLectura(rfcEmisor.error());
    const auto datos = TraeDatosCancelacion(e.db, serie, folio);
    if (!datos)
        return fallaLectura(datos.error());
    const auto archivos = LeeArchivosSerie(e.db, serie);
    if (!archivos)
        return fallaLectura(archivos.error());
    // Two outcomes are kept apart: the check above is a failed read, this one a read that worked
    // but found no certificate files for the series.
    if (!archivos->has_value())
        return fallaLectura({platform::ErrorKind::Validation,
                             QStringLiteral("serie"),
                             QStringLiteral("La serie ") + serie + QStringLiteral(" no tiene certificado"),
                             {}});
    auto material = CargaMaterialSello(e.db, **archivos, opciones);
    if (!material)
        return fallaLectura(material.error());

    // The envelope takes its own copies of the key and password, both as text, so the wipes must
    // come after it is built. From then on the caller has to wipe the envelope as well.
    QByteArray sobre = ArmaSolicitudProdigia(
        c, QStringLiteral("CANCELACION"),
        {{QStringLiteral("rfcEmisor"), *rfcEmisor},
         {QStringLiteral("arregloUUID"), ArmaArregloUUID(*datos, *rfcEmisor)},
         {QStringLiteral("cert"), QString::fromLatin1(material->certificado.toBase64())},
         {QStringLiteral("key"), QString::fromLatin1(material->llave.toBase64())},
         {QStringLiteral("keyPass"), material->password}});
    platform::pki::wipe(material->password);
    platform::pki::wipe(material->llave);
    return sobre;
}

// The acknowledgement of an accepted request as the PAC wrote it. The test environment sends
// none, so one is made there of the answer's code and message.
QString xmlAcuse(const ConfiguracionProdigia &c, const SoapAnswer &servicio, const QString &codigo)
{
    const auto lee = [&servicio](const QString &p) { return servicio.text(p).value_or(QString()); };
    if (c.ambiente != kPruebaProdigia)
        return QString::fromUtf8(
            DecodificaBase64Respuesta(lee(QStringLiteral("servicioCancel/acuseCancelBase64"))));
    // The made-up acknowledgement is a Cancelaciondeprueba element with the children Codigo and
    // Mensaje, so guardaAcuse can treat both environments alike. If it cannot be written, the text
    // is empty.
    platform::xml::Element prueba(QStringLiteral("Cancelaciondeprueba"));
    prueba.child(QStringLiteral("Codigo")).text = codigo;
    prueba.child(QStringLiteral("Mensaje")).text =
        lee(QStringLiteral("servicioCancel/cancelaciones/cancelacion/mensaje"));
    platform::xml::WriteOptions plano;
    plano.byteOrderMark = false;
    plano.crlf = false;
    plano.indent = false;
    return QString::fromUtf8(platform::xml::write(prueba, plano).valueOr({}));
}

// Files the acknowledgement beside the request file and stores it with the code ("201" kept as
// "211", cancellation under way). False when it cannot be read or stored.
bool guardaAcuse(EntornoPac &e, const QString &ruta, const QString &serie, int folio, QString codigo,
                 const QString &xml)
{
    const auto acuse = leeAcuse(xml);
    if (!acuse) {
        e.estado.MensajeErrorPAC =
            QStringLiteral("El acuse de cancelación no se pudo leer: ") + acuse.error().message;
        return false;
    }
    // The folder comes from the request file: with `ruta` "/pac/sol.xml", serie "A" and folio 15
    // the file is "/pac/CancelXMLAcuseA15.xml".
    const QString archivo = QFileInfo(ruta).path() + QStringLiteral("/CancelXMLAcuse") + serie +
                            QString::number(folio) + QStringLiteral(".xml");
    // A file that cannot be written leaves its message but does not stop the save below: the PAC
    // has already accepted, and the database must show it.
    if (const auto s = GuardaArchivoAcuse(archivo, acuse->archivo); !s)
        e.estado.MensajeErrorPAC = s.error().message;
    if (codigo == u"201")
        codigo = QStringLiteral("211");
    if (const auto s = GuardaCancelacionPac(e.db, serie, folio, codigo, acuse->texto, true); !s) {
        e.estado.MensajeErrorPAC = s.error().message;
        return false;
    }
    return true;
}

// Runs the whole exchange. `enviado` tells the caller whether it got past building the envelope,
// which the returned bool alone cannot, since false also covers refusals and failed exchanges.
bool cancela(EntornoPac &e, const ConfiguracionProdigia &c, const cfdi::OpcionesSello &opciones,
             const QString &ruta, const QString &serie, int folio, const QString &direccion, bool &enviado)
{
    auto sobre = armaSolicitud(e, c, opciones, serie, folio);
    if (!sobre)
        return false;

    // From here on CancelaProdigia deletes `ruta`, also when the address is refused just below. A
    // failure in armaSolicitud returns earlier and leaves the file in place.
    enviado = true;
    QString error;
    QByteArray respuesta;
    if (const QString motivo = RevisaDireccionConLlave(direccion, e.config); !motivo.isEmpty()) {
        // No HTTP exchange takes place on this branch, so a status left by an earlier call must
        // not be taken for this one's.
        e.estado.EstatusHttpPAC.clear();
        error = motivo;
    } else {
        respuesta = EnviaSolicitudProdigia(e, direccion, *sobre, error);
    }
    // The envelope holds the key and its password; it is wiped here, before the returns below, so
    // that each of them leaves without it.
    platform::pki::wipe(*sobre);
    // An error that came with a body goes on, so that TextoReturnProdigia can look for the reason
    // in the body.
    if (!error.isEmpty() && respuesta.isEmpty()) {
        guardaFalla(e, serie, folio, kNoCancelado);
        e.sink.warning(kTituloCancelar, QStringLiteral("No se pudo Cancelar: ") + error);
        return false;
    }

    QString falla;
    const auto retorno = TextoReturnProdigia(respuesta, falla);
    if (!retorno) {
        guardaFalla(e, serie, folio, kNoCancelado);
        e.sink.critical(kTituloCancelar, falla);
        return false;
    }
    const auto servicio = SoapAnswer::parse(retorno->toUtf8());
    if (!servicio) {
        e.estado.MensajeErrorPAC = TextoErrorXml(servicio.error());
        return false;
    }
    const auto lee = [&servicio](const QString &p) { return servicio->text(p).value_or(QString()); };

    // A missing statusOk reads as "" and so counts as a refusal; only the exact text "true" is an
    // acceptance.
    if (lee(QStringLiteral("servicioCancel/statusOk")) != u"true") {
        const QString codigo = lee(QStringLiteral("servicioCancel/codigo"));
        e.estado.MensajeErrorPAC = TextoRechazoProdigia(QStringLiteral("cancelar"), codigo,
                                                        lee(QStringLiteral("servicioCancel/mensaje")));
        guardaFalla(e, serie, folio, codigo);
        e.sink.critical(kTituloCancelar, e.estado.MensajeErrorPAC);
        return false;
    }

    // Trimmed because guardaAcuse compares the code exactly: "201" with a blank beside it would be
    // stored as it came and not as "211".
    const QString codigo = lee(QStringLiteral("servicioCancel/cancelaciones/cancelacion/codigo")).trimmed();
    return guardaAcuse(e, ruta, serie, folio, codigo, xmlAcuse(c, *servicio, codigo));
}

} // namespace

bool CancelaProdigia(EntornoPac &e, const ConfiguracionProdigia &c, const cfdi::OpcionesSello &opciones,
                     const QString &ruta, const QString &serie, int folio, const QString &direccion)
{
    // Stays false only when the envelope could not be built.
    bool enviado = false;
    const bool resultado = cancela(e, c, opciones, ruta, serie, folio, direccion, enviado);
    // Once the request was made the signed request file goes, whatever the PAC answered.
    if (enviado && QFile::exists(ruta))
        QFile::remove(ruta);
    return resultado;
}

} // namespace cancellation
