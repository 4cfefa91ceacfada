// The complements' staging, reload and commit, each capture's rows apart from every other's,
// and the checks of their forms.

#include "complements/ImpLocales.h"
#include "complements/Notarios.h"
#include "complements/OtrosComplementos.h"
#include "platform/db/Db.h"
#include "shell/CalleNumeros.h"
#include "support/BaseEsquema.h"
#include "support/Literales.h"

using complements::CapturaNotarios;
using complements::DatosIEDU;
using complements::DatosSPConstruccion;
using complements::InmuebleCaptura;
using complements::Parte;

namespace {

using testsupport::d;

using testsupport::t;

// A key pairs an operator's login with the text of one capture. The queries below find a capture's
// staged rows by that second part, in the column CAPTURA.
const complements::ClaveCaptura kCaja1{QStringLiteral("CAJA1"), QStringLiteral("captura-1")};
// The same login on another workstation, and another operator.
const complements::ClaveCaptura kCaja1Otra{QStringLiteral("caja1"), QStringLiteral("captura-2")};
const complements::ClaveCaptura kCaja2{QStringLiteral("CAJA2"), QStringLiteral("captura-3")};

// Gives the database tests the catalog rows that the form checks look up, and builders of captures
// that pass those checks. A test takes a fresh copy, spoils one field and expects the refusal for
// that field, so a builder's text and its catalog row must be changed together.
class ComplementosTest : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone.
        // Without this test the inserts below would still run, with no database made ready for
        // them.
        if (IsSkipped() || HasFatalFailure())
            return;
        // JALISCO is left out on purpose of the tests: several cases use it as a state that the
        // catalog does not hold, so adding it here would turn their refusals into acceptances.
        for (const auto &[clave, desc] : {std::pair{"09", "CIUDAD DE MEXICO"}, std::pair{"15", "MEXICO"}})
            ejecuta(QStringLiteral("INSERT INTO CAT_ENTIDADESFEDERATIVAS (CLAVE, DESCRIPCION) VALUES (?, ?)"),
                    {t(clave), t(desc)});
        ejecuta(QStringLiteral(
            "INSERT INTO CAT_TIPOINMUEBLE (CLAVE, DESCRIPCION) VALUES ('03', 'Casa habitación')"));
        // Afganistán sorts before México, so a default country taken from the top of the list
        // would be the wrong one.
        for (const auto &[clave, desc] : {std::pair{"AFG", "Afganistán"}, std::pair{"MEX", "México"},
                                          std::pair{"USA", "Estados Unidos (los)"}})
            ejecuta(QStringLiteral("INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES (?, ?)"),
                    {t(clave), t(desc)});
    }

    // QVariant converts a null value, or a text that is no number, to 0.
    qint64 filas(const QString &sql, const QVariantList &params = {})
    {
        return valor(sql, params).toLongLong();
    }

    // The braces fill the fields by position, so a new field in the middle of the struct would
    // shift the texts after it. Type, state and country repeat the catalog texts letter for
    // letter, since the property check compares case and accents. The fields left empty are not
    // required.
    static InmuebleCaptura casa()
    {
        return {
            t("Casa habitación"), t("Insurgentes"),      t("100"),   {}, t("Roma"), {}, {}, t("Cuauhtémoc"),
            t("06700"),           t("CIUDAD DE MEXICO"), t("México")};
    }
    // The persons differ in name and RFC alone; surname, CURP and the last figure are the same for
    // all of them.
    static complements::PersonaCaptura persona(const char *nombre, const char *rfc)
    {
        return {t(nombre), t("PEREZ"), {}, t(rfc), t("PEPJ800101HDFRRN01"), d("50")};
    }
    // A capture that revisaNotarios accepts as it stands. The version is not set here and comes
    // from the struct's own default, which is why a test has to clear it to see it refused. The
    // second acquirer is valid only together with the co-ownership flag.
    static CapturaNotarios notarios()
    {
        CapturaNotarios c;
        c.inmuebles = {casa()};
        c.numInstNotarial = t("1234");
        c.fechaInstNotarial = QDate(2024, 3, 5);
        c.montoOperacion = d("1500000");
        c.subtotal = d("1000");
        c.iva = d("160");
        c.notario = {t("AAAA800101HDFLRN09"), t("12"), t("CIUDAD DE MEXICO"), {}};
        c.enajenantes.personas = {persona("JUAN", "PEPJ800101AB1")};
        c.adquirientes.copropiedad = true;
        c.adquirientes.personas = {persona("ANA", "PEPA800101AB1"), persona("LUIS", "PEPL800101AB1")};
        return c;
    }
    // The smallest set of fields used here that revisaSPConstruccion accepts, apart from the
    // state, which one case spells in lower case. The version again comes from the struct's
    // default.
    static DatosSPConstruccion obra()
    {
        DatosSPConstruccion s;
        s.numPerLicoAut = t("LIC-77");
        s.calle = t("JUAREZ");
        s.numExterior = t("3");
        s.municipio = t("TOLUCA");
        s.estado = t("MEXICO");
        s.codigoPostal = t("50000");
        return s;
    }
};
TELORINA_DB_TEST_SUITE(ComplementosTest);

} // namespace

