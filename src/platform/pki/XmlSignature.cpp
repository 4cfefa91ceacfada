/*
 * Adds an enveloped XML signature, with the signer's certificate, to a document. The xmlsec
 * libraries are loaded at run time into tables of function pointers, once for the process.
 * signEnveloped checks the key pair, parses the document, appends a signature template to the
 * root, hands key and certificate to an xmlsec context, lets it fill in the template and
 * serialises the tree. The template has to be complete before signing starts. Until the context
 * takes the key, the failure paths release key objects by hand.
 */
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

// Failures of the signing steps share one code and message; only the detail text tells which step
// stopped.
Error failure(ErrorKind kind, const QString &detail)
{
    return Error{kind, QStringLiteral("pki.xmldsig"), QStringLiteral("No se pudo firmar el documento XML"),
                 detail};
}

// This one list drives both the members of XmlSec and their loading, which keeps the two in step.
// A function has to be listed here before it can be called through the table.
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

// The same arrangement for the OpenSSL backend, which supplies the algorithms and the key
// handling.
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
// Keeps both tables together, because one signature needs calls into each library.
struct Signer {
    XmlSec sec;
    XmlSecOpenSsl ssl;
};

// Both libraries are opened, and set up with the OpenSSL engine, once for the process and left in
// place: other users of libxml2 and OpenSSL in the program need them alive until exit.
const Result<Signer> &xmlsec()
{
    // A static local is initialised once, even when several threads arrive together. A failure is
    // stored too: later calls return the same error without trying again.
    static const Result<Signer> signer = []() -> Result<Signer> {
        Result<XmlSec> sec = PLATFORM_LAZY_LOAD(XmlSec, TELORINA_SONAME_XMLSEC, XMLSEC_FUNCTIONS);
        if (!sec)
            return sec.error();
        Result<XmlSecOpenSsl> ssl =
            PLATFORM_LAZY_LOAD(XmlSecOpenSsl, TELORINA_SONAME_XMLSEC_OPENSSL, XMLSEC_OPENSSL_FUNCTIONS);
        if (!ssl)
            return ssl.error();
        xmlInitParser();
        // The order matters: the libxml2 parser first, then the xmlsec core, then its OpenSSL
        // backend, stopping at the first failure. The version check returns 1 only for a
        // compatible library, with 0 for a mismatch, while the init functions signal failure by
        // negative values; hence the different tests.
        if (sec->xmlSecInit() < 0 ||
            sec->xmlSecCheckVersionExt(XMLSEC_VERSION_MAJOR, XMLSEC_VERSION_MINOR, XMLSEC_VERSION_SUBMINOR,
                                       xmlSecCheckVersionABICompatible) != 1 ||
            ssl->xmlSecOpenSSLAppInit(nullptr) < 0 || ssl->xmlSecOpenSSLInit() < 0)
            return failure(ErrorKind::Internal, QStringLiteral("no se pudo iniciar xmlsec"));
        return Signer{*sec, *ssl};
    }();
    return signer;
}

