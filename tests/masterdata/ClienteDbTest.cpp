/*
 * Tests the customer catalog against a real database: storing, changing and deleting a customer,
 * the prefix search, the look-up of a typed name or RFC, and the lists offered by the editor.
 * Customers mostly go in through agrega, which saves as the administrator, and come back through
 * the reading functions. Plain SQL is used where a row must lack columns that a saved customer
 * would have, and to fill the code catalogs. Expected lists are compared in order, so the order of
 * the rows is tested too.
 */
#include "masterdata/ClienteDb.h"
#include "schema/Esquema.h"
#include "shell/Restauracion.h"
#include "support/BaseEsquema.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using masterdata::BusquedaCliente;
using masterdata::Cliente;
using masterdata::leeClientes;

namespace {

class ClienteDbTest : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
    }

    // A customer with its text fields and term filled in, so that a column lost on the way shows
    // up in a comparison. The id and both retention flags keep the defaults of Cliente; a test
    // sets them when it needs them.
    Cliente cliente(const QString &nombre, const QString &rfc)
    {
        Cliente c;
        c.contribuyente = nombre;
        c.rfc = rfc;
        c.direccion = QStringLiteral("AV. REFORMA 1");
        c.colonia = QStringLiteral("CENTRO");
        c.ciudad = QStringLiteral("MÉXICO");
        c.delegacion = QStringLiteral("CUAUHTÉMOC");
        c.cp = QStringLiteral("06000");
        c.estado = QStringLiteral("CDMX");
        c.pais = QStringLiteral("MEXICO");
        c.plazo = 30;
        c.correo = QStringLiteral("pagos@example.com");
        c.metodoPago = QStringLiteral("Efectivo");
        c.numCtaPag = QStringLiteral("1234");
        c.regimen = QStringLiteral("601");
        return c;
    }

    // Returns the id of the new row. A failed insert is recorded as a failure without ending the
    // test and gives 0, which is why a test that goes on to use the id checks that it is above 0.
    qint64 agrega(const Cliente &c)
    {
        auto id = insertaCliente(db(), admin(), c);
        EXPECT_TRUE(id.ok()) << id.error().text().toStdString();
        return id.valueOr(0);
    }

    // Names in the order the query returned them. A failed query also gives an empty list, but the
    // expectation has then already failed, so a case that expects no customers can't pass by
    // error.
    QStringList nombres(const platform::Result<QList<Cliente>> &r)
    {
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        QStringList out;
        if (r)
            for (const auto &c : *r)
                out << c.contribuyente;
        return out;
    }

    // The schema's administrator saves, as the customer editor saves for him.
    shell::Guardante admin() { return {QStringLiteral("ADMIN"), shell::MarcaLectura(db())}; }

    platform::RecordingSink sink;
};

TEST_P(ClienteDbTest, storesReadsChangesAndDeletesACustomer)
{
    Cliente c = cliente(QStringLiteral("O'HARA & HIJOS"), QStringLiteral("OHA010203AB1"));
    c.direccion = QStringLiteral("CALLE D'ANGELO 5");
    c.retIva = 1;
    // The id is kept because the change and the delete further down refer to this stored row, and
    // eliminaCliente is given nothing else to find it by.
    c.id = agrega(c);
    ASSERT_GT(c.id, 0);

    auto todos = leeClientes(db());
    ASSERT_TRUE(todos.ok());
    // Fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(todos->size(), 1);
    EXPECT_EQ(todos->first(), c) << "apostrophes stored once, every column read back";

    Cliente cambiado = c;
    // The new values are picked to show mistakes: the term goes from 30 to 0, so a zero has to be
    // stored as a value, and the two retention flags trade places, so swapped or skipped columns
    // would be noticed.
    cambiado.contribuyente = QStringLiteral("OTRO NOMBRE");
    cambiado.plazo = 0;
    cambiado.retIva = 0;
    cambiado.retIsr = 1;
    cambiado.regimen = QStringLiteral("616");
    ASSERT_TRUE(modificaCliente(db(), admin(), cambiado).ok());
    todos = leeClientes(db());
    ASSERT_TRUE(todos.ok());
    EXPECT_EQ(todos->first(), cambiado);

    ASSERT_TRUE(masterdata::eliminaCliente(db(), admin(), c.id).ok());
    todos = leeClientes(db());
    ASSERT_TRUE(todos.ok());
    EXPECT_TRUE(todos->isEmpty());

    // A modify or delete of a row that no longer exists touches nothing and is no error.
    EXPECT_TRUE(modificaCliente(db(), admin(), cambiado).ok());
    EXPECT_TRUE(masterdata::eliminaCliente(db(), admin(), c.id).ok());
}

