/*
 * Checks the client sign-up call from both ends against a loopback HTTP server: the SOAP request
 * that arrives there, and the bool and message text that the caller gets back. Where a canned
 * answer is needed it is registered on the fixture's server first, then pac::AltaClientePac runs
 * with the shared config and data. The message variable often starts as "viejo", so text left over
 * from an earlier call would show. One test skips the network and hands XML straight to the answer
 * reader.
 */
#include "pac/AltaClientePac.h"

#include "fakes/LoopbackServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

const QString kReseller = QStringLiteral("DISTRIBUIDORA DEMO SA DE CV");

// Uses EXPECT because the fatal ASSERT macros need a function returning void. A file that will not
// open marks the test failed, yet the test goes on with empty bytes.
QByteArray canned(const char *name)
{
    QFile f(QStringLiteral(TELORINA_SOURCE_DIR "/tests/pac/data/") + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

pac::DatosAltaPac datos()
{
    pac::DatosAltaPac d;
    d.usuario = QStringLiteral("distribuidor");
    d.password = QStringLiteral("clave-secreta");
    d.rfc = QStringLiteral("EKU9003173C9");
    // The outer spaces and the "&" are deliberate: sign-up has to trim the name and escape it for
    // XML.
    d.razonSocial = QStringLiteral("  ESCUELA KEMPER URGATE & ASOCIADOS  ");
    d.calle = QStringLiteral("AV. REFORMA");
    d.email = QStringLiteral("contacto@ejemplo.mx");
    return d;
}

// The values of the request's leaves by namespace and local name, read the way a SOAP stack would.
QMap<QString, QString> leaves(const QByteArray &body, QString *ns = nullptr)
{
    QMap<QString, QString> out;
    QXmlStreamReader r(body);
    QString current;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            current = r.name().toString();
            if (current == u"ClienteAdd2" && ns)
                *ns = r.namespaceUri().toString();
            // Envelope elements also get a "soap:" key with an empty value, so a test can ask
            // whether an element such as Header exists even when it has no text.
            if (r.namespaceUri() == u"http://schemas.xmlsoap.org/soap/envelope/")
                out.insert(QStringLiteral("soap:") + current, {});
        } else if (r.isCharacters() && !r.isWhitespace()) {
            // Appends, because the reader may deliver one element's text in several pieces.
            // Whitespace-only text is skipped, so a blank leaf has no key and value() gives an
            // empty string for it.
            out[current] += r.text();
        }
    }
    // atEnd() also turns true on a parse error, so only this check tells a complete body from a
    // broken one.
    EXPECT_FALSE(r.hasError()) << qPrintable(r.errorString());
    return out;
}

class AltaClientePacTest : public ::testing::Test {
protected:
    pac::AltaPacConfig config(int timeoutMs = 5000)
    {
        pac::AltaPacConfig c;
        c.endpoint = server.url(QStringLiteral("/ws/AppAdmin.asmx?WSDL"));
        c.resellerCompany = kReseller;
        c.soap.connectTimeoutMs = 2000;
        c.soap.timeoutMs = timeoutMs;
        return c;
    }
    // GoogleTest builds a new fixture for each test, so registered answers and the request count
    // start afresh every time.
    fakes::LoopbackServer server;
};

