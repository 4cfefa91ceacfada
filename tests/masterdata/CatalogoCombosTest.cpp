// The combo fillers on real combo boxes: what they append, what they select and which signals the
// forms' handlers see.
#include "CatalogoFixture.h"

#include "masterdata/ui/CatalogoCombos.h"

#include <QComboBox>
#include <QSignalSpy>

namespace {

class CatalogoCombos : public catalogotest::CatalogoTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since it provides the database. A skip or a fatal
        // assertion in it only returns from its own SetUp, so both are asked for here before
        // anything is inserted.
        CatalogoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each use is tied to one regime, G03 to 601 and D01 to 612, so filtering by either side
        // leaves exactly one entry.
        for (const char *s :
             {"INSERT INTO CAT_MONEDA VALUES('USD','Dolar americano',2,500),('MXN','Peso Mexicano',2,500)",
              "INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES('MEX','México'),('ABW','Aruba')",
              "INSERT INTO CAT_METODOPAGO VALUES('PUE','Pago en una sola exhibición'),('PPD','Pago en "
              "parcialidades')",
              "INSERT INTO CAT_TIPODECOMPROBANTE VALUES('I','Ingreso',1,1),('P','Pago',0,0)",
              "INSERT INTO CAT_REGIMENFISCAL VALUES('601','General de Ley'),('612','Personas Físicas')",
              "INSERT INTO CAT_USOCFDI VALUES('G03','Gastos en general','601'),('D01','Honorarios "
              "médicos','612')",
              "INSERT INTO CAT_EXPORTACION VALUES('01','No aplica')"})
            ASSERT_TRUE(db().exec(QString::fromUtf8(s)).ok()) << s;
    }
    // The box has no parent and belongs to the caller; the tests put it straight into a
    // unique_ptr.
    static QComboBox *combo(bool editable = true)
    {
        auto *c = new QComboBox;
        c->setEditable(editable);
        return c;
    }
};
TELORINA_DB_TEST_SUITE(CatalogoCombos);

TEST_P(CatalogoCombos, fillingSelectsNothingUnlessTheFillerChooses)
{
    std::unique_ptr<QComboBox> metodo(combo()), moneda(combo(false)), exportacion(combo());
    QSignalSpy eleccionMetodo(metodo.get(), &QComboBox::currentIndexChanged);
    QSignalSpy eleccionMoneda(moneda.get(), &QComboBox::currentIndexChanged);
    // Qt selects the first item added to an empty box, which signals. The choice is undone and the
    // spy cleared, so what is counted below comes from the filler alone.
    metodo->addItem(QStringLiteral("vieja"));
    metodo->setCurrentIndex(-1);
    eleccionMetodo.clear();
    ASSERT_TRUE(masterdata::ui::LlenaMetodoPago(db(), metodo.get()).ok());
    // Two methods are in the catalog; a count of 3 would mean that "vieja" had survived. The
    // selection stays at -1 without a signal, although Qt by itself would choose the first entry
    // added to the emptied box.
    EXPECT_EQ(metodo->count(), 2) << "emptied first";
    EXPECT_EQ(metodo->currentIndex(), -1);
    EXPECT_EQ(eleccionMetodo.count(), 0);

    ASSERT_TRUE(masterdata::ui::LlenaMonedaP(db(), moneda.get()).ok());
    EXPECT_EQ(moneda->currentText(), QStringLiteral("MXN - Peso Mexicano")) << "the peso by its code";
    // Filling and then choosing the peso must reach the handler as one change, not as a first
    // automatic choice followed by the right one.
    EXPECT_EQ(eleccionMoneda.count(), 1) << "the form's choice handler runs once";

    ASSERT_TRUE(masterdata::ui::LlenaExportacion(db(), exportacion.get()).ok());
    EXPECT_EQ(exportacion->currentIndex(), 0);

    std::unique_ptr<QComboBox> residencia(combo()), pais(combo());
    ASSERT_TRUE(masterdata::ui::LlenaPaisResidenciaP(db(), pais.get(), residencia.get()).ok());
    EXPECT_EQ(pais->currentText(), QStringLiteral("México"));
    EXPECT_EQ(residencia->currentText(), QStringLiteral("México"));
}