TEST_P(ClienteDbTest, rowsStoredWithoutTheLaterColumnsReadAsEmpty)
{
    // Written with plain SQL and just a name, so the remaining columns hold no value, as
    // insertaCliente with a filled customer would not leave them.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE) VALUES (?)"),
                          {QStringLiteral("VIEJO")})
                    .ok());
    auto todos = leeClientes(db());
    ASSERT_TRUE(todos.ok());
    ASSERT_EQ(todos->size(), 1);
    const Cliente &c = todos->first();
    // A missing term stays apart from a term of 0, which the test above stores and reads back; the
    // retention flags make no such difference and read as 0.
    EXPECT_FALSE(c.plazo.has_value());
    EXPECT_EQ(c.retIva, 0);
    EXPECT_EQ(c.retIsr, 0);
    // Qt compares a null and an empty QString as equal, so either one passes here.
    EXPECT_EQ(c.regimen, QString());
}

TEST_P(ClienteDbTest, searchIsAPrefixMatchOnTheChosenColumn)
{
    agrega(cliente(QStringLiteral("ACME SA"), QStringLiteral("ACM010101AAA")));
    agrega(cliente(QStringLiteral("ACUARIO 50% OFF"), QStringLiteral("ACU010101AAA")));
    agrega(cliente(QStringLiteral("BETA_UNO"), QStringLiteral("BET010101AAA")));
    // Differs from BETA_UNO just where the underscore stands: as a LIKE wildcard, "BETA_" would
    // find both. Its RFC begins with AX, unlike its name, so the search by RFC can be told from
    // one by name.
    agrega(cliente(QStringLiteral("BETAXUNO"), QStringLiteral("AXB010101AAA")));
    agrega(cliente(QStringLiteral("ÑANDÚ"), QStringLiteral("NAN010101AAA")));
    agrega(cliente(QStringLiteral("O'HARA"), QStringLiteral("OHA010101AAA")));
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES (?)"), {QStringLiteral("SIN010101AAA")})
            .ok());

    // The search text is taken literally, so %, _ and the apostrophe have no special meaning. The
    // expected names stand in the order in which the customers were added. The row without a name
    // tells the two columns apart: an empty text searched by name leaves it out, while its RFC
    // finds it and gives an empty name.
    const struct {
        BusquedaCliente campo;
        const char *texto;
        QStringList esperados;
        const char *por;
    } casos[] = {
        {BusquedaCliente::Contribuyente,
         "AC",
         {QStringLiteral("ACME SA"), QStringLiteral("ACUARIO 50% OFF")},
         "prefix of the name"},
        {BusquedaCliente::Contribuyente, "acm", {QStringLiteral("ACME SA")}, "letter case ignored"},
        {BusquedaCliente::Contribuyente, "ME", {}, "not a prefix"},
        {BusquedaCliente::Contribuyente,
         "BETA_",
         {QStringLiteral("BETA_UNO")},
         "an underscore is no wildcard"},
        {BusquedaCliente::Contribuyente,
         "ACUARIO 50%",
         {QStringLiteral("ACUARIO 50% OFF")},
         "percent literal"},
        {BusquedaCliente::Contribuyente, "%", {}, "a percent sign alone matches nothing"},
        {BusquedaCliente::Contribuyente, "O'H", {QStringLiteral("O'HARA")}, "an apostrophe is plain text"},
        {BusquedaCliente::Contribuyente, "ñan", {QStringLiteral("ÑANDÚ")}, "Ñ and ñ are one letter"},
        {BusquedaCliente::Contribuyente,
         "",
         {QStringLiteral("ACME SA"), QStringLiteral("ACUARIO 50% OFF"), QStringLiteral("BETA_UNO"),
          QStringLiteral("BETAXUNO"), QStringLiteral("ÑANDÚ"), QStringLiteral("O'HARA")},
         "an empty text hides the customer without a name"},
        {BusquedaCliente::RFC, "AX", {QStringLiteral("BETAXUNO")}, "prefix of the RFC"},
        {BusquedaCliente::RFC, "SIN", {QString()}, "by RFC the customer without a name is found"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(nombres(buscaClientes(db(), c.campo, QString::fromUtf8(c.texto))), c.esperados) << c.por;
}

// The one look-up of the windows where a customer of the catalog is typed: the whole name or RFC,
// letter case and surrounding blanks aside; of two customers with one name the later one.
TEST_P(ClienteDbTest, aTypedNameOrRfcFindsItsCustomerOfTheCatalog)
{
    agrega(cliente(QStringLiteral("ACME SA"), QStringLiteral("ACM010101AAA")));
    agrega(cliente(QStringLiteral("ÑANDÚ"), QStringLiteral("NAN010101AAA")));
    // Two customers share this name and differ in RFC, so the RFC returned tells which was chosen:
    // DOB010101AAA, the one added second.
    agrega(cliente(QStringLiteral("DOBLE"), QStringLiteral("DOA010101AAA")));
    agrega(cliente(QStringLiteral("DOBLE"), QStringLiteral("DOB010101AAA")));
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES (?)"), {QStringLiteral("SIN010101AAA")})
            .ok());

    // Unlike the search above, the whole value has to match: "ACME" finds nothing although ACME SA
    // begins with it. An RFC look-up does not fall back to the name, and an empty name finds no
    // customer even though one is stored without a name.
    const struct {
        bool porNombre;
        const char *tecleado;
        const char *rfc; // nullptr: no customer
        const char *nombre;
    } casos[] = {
        {true, "ACME SA", "ACM010101AAA", "ACME SA"},
        {true, "  acme sa ", "ACM010101AAA", "ACME SA"},
        {true, "ñandú", "NAN010101AAA", "ÑANDÚ"},
        {true, "ACME", nullptr, nullptr},
        {true, "DOBLE", "DOB010101AAA", "DOBLE"},
        {false, "acm010101aaa", "ACM010101AAA", "ACME SA"},
        {false, "SIN010101AAA", "SIN010101AAA", ""},
        {false, "ACME SA", nullptr, nullptr},
        {true, "", nullptr, nullptr},
    };
    for (const auto &c : casos) {
        const auto r = masterdata::BuscaClienteCatalogo(db(), c.porNombre, QString::fromUtf8(c.tecleado));
        // Finding nobody is a success with an empty optional; an error is kept for a failed read.
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        // Fatal, because the lines below dereference the optional; this also checks that the cases
        // without an RFC found nobody.
        ASSERT_EQ(r->has_value(), c.rfc != nullptr) << c.tecleado;
        if (!c.rfc)
            continue;
        EXPECT_EQ((*r)->rfc, QString::fromUtf8(c.rfc)) << c.tecleado;
        EXPECT_EQ((*r)->nombre, QString::fromUtf8(c.nombre)) << c.tecleado;
    }

    // The two lists can't be paired by position: the nameless customer counts among the five RFCs
    // but not among the four names. A name held twice is listed twice, and the names come sorted,
    // with ÑANDÚ last although it was added second.
    const auto listas = masterdata::ListasCatalogoClientes(db());
    ASSERT_TRUE(listas.ok()) << listas.error().text().toStdString();
    EXPECT_EQ(listas->nombres, (QStringList{QStringLiteral("ACME SA"), QStringLiteral("DOBLE"),
                                            QStringLiteral("DOBLE"), QStringLiteral("ÑANDÚ")}))
        << "without the customer who has no name";
    EXPECT_EQ(listas->rfcs.size(), 5);
}