TEST_F(AltaClientePacTest, sendsTheSignUpEnvelope)
{
    // Registered under the bare path, although the client posts to the same path with "?WSDL"
    // after it.
    server.answer("/ws/AppAdmin.asmx", {200, "text/xml; charset=utf-8", canned("ClienteAdd2_alta.xml"), 0});
    auto d = datos();
    d.razonSocial = QStringLiteral("  PEÑA Ñandú & ÁLVAREZ  ");
    d.email = QStringLiteral(" contacto@ejemplo.mx ");
    QString mensaje = QStringLiteral("viejo");
    ASSERT_TRUE(pac::AltaClientePac(config(), d, mensaje));
    EXPECT_TRUE(mensaje.isEmpty());

    const auto req = server.last();
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/ws/AppAdmin.asmx?WSDL");
    EXPECT_EQ(req.headers.value("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(req.headers.value("soapaction"), "http://127.0.0.1/ws/ClienteAdd2") << "bare, not quoted";

    QString ns;
    const auto v = leaves(req.body, &ns);
    EXPECT_EQ(ns, u"http://127.0.0.1/ws/");
    EXPECT_TRUE(v.contains(QStringLiteral("soap:Header")));
    EXPECT_EQ(v.value(QStringLiteral("User")), u"distribuidor");
    EXPECT_EQ(v.value(QStringLiteral("Password")), u"clave-secreta");
    EXPECT_EQ(v.value(QStringLiteral("RFC")), u"EKU9003173C9");
    EXPECT_EQ(v.value(QStringLiteral("RazonSocial")), u"PEÑA Ñandú & ÁLVAREZ") << "trimmed, same characters";
    EXPECT_EQ(v.value(QStringLiteral("ContactoEmail")), u" contacto@ejemplo.mx ") << "sent as given";
    EXPECT_FALSE(v.contains(QStringLiteral("AV. REFORMA"))) << "the address is not sent";
    // The literal is split because a hex escape takes every hex digit that follows: "\x91A" would
    // be read as one escape. "Ñ" is C3 91 in UTF-8; encoded twice it would be C3 83 C2 91 and not
    // match.
    EXPECT_TRUE(req.body.contains("PE\xC3\x91"
                                  "A"))
        << "UTF-8 exactly once";
    // Looked for in the raw body, since leaves() returns the text with entities already decoded.
    EXPECT_TRUE(req.body.contains("&amp;"));
}

struct AnswerCase {
    const char *why;
    int status;
    const char *file; // canned answer, or nullptr for `body`
    const char *body;
    bool ok;
    const char *mensaje; // expected text; "=body" for "ErrDescription: " + the answer
};

// The expected text depends on how far the answer could be read. A fault gives its own text, an
// error status without SOAP gives none, and a 200 without a usable result gives the whole answer
// after "ErrDescription: ". The reseller's "already a client" fault counts as success in spite of
// its status 500.
const AnswerCase kAnswers[] = {
    {"first sign-up", 200, "ClienteAdd2_alta.xml", nullptr, true, ""},
    {"already a client of the reseller (fault on 500)", 500, "ClienteAdd2_yaexiste.xml", nullptr, true, ""},
    {"any other fault", 500, "ClienteAdd2_falla.xml", nullptr, false,
     "Server was unable to process request. ---> Usuario o contraseña de distribuidor incorrectos."},
    {"not found", 404, nullptr, "<html>Not Found</html>", false, ""},
    {"server error without SOAP", 502, nullptr, "Bad gateway", false, ""},
    {"HTML page with 200", 200, "pagina_error.html", nullptr, false, "=body"},
    {"malformed XML", 200, nullptr, "<soap:Envelope><soap:Body>", false, "=body"},
    {"no fault and no result", 200, "ClienteAdd2_sinresultado.xml", nullptr, false, "=body"},
};

TEST_F(AltaClientePacTest, readsEveryKindOfAnswer)
{
    for (const auto &c : kAnswers) {
        // A file name takes precedence; `body` is read only when `file` is null.
        const QByteArray body = c.file ? canned(c.file) : QByteArray(c.body);
        server.answer("/ws/AppAdmin.asmx", {c.status, "text/xml; charset=utf-8", body, 0});
        QString mensaje = QStringLiteral("viejo");
        EXPECT_EQ(pac::AltaClientePac(config(), datos(), mensaje), c.ok) << c.why;
        const QString expected = qstrcmp(c.mensaje, "=body") == 0
                                     ? QStringLiteral("ErrDescription: ") + QString::fromUtf8(body)
                                     : QString::fromUtf8(c.mensaje);
        EXPECT_EQ(mensaje, expected) << c.why;
    }
}

TEST_F(AltaClientePacTest, alreadyClientMustMatchWholeAndExactly)
{
    const QString base = pac::FallaClienteExistente(kReseller);
    // The last case contains the whole expected sentence and still has to fail, so neither a
    // substring nor a prefix comparison would pass. The lower-case one rules out ignoring case.
    const struct {
        QString fault;
        bool ok;
    } cases[] = {
        {base, true},
        {pac::FallaClienteExistente(QStringLiteral("OTRO DISTRIBUIDOR SA")), false},
        {base.toLower(), false},
        {base + QStringLiteral(" Gracias."), false},
    };
    for (const auto &c : cases) {
        // The fault text is escaped before it goes into the XML, so a reserved character in it
        // cannot break the envelope. The message must come back unescaped, equal to the original.
        QByteArray answer =
            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
            "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" +
            c.fault.toHtmlEscaped().toUtf8() + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
        QString mensaje;
        EXPECT_EQ(pac::LeeRespuestaClienteAdd2(answer, kReseller, mensaje), c.ok) << qPrintable(c.fault);
        EXPECT_EQ(mensaje, c.ok ? QString() : c.fault);
    }
}

TEST_F(AltaClientePacTest, timeOutFailsWithoutReason)
{
    // The answer is good but held back 5000 ms, against a client limit of 300 ms. Finishing below
    // 3000 ms shows that the client gave up by itself.
    server.answer("/ws/AppAdmin.asmx", {200, "text/xml", canned("ClienteAdd2_alta.xml"), 5000});
    QString mensaje = QStringLiteral("viejo");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(pac::AltaClientePac(config(300), datos(), mensaje));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(mensaje.isEmpty());
}

TEST_F(AltaClientePacTest, missingAccountSendsNothing)
{
    server.answer("/ws/AppAdmin.asmx", {200, "text/xml", canned("ClienteAdd2_alta.xml"), 0});
    // Either credential missing is enough to stop the call, and a password made only of spaces
    // counts as missing.
    for (const auto &[user, pass] : {std::pair{"", "x"}, std::pair{"x", "  "}}) {
        auto d = datos();
        d.usuario = QString::fromUtf8(user);
        d.password = QString::fromUtf8(pass);
        QString mensaje;
        EXPECT_FALSE(pac::AltaClientePac(config(), d, mensaje));
        EXPECT_EQ(mensaje, u"Debe especificar usuario y contraseña Ateb ClienteADD2, VARNEL");
    }
    EXPECT_EQ(server.count(), 0);
}

TEST_F(AltaClientePacTest, unreachableServiceFailsWithoutReason)
{
    auto c = config();
    {
        // Lives only inside this block: its address is kept, but by the time of the call the
        // server is destroyed and nothing listens on that port.
        fakes::LoopbackServer gone;
        c.endpoint = gone.url(QStringLiteral("/ws/AppAdmin.asmx?WSDL"));
    }
    QString mensaje;
    EXPECT_FALSE(pac::AltaClientePac(c, datos(), mensaje));
    EXPECT_TRUE(mensaje.isEmpty());
}

} // namespace
