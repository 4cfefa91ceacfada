/*
 * Runs the certificate check against certificates made with openssl and against published ones,
 * and compares both its verdict and the exact sequence of message boxes it raises. The generated
 * certificates are made once for the suite, kept in a temporary folder and looked up by name in a
 * shared map; each case gets its own recording sink and its own clock. A refusal does not imply a
 * message: an empty path or an unreadable certificate is refused in silence. A second test covers
 * the helpers that turn hexadecimal text into numbers and characters.
 */
#include "cfdi/ValidaCertificados.h"

#include "support/CertificadosPrueba.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using cfdi::HexATexto;
using platform::RecordingSink;
using pruebapki::cerVencido;

namespace {

// The expected boxes are compared as whole texts, so a change of wording in the checker has to be
// repeated here.
const char *kExpiro = "EL CERTIFICADO YA EXPIRO";
const char *kAunNo = "EL CERTIFICADO AUN NO ES VIGENTE";
const char *kNoValido = "EL CERTIFICADO NO ES VALIDO";
const char *kNoContribuyente = "EL CERTIFICADO NO PERTENECE AL CONTRIBUYENTE";
const char *kNoSat = "EL CERTIFICADO NO PERTENECE AL SAT";
const char *kNoSellos = "EL CERTIFICADO ES VALIDO PERO NO PARA FIRMAR SELLOS";
const char *kNoRfc = "EL CERTIFICADO NO PERTENECE AL RFC DEL CONTRIBUYENTE";

// These two must match the CN and the x500UniqueIdentifier of the subjects built in
// SetUpTestSuite; otherwise the passing cases would fail on the name.
const QString kEmpresa = QStringLiteral("EMPRESA DE PRUEBA SA DE CV");
const QString kRfc = QStringLiteral("EPR010101AB1");

// Returns the texts in the order they were shown and, on the way, checks that each box has the
// common title and no icon. The order counts, since the caller compares the lists position by
// position.
QStringList textos(const RecordingSink &sink)
{
    QStringList out;
    for (const auto &m : sink.messages) {
        EXPECT_EQ(m.title, QStringLiteral("TELORINA"));
        EXPECT_EQ(m.icon, platform::Icon::None);
        out << m.text;
    }
    return out;
}

QStringList lista(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *t : l)
        out << QString::fromUtf8(t);
    return out;
}

QDateTime utc(int y, int m, int d, int h = 12, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC);
}

// Self-signed certificates differing in one thing each from a certificate that passes.
class ValidaCertificadoTest : public ::testing::Test {
protected:
    // Runs once before the first test. A certificate that cannot be made is just left out of the
    // map; SetUp notices it by the count.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        // The O component with the issuer's name stands in the middle here. The "satalfinal"
        // subject has the same components with O moved to the end, which is the only thing that
        // makes it fail.
        const QString base =
            QStringLiteral("/CN=EMPRESA DE PRUEBA SA DE CV/O=Servicio de Administración Tributaria"
                           "/x500UniqueIdentifier=EPR010101AB1/OU=Sucursal 1");
        // The key usage decides the seal cases: exactly digitalSignature with nonRepudiation
        // passes, while two more uses ("fiel"), one fewer ("firma") or none ("sinuso") are
        // refused.
        const struct {
            const char *nombre;
            QString sujeto;
            QString uso;
        } kHechos[] = {
            {"bueno", base, QStringLiteral("critical,digitalSignature,nonRepudiation")},
            {"fiel", base,
             QStringLiteral("critical,digitalSignature,nonRepudiation,dataEncipherment,keyAgreement")},
            {"firma", base, QStringLiteral("critical,digitalSignature")},
            {"sinuso", base, QString()},
            {"satalfinal",
             QStringLiteral("/CN=EMPRESA DE PRUEBA SA DE CV/x500UniqueIdentifier=EPR010101AB1/OU=Sucursal 1"
                            "/O=Servicio de Administración Tributaria"),
             QStringLiteral("critical,digitalSignature,nonRepudiation")},
            {"autoridad",
             QStringLiteral(
                 "/CN=EMPRESA DE PRUEBA SA DE CV/OU=AUTORIDAD CERTIFICADORA/x500UniqueIdentifier=EPR010101AB1"
                 "/C=MX"),
             QStringLiteral("critical,digitalSignature,nonRepudiation")},
        };
        for (const auto &h : kHechos) {
            pruebapki::OpcionesCsd o;
            o.sujeto = h.sujeto;
            o.usoLlave = h.uso;
            if (auto csd = creaCsd(s_dir->path(), QString::fromLatin1(h.nombre), o))
                s_cer.insert(QString::fromLatin1(h.nombre), csd->cer);
        }
        // A readable file with plain text in it, for the case where the path is good but the
        // contents do not parse.
        QFile texto(s_dir->filePath(QStringLiteral("texto.cer")));
        if (texto.open(QIODevice::WriteOnly))
            texto.write("no soy un certificado");
    }
    static void TearDownTestSuite()
    {
        // The paths go before the folder they point into; resetting the QTemporaryDir deletes the
        // files.
        s_cer.clear();
        s_dir.reset();
    }
    // Six is the number of rows in kHechos, so a new row needs a new count here. A fatal failure
    // in SetUp keeps the test body from running with missing paths.
    void SetUp() override { ASSERT_EQ(s_cer.size(), 6) << "openssl could not make the test certificates"; }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline QMap<QString, QString> s_cer;
};

} // namespace