TEST_P(CatalogoCombos, voucherTypeTextAndEntryInTheTypesOrder)
{
    std::unique_ptr<QComboBox> documento(combo(false)), tipo(combo());
    documento->addItems({QStringLiteral("Factura"), QStringLiteral("Recibo de Pago")});
    // Each record joins the shown text and the number of entries at that moment, such as "P -
    // Pago@1", which tells whether the text or the entry came first.
    QStringList vistos; // the entries the combo held each time its shown text changed
    QObject::connect(tipo.get(), &QComboBox::editTextChanged,
                     [&](const QString &t) { vistos << QStringLiteral("%1@%2").arg(t).arg(tipo->count()); });
    documento->setCurrentIndex(0);
    ASSERT_TRUE(masterdata::ui::AsignaTipoDeComprobanteP(db(), documento.get(), tipo.get()).ok());
    EXPECT_EQ(vistos, QStringList{QStringLiteral("I - Ingreso@0")}) << "Ingreso: text set before the entry";
    vistos.clear();
    documento->setCurrentIndex(1);
    ASSERT_TRUE(masterdata::ui::AsignaTipoDeComprobanteP(db(), documento.get(), tipo.get()).ok());
    // The box still held the Ingreso entry when this call began. A single record with a count of 1
    // shows that the old entry was gone before the new text appeared, and that emptying the box
    // showed no blank text in between.
    EXPECT_EQ(vistos, QStringList{QStringLiteral("P - Pago@1")}) << "Pago: entry first, then the text";
    EXPECT_EQ(tipo->count(), 1);

    ASSERT_TRUE(
        masterdata::ui::LlenaTipoDeComprobante(db(), QStringLiteral("Arrendamientos"), tipo.get()).ok());
    EXPECT_EQ(tipo->currentText(), QStringLiteral("I - Ingreso"));
    EXPECT_EQ(tipo->count(), 1);
}

TEST_P(CatalogoCombos, filtersRestoreTheSavedChoices)
{
    std::unique_ptr<QComboBox> uso(combo()), regimen(combo());
    // The saved regime comes first and the saved use second. They disagree on purpose: G03 is
    // allowed for 601 only, so filtering by 612 leaves it out of the list.
    const masterdata::SeleccionCatalogos guardada{QStringLiteral("612"), QStringLiteral("G03")};
    ASSERT_TRUE(masterdata::ui::FiltraUsoCFDIPorRegimen(db(), QStringLiteral("612"), guardada, uso.get(),
                                                        regimen.get())
                    .ok());
    EXPECT_EQ(uso->count(), 1);
    EXPECT_EQ(uso->itemText(0), QStringLiteral("D01 - Honorarios médicos"));
    EXPECT_EQ(uso->currentText(), QStringLiteral("G03 - Gastos en general")) << "shown although not listed";
    EXPECT_EQ(regimen->currentText(), QStringLiteral("612 - Personas Físicas"));

    // With nothing saved, only the narrowing is checked: the list of G03 names 601, so 612 is not
    // offered.
    ASSERT_TRUE(
        masterdata::ui::FiltraRegimenPorUsoCFDI(db(), QStringLiteral("G03"), {}, uso.get(), regimen.get())
            .ok());
    EXPECT_EQ(regimen->count(), 1);
    EXPECT_EQ(regimen->itemText(0), QStringLiteral("601 - General de Ley"));
}

TEST_P(CatalogoCombos, selectingByCodeTakesTheLastMatch)
{
    std::unique_ptr<QComboBox> c(combo());
    c->addItems({QStringLiteral("601 - General"), QStringLiteral("612 - Físicas"),
                 QStringLiteral("601 - Otra vez"), QStringLiteral("616")});
    c->setCurrentIndex(1);
    struct Caso {
        const char *clave;
        int seleccion;
    };
    // The cases share one box, so each starts from the selection the one before it left. "601"
    // goes from 1 to 2, past the equal entry at 0; the trailing blank is ignored; the empty text
    // and the unknown "999" leave the selection alone; "616" matches an entry that has no
    // description.
    const Caso casos[] = {{"601", 2}, {"601 ", 2}, {"", 2}, {"616", 3}, {"999", 3}};
    for (const auto &k : casos) {
        masterdata::ui::SeleccionaClaveCombo(QString::fromLatin1(k.clave), c.get());
        EXPECT_EQ(c->currentIndex(), k.seleccion) << k.clave;
    }
}

} // namespace