struct FreeDoc {
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
// A context can exist only after a successful load, so the result of xmlsec() holds a value here.
struct FreeCtx {
    void operator()(xmlSecDSigCtx *c) const { xmlsec()->sec.xmlSecDSigCtxDestroy(c); }
};

struct FreeBio {
    void operator()(BIO *b) const { BIO_free(b); }
};
struct FreeBn {
    void operator()(BIGNUM *n) const { BN_free(n); }
};

// X509IssuerSerial's two values: the issuer's distinguished name as RFC 2253 text (UTF-8 kept as
// it is, not escaped) and the serial number as a decimal integer.
std::optional<std::pair<QByteArray, QByteArray>> issuerAndSerial(const Certificate &certificate)
{
    // Borrowed from the certificate and not freed here. It must not be null, which signEnveloped
    // has checked before calling.
    X509 *x = certificate.handle();
    std::unique_ptr<BIO, FreeBio> bio(BIO_new(BIO_s_mem()));
    // RFC 2253 text runs in reverse order: a name stored as C=MX, O=X gives "O=X,C=MX". With the
    // ESC_MSB flag removed, é stays as its UTF-8 bytes instead of becoming \C3\A9.
    if (!bio || X509_NAME_print_ex(bio.get(), X509_get_issuer_name(x), 0,
                                   XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0)
        return std::nullopt;
    char *data = nullptr;
    // data points into the BIO's own buffer, which has no terminating zero, so the text is copied
    // with its length before the BIO goes.
    const long length = BIO_get_mem_data(bio.get(), &data);
    QByteArray issuer(data, int(length));
    // The serial is converted as one big integer, since it can be wider than any native type. The
    // bytes 0x33 0x30, which read as ASCII give "30", become "13104" here.
    std::unique_ptr<BIGNUM, FreeBn> number(ASN1_INTEGER_to_BN(X509_get0_serialNumber(x), nullptr));
    if (issuer.isEmpty() || !number)
        return std::nullopt;
    char *decimal = BN_bn2dec(number.get());
    if (!decimal)
        return std::nullopt;
    QByteArray serial(decimal);
    // BN_bn2dec allocates the text, so it is released once serial holds a copy.
    OPENSSL_free(decimal);
    return std::pair{issuer, serial};
}

} // namespace

Result<QByteArray> signEnveloped(const QByteArray &document, const PrivateKey &key,
                                 const Certificate &certificate)
{
    // Tested apart from the mismatch below because belongsTo answers false in both cases, and the
    // errors should differ. Both tests come before the libraries are loaded.
    if (key.isNull() || certificate.isNull())
        return failure(ErrorKind::Crypto, QStringLiteral("sin llave o sin certificado"));
    if (!key.belongsTo(certificate))
        return Error{ErrorKind::Crypto,
                     QStringLiteral("pki.key.mismatch"),
                     QStringLiteral("La llave privada no corresponde al certificado"),
                     {}};
    const Result<Signer> &loaded = xmlsec();
    if (!loaded)
        return loaded.error();
    const XmlSec &sec = loaded->sec;
    const XmlSecOpenSsl &ssl = loaded->ssl;

    // XML_PARSE_NONET forbids fetching anything over the network, and the given encoding takes
    // precedence over the one the document declares. Whitespace between elements is kept, since it
    // is part of what gets digested.
    std::unique_ptr<xmlDoc, FreeDoc> doc(
        xmlReadMemory(document.constData(), int(document.size()), nullptr, "UTF-8", XML_PARSE_NONET));
    if (!doc || !xmlDocGetRootElement(doc.get()))
        return Error{ErrorKind::Parse,
                     QStringLiteral("xml.parse"),
                     QStringLiteral("El documento a firmar no es XML bien formado"),
                     {}};

    xmlNode *signatureNode =
        sec.xmlSecTmplSignatureCreate(doc.get(), sec.xmlSecTransformInclC14NGetKlass(),
                                      ssl.xmlSecOpenSSLTransformRsaSha1GetKlass(), nullptr);
    if (!signatureNode)
        return failure(ErrorKind::Internal, QStringLiteral("plantilla de firma"));
    // The signature becomes the root's last child. From here the document owns it, so the error
    // returns below free it with the tree.
    xmlAddChild(xmlDocGetRootElement(doc.get()), signatureNode);
    // The empty URI refers to the whole document that contains the signature.
    xmlNode *reference = sec.xmlSecTmplSignatureAddReference(
        signatureNode, ssl.xmlSecOpenSSLTransformSha1GetKlass(), nullptr, BAD_CAST "", nullptr);
    // The enveloped transform leaves the Signature element out of the digested content. Without it
    // the digest would cover the place where its own value is written and could not verify.
    if (!reference || !sec.xmlSecTmplReferenceAddTransform(reference, sec.xmlSecTransformEnvelopedGetKlass()))
        return failure(ErrorKind::Internal, QStringLiteral("referencia"));
    xmlNode *keyInfo = sec.xmlSecTmplSignatureEnsureKeyInfo(signatureNode, nullptr);
    xmlNode *x509 = keyInfo ? sec.xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    // The library leaves X509IssuerSerial as an empty template: its two values are written here.
    const auto issuer = issuerAndSerial(certificate);
    if (!issuer)
        return failure(ErrorKind::Crypto, QStringLiteral("emisor y número de serie del certificado"));
    // A failed earlier step leaves x509 null; that carries through to the combined test below.
    xmlNode *issuerSerialNode = x509 ? sec.xmlSecTmplX509DataAddIssuerSerial(x509) : nullptr;
    // The issuer name and serial number are written as values, while the certificate node is only
    // a placeholder that xmlsec fills during signing from the certificate attached to the key.
    if (!issuerSerialNode ||
        !sec.xmlSecTmplX509IssuerSerialAddIssuerName(issuerSerialNode, BAD_CAST issuer->first.constData()) ||
        !sec.xmlSecTmplX509IssuerSerialAddSerialNumber(issuerSerialNode,
                                                       BAD_CAST issuer->second.constData()) ||
        !sec.xmlSecTmplX509DataAddCertificate(x509))
        return failure(ErrorKind::Internal, QStringLiteral("KeyInfo"));

    // The key is shared with xmlsec through OpenSSL's reference count, never copied out.
    EVP_PKEY *evp = key.handle();
    // xmlSecOpenSSLEvpKeyAdopt takes over one reference, so an extra one is raised for it and the
    // PrivateKey keeps its own.
    if (EVP_PKEY_up_ref(evp) != 1)
        return failure(ErrorKind::Crypto, QStringLiteral("EVP_PKEY_up_ref"));
    xmlSecKeyDataPtr data = ssl.xmlSecOpenSSLEvpKeyAdopt(evp);
    if (!data) {
        // Nothing adopted the extra reference, so it is given back here.
        EVP_PKEY_free(evp);
        return failure(ErrorKind::Crypto, QStringLiteral("xmlSecOpenSSLEvpKeyAdopt"));
    }
    xmlSecKeyPtr secKey = sec.xmlSecKeyCreate();
    // On success secKey owns data. On failure they are still separate objects, and each has to be
    // destroyed.
    if (!secKey || sec.xmlSecKeySetValue(secKey, data) < 0) {
        sec.xmlSecKeyDataDestroy(data);
        if (secKey)
            sec.xmlSecKeyDestroy(secKey);
        return failure(ErrorKind::Crypto, QStringLiteral("xmlSecKeySetValue"));
    }
    const QByteArray der = certificate.der();
    // Attaches the certificate to the key, where the signing step finds it. Destroying secKey from
    // now on also releases the key data.
    if (ssl.xmlSecOpenSSLAppKeyCertLoadMemory(secKey, reinterpret_cast<const xmlSecByte *>(der.constData()),
                                              static_cast<xmlSecSize>(der.size()),
                                              xmlSecKeyDataFormatCertDer) < 0) {
        sec.xmlSecKeyDestroy(secKey);
        return failure(ErrorKind::Crypto, QStringLiteral("certificado"));
    }

    // Declared after doc, so it is destroyed before the tree it works on. The null argument means
    // no key manager: the key is set directly instead.
    std::unique_ptr<xmlSecDSigCtx, FreeCtx> ctx(sec.xmlSecDSigCtxCreate(nullptr));
    if (!ctx) {
        sec.xmlSecKeyDestroy(secKey);
        return failure(ErrorKind::Internal, QStringLiteral("xmlSecDSigCtxCreate"));
    }
    ctx->signKey = secKey; // the context owns it from here
    // Computes the digest and the signature and writes them, with the certificate, into the
    // template nodes inside doc.
    if (sec.xmlSecDSigCtxSign(ctx.get(), signatureNode) < 0)
        return failure(ErrorKind::Crypto, QStringLiteral("xmlSecDSigCtxSign"));

    xmlChar *output = nullptr;
    int length = 0;
    // This dump adds no indentation; extra whitespace would change the digested content and the
    // signature would no longer verify. On failure output stays null.
    xmlDocDumpMemoryEnc(doc.get(), &output, &length, "UTF-8");
    if (!output)
        return failure(ErrorKind::Internal, QStringLiteral("xmlDocDumpMemoryEnc"));
    QByteArray signedXml(reinterpret_cast<const char *>(output), length);
    // libxml2 allocated the buffer, so it goes back through xmlFree after the copy is made.
    xmlFree(output);
    return signedXml;
}

} // namespace platform::pki