TEST(ImpLocales, theRateGivesTheAmountOverTheSubtotal)
{
    struct Caso {
        const char *tasa, *subtotal, *importe;
    };
    // The amount is subtotal x rate / 100, rounded to two decimals: 1234.56 x 2.5 / 100 = 30.864
    // gives 30.86. The last case sits exactly on the half, 1.125, and must go up to 1.13; rounding
    // halves to the even digit would give 1.12.
    const Caso casos[] = {
        {"3", "1000", "30"}, {"2.5", "1234.56", "30.86"}, {"0", "1000", "0"}, {"1.125", "100", "1.13"}};
    for (const auto &c : casos)
        EXPECT_EQ(complements::importeDeTasa(d(c.tasa), d(c.subtotal)), d(c.importe))
            << c.tasa << " x " << c.subtotal;
}

TEST_P(ComplementosTest, localTaxesAreStagedWithTheirKindsTotalsAndReloadedWithoutZeroAmounts)
{
    // The flag is true for a transferred tax and false for a withheld one; the description, the
    // rate and the amount follow. The last tax has amount 0 to show that saving and reloading
    // treat it differently.
    const QList<complements::ImpLocal> lista = {{true, t("ISH"), d("3"), d("10")},
                                                {true, t("Cedular"), d("1.5"), d("5.5")},
                                                {false, t("Retención estatal"), d("0.123456"), d("2")},
                                                {true, t("Sin importe"), d("0"), d("0")}};
    ASSERT_TRUE(GuardaTempImpLocales(db(), kCaja1, t("1.0"), lista).ok());
    // A staged row repeats the total of its kind: 10 + 5.5 + 0 = 15.5 stands in the three
    // transferred rows, the one of amount 0 included. Series and folio stay blank and 0 while the
    // rows are staged, as the document's own are given at the commit.
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM TEMP_IMPLOCALES WHERE TOTALTRASLADADOS = 15.5 AND SERIE = '' AND "
                      "FOLIO = 0")),
              3);
    // The withheld row carries the total of its own kind and leaves the transferred description
    // empty. Its rate has to survive with six decimals, so a column of smaller scale would fail
    // here.
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM TEMP_IMPLOCALES WHERE TOTALRETENCIONES = 2 AND TASARETENCIONES = "
                      "0.123456 AND DESCTRASLADADOS = ''")),
              1);
    auto cargada = CargaTempImpLocales(db(), kCaja1);
    ASSERT_TRUE(cargada.ok());
    ASSERT_EQ(cargada->size(), 3) << "a tax of amount 0 is stored but not shown again";
    // The totals are added up again from the reloaded list. Leaving out the tax of amount 0 does
    // not change them, so they agree with the totals staged in the rows.
    const complements::TotalesLocales tot = totalesLocales(*cargada);
    EXPECT_EQ(tot.trasladados, d("15.5"));
    EXPECT_EQ(tot.retenidos, d("2"));

    // Saving again replaces the list; an empty list leaves nothing staged.
    ASSERT_TRUE(GuardaTempImpLocales(db(), kCaja1, t("1.0"), {lista.first()}).ok());
    EXPECT_EQ(CargaTempImpLocales(db(), kCaja1)->size(), 1);
    ASSERT_TRUE(GuardaTempImpLocales(db(), kCaja1, t("1.0"), {}).ok());
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM TEMP_IMPLOCALES")), 0);
}

