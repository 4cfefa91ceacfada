#include "platform/pki/XmlSignature.h"

#include "platform/pki/Certificate.h"
#include "platform/pki/Keys.h"
#include "platform/sys/LazyLibrary.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace platform::pki {

namespace {

Error falla(ErrorKind tipo, const QString &detalle)
{
    return Error{tipo, QStringLiteral("pki.xmldsig"), QStringLiteral("No se pudo firmar el documento XML"),
                 detalle};
}

#define XMLSEC_FUNCTIONS(X)                                                                                  \
    X(xmlSecInit)                                                                                            \
    X(xmlSecCheckVersionExt)                                                                                 \
    X(xmlSecTransformInclC14NGetKlass)                                                                       \
    X(xmlSecTransformEnvelopedGetKlass)                                                                      \
    X(xmlSecTmplSignatureCreate)                                                                             \
    X(xmlSecTmplSignatureAddReference)                                                                       \
    X(xmlSecTmplReferenceAddTransform)                                                                       \
    X(xmlSecTmplSignatureEnsureKeyInfo)                                                                      \
    X(xmlSecTmplKeyInfoAddX509Data)                                                                          \
    X(xmlSecTmplX509DataAddIssuerSerial)                                                                     \
    X(xmlSecTmplX509IssuerSerialAddIssuerName)                                                               \
    X(xmlSecTmplX509IssuerSerialAddSerialNumber)                                                             \
    X(xmlSecTmplX509DataAddCertificate)                                                                      \
    X(xmlSecKeyCreate)                                                                                       \
    X(xmlSecKeySetValue)                                                                                     \
    X(xmlSecKeyDestroy)                                                                                      \
    X(xmlSecKeyDataDestroy)                                                                                  \
    X(xmlSecDSigCtxCreate)                                                                                   \
    X(xmlSecDSigCtxSign)                                                                                     \
    X(xmlSecDSigCtxDestroy)

#define XMLSEC_OPENSSL_FUNCTIONS(X)                                                                          \
    X(xmlSecOpenSSLAppInit)                                                                                  \
    X(xmlSecOpenSSLInit)                                                                                     \
    X(xmlSecOpenSSLTransformRsaSha1GetKlass)                                                                 \
    X(xmlSecOpenSSLTransformSha1GetKlass)                                                                    \
    X(xmlSecOpenSSLEvpKeyAdopt)                                                                              \
    X(xmlSecOpenSSLAppKeyCertLoadMemory)

// The headers' names for transforms and the version check are macros that call these functions.
struct XmlSec {
    XMLSEC_FUNCTIONS(PLATFORM_LAZY_MEMBER)
};
struct XmlSecOpenSsl {
    XMLSEC_OPENSSL_FUNCTIONS(PLATFORM_LAZY_MEMBER)
};
struct Firma {
    XmlSec sec;
    XmlSecOpenSsl ssl;
};

// Both libraries are opened, and set up with the OpenSSL engine, once for the process and left in
// place: other users of libxml2 and OpenSSL in the program need them alive until exit.
const Result<Firma> &xmlsec()
{
    static const Result<Firma> firma = []() -> Result<Firma> {
        Result<XmlSec> sec = PLATFORM_LAZY_LOAD(XmlSec, TELORINA_SONAME_XMLSEC, XMLSEC_FUNCTIONS);
        if (!sec)
            return sec.error();
        Result<XmlSecOpenSsl> ssl =
            PLATFORM_LAZY_LOAD(XmlSecOpenSsl, TELORINA_SONAME_XMLSEC_OPENSSL, XMLSEC_OPENSSL_FUNCTIONS);
        if (!ssl)
            return ssl.error();
        xmlInitParser();
        if (sec->xmlSecInit() < 0 ||
            sec->xmlSecCheckVersionExt(XMLSEC_VERSION_MAJOR, XMLSEC_VERSION_MINOR, XMLSEC_VERSION_SUBMINOR,
                                       xmlSecCheckVersionABICompatible) != 1 ||
            ssl->xmlSecOpenSSLAppInit(nullptr) < 0 || ssl->xmlSecOpenSSLInit() < 0)
            return falla(ErrorKind::Internal, QStringLiteral("no se pudo iniciar xmlsec"));
        return Firma{*sec, *ssl};
    }();
    return firma;
}

struct LiberaDoc {
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
struct LiberaCtx {
    void operator()(xmlSecDSigCtx *c) const { xmlsec()->sec.xmlSecDSigCtxDestroy(c); }
};

struct LiberaBio {
    void operator()(BIO *b) const { BIO_free(b); }
};
struct LiberaBn {
    void operator()(BIGNUM *n) const { BN_free(n); }
};

// X509IssuerSerial's two values: the issuer's distinguished name as RFC 2253 text (UTF-8 kept as
// it is, not escaped) and the serial number as a decimal integer.
std::optional<std::pair<QByteArray, QByteArray>> emisorYSerie(const Certificate &certificado)
{
    X509 *x = certificado.handle();
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new(BIO_s_mem()));
    if (!bio || X509_NAME_print_ex(bio.get(), X509_get_issuer_name(x), 0,
                                   XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0)
        return std::nullopt;
    char *datos = nullptr;
    const long largo = BIO_get_mem_data(bio.get(), &datos);
    QByteArray emisor(datos, int(largo));
    std::unique_ptr<BIGNUM, LiberaBn> numero(ASN1_INTEGER_to_BN(X509_get0_serialNumber(x), nullptr));
    if (emisor.isEmpty() || !numero)
        return std::nullopt;
    char *decimal = BN_bn2dec(numero.get());
    if (!decimal)
        return std::nullopt;
    QByteArray serie(decimal);
    OPENSSL_free(decimal);
    return std::pair{emisor, serie};
}

} // namespace

Result<QByteArray> signEnveloped(const QByteArray &documento, const PrivateKey &llave,
                                 const Certificate &certificado)
{
    if (llave.isNull() || certificado.isNull())
        return falla(ErrorKind::Crypto, QStringLiteral("sin llave o sin certificado"));
    if (!llave.belongsTo(certificado))
        return Error{ErrorKind::Crypto,
                     QStringLiteral("pki.key.mismatch"),
                     QStringLiteral("La llave privada no corresponde al certificado"),
                     {}};
    const Result<Firma> &cargada = xmlsec();
    if (!cargada)
        return cargada.error();
    const XmlSec &sec = cargada->sec;
    const XmlSecOpenSsl &ssl = cargada->ssl;

    std::unique_ptr<xmlDoc, LiberaDoc> doc(
        xmlReadMemory(documento.constData(), int(documento.size()), nullptr, "UTF-8", XML_PARSE_NONET));
    if (!doc || !xmlDocGetRootElement(doc.get()))
        return Error{ErrorKind::Parse,
                     QStringLiteral("xml.parse"),
                     QStringLiteral("El documento a firmar no es XML bien formado"),
                     {}};

    xmlNode *firma = sec.xmlSecTmplSignatureCreate(doc.get(), sec.xmlSecTransformInclC14NGetKlass(),
                                                   ssl.xmlSecOpenSSLTransformRsaSha1GetKlass(), nullptr);
    if (!firma)
        return falla(ErrorKind::Internal, QStringLiteral("plantilla de firma"));
    xmlAddChild(xmlDocGetRootElement(doc.get()), firma);
    xmlNode *referencia = sec.xmlSecTmplSignatureAddReference(firma, ssl.xmlSecOpenSSLTransformSha1GetKlass(),
                                                              nullptr, BAD_CAST "", nullptr);
    if (!referencia ||
        !sec.xmlSecTmplReferenceAddTransform(referencia, sec.xmlSecTransformEnvelopedGetKlass()))
        return falla(ErrorKind::Internal, QStringLiteral("referencia"));
    xmlNode *infoLlave = sec.xmlSecTmplSignatureEnsureKeyInfo(firma, nullptr);
    xmlNode *x509 = infoLlave ? sec.xmlSecTmplKeyInfoAddX509Data(infoLlave) : nullptr;
    // The library leaves X509IssuerSerial as an empty template: its two values are written here.
    const auto emisor = emisorYSerie(certificado);
    if (!emisor)
        return falla(ErrorKind::Crypto, QStringLiteral("emisor y número de serie del certificado"));
    xmlNode *emisorSerie = x509 ? sec.xmlSecTmplX509DataAddIssuerSerial(x509) : nullptr;
    if (!emisorSerie ||
        !sec.xmlSecTmplX509IssuerSerialAddIssuerName(emisorSerie, BAD_CAST emisor->first.constData()) ||
        !sec.xmlSecTmplX509IssuerSerialAddSerialNumber(emisorSerie, BAD_CAST emisor->second.constData()) ||
        !sec.xmlSecTmplX509DataAddCertificate(x509))
        return falla(ErrorKind::Internal, QStringLiteral("KeyInfo"));

    // The key is shared with xmlsec through OpenSSL's reference count, never copied out.
    EVP_PKEY *evp = llave.handle();
    if (EVP_PKEY_up_ref(evp) != 1)
        return falla(ErrorKind::Crypto, QStringLiteral("EVP_PKEY_up_ref"));
    xmlSecKeyDataPtr datos = ssl.xmlSecOpenSSLEvpKeyAdopt(evp);
    if (!datos) {
        EVP_PKEY_free(evp);
        return falla(ErrorKind::Crypto, QStringLiteral("xmlSecOpenSSLEvpKeyAdopt"));
    }
    xmlSecKeyPtr clave = sec.xmlSecKeyCreate();
    if (!clave || sec.xmlSecKeySetValue(clave, datos) < 0) {
        sec.xmlSecKeyDataDestroy(datos);
        if (clave)
            sec.xmlSecKeyDestroy(clave);
        return falla(ErrorKind::Crypto, QStringLiteral("xmlSecKeySetValue"));
    }
    const QByteArray der = certificado.der();
    if (ssl.xmlSecOpenSSLAppKeyCertLoadMemory(clave, reinterpret_cast<const xmlSecByte *>(der.constData()),
                                              static_cast<xmlSecSize>(der.size()),
                                              xmlSecKeyDataFormatCertDer) < 0) {
        sec.xmlSecKeyDestroy(clave);
        return falla(ErrorKind::Crypto, QStringLiteral("certificado"));
    }

    std::unique_ptr<xmlSecDSigCtx, LiberaCtx> ctx(sec.xmlSecDSigCtxCreate(nullptr));
    if (!ctx) {
        sec.xmlSecKeyDestroy(clave);
        return falla(ErrorKind::Internal, QStringLiteral("xmlSecDSigCtxCreate"));
    }
    ctx->signKey = clave; // the context owns it from here
    if (sec.xmlSecDSigCtxSign(ctx.get(), firma) < 0)
        return falla(ErrorKind::Crypto, QStringLiteral("xmlSecDSigCtxSign"));

    xmlChar *salida = nullptr;
    int largo = 0;
    xmlDocDumpMemoryEnc(doc.get(), &salida, &largo, "UTF-8");
    if (!salida)
        return falla(ErrorKind::Internal, QStringLiteral("xmlDocDumpMemoryEnc"));
    QByteArray firmado(reinterpret_cast<const char *>(salida), largo);
    xmlFree(salida);
    return firmado;
}

} // namespace platform::pki