// Each row changes one input of a call that would pass. The RFC alone does not refuse:
// XAXX010101000 with the right name passes without a box, but once another test fails, a wrong RFC
// adds kNoRfc at the end, as in the row for another taxpayer's name.
TEST_F(ValidaCertificadoTest, verdictAndBoxesPerFailedTest)
{
    const QDateTime hoy = QDateTime::currentDateTime();
    // In cajas the order is the order of the checks, so the key usage cases expect kNoValido and
    // then kNoSellos. The published expired certificate fixes the limits to the second: 03:54:54
    // UTC on 2021-05-18 still passes and 03:54:55 is refused.
    const struct {
        const char *caso;
        QString ruta;
        QString nombre;
        QString rfc;
        QDateTime ahora;
        bool valido;
        QStringList cajas;
    } kCasos[] = {
        {"a seal certificate of the taxpayer", s_cer[QStringLiteral("bueno")], kEmpresa, kRfc, hoy, true, {}},
        {"name with outer blanks",
         s_cer[QStringLiteral("bueno")],
         QStringLiteral("  ") + kEmpresa + QStringLiteral(" "),
         kRfc,
         hoy,
         true,
         {}},
        {"another taxpayer's RFC decides only the last box",
         s_cer[QStringLiteral("bueno")],
         kEmpresa,
         QStringLiteral("XAXX010101000"),
         hoy,
         true,
         {}},
        {"advanced-signature certificate", s_cer[QStringLiteral("fiel")], kEmpresa, kRfc, hoy, false,
         lista({kNoValido, kNoSellos})},
        {"digital signature only", s_cer[QStringLiteral("firma")], kEmpresa, kRfc, hoy, false,
         lista({kNoValido, kNoSellos})},
        {"no key usage", s_cer[QStringLiteral("sinuso")], kEmpresa, kRfc, hoy, false,
         lista({kNoValido, kNoSellos})},
        {"another taxpayer's name", s_cer[QStringLiteral("bueno")], QStringLiteral("OTRA EMPRESA SA"),
         QStringLiteral("OEM010101AB1"), hoy, false, lista({kNoContribuyente, kNoRfc})},
        {"name in lower case", s_cer[QStringLiteral("bueno")], QStringLiteral("empresa de prueba sa de cv"),
         kRfc, hoy, false, lista({kNoContribuyente})},
        {"issuer name only in the last component", s_cer[QStringLiteral("satalfinal")], kEmpresa, kRfc, hoy,
         false, lista({kNoSat})},
        {"certification authority", s_cer[QStringLiteral("autoridad")], kEmpresa, kRfc, hoy, true, {}},
        {"the exception RFC stands for the issuer",
         s_cer[QStringLiteral("satalfinal")],
         kEmpresa,
         cfdi::kRfcExcepcionEmisor,
         hoy,
         true,
         {}},
        {"expired published certificate", cerVencido(), QStringLiteral("ACCEM SERVICIOS EMPRESARIALES SC"),
         QStringLiteral("AAA010101AAA"), utc(2025, 1, 1), false, lista({kExpiro})},
        {"on its last second",
         cerVencido(),
         QStringLiteral("ACCEM SERVICIOS EMPRESARIALES SC"),
         QStringLiteral("AAA010101AAA"),
         utc(2021, 5, 18, 3, 54, 54),
         true,
         {}},
        {"later the same day and month", cerVencido(), QStringLiteral("ACCEM SERVICIOS EMPRESARIALES SC"),
         QStringLiteral("AAA010101AAA"), utc(2021, 5, 18, 3, 54, 55), false, lista({kExpiro})},
        {"before it is valid", cerVencido(), QStringLiteral("ACCEM SERVICIOS EMPRESARIALES SC"),
         QStringLiteral("AAA010101AAA"), utc(2017, 5, 18, 3, 54, 53), false, lista({kAunNo})},
        {"published test certificate, test issuer",
         pruebapki::cerEku(),
         QStringLiteral("ESCUELA KEMPER URGATE SA DE CV"),
         QStringLiteral("EKU9003173C9"),
         utc(2025, 1, 1),
         true,
         {}},
        {"published test certificate, another RFC", pruebapki::cerEku(),
         QStringLiteral("ESCUELA KEMPER URGATE SA DE CV"), QStringLiteral("EKU9003173C8"), utc(2025, 1, 1),
         false, lista({kNoSat, kNoRfc})},
        {"empty path", QString(), kEmpresa, kRfc, hoy, false, {}},
        {"file that is not a certificate",
         s_dir->filePath(QStringLiteral("texto.cer")),
         kEmpresa,
         kRfc,
         hoy,
         false,
         {}},
    };
    // A new sink for each case keeps the boxes of one row out of the next.
    for (const auto &c : kCasos) {
        RecordingSink sink;
        cfdi::OpcionesCertificado o;
        // The moment of judgement is passed in, so the cases with fixed dates give the same result
        // whatever day the tests run.
        o.ahora = c.ahora;
        EXPECT_EQ(ValidaCertificado(sink, c.ruta, c.nombre, c.rfc, o), c.valido) << c.caso;
        EXPECT_EQ(textos(sink), c.cajas) << c.caso;
    }
}

