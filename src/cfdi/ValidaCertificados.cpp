/*
 * Decides whether a certificate may seal a taxpayer's documents and whether a private key belongs
 * to it, reporting refusals through a MessageSink. ValidaCertificado works out all its tests first
 * and then shows a box for each failed one. The key check signs a fixed text, verifies it with the
 * certificate and then compares the key pair; its file version only loads the bytes and passes
 * them on. The functions keep no state between calls. Two hexadecimal converters stand apart from
 * the rest.
 */
#include "cfdi/ValidaCertificados.h"

#include "cfdi/SelloComun.h"
#include "platform/pki/Certificate.h"
#include "platform/pki/Keys.h"
#include "platform/pki/Secret.h"
#include "shell/Archivos.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace cfdi {

using platform::Buttons;
using platform::Icon;
using platform::MessageSink;
namespace pki = platform::pki;
using sello::bytesContrasena;
using sello::kTituloAplicacion;

namespace {

// Shaped like a short original string; any fixed text would do.
const QString kTextoPrueba = QStringLiteral("||4.0|PRUEBA|1|2022-01-01T12:00:00|01|00001|100||");

// Issuer names of the tax authority's certification authorities, matched exactly within the
// issuer's components.
const QStringList kEmisoresSat = {
    QStringLiteral("Servicio de Administración Tributaria"),
    QStringLiteral("A.C. del Servicio de Administración Tributaria"),
    QStringLiteral("Administración de Seguridad de la Información"),
    QStringLiteral("AUTORIDAD CERTIFICADORA"),
};

// At most ten issuer components count, and never the last one: the issuer text was read in
// delimited slots and what followed the last delimiter was never stored.
constexpr int kComponentesEmisor = 10;

// Joins the counted components as "   type=value" and looks for the names anywhere in that text,
// with case respected. Five components give four to search and fourteen give ten; an issuer with a
// single component leaves nothing to search and is refused.
bool emitidoPorSat(const QList<pki::NameEntry> &emisor)
{
    QString unido;
    const qsizetype n = std::min<qsizetype>(emisor.size() - 1, kComponentesEmisor);
    for (qsizetype i = 0; i < n; ++i)
        unido += QStringLiteral("   ") + emisor[i].type + QLatin1Char('=') + emisor[i].value;
    for (const auto &nombre : kEmisoresSat)
        if (unido.contains(nombre))
            return true;
    return false;
}

// Only the subject is put in capitals, so nombre must arrive in capitals to match. The whole
// subject is tried first with the name trimmed; the second test looks only at a CN in first place.
bool perteneceContribuyente(const QList<pki::NameEntry> &sujeto, const QString &nombre)
{
    if (pki::joinName(sujeto, QStringLiteral(",")).toUpper().contains(nombre.trimmed()))
        return true;
    // The common name alone, compared with the name as given.
    if (sujeto.isEmpty() || sujeto.first().type != u"CN")
        return false;
    return sujeto.first().value.toUpper().contains(nombre);
}

void caja(MessageSink &sink, const QString &texto)
{
    sink.show({kTituloAplicacion, texto, Icon::None, Buttons::Ok});
}

} // namespace

bool ValidaCertificado(MessageSink &sink, const QString &ruta, const QString &nombre, const QString &rfc,
                       const OpcionesCertificado &opciones)
{
    if (ruta.isEmpty())
        return false;
    const auto certificado = pki::Certificate::fromFile(ruta);
    if (!certificado)
        return false;
    const QDateTime desde = certificado->notBefore();
    const QDateTime hasta = certificado->notAfter();
    // Dates that could not be read would make the comparisons below meaningless, so the
    // certificate is refused here without a box.
    if (!desde.isValid() || !hasta.isValid())
        return false;

    const int uso = certificado->keyUsage();
    constexpr int kSellos = pki::DigitalSignature | pki::NonRepudiation;
    constexpr int kFirmaAvanzada = kSellos | pki::DataEncipherment | pki::KeyAgreement;
    // Both seal bits must be present, and the full set of four must not be. A certificate with the
    // two seal bits plus DataEncipherment alone still passes; adding KeyAgreement makes it an
    // advanced-signature one and it fails.
    const bool usoSellos = (uso & kSellos) == kSellos && (uso & kFirmaAvanzada) != kFirmaAvanzada;
    // The exception compares rfc exactly as given, without trimming or changing case.
    const bool emisorSat = emitidoPorSat(certificado->issuer()) || rfc == opciones.rfcExcepcion;
    const auto sujeto = certificado->subject();
    const bool delContribuyente = perteneceContribuyente(sujeto, nombre);
    const bool rfcEnSujeto = pki::joinName(sujeto, QStringLiteral(",")).contains(rfc.trimmed());

    const QDateTime ahora = opciones.ahora.isValid() ? opciones.ahora : QDateTime::currentDateTime();
    // Both comparisons are strict, so the certificate is valid at the very moment of notBefore and
    // at that of notAfter.
    const bool expirado = ahora > hasta;
    const bool aunNoVigente = ahora < desde;

    // rfcEnSujeto takes no part in this decision; it only adds a box below when another test has
    // failed.
    if (!expirado && !aunNoVigente && usoSellos && delContribuyente && emisorSat)
        return true;

    // The tests are independent, so one certificate can produce several boxes in a row. A wrong
    // usage shows two of them, with the owner and issuer boxes in between if those tests failed
    // too.
    if (expirado)
        caja(sink, QStringLiteral("EL CERTIFICADO YA EXPIRO"));
    if (aunNoVigente)
        caja(sink, QStringLiteral("EL CERTIFICADO AUN NO ES VIGENTE"));
    if (!usoSellos)
        caja(sink, QStringLiteral("EL CERTIFICADO NO ES VALIDO"));
    if (!delContribuyente)
        caja(sink, QStringLiteral("EL CERTIFICADO NO PERTENECE AL CONTRIBUYENTE"));
    if (!emisorSat)
        caja(sink, QStringLiteral("EL CERTIFICADO NO PERTENECE AL SAT"));
    if (!usoSellos)
        caja(sink, QStringLiteral("EL CERTIFICADO ES VALIDO PERO NO PARA FIRMAR SELLOS"));
    if (!rfcEnSujeto)
        caja(sink, QStringLiteral("EL CERTIFICADO NO PERTENECE AL RFC DEL CONTRIBUYENTE"));
    return false;
}

