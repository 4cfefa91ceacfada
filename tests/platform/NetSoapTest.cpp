#include "platform/net/Soap.h"
#include "platform/net/SoapAnswer.h"

#include "fakes/LoopbackServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using platform::net::Soap;
using platform::net::SoapAnswer;
using platform::net::SoapOptions;

namespace {

struct CountingNotice : platform::net::WaitNotice {
    void started(const QString &caption) override { log << QStringLiteral("start:") + caption; }
    void finished() override { log << QStringLiteral("end"); }
    QStringList log;
};

SoapOptions quick(int timeoutMs = 3000)
{
    SoapOptions o;
    o.connectTimeoutMs = 2000;
    o.timeoutMs = timeoutMs;
    return o;
}

TEST(NetSoap, postsEnvelopeAndReturnsStatusAndBody)
{
    fakes::LoopbackServer server;
    server.answer("/svc", {500, "text/xml; charset=utf-8", "<fault/>", 0});
    Soap soap(quick());
    CountingNotice notice;
    soap.setWaitNotice(&notice, QStringLiteral(" Enviando... "));
    const auto answer = soap.call(server.url(QStringLiteral("/svc?op=1")), "<Envelope>ñ</Envelope>",
                                  QStringLiteral("\"urn:accion\""), {{"X-Extra", "1"}});
    ASSERT_TRUE(answer.ok()) << qPrintable(answer.error().text());
    EXPECT_EQ(answer->status, 500) << "a fault status is an answer, not a transport error";
    EXPECT_EQ(answer->body, "<fault/>");
    EXPECT_EQ(answer->contentType, "text/xml; charset=utf-8");
    EXPECT_EQ(soap.lastStatus(), u"500");
    EXPECT_TRUE(soap.lastError().isEmpty());
    EXPECT_EQ(notice.log, (QStringList{QStringLiteral("start: Enviando... "), QStringLiteral("end")}));

    const auto req = server.last();
    EXPECT_EQ(req.target, "/svc?op=1");
    EXPECT_EQ(req.body, "<Envelope>\xC3\xB1</Envelope>");
    EXPECT_EQ(req.headers.value("soapaction"), "\"urn:accion\"") << "sent exactly as given";
    EXPECT_EQ(req.headers.value("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(req.headers.value("x-extra"), "1");
}

TEST(NetSoap, transportFailuresBecomeErrorsAndLastError)
{
    fakes::LoopbackServer server;
    server.answer("/lento", {200, "text/xml", "<ok/>", 10000});
    server.answer("/grande", {200, "text/xml", QByteArray(4096, 'x'), 0});
    int closedPort = 0;
    {
        fakes::LoopbackServer gone;
        closedPort = gone.port();
    }
    const struct {
        const char *why;
        QString url;
        qsizetype cap;
        const char *code;
        int timeoutMs;
    } cases[] = {
        {"time-out", server.url(QStringLiteral("/lento")), 1 << 20, "curl-28", 400},
        {"nobody listening", QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort), 1 << 20, "curl-7", 400},
        // The plain-HTTP server answers the TLS greeting with a plain "400": the handshake fails.
        {"TLS is never downgraded", QStringLiteral("https://127.0.0.1:%1/x").arg(server.port()), 1 << 20,
         "curl-35", 5000},
        {"not a web address", QStringLiteral("file:///etc/passwd"), 1 << 20, "url", 400},
        {"answer too large", server.url(QStringLiteral("/grande")), 1024, "curl-23", 5000},
    };
    for (const auto &c : cases) {
        platform::net::HttpRequest req;
        req.url = c.url;
        req.connectTimeoutMs = 2000;
        req.timeoutMs = c.timeoutMs;
        req.maxAnswerBytes = c.cap;
        QElapsedTimer clock;
        clock.start();
        const auto answer = platform::net::post(req);
        ASSERT_FALSE(answer.ok()) << c.why;
        EXPECT_EQ(answer.error().kind, platform::ErrorKind::Network) << c.why;
        EXPECT_EQ(answer.error().code, QString::fromUtf8(c.code))
            << c.why << " " << qPrintable(answer.error().text());
        EXPECT_FALSE(answer.error().message.isEmpty()) << c.why;
        EXPECT_LT(clock.elapsed(), c.timeoutMs + 2000) << c.why;
    }

    Soap soap(quick(300));
    CountingNotice notice;
    soap.setWaitNotice(&notice, QString());
    EXPECT_FALSE(soap.call(server.url(QStringLiteral("/lento")), "<x/>", QStringLiteral("a")).ok());
    EXPECT_TRUE(soap.lastStatus().isEmpty());
    EXPECT_TRUE(soap.lastError().startsWith(u"Se agotó el tiempo de espera")) << qPrintable(soap.lastError());
    EXPECT_EQ(notice.log.size(), 2) << "the wait window closes after a failure too";
}

TEST(NetSoap, theOperatorStopsWaitingAndTheRequestEndsAtOnce)
{
    fakes::LoopbackServer server;
    server.answer("/lento", {200, "text/xml", "<ok/>", 20000});
    // Stops once the wait has lasted a little, as an operator pressing the wait window's button.
    struct Impaciente : CountingNotice {
        void waiting() override { ++esperas; }
        bool stopRequested() const override { return esperas >= 3; }
        int esperas = 0;
    } notice;
    Soap soap(quick(15000));
    soap.setWaitNotice(&notice, QStringLiteral("Esperando"));
    QElapsedTimer clock;
    clock.start();
    const auto answer = soap.call(server.url(QStringLiteral("/lento")), "<x/>", QStringLiteral("a"));
    EXPECT_LT(clock.elapsed(), 10000) << "not the answer's delay nor the time-out";
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().message, u"Se dejó de esperar la respuesta del servicio web");
    EXPECT_EQ(notice.log, (QStringList{QStringLiteral("start:Esperando"), QStringLiteral("end")}));
}

TEST(NetSoap, credentialsNeverReachMessages)
{
    platform::net::HttpRequest req;
    req.url = QStringLiteral("http://usuario:secreto@127.0.0.1:1/x");
    req.timeoutMs = 500;
    const auto answer = platform::net::post(req);
    ASSERT_FALSE(answer.ok());
    EXPECT_FALSE(answer.error().text().contains(u"secreto"));
}

TEST(NetSoapAnswer, matchesPathsByQualifiedNamesAsWritten)
{
    const QByteArray xml = "<?xml version=\"1.0\"?>"
                           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                           "<soap:Body><R xmlns=\"urn:x\"><A>uno</A><A>dos</A><B> &amp; &#209; </B></R>"
                           "</soap:Body></soap:Envelope>";
    const auto doc = SoapAnswer::parse(xml);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->rootName(), u"soap:Envelope");
    EXPECT_EQ(doc->text(QStringLiteral("/soap:Envelope/soap:Body/R/A")), QStringLiteral("uno"));
    EXPECT_EQ(doc->text(QStringLiteral("/soap:Envelope/soap:Body/R/B")), QStringLiteral(" & Ñ "));
    EXPECT_FALSE(doc->has(QStringLiteral("/s:Envelope/s:Body/R/A"))) << "prefixes are literal";
    EXPECT_FALSE(doc->has(QStringLiteral("/soap:Envelope/soap:Body/R/C")));
    EXPECT_FALSE(doc->has(QStringLiteral("/soap:Envelope/R")));
}

TEST(NetSoapAnswer, refusesWhatIsNotPlainWellFormedXml)
{
    const char *cases[] = {
        "",
        "<a><b></a>",
        "texto sin etiquetas",
        "<!DOCTYPE a [<!ENTITY x \"xx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a>&y;</a>",
        "<!DOCTYPE a SYSTEM \"http://127.0.0.1:1/a.dtd\"><a/>",
        "<a>&desconocida;</a>",
        "<a/><b/>",
    };
    for (const char *c : cases) {
        const auto doc = SoapAnswer::parse(QByteArray(c));
        ASSERT_FALSE(doc.ok()) << c;
        EXPECT_EQ(doc.error().kind, platform::ErrorKind::Parse) << c;
    }
}

} // namespace
