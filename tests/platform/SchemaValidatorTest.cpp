/*
 * Checks an XML schema validator against a small pair of schemas. The fixture writes both files to
 * a temporary folder, loads the entry one and keeps the resulting validator, so a test can go
 * straight to validating. Documents are then passed in as bytes, and the error kind, the Spanish
 * message, the finding and the line number are compared. The last test goes back to loading
 * itself: a repeated path, a missing file and an import that cannot be resolved.
 */
#include "platform/xml/SchemaValidator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::xml::SchemaFinding;
using platform::xml::SchemaValidator;

namespace {

// An entry schema that imports its types from a sub-folder by relative location, as the tax
// authority's schemas do.
const char kEntrada[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:t="urn:tipos" xmlns:d="urn:doc"
           targetNamespace="urn:doc" elementFormDefault="qualified">
  <xs:import namespace="urn:tipos" schemaLocation="tipos/tipos.xsd"/>
  <xs:element name="Doc">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="Linea" maxOccurs="unbounded">
          <xs:complexType>
            <xs:attribute name="Cuenta" type="t:Alfanumerico" use="optional"/>
            <xs:attribute name="Importe" type="t:Importe" use="required"/>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
      <xs:attribute name="Moneda" use="required">
        <xs:simpleType>
          <xs:restriction base="xs:string">
            <xs:enumeration value="MXN"/>
            <xs:enumeration value="USD"/>
          </xs:restriction>
        </xs:simpleType>
      </xs:attribute>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// The imported half of the pair. Its limits are broken one at a time in the table of cases below:
// "12-345" by the pattern, "1.234" by fractionDigits, "-1" by minInclusive and "uno" by the
// decimal base. Loosening one here turns that case into a valid document.
const char kTipos[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:tipos">
  <xs:simpleType name="Alfanumerico">
    <xs:restriction base="xs:string"><xs:pattern value="[0-9a-zA-Z]{1,150}"/></xs:restriction>
  </xs:simpleType>
  <xs:simpleType name="Importe">
    <xs:restriction base="xs:decimal"><xs:fractionDigits value="2"/><xs:minInclusive value="0"/></xs:restriction>
  </xs:simpleType>
</xs:schema>
)";

// Returns false when the file cannot be opened or takes fewer bytes than given. An existing file
// is overwritten, and the file is closed on return, so a schema can be loaded right after.
bool escribe(const QString &ruta, const QByteArray &contenido)
{
    // QFile does not create folders, so tipos/ has to exist before its schema is opened for
    // writing. A failure here is not checked by itself; it shows up as the open failing.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(contenido) == contenido.size();
}

class SchemaValidatorTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can use validador
    // without checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(escribe(dir.filePath(QStringLiteral("doc.xsd")), kEntrada));
        ASSERT_TRUE(escribe(dir.filePath(QStringLiteral("tipos/tipos.xsd")), kTipos));
        // Both files must be on disk by now, because compiling the entry schema follows its
        // relative import.
        auto v = SchemaValidator::load(dir.filePath(QStringLiteral("doc.xsd")));
        ASSERT_TRUE(v.ok()) << v.error().text().toStdString();
        validador = *v;
    }
    static QByteArray doc(const char *raiz, const char *lineas)
    {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<d:Doc xmlns:d=\"urn:doc\" ") + raiz +
               ">\n" + lineas + "\n</d:Doc>\n";
    }
    // GoogleTest builds a new fixture for each test, so every test has its own folder, deleted
    // when the fixture goes.
    QTemporaryDir dir;
    std::shared_ptr<const SchemaValidator> validador;
};