std::optional<TitularCertificado> LeeTitularCertificado(const QString &ruta)
{
    const auto certificado = pki::Certificate::fromFile(ruta);
    if (!certificado)
        return std::nullopt;
    TitularCertificado t;
    // The first non-blank value of each type is kept and later ones are ignored. A subject lacking
    // either one still returns a result, with that field empty.
    for (const auto &e : certificado->subject()) {
        if (e.type == u"CN" && t.nombre.isEmpty())
            t.nombre = e.value.trimmed();
        else if (e.type == u"x500UniqueIdentifier" && t.rfc.isEmpty())
            t.rfc = e.value.section(QLatin1Char('/'), 0, 0).trimmed();
    }
    return t;
}

bool PerteneceAlContribuyente(const QString &ruta, const QString &nombre)
{
    const auto certificado = pki::Certificate::fromFile(ruta);
    return certificado && perteneceContribuyente(certificado->subject(), nombre);
}

bool ValidaLlaveCertificado(MessageSink &sink, const QString &archivoCertificado, const QString &archivoLlave,
                            const QString &contrasena, const OpcionesSello &opciones)
{
    // A file that cannot be opened gives empty bytes, so the failure surfaces in the checks of
    // ValidaLlaveCertificadoDatos and not here.
    const auto lee = [&](const QString &nombre) {
        QFile f(shell::RutaArchivoPrograma(nombre, opciones.carpeta));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray llave = lee(archivoLlave);
    const bool valida = ValidaLlaveCertificadoDatos(sink, lee(archivoCertificado), llave, contrasena);
    // The key's bytes are erased whatever the outcome, which is why the result is held in a
    // variable and not returned directly.
    pki::wipe(llave);
    return valida;
}

bool ValidaLlaveCertificadoDatos(MessageSink &sink, const QByteArray &certificado, const QByteArray &llave,
                                 const QString &contrasena)
{
    // Both steps run even if signing fails, each with its own boxes on the sink; the test that
    // follows therefore returns without adding another.
    const QString firma = FirmaCadenaDatos(sink, kTextoPrueba, contrasena, llave);
    const QString resultado = VerificaFirmaDatos(sink, firma, kTextoPrueba, certificado);
    if (firma.isEmpty() || resultado.isEmpty())
        return false;
    // The check above already needs the certificate's key to verify; the key pair is compared as well,
    // so a key of another certificate can never be saved with this one.
    QByteArray password = bytesContrasena(contrasena);
    const auto privada = pki::PrivateKey::fromEncryptedPkcs8(llave, password);
    // The password is erased as soon as the key has been opened, ahead of every return below.
    pki::wipe(password);
    const auto publico = pki::Certificate::fromData(certificado);
    if (!privada || !publico || !privada->belongsTo(*publico)) {
        sink.show({QStringLiteral("Generador de Sello"),
                   QStringLiteral("El certificado no corresponde a la llave proporcionada"),
                   Icon::Information, Buttons::Ok});
        return false;
    }
    return true;
}

// Each digit shifts the value by four bits: "1F" gives 1 * 16 + 15 = 31. Beyond sixteen digits
// only the last sixteen count, and a value with the top bit set comes out negative, so sixteen F
// give -1.
qint64 HexANumero(const QString &texto)
{
    quint64 valor = 0;
    for (const QChar c : texto) {
        const int digito = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (digito < 0 || c.unicode() > 0x7f)
            return 0;
        valor = valor * 16 + quint64(digito);
    }
    return qint64(valor);
}

// "4142" gives "AB", since 4 * 16 + 1 = 65 and 4 * 16 + 2 = 66. With two digits at most per
// character, the codes stay between 0 and 255.
QString HexATexto(const QString &texto)
{
    QString out;
    for (qsizetype i = 0; i < texto.size(); i += 2) {
        // mid returns a single character at the end of a text of odd length, so "414" gives "A"
        // followed by the character with code 4.
        const QString par = texto.mid(i, 2);
        int codigo = 0;
        for (const QChar c : par) {
            const int digito = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
            if (digito < 0 || c.unicode() > 0x7f)
                break;
            codigo = codigo * 16 + digito;
        }
        out += QChar(codigo);
    }
    return out;
}

} // namespace cfdi
