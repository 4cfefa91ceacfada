// A stamp that is not this document's is never stored, whichever client received it, and the
// document can still take its own stamp afterwards.

#include "pac/Ateb.h"
#include "pac/Dfacture.h"
#include "pac/Prodigia.h"

#include "PacPrueba.h"
#include "fakes/PacProdigia.h"

#include <functional>

namespace {

// Runs the three provider clients against a test server that returns prepared answers, then
// compares what each reports with what the database holds. A row of kCasos describes one wrong
// answer: respuesta wraps it in the provider's format, responde sets it at the provider's path,
// and timbra sends the request there. Each row first expects a refusal that stores no stamp, then
// a second attempt that stores the right one. The rows share one database and one estado, so the
// columns are cleared before each row and estado before each attempt.
const QByteArray kRutaAteb = "/timbradov2/wsTimbrado.asmx";
const QByteArray kRutaDfacture = "/WSTimbradoSOAP.svc";
const QByteArray kRutaProdigia = "/prodigia/timbrado";

// A new value needs a case in respuesta and in timbra, and its own arm in responde, whose
// conditional sends whatever is not Ateb or Dfacture to Prodigia's path.
enum class Cliente { Ateb, Dfacture, Prodigia };

// A stamp of the fixture's document, over its seal.
fakes::DatosTimbre propio()
{
    // The defaults are the matching stamp: the second half of the test expects kUUID and
    // SelloFalso('s') to be stored from them.
    return {};
}
fakes::DatosTimbre sobreOtroSello()
{
    fakes::DatosTimbre t;
    // Only the seal differs from propio(), so a refusal has to come from comparing SelloCFD and
    // not from another field.
    t.selloCFD = fakes::SelloFalso('x');
    return t;
}

// Builds the body a provider would return. Ateb's answer carries only the stamp and ignores
// documento; Prodigia's carries both, the document in Base64.
QByteArray respuesta(Cliente cliente, const fakes::DatosTimbre &t, const QByteArray &documento)
{
    switch (cliente) {
    case Cliente::Ateb: return fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"), fakes::TimbreFalso(t));
    case Cliente::Dfacture:
        // A returned document selects the "stamped before" answer, 506, which carries the whole
        // document and a null stamp; without one the answer is 100 with the stamp itself. The two
        // forms let the table reach Dfacture both ways.
        if (!documento.isEmpty())
            return fakes::RespuestaDfacture(QStringLiteral("506"), QStringLiteral("Previamente timbrado"), {},
                                            nullptr, documento.toBase64());
        return fakes::RespuestaDfacture(QStringLiteral("100"), QStringLiteral("ok"), {}, &t);
    case Cliente::Prodigia:
        return fakes::RespuestaProdigia(
            QStringLiteral("timbrado"),
            fakes::ServicioTimbradoProdigia(QStringLiteral("true"), QStringLiteral("0"), QStringLiteral("ok"),
                                            documento.toBase64(), t));
    }
    return {};
}

// The rows fill this by position, so the order of the fields matters. Since motivo comes after the
// defaulted fields, a row has to spell out serie, folio and devuelveDocumento to reach it.
struct Caso {
    const char *why;
    Cliente cliente;
    fakes::DatosTimbre timbre;
    QByteArray serie = "A"; // of the returned document
    QByteArray folio = "12";
    bool devuelveDocumento = false;
    // Each row must give it: left out it would be null, which turns into an empty string, and the
    // check on the failure text would pass for any message.
    const char *motivo;              // in the failure text
    const char *rfcEmisor = nullptr; // of the returned document; this issuer's when null
};

// The table passes nineteen digits and an X: the length of a certificate number is kept and only
// the last character breaks the schema.
fakes::DatosTimbre conCertificado(const char *numero)
{
    fakes::DatosTimbre t;
    t.noCertificadoSAT = QString::fromLatin1(numero);
    return t;
}
fakes::DatosTimbre conFecha(const char *fecha)
{
    fakes::DatosTimbre t;
    t.fechaTimbrado = QString::fromLatin1(fecha);
    return t;
}

// Each row departs from the right answer in one respect, so motivo can name the exact check that
// refuses it. Where devuelveDocumento is false no document is built, and the series and folio of
// the row have no effect.
const Caso kCasos[] = {
    {"Ateb: a stamp over another seal", Cliente::Ateb, sobreOtroSello(), "A", "12", false,
     "su SelloCFD no es el sello del documento"},
    {"Ateb: a stamp node the schema refuses (certificate number of letters)", Cliente::Ateb,
     conCertificado("3000100000050000345X"), "A", "12", false, "el timbre no cumple con el esquema del SAT"},
    {"Dfacture: a stamp over another seal", Cliente::Dfacture, sobreOtroSello(), "A", "12", false,
     "su SelloCFD no es el sello del documento"},
    {"Dfacture: a stamp node the schema refuses (a date without time)", Cliente::Dfacture,
     conFecha("2024-03-01"), "A", "12", false, "el timbre no cumple con el esquema del SAT"},
    {"Dfacture: stamped before, the returned document of another folio", Cliente::Dfacture, propio(), "A",
     "13", true, "el comprobante devuelto no lleva el folio del enviado"},
    {"Prodigia: the returned document of another series", Cliente::Prodigia, propio(), "B", "12", true,
     "el comprobante devuelto no lleva la serie del enviado"},
    {"Prodigia: the returned document of another folio", Cliente::Prodigia, propio(), "A", "7", true,
     "el comprobante devuelto no lleva el folio del enviado"},
    {"Prodigia: a stamp over another seal", Cliente::Prodigia, sobreOtroSello(), "A", "12", true,
     "su SelloCFD no es el sello del documento"},
    // The same series, folio and seal, stamped for another issuer's RFC.
    {"Dfacture: stamped before, the returned document of another issuer", Cliente::Dfacture, propio(), "A",
     "12", true, "el comprobante devuelto no lleva el RFC del emisor del enviado", "URE180429TM6"},
    {"Prodigia: the returned document of another issuer", Cliente::Prodigia, propio(), "A", "12", true,
     "el comprobante devuelto no lleva el RFC del emisor del enviado", "URE180429TM6"},
};

class TimbreAjenoTest : public pruebapac::BasePac {
protected:
    bool timbra(Cliente cliente)
    {
        switch (cliente) {
        case Cliente::Ateb:
            return pac::TimbraAteb(*entorno, solicitud(server.url(QString::fromLatin1(kRutaAteb)),
                                                       QStringLiteral("urn:GeneraTimbre")));
        case Cliente::Dfacture:
            return pac::TimbraDfacture(*entorno, solicitud(server.url(QString::fromLatin1(kRutaDfacture)),
                                                           QStringLiteral("urn:TimbrarCFDI33")));
        case Cliente::Prodigia:
            return pac::TimbraProdigia(*entorno, pac::LeeConfiguracionProdigia(nullptr, nullptr),
                                       solicitud(server.url(QString::fromLatin1(kRutaProdigia))));
        }
        return false;
    }
    // Called twice for each row with the same path; the second attempt depends on the server
    // giving out the newer body.
    void responde(Cliente cliente, const QByteArray &cuerpo)
    {
        const QByteArray destino = cliente == Cliente::Ateb       ? kRutaAteb
                                   : cliente == Cliente::Dfacture ? kRutaDfacture
                                                                  : kRutaProdigia;
        // Status 200 even for the wrong stamps, so that the refusal comes from reading the body
        // and not from a transport error.
        server.answer(destino, {200, "text/xml; charset=utf-8", cuerpo, 0});
    }
};

} // namespace