// Apart from the valid row, each document breaks one rule, so the first violation is also the one
// expected. The message is compared whole, which means a change in the validator's wording has to
// be made here too.
TEST_F(SchemaValidatorTest, namesTheElementAndAttributeOfTheFirstViolation)
{
    struct Caso {
        const char *por;
        QByteArray xml;
        const char *mensaje; // nullptr: valid
        const char *elemento;
        const char *atributo;
        const char *valor;
        // Line within the document built by doc(), checked twice: in the finding and at the start
        // of the error's detail. It is 0 for the valid row, where it is not compared.
        int linea;
    };
    const Caso casos[] = {
        {"valid", doc("Moneda=\"MXN\"", "<d:Linea Cuenta=\"A1\" Importe=\"10.50\"/>"), nullptr, "", "", "",
         0},
        {"a hyphen where the pattern takes letters and digits",
         doc("Moneda=\"MXN\"", "<d:Linea Importe=\"1\"/>\n<d:Linea Cuenta=\"12-345\" Importe=\"1\"/>"),
         "El atributo Cuenta de d:Linea no es válido: el valor \"12-345\" tiene caracteres o una forma que "
         "el "
         "esquema del SAT no admite",
         "d:Linea", "Cuenta", "12-345", 4},
        {"three decimals where two are allowed", doc("Moneda=\"USD\"", "<d:Linea Importe=\"1.234\"/>"),
         "El atributo Importe de d:Linea no es válido: el valor \"1.234\" tiene más decimales de los que "
         "admite "
         "el esquema del SAT",
         "d:Linea", "Importe", "1.234", 3},
        {"below the minimum", doc("Moneda=\"USD\"", "<d:Linea Importe=\"-1\"/>"),
         "El atributo Importe de d:Linea no es válido: el valor \"-1\" está fuera del intervalo que admite "
         "el "
         "esquema del SAT",
         "d:Linea", "Importe", "-1", 3},
        {"not a number", doc("Moneda=\"USD\"", "<d:Linea Importe=\"uno\"/>"),
         "El atributo Importe de d:Linea no es válido: el valor \"uno\" no es del tipo que pide el esquema "
         "del SAT",
         "d:Linea", "Importe", "uno", 3},
        {"a value outside the list", doc("Moneda=\"EUR\"", "<d:Linea Importe=\"1\"/>"),
         "El atributo Moneda de d:Doc no es válido: el valor \"EUR\" no es uno de los valores que admite el "
         "esquema del SAT",
         "d:Doc", "Moneda", "EUR", 2},
        {"a required attribute missing", doc("Moneda=\"MXN\"", "<d:Linea Cuenta=\"A\"/>"),
         "Falta el atributo Importe en d:Linea", "d:Linea", "Importe", "", 3},
        {"an attribute the element does not have",
         doc("Moneda=\"MXN\" Otro=\"1\"", "<d:Linea Importe=\"1\"/>"),
         "El atributo Otro no está permitido en d:Doc", "d:Doc", "Otro", "1", 2},
        {"no line at all", doc("Moneda=\"MXN\"", ""),
         "El elemento d:Doc no está permitido ahí o le falta un elemento que el esquema del SAT pide",
         "d:Doc", "", "", 2},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        // A new finding for each case, so nothing left by the previous document can satisfy the
        // comparisons.
        SchemaFinding f;
        const auto r = validador->validate(c.xml, &f);
        // The valid row ends here; its finding is not looked at.
        if (!c.mensaje) {
            EXPECT_TRUE(r.ok()) << r.error().text().toStdString();
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below read r.error(), which needs a failed
        // result. It leaves the whole test, so later rows do not run.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, platform::ErrorKind::Validation);
        EXPECT_EQ(r.error().message.toStdString(), std::string(c.mensaje));
        EXPECT_EQ(f.element, QString::fromUtf8(c.elemento));
        EXPECT_EQ(f.attribute, QString::fromUtf8(c.atributo));
        // QString compares a null and an empty string as equal, so "" matches a field the
        // validator did not fill as well as one it set to empty text.
        EXPECT_EQ(f.value, QString::fromUtf8(c.valor));
        EXPECT_EQ(f.line, c.linea);
        // For the hyphen case the detail must begin with "línea 4: "; what follows is left open.
        EXPECT_TRUE(r.error().detail.startsWith(QStringLiteral("línea %1: ").arg(c.linea)))
            << r.error().detail.toStdString();
    }
}

// These must fail as Parse, not as Validation. The first document never closes its root, the
// second carries a DOCTYPE, and the third is empty. The entity in the second stands for MXN, a
// value the schema admits, so expanding it and validating the result would wrongly let the
// document through.
TEST_F(SchemaValidatorTest, refusesWhatIsNotPlainXml)
{
    const QByteArray casos[] = {
        "<d:Doc xmlns:d=\"urn:doc\" Moneda=\"MXN\"><d:Linea Importe=\"1\"/>",
        "<?xml version=\"1.0\"?><!DOCTYPE d:Doc [<!ENTITY x \"MXN\">]>"
        "<d:Doc xmlns:d=\"urn:doc\" Moneda=\"&x;\"><d:Linea Importe=\"1\"/></d:Doc>",
        "",
    };
    for (const auto &xml : casos) {
        const auto r = validador->validate(xml);
        ASSERT_FALSE(r.ok()) << xml.toStdString();
        EXPECT_EQ(r.error().kind, platform::ErrorKind::Parse) << xml.toStdString();
    }
}

TEST_F(SchemaValidatorTest, compilesOnceAndFailsPlainlyOnAMissingSchema)
{
    // The fixture still holds the first validator, so equal addresses mean the same object was
    // handed out again, not that memory was reused.
    auto otra = SchemaValidator::load(dir.filePath(QStringLiteral("doc.xsd")));
    ASSERT_TRUE(otra.ok());
    EXPECT_EQ(otra->get(), validador.get());

    auto falta = SchemaValidator::load(dir.filePath(QStringLiteral("no-existe.xsd")));
    ASSERT_FALSE(falta.ok());
    EXPECT_EQ(falta.error().kind, platform::ErrorKind::Io);

    // An import that cannot be found makes the schema fail to compile; no network is tried.
    ASSERT_TRUE(escribe(dir.filePath(QStringLiteral("red.xsd")),
                        QByteArray(kEntrada).replace("tipos/tipos.xsd", "http://127.0.0.1:9/tipos.xsd")));
    // A file name not loaded before, so the validator already compiled for doc.xsd cannot answer
    // for it.
    auto red = SchemaValidator::load(dir.filePath(QStringLiteral("red.xsd")));
    EXPECT_FALSE(red.ok());
}

} // namespace