TEST(HexTexto, hexadecimalDigitsAndPairs)
{
    // One bad digit makes the whole number 0: "1 F" gives 0, not 1. Leading zeros do no harm, as
    // 00A0 is 10 x 16 = 160, and the largest case is 2147483647, the top of a signed 32-bit
    // integer.
    const struct {
        const char *texto;
        qint64 numero;
    } kNumeros[] = {
        {"1F", 31}, {"ff", 255}, {"G1", 0}, {"", 0}, {"00A0", 160}, {"1 F", 0}, {"7FFFFFFF", 2147483647}};
    for (const auto &c : kNumeros)
        EXPECT_EQ(cfdi::HexANumero(QString::fromLatin1(c.texto)), c.numero) << c.texto;

    EXPECT_EQ(HexATexto(QStringLiteral("414243")), QStringLiteral("ABC"));
    // A pair keeps what comes before its bad digit, so "4G" gives character 4 and "41" gives A.
    // The expected literal is split because "\x04A" would be read as one escape, 0x4A.
    EXPECT_EQ(HexATexto(QStringLiteral("4G41")), QStringLiteral("\x04"
                                                                "A"));
    // A pair that starts with a bad digit gives a NUL character and is not skipped, so the result
    // still has two characters.
    EXPECT_EQ(HexATexto(QStringLiteral("G141")), QString(QChar(0)) + QStringLiteral("A"));
    // The joined literal is "414", an odd length: the last digit has no partner and is read alone
    // as 4.
    EXPECT_EQ(HexATexto(QStringLiteral("41"
                                       "4")),
              QStringLiteral("A\x04"));
    EXPECT_EQ(HexATexto(QString()), QString());
}