TEST_P(ClienteDbTest, editorListsComeFromTheCatalogs)
{
    auto vacias = masterdata::leeDescripcionesFormaPago(db());
    ASSERT_TRUE(vacias.ok());
    EXPECT_TRUE(vacias->isEmpty()) << "an empty catalog leaves the list empty";

    // Added as 03, 01, 99 so that order of insertion and order of code differ. Sorting by
    // description would show as well, since it would put "Por definir" before "Transferencia
    // electrónica de fondos".
    for (const auto &[c, d] : {std::pair{"03", "Transferencia electrónica de fondos"},
                               std::pair{"01", "Efectivo"}, std::pair{"99", "Por definir"}})
        ASSERT_TRUE(
            db().exec(QStringLiteral("INSERT INTO CAT_FORMAPAGO (C_FORMAPAGO, DESCRIPCION) VALUES (?, ?)"),
                      {QString::fromUtf8(c), QString::fromUtf8(d)})
                .ok());
    // Again the higher code goes in first, so the expected 601 before 616 proves an order by code.
    for (const auto &[c, d] :
         {std::pair{"616", "Sin obligaciones fiscales"}, std::pair{"601", "General de Ley Personas Morales"}})
        ASSERT_TRUE(
            db().exec(QStringLiteral(
                          "INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES (?, ?)"),
                      {QString::fromUtf8(c), QString::fromUtf8(d)})
                .ok());

    auto formas = masterdata::leeDescripcionesFormaPago(db());
    ASSERT_TRUE(formas.ok());
    // Codes and descriptions are gathered apart, to check that the code travels in its own field
    // and is not joined to the description, as it is in the regime list below.
    QStringList claves, nombres;
    for (const auto &f : std::as_const(*formas)) {
        claves << f.clave;
        nombres << f.nombre;
    }
    EXPECT_EQ(nombres,
              (QStringList{QStringLiteral("Efectivo"), QStringLiteral("Transferencia electrónica de fondos"),
                           QStringLiteral("Por definir")}))
        << "descriptions alone, in code order";
    EXPECT_EQ(claves, (QStringList{QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("99")}));
    auto regimenes = masterdata::leeRegimenesFiscales(db());
    ASSERT_TRUE(regimenes.ok());
    EXPECT_EQ(*regimenes, (QStringList{QStringLiteral("601 - General de Ley Personas Morales"),
                                       QStringLiteral("616 - Sin obligaciones fiscales")}));
}

TELORINA_DB_TEST_SUITE(ClienteDbTest);

} // namespace