TEST_P(TimbreAjenoTest, aStampOfAnotherDocumentIsNeverStoredAndTheRightOneStillIs)
{
    // The checks are EXPECT and not ASSERT, so one failing row does not hide the others; c.why
    // tells which one it was.
    for (const Caso &c : kCasos) {
        // The row before this one ended with a stored stamp. Without clearing it, the checks for
        // empty columns would fail on that old stamp.
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET TIMBRADO = NULL, SELLOSAT = NULL, UUID = NULL, "
                               "CERTIFICADOSAT = NULL, FECHATIMBRADO = NULL, IMGCBBPAC = NULL"));
        // The previous attempt left TimbradoExitoso true, which would spoil the check below.
        estado = {};
        const QString rfc = c.rfcEmisor ? QString::fromLatin1(c.rfcEmisor) : QStringLiteral("EKU9003173C9");
        const QByteArray devuelto = c.devuelveDocumento
                                        ? pruebapac::DocumentoTimbrado(c.timbre, c.serie, c.folio, rfc)
                                        : QByteArray();
        responde(c.cliente, respuesta(c.cliente, c.timbre, devuelto));
        EXPECT_FALSE(timbra(c.cliente)) << c.why;
        EXPECT_FALSE(estado.TimbradoExitoso) << c.why;
        EXPECT_TRUE(estado.MensajeErrorPAC.contains(u"El timbre recibido no es de este documento"))
            << c.why << ": " << estado.MensajeErrorPAC.toStdString();
        // The general sentence is common to all rows; this one proves that the refusal came from
        // the expected check, such as the folio for a document with 13 in place of 12.
        EXPECT_TRUE(estado.MensajeErrorPAC.contains(QString::fromUtf8(c.motivo)))
            << c.why << ": " << estado.MensajeErrorPAC.toStdString();
        EXPECT_TRUE(estado.MensajeErrorPAC.contains(u"Respuesta del PAC: ")) << c.why;
        EXPECT_TRUE(columna("DATOSELECTRONICA", "UUID").isEmpty()) << c.why;
        EXPECT_TRUE(columna("DATOSELECTRONICA", "SELLOSAT").isEmpty()) << c.why;
        // Looks for a stamp node instead of an empty column, so other text may remain in TIMBRADO
        // after a refusal.
        EXPECT_FALSE(columna("DATOSELECTRONICA", "TIMBRADO").contains(u"<tfd:")) << c.why;
        EXPECT_TRUE(qrGuardado().isEmpty()) << c.why;

        // The next attempt, answered with this document's own stamp, stamps it.
        estado = {};
        // Leaves series, folio and RFC to the defaults of DocumentoTimbrado; passing the row's
        // values would bring back the mismatch under test.
        const QByteArray correcto =
            c.devuelveDocumento ? pruebapac::DocumentoTimbrado(propio()) : QByteArray();
        responde(c.cliente, respuesta(c.cliente, propio(), correcto));
        EXPECT_TRUE(timbra(c.cliente)) << c.why << ": " << estado.MensajeErrorPAC.toStdString();
        EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), pruebapac::kUUID) << c.why;
        EXPECT_EQ(columna("DATOSELECTRONICA", "SELLOSAT"), fakes::SelloFalso('s')) << c.why;
        EXPECT_EQ(qrGuardado(), pruebapac::VerificacionEsperada()) << c.why;
    }
}

TELORINA_DB_TEST_SUITE(TimbreAjenoTest);