TEST_P(ComplementosTest, eachCaptureStagesReloadsCommitsAndDeletesOnlyItsOwnRows)
{
    const QList<complements::ImpLocal> uno = {{true, t("ISH"), d("3"), d("30")}};
    const QList<complements::ImpLocal> otro = {{false, t("Estatal"), d("1"), d("10")},
                                               {true, t("Cedular"), d("2"), d("20")}};
    // Three captures are staged side by side with 1, 2 and 2 local taxes. Two of them belong to
    // one login, written in different letter case, so rows picked by operator alone would mix them
    // up.
    ASSERT_TRUE(GuardaTempImpLocales(db(), kCaja1, t("1.0"), uno).ok());
    ASSERT_TRUE(GuardaTempImpLocales(db(), kCaja1Otra, t("1.0"), otro).ok());
    ASSERT_TRUE(GuardaTempImpLocales(db(), kCaja2, t("1.0"), otro).ok());
    ASSERT_TRUE(GuardaTempSPConstruccion(db(), kCaja1, obra()).ok());
    ASSERT_TRUE(GuardaTempSPConstruccion(db(), kCaja2, obra()).ok());
    ASSERT_TRUE(GuardaTempNotarios(db(), kCaja2, notarios()).ok());

    EXPECT_EQ(CargaTempImpLocales(db(), kCaja1)->size(), 1)
        << "a second save of one capture never takes another's";
    EXPECT_EQ(CargaTempImpLocales(db(), kCaja1Otra)->size(), 2);
    // A capture with nothing staged loads as a success holding no value, not as an error.
    EXPECT_FALSE(CargaTempNotarios(db(), kCaja1)->has_value());

    // The commit copies what this capture has staged into the final tables, under the series and
    // folio given here. The last argument is the document's receiver, left empty because no
    // foreign trade complement is staged.
    ASSERT_TRUE(GuardaComplementos(db(), kCaja1, t("A"), 7, {}).ok());
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM IMPLOCALES WHERE SERIE = 'A' AND FOLIO = 7")), 1);
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM REGSPCONSTRUCCION WHERE SERIE = 'A' AND FOLIO = 7")), 1);
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM NOTARIOSPUBLICOS")), 0)
        << "another capture's notaries stay staged";
    // Counted without series or folio, so a row of another capture committed under any other
    // number would show up too.
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM IMPLOCALES")), 1);
    // 1 + 2 + 2 staged taxes are all still there after the commit.
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM TEMP_IMPLOCALES")), 5) << "the commit copies; the reset deletes";

    ASSERT_TRUE(BorraComplementos(db(), kCaja1).ok());
    // 5 - 1 = 4: the reset takes the one tax of this capture and leaves the two taxes of the same
    // operator's other capture.
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM TEMP_IMPLOCALES")), 4);
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM TEMP_REGSPCONSTRUCCION")), 1);
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM TEMP_NOTARIOSPUBLICOS")), 1);

    ASSERT_TRUE(GuardaComplementos(db(), kCaja2, t("B"), 1, {}).ok());
    // One notaries capture is spread over three of these tables: the deed itself, its properties
    // and its persons. A commit that forgot the detail tables would pass a check of the first
    // alone.
    for (const char *tabla :
         {"IMPLOCALES", "REGSPCONSTRUCCION", "NOTARIOSPUBLICOS", "DESCINMUEBLES", "ENAJENANTESYADQUIRIENTES"})
        EXPECT_GT(
            filas(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SERIE = 'B' AND FOLIO = 1").arg(t(tabla))), 0)
            << tabla;
    // The two taxes of this capture. The other capture still has two staged as well, and they
    // would make it 4 if the commit took them in.
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM IMPLOCALES WHERE SERIE = 'B'")), 2);

    // A form never linked to a capture stages nothing.
    EXPECT_FALSE(GuardaTempImpLocales(db(), {}, t("1.0"), uno).ok());
}

TEST_P(ComplementosTest, aCommitInsideAFailedSaveLeavesNoRow)
{
    ASSERT_TRUE(GuardaTempSPConstruccion(db(), kCaja1, obra()).ok());
    {
        // The commit of the complements must join the transaction its caller has opened. If it
        // committed by itself, the rollback below could not take the row back, and a document
        // whose save failed would leave its complement behind.
        platform::db::Transaction tx(db());
        ASSERT_TRUE(tx.begun().ok());
        ASSERT_TRUE(GuardaComplementos(db(), kCaja1, t("A"), 1, {}).ok());
        tx.rollback();
    }
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM REGSPCONSTRUCCION")), 0);
    // The staging was done before the transaction began, so the rollback does not reach it and the
    // operator can save again without filling in the form anew.
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM TEMP_REGSPCONSTRUCCION")), 1);
}

TEST(Notarios, onlyCoOwnershipAdmitsASecondPersonAndItCannotBeClearedWithTwo)
{
    for (Parte parte : {Parte::Enajenante, Parte::Adquiriente}) {
        const QString s = parte == Parte::Enajenante ? t("Enajenante") : t("Adquiriente");
        complements::ListaPersonas lista;
        // The functions return a refusal, or nothing when they accept, so EXPECT_FALSE here means
        // that the person was added.
        EXPECT_FALSE(
            agregaPersona(parte, lista, {t(" JUAN "), t("PEREZ"), {}, t("PEPJ800101AB1"), t("X"), {}}));
        EXPECT_EQ(lista.personas.first().nombre, t("JUAN")) << "texts are trimmed";
        const auto refusal =
            agregaPersona(parte, lista, {t("ANA"), t("PEREZ"), {}, t("PEPA800101AB1"), t("X"), {}});
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->mensaje,
                  t("No puede agregar más de un %1 si no está seleccionada la opción Copropiedad o "
                    "Sociedad Conyugal.")
                      .arg(s));
        EXPECT_EQ(refusal->titulo, t("Mensaje"));
        // A refused person must leave the list as it was; the caller has nothing to undo.
        EXPECT_EQ(lista.personas.size(), 1);
        // A change of the listed person is no second person.
        EXPECT_FALSE(
            agregaPersona(parte, lista, {t("PEDRO"), t("PEREZ"), {}, t("PEPJ800101AB1"), t("X"), {}}, 0));
        // The last argument, 0, is the place of the person to replace. With it the list keeps its
        // size, and the limit of one person without co-ownership does not apply.
        EXPECT_EQ(lista.personas.first().nombre, t("PEDRO"));

        // An accepted change is written into the list's own flag, and the next call reads it from
        // there to admit the second person.
        EXPECT_FALSE(cambiaCopropiedad(parte, lista, true));
        EXPECT_FALSE(agregaPersona(parte, lista, {t("ANA"), t("PEREZ"), {}, t("PEPA800101AB1"), t("X"), {}}));
        EXPECT_EQ(lista.personas.size(), 2);
        const auto noSeQuita = cambiaCopropiedad(parte, lista, false);
        ASSERT_TRUE(noSeQuita);
        EXPECT_EQ(noSeQuita->mensaje, t("Ya se ha ingresado más de un %1.").arg(s));
        // The refusal leaves the flag set. Cleared with two persons listed, the list would break
        // the very rule that agregaPersona keeps.
        EXPECT_TRUE(lista.copropiedad);
        lista.personas.removeLast();
        EXPECT_FALSE(cambiaCopropiedad(parte, lista, false));
        EXPECT_FALSE(lista.copropiedad);
    }
}

// A person's fields are checked in the order name, first surname, RFC, CURP, and the first one
// that fails gives the message. A case that aims at a later field must therefore fill the earlier
// ones properly.
TEST(Notarios, aPersonsChecksInOrder)
{
    struct Caso {
        Parte parte;
        const char *nombre, *apellido, *rfc, *curp;
        bool copropiedad, moral;
        const char *mensaje; // nullptr: accepted
    };
    const Parte E = Parte::Enajenante, A = Parte::Adquiriente;
    // The flags decide when surname and CURP may be missing. For an Enajenante both copropiedad
    // and moral must be set, as either one alone still asks for the surname; for an Adquiriente
    // moral is enough. An RFC of 12 characters passes for a legal entity and one of 13 for a
    // natural person, while 11 and 14 are refused. Blanks around it are trimmed, and a CURP of
    // blanks counts as empty.
    const Caso casos[] = {
        {E, "", "P", "PEPJ800101AB1", "C", false, false, "El campo Nombre Enajenante es requerido."},
        {E, "J", "", "PEPJ800101AB1", "C", false, false,
         "El campo Apellido Paterno Enajenante es requerido."},
        {E, "J", "", "PEPJ800101AB1", "C", false, true, "El campo Apellido Paterno Enajenante es requerido."},
        {E, "J", "", "PEPJ800101AB1", "C", true, false, "El campo Apellido Paterno Enajenante es requerido."},
        {E, "J", "", "PEP800101AB1", "", true, true, nullptr},
        {A, "J", "", "PEP800101AB1", "", false, true, nullptr},
        {A, "J", "P", "", "C", false, false, "El campo RFC Adquiriente es requerido."},
        {A, "J", "P", "PEP800101AB", "C", false, false, "El campo RFC Adquiriente no es correcto."},
        {A, "J", "P", "PEPJ800101AB12", "C", false, false, "El campo RFC Adquiriente no es correcto."},
        {A, "J", "P", " PEPJ800101AB1 ", "C", false, false, nullptr},
        {A, "J", "P", "PEPJ800101AB1", " ", false, false, "El campo CURP Adquiriente es requerido."},
        {E, "J", "P", "PEPJ800101AB1", "", true, false, "El campo CURP Enajenante es requerido."},
    };
    for (const auto &c : casos) {
        const auto r = revisaPersona(c.parte, {t(c.nombre), t(c.apellido), {}, t(c.rfc), t(c.curp), {}},
                                     c.copropiedad, c.moral);
        if (!c.mensaje) {
            EXPECT_FALSE(r) << c.nombre << c.rfc;
            continue;
        }
        EXPECT_TRUE(r);
        // EXPECT_TRUE lets the test go on after a failure. This guard keeps an empty optional from
        // being read, so that the remaining cases still run.
        if (r) {
            EXPECT_EQ(r->mensaje, t(c.mensaje));
        }
    }
}

TEST_P(ComplementosTest, aPropertysChecksTheCatalogsAndTheColumns)
{
    struct Caso {
        std::function<void(InmuebleCaptura &)> cambia;
        const char *control;
        const char *mensaje;
    };
    // Catalog texts are compared with case and accents: "Ciudad de Mexico" is not "CIUDAD DE
    // MEXICO", and "Mexico" is not "México", though blanks at the ends are forgiven. The postal
    // code has 21 characters, one more than its column takes, and is refused by the check before
    // the database could refuse it.
    const Caso casos[] = {
        {[](InmuebleCaptura &) {}, nullptr, nullptr},
        {[](InmuebleCaptura &i) { i.tipo = t(" "); }, "txtTipoInmueble",
         "El campo Tipo Inmueble es requerido."},
        {[](InmuebleCaptura &i) { i.codigoPostal.clear(); }, "txtCodigoPostal",
         "El campo Codigo Postal es requerido."},
        {[](InmuebleCaptura &i) { i.tipo = t("Casa"); }, "txtTipoInmueble",
         "El campo Tipo Inmueble no es válido."},
        {[](InmuebleCaptura &i) { i.estado = t("Ciudad de Mexico"); }, "txtEstado",
         "El campo Estado no es válido."},
        {[](InmuebleCaptura &i) { i.pais = t("Mexico"); }, "txtPais", "El campo Pais no es válido."},
        {[](InmuebleCaptura &i) { i.pais = t(" México "); }, nullptr, nullptr},
        {[](InmuebleCaptura &i) { i.codigoPostal = QString(21, QLatin1Char('1')); }, "txtCodigoPostal",
         "El campo CodigoPostal admite 20 caracteres como máximo."},
    };
    for (const auto &c : casos) {
        InmuebleCaptura i = casa();
        c.cambia(i);
        auto r = revisaInmueble(db(), i);
        // The answer has two layers. The outer one fails when the catalogs cannot be read; the
        // inner one holds the refusal and is empty when the property is accepted. Reading the
        // inner one is valid only after this assertion.
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        if (!c.mensaje) {
            EXPECT_FALSE(*r) << (*r ? r->value().mensaje.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(*r) << c.mensaje;
        EXPECT_EQ((*r)->campo, t(c.control));
        EXPECT_EQ((*r)->mensaje, t(c.mensaje));
    }
}

TEST_P(ComplementosTest, acceptingTheNotariesCapture)
{
    struct Caso {
        std::function<void(CapturaNotarios &)> cambia;
        const char *mensaje;
    };
    // Each case breaks one thing in an otherwise valid capture, and the last one breaks nothing,
    // which proves that the refusals come from the change. The instrument's number is kept as text
    // but must read as an integer, so "12A" fails; both lists need at least one entry; 301
    // characters are one over the column's 300.
    const Caso casos[] = {
        {[](CapturaNotarios &c) { c.version.clear(); }, "El campo Version es requerido."},
        {[](CapturaNotarios &c) { c.notario.curp = t(" "); }, "El campo CURP del Notario es requerido."},
        {[](CapturaNotarios &c) { c.notario.entidadFederativa = t("JALISCO"); },
         "El campo Entidad Federativa no es válido."},
        {[](CapturaNotarios &c) { c.numInstNotarial = t("12A"); },
         "El campo Num. Instrumento Notarial debe ser un número entero."},
        {[](CapturaNotarios &c) { c.inmuebles.clear(); }, "No se han insertado partidas de Inmuebles."},
        {[](CapturaNotarios &c) { c.adquirientes.personas.clear(); },
         "No se han insertado partidas de Adquirientes."},
        {[](CapturaNotarios &c) { c.notario.adscripcion = QString(301, QLatin1Char('x')); },
         "El campo Adscripcion admite 300 caracteres como máximo."},
        {[](CapturaNotarios &) {}, nullptr},
    };
    for (const auto &c : casos) {
        CapturaNotarios n = notarios();
        c.cambia(n);
        auto r = revisaNotarios(db(), n);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        if (!c.mensaje) {
            EXPECT_FALSE(*r);
            continue;
        }
        EXPECT_TRUE(*r);
        if (*r) {
            EXPECT_EQ((*r)->mensaje, t(c.mensaje));
        }
    }
}

TEST_P(ComplementosTest, notariesStagedUnderTheOperatorsNextFolioAndReloadedInPartidaOrder)
{
    // The operator's earlier folios 3 and 7 (older captures) give 8; another operator's do not count.
    for (const auto &[quien, folio] : {std::pair{"CAJA1", 3}, std::pair{"caja1", 7}, std::pair{"CAJA2", 20}})
        ejecuta(t("INSERT INTO TEMP_NOTARIOSPUBLICOS (FOLIO_TEMP, QUIEN, CAPTURA) VALUES (?, ?, 'vieja')"),
                {folio, t(quien)});
    // The next folio is the operator's highest plus one, with the login compared regardless of
    // case: 7 + 1 = 8. Comparing case would see just the 3 and give 4, and counting the other
    // operator's 20 would give 21.
    auto folio = GuardaTempNotarios(db(), kCaja1, notarios());
    ASSERT_TRUE(folio.ok()) << folio.error().text().toStdString();
    EXPECT_EQ(*folio, 8);
    // The value is read as a date with a time, so the time is dropped before comparing.
    EXPECT_EQ(
        valor(t("SELECT FECHAINSTNOTARIAL FROM TEMP_NOTARIOSPUBLICOS WHERE CAPTURA = ?"), {kCaja1.captura})
            .toDateTime()
            .date(),
        QDate(2024, 3, 5));
    // Descending order puts Enajenante before Adquiriente, and PARTIDA then orders the persons
    // within each side.
    auto personas = db().query(t("SELECT PARTIDA, ENAJENANTEOADQUIRIENTE FROM TEMP_ENAJENANTESYADQUIRIENTES "
                                 "WHERE CAPTURA = ? ORDER BY ENAJENANTEOADQUIRIENTE DESC, PARTIDA"),
                               {kCaja1.captura});
    ASSERT_TRUE(personas.ok());
    QStringList vistas;
    for (const auto &r : *personas)
        vistas << QStringLiteral("%1%2")
                      .arg(r.integer(t("PARTIDA")))
                      .arg(r.text(t("ENAJENANTEOADQUIRIENTE")).left(1));
    // The numbering starts again at 1 on each side: one Enajenante, then Adquirientes 1 and 2.
    EXPECT_EQ(vistas, (QStringList{t("1E"), t("1A"), t("2A")}));

    // Accepted again under the same folio: replaced, not doubled.
    CapturaNotarios otra = notarios();
    otra.inmuebles.append(casa());
    otra.inmuebles.last().calle = t("Reforma");
    // Passing the folio back keeps it for the changed capture. A failed save turns into 0 here and
    // shows up as a mismatch with 8.
    ASSERT_EQ(GuardaTempNotarios(db(), kCaja1, otra, *folio).valueOr(0), 8);
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM TEMP_NOTARIOSPUBLICOS WHERE CAPTURA = ?"), {kCaja1.captura}), 1);

    // Rows stored out of order come back in PARTIDA order.
    ejecuta(t("UPDATE TEMP_DESCINMUEBLES SET PARTIDA = 3 - PARTIDA WHERE CAPTURA = ?"), {kCaja1.captura});
    // 3 - PARTIDA has swapped 1 and 2, so Reforma, saved second, must now come first. A reload
    // that relied on the order of insertion would still give Insurgentes.
    auto cargada = CargaTempNotarios(db(), kCaja1);
    ASSERT_TRUE(cargada.ok() && cargada->has_value());
    EXPECT_EQ((*cargada)->inmuebles.at(0).calle, t("Reforma"));
    EXPECT_EQ((*cargada)->inmuebles.at(1).calle, t("Insurgentes"));
    EXPECT_EQ((*cargada)->adquirientes.personas.size(), 2);
    // The flag comes back for each side by itself: set for the two acquirers, clear for the single
    // Enajenante.
    EXPECT_TRUE((*cargada)->adquirientes.copropiedad);
    EXPECT_FALSE((*cargada)->enajenantes.copropiedad);
    EXPECT_EQ((*cargada)->notario.numNotaria, t("12"));
}

TEST_P(ComplementosTest, theNotarysOwnDataAndTheDefaultCountry)
{
    EXPECT_EQ(complements::paisPorOmision(db()).valueOr({}), t("México"))
        << "chosen by code, not by its place in the list";
    // With no notary stored yet the load succeeds and gives blank data, so a form can be opened
    // before the set-up has been done.
    auto vacio = complements::CargaNotarioDefault(db());
    ASSERT_TRUE(vacio.ok());
    EXPECT_TRUE(vacio->curp.isEmpty());
    const complements::DatosNotario n{t("AAAA800101HDFLRN09"), t("12"), t("CIUDAD DE MEXICO"), t("Toluca")};
    // The same data with a state missing from the catalog is refused, and the refusal names the
    // control to go back to.
    EXPECT_EQ(complements::revisaDatosNotario(db(), {n.curp, n.numNotaria, t("JALISCO"), {}})->value().campo,
              t("txtEntidadFederativa"));
    ASSERT_FALSE(revisaDatosNotario(db(), n).valueOr({}).has_value());
    ASSERT_TRUE(GuardaDatosNotario(db(), n).ok());
    // The second save must replace the first: the table keeps a single row, from which the default
    // notary is read.
    ASSERT_TRUE(GuardaDatosNotario(db(), n).ok());
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM DATOSNOTARIO")), 1);
    EXPECT_EQ(complements::CargaNotarioDefault(db())->adscripcion, t("Toluca"));
}

TEST_P(ComplementosTest, constructionServicesChecksInOrder)
{
    struct Caso {
        std::function<void(DatosSPConstruccion &)> cambia;
        const char *control;
        const char *mensaje;
    };
    // The state is compared here without regard to case, unlike in the property check: "mexico"
    // finds "MEXICO". A missing state and an unknown one have messages of their own, and a street
    // of blanks counts as missing. The inner number has 31 characters against a limit of 30.
    const Caso casos[] = {
        {[](DatosSPConstruccion &s) { s.version.clear(); }, "txtVersion", "El campo Version es requerido"},
        {[](DatosSPConstruccion &s) { s.calle = t("  "); }, "txtImbDireccion",
         "El campo ImbDireccion es requerido"},
        {[](DatosSPConstruccion &s) { s.estado.clear(); }, "TxtImbEstado", "El Estado es requerido."},
        {[](DatosSPConstruccion &s) { s.estado = t("JALISCO"); }, "TxtImbEstado", "El Estado no es válido."},
        {[](DatosSPConstruccion &s) { s.codigoPostal.clear(); }, "TxtImbCodigoPostal",
         "El campo ImbCodigoPostal es requerido"},
        {[](DatosSPConstruccion &s) { s.numInterior = QString(31, QLatin1Char('A')); }, "TxtImbNumInt",
         "El campo ImbNumInt admite 30 caracteres como máximo."},
        {[](DatosSPConstruccion &s) { s.estado = t("mexico"); }, nullptr, nullptr},
    };
    for (const auto &c : casos) {
        DatosSPConstruccion s = obra();
        c.cambia(s);
        auto r = revisaSPConstruccion(db(), s);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        if (!c.mensaje) {
            EXPECT_FALSE(*r);
            continue;
        }
        ASSERT_TRUE(*r) << c.mensaje;
        EXPECT_EQ((*r)->campo, t(c.control));
        EXPECT_EQ((*r)->mensaje, t(c.mensaje));
    }
    // Saved twice to show that a capture keeps one row of this complement, the later save
    // replacing the earlier one.
    ASSERT_TRUE(GuardaTempSPConstruccion(db(), kCaja1, obra()).ok());
    ASSERT_TRUE(GuardaTempSPConstruccion(db(), kCaja1, obra()).ok());
    auto cargada = CargaTempSPConstruccion(db(), kCaja1);
    ASSERT_TRUE(cargada.ok() && cargada->has_value());
    EXPECT_EQ((*cargada)->numPerLicoAut, t("LIC-77"));
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM TEMP_REGSPCONSTRUCCION")), 1);
}

TEST(ComplementosElectoral, theSchemasRules)
{
    // An entity with its key alone, without scope. That is right for an ordinary process and wrong
    // for a campaign, so the same value serves accepted and refused cases.
    const complements::EntidadINE ags{t("AGU"), {}, {}};
    struct Caso {
        complements::DatosINE datos;
        const char *control; // nullptr: accepted
    };
    // An ordinary process needs a committee, while a pre-campaign that names one is refused. The
    // national executive committee takes no entities and may carry an accounting id, where six
    // digits pass and seven do not. The state committees need an entity with a known key and, in
    // an ordinary process, without a scope; a campaign's entities need one. "Elección" is no type
    // of process at all.
    const Caso casos[] = {
        {{t("Ordinario"), t("Ejecutivo Estatal"), {}, {ags}}, nullptr},
        {{t("Ordinario"), t("Ejecutivo Nacional"), t("123456"), {}}, nullptr},
        {{t("Campaña"), {}, {}, {{t("JAL"), t("Local"), t("12")}}}, nullptr},
        {{t("Elección"), {}, {}, {ags}}, "cmbTipoProceso"},
        {{t("Ordinario"), {}, {}, {ags}}, "cmbTipoComite"},
        {{t("Precampaña"), t("Ejecutivo Estatal"), {}, {{t("JAL"), t("Local"), {}}}}, "cmbTipoComite"},
        {{t("Ordinario"), t("Ejecutivo Nacional"), {}, {ags}}, "grdEntidades"},
        {{t("Ordinario"), t("Directivo Estatal"), {}, {}}, "cmbClaveEntidad"},
        {{t("Ordinario"), t("Ejecutivo Estatal"), {}, {{t("XXX"), {}, {}}}}, "cmbClaveEntidad"},
        {{t("Ordinario"), t("Ejecutivo Estatal"), {}, {{t("AGU"), t("Local"), {}}}}, "cmbAmbito"},
        {{t("Campaña"), {}, {}, {ags}}, "cmbAmbito"},
        {{t("Ordinario"), t("Ejecutivo Nacional"), t("1234567"), {}}, "txtIdContabilidad"},
    };
    for (const auto &c : casos) {
        const auto r = revisaINE(c.datos);
        if (!c.control) {
            EXPECT_FALSE(r) << c.datos.tipoProceso.toStdString() << " "
                            << (r ? r->mensaje.toStdString() : "");
            continue;
        }
        EXPECT_TRUE(r) << c.control;
        if (r) {
            // The control is compared, and not the text, because it tells which of the rules
            // refused; the message is printed to help when another one did.
            EXPECT_EQ(r->campo, t(c.control)) << r->mensaje.toStdString();
        }
    }
}

TEST_P(ComplementosTest, educationAndElectoralStageAndReload)
{
    struct Caso {
        std::function<void(DatosIEDU &)> cambia;
        const char *control;
    };
    // The short CURP has 10 characters where the full one has 18, and "LODA8001" is too short for
    // an RFC. An empty rfcPago is accepted, as the unchanged first case shows, so it is checked
    // only when filled in.
    const Caso casos[] = {{[](DatosIEDU &) {}, nullptr},
                          {[](DatosIEDU &i) { i.nombreAlumno.clear(); }, "txtNombreAlumno"},
                          {[](DatosIEDU &i) { i.curp = t("LODM100101"); }, "txtCURP"},
                          {[](DatosIEDU &i) { i.nivelEducativo = t("Universidad"); }, "cmbNivelEducativo"},
                          {[](DatosIEDU &i) { i.rfcPago = t("LODA8001"); }, "txtRFCPago"}};
    const DatosIEDU alumno{t("1.0"),      t("MARIA LOPEZ"), t("LODM100101MDFPZR09"),
                           t("Primaria"), t("RVOE-1"),      {}};
    for (const auto &c : casos) {
        DatosIEDU i = alumno;
        c.cambia(i);
        auto r = revisaIEDU(db(), i);
        ASSERT_TRUE(r.ok());
        if (!c.control) {
            EXPECT_FALSE(*r);
            continue;
        }
        EXPECT_TRUE(*r);
        if (*r) {
            EXPECT_EQ((*r)->campo, t(c.control));
        }
    }
    ASSERT_TRUE(GuardaTempIEDU(db(), kCaja1, alumno).ok());
    EXPECT_EQ(CargaTempIEDU(db(), kCaja1)->value().nivelEducativo, t("Primaria"));

    const complements::DatosINE nacional{t("Ordinario"), t("Ejecutivo Nacional"), t("123"), {}};
    ASSERT_TRUE(GuardaTempINE(db(), kCaja1, nacional).ok());
    auto ine = CargaTempINE(db(), kCaja1);
    ASSERT_TRUE(ine.ok() && ine->has_value());
    EXPECT_EQ((*ine)->idContabilidad, t("123"));
    EXPECT_TRUE((*ine)->entidades.isEmpty()) << "the national committee's one row carries no entity";
    const complements::DatosINE campana{
        t("Campaña"), {}, {}, {{t("JAL"), t("Local"), t("1")}, {t("AGU"), t("Federal"), {}}}};
    // Staged over the national data of the same capture. The reload must give the two entities of
    // the campaign, in the order they were entered.
    ASSERT_TRUE(GuardaTempINE(db(), kCaja1, campana).ok());
    ine = CargaTempINE(db(), kCaja1);
    ASSERT_EQ((*ine)->entidades.size(), 2);
    EXPECT_EQ((*ine)->entidades.at(1).claveEntidad, t("AGU"));
}

TEST_P(ComplementosTest, foreignTradeTakesTheReceiverFromTheDocumentAtTheSave)
{
    // The issuer is read from this table, so any row already there is removed to leave the one
    // inserted next as the sole source.
    ejecuta(t("DELETE FROM VARSIS"));
    ejecuta(t("INSERT INTO VARSIS (RFC, CURP, DIRECCION, ESTADO, PAIS, CP) VALUES ('PEPJ800101AB1', "
              "'PEPJ800101HDFRRN01', 'Av. Reforma', 'CIUDAD DE MEXICO', 'MEXICO', '06600')"));
    // The issuer's address is checked against the catalogs' states and postal codes.
    ejecuta(t("INSERT INTO CAT_ESTADOS (C_ESTADO, C_PAIS, C_DESCRIPCION) VALUES ('CMX', 'MEX', 'Ciudad de "
              "México')"));
    ejecuta(t("INSERT INTO CAT_CODIGOPOSTAL (C_CODIGOPOSTAL, C_ESTADO) VALUES ('06600', 'CMX')"));
    auto emisor = complements::emisorCE(db());
    ASSERT_TRUE(emisor.ok());
    complements::DatosCE ce;
    ce.encabezado = *emisor;
    // The header is a list of pairs of column and value. The form's own fields are appended to the
    // issuer's, and valor finds them by column name.
    ce.encabezado += {{t("VERSION"), t("2.0")},
                      {t("CLAVEDEPEDIMENTO"), t("A1")},
                      {t("INCOTERM"), t("FOB")},
                      {t("CERTIFICADOORIGEN"), t("0")}};
    EXPECT_EQ(ce.valor(t("ECURP")), t("PEPJ800101HDFRRN01")) << "a natural person exports under its CURP";
    // Foreign trade 2.0 requires the customs key and the certificate of origin.
    const struct {
        const char *columna;
        const char *campo;
    } requeridos[] = {{"CLAVEDEPEDIMENTO", "txtClaveDePedimento"},
                      {"CERTIFICADOORIGEN", "cmbCertificadoOrigen"},
                      {"INCOTERM", "txtIncoterm"}};
    for (const auto &r : requeridos) {
        SCOPED_TRACE(r.columna);
        // Each round works on a copy with one pair taken out, so the complete header stays ready
        // for the checks that follow.
        complements::DatosCE sin = ce;
        sin.encabezado.removeIf([&r](const auto &c) { return c.first == QLatin1String(r.columna); });
        const auto revision = revisaCE(db(), sin);
        ASSERT_TRUE(revision.ok() && revision->has_value());
        EXPECT_EQ(revision->value().campo, QString::fromLatin1(r.campo));
    }
    // From here on the capture is completed step by step, and each refusal names the next thing
    // missing: first the exchange rate, then the goods, then the descriptions, and the total in
    // the end.
    EXPECT_EQ(revisaCE(db(), ce)->value().campo, t("TDBNcambio"));
    ce.tipoCambioUSD = d("17.5");
    // 1000 pesos / 17.5 = 57.142..., which is 57.14 dollars, the same figure as the value of the
    // one merchandise added below.
    ce.totalUSD = d("57.14");
    EXPECT_EQ(revisaCE(db(), ce)->value().campo, t("txtNoIdentificacion"));
    ce.mercancias = {{t("RENTA-01"), t("8471300101"), d("1"), t("06"), d("57.14"), d("57.14")}};
    ce.descripciones = {{t("OTRA"), t("ACME"), {}, {}, {}}};
    // A description belongs to a merchandise through its identification number. "OTRA" matches
    // none of the goods listed, so it is refused until it is given the number of the one that
    // exists.
    EXPECT_EQ(revisaCE(db(), ce)->value().campo, t("txtNoIdentificacionDesc"));
    ce.descripciones.first().noIdentificacion = t("RENTA-01");
    // Total USD is the sum of the goods' dollars: the subtotal in pesos is not.
    ce.totalUSD = d("1000");
    ASSERT_TRUE(revisaCE(db(), ce)->has_value());
    EXPECT_EQ(revisaCE(db(), ce)->value().campo, t("TDBNTUSD"));
    EXPECT_EQ(revisaCE(db(), ce)->value().mensaje,
              t("El Total USD (1000) no es la suma del Valor Dólares de las mercancías (57.14)."));
    ce.totalUSD = d("57.14");
    ASSERT_FALSE(revisaCE(db(), ce)->has_value());

    // The receiver is not part of what is staged. It is handed over with the document's own data
    // at the commit, so a receiver changed after this form was accepted still comes out right.
    ASSERT_TRUE(GuardaTempCE(db(), kCaja1, ce).ok());
    auto cargado = CargaTempCE(db(), kCaja1);
    ASSERT_TRUE(cargado.ok() && cargado->has_value());
    EXPECT_EQ((*cargado)->valor(t("INCOTERM")), t("FOB"));
    EXPECT_EQ((*cargado)->tipoCambioUSD, d("17.5"));
    EXPECT_EQ((*cargado)->mercancias.size(), 1);
    EXPECT_EQ((*cargado)->descripciones.first().marca, t("ACME"));

    // A street kept with its number joined in, as the set-up joins them: the complement takes each
    // apart.
    const complements::ReceptorCaptura receptor{t("123456789"),
                                                shell::ComponeCalle(t("Main St"), t("100"), QString()),
                                                t("Downtown"),
                                                {},
                                                t("Austin"),
                                                t("Tex"),
                                                t("Estados Unidos (los)"),
                                                t("73301")};
    ASSERT_TRUE(GuardaComplementos(db(), kCaja1, t("A"), 3, receptor).ok());
    // The joined text is taken apart again: the street goes to its own column without the number,
    // and the 100 to the next one.
    EXPECT_EQ(valor(t("SELECT RCALLE FROM COMERCIOEXTERIOR WHERE SERIE = 'A' AND FOLIO = 3")).toString(),
              t("Main St"));
    EXPECT_EQ(
        valor(t("SELECT RNUMEROEXTERIOR FROM COMERCIOEXTERIOR WHERE SERIE = 'A' AND FOLIO = 3")).toString(),
        t("100"));
    // The goods and their descriptions live in tables of their own and must reach the same folio
    // as the header.
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM COMERCIOEXTERIORMERCANCIA WHERE FOLIO = 3")), 1);
    EXPECT_EQ(filas(t("SELECT COUNT(*) FROM DESCRIPCIONESESPECIFICAS WHERE FOLIO = 3")), 1);
}
