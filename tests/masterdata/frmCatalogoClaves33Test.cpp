// The key search dialog through its real widgets, handing keys to an opener's text boxes.
#include "CatalogoFixture.h"

#include "masterdata/ui/frmCatalogoClaves33.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"
#include "support/ContextoForma.h"
#include "support/TextoCortado.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

using masterdata::ui::frmCatalogoClaves33;

namespace {

// Gives each test three product keys, three unit keys, an opener whose two text boxes hold
// "previa", and one dialog not yet shown. Tests call abre to show it on a catalog, teclea to
// search and clic to close it, then read the boxes through caja. The dialog keeps a reference to
// the station's context and a plain pointer to the opener, so both must outlive it.
class FormaClaves : public catalogotest::CatalogoTest {
protected:
    void SetUp() override
    {
        CatalogoTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it is checked
        // again here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // "arrend" occurs inside the second name and, with a capital, at the start of the third,
        // but not in the first.
        ASSERT_TRUE(
            db().exec(QStringLiteral(
                          "INSERT INTO CAT_CLAVEPRODSERV VALUES('01010101','No existe en el catálogo'),"
                          "('80131500','Alquiler y arrendamiento'),('80131502','Arrendamiento de locales')"))
                .ok());
        ASSERT_TRUE(
            db().exec(QStringLiteral(
                          "INSERT INTO CAT_CLAVEUNIDAD VALUES('H87','Pieza'),('E48','Unidad de servicio'),"
                          "('ACT','Actividad')"))
                .ok());
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QString());
        // ajustes and contexto only borrow; estacion owns both objects.
        ajustes = estacion->settings.get();
        contexto = estacion->ctx.get();
        ASSERT_TRUE(contexto->cnSistema);
        abridor = std::make_unique<QWidget>();
        // The starting text "previa" tells a box left alone from one that was emptied.
        for (const char *n : {"txtClaveProdServ", "txtClaveUnidad"}) {
            auto *caja = new QLineEdit(abridor.get());
            caja->setObjectName(QString::fromLatin1(n));
            caja->setText(QStringLiteral("previa"));
        }
        dialogo = std::make_unique<frmCatalogoClaves33>(*contexto);
    }
    void TearDown() override
    {
        // The dialog was built on the context that estacion owns, so it goes before estacion does.
        dialogo.reset();
        contexto = nullptr;
        estacion.reset();
        CatalogoTest::TearDown();
    }
    void abre(const char *catalogo)
    {
        // Catalog and opener are set before show, because the tests read the rows as soon as the
        // dialog is open.
        dialogo->CATALOGO = QString::fromLatin1(catalogo);
        dialogo->FORMULARIO = abridor.get();
        dialogo->show();
    }
    QStringList claves()
    {
        auto *grid = dialogo->findChild<QTableView *>(QStringLiteral("DataGrid1"));
        QStringList out;
        // Reads the key column in the order the grid shows it, so an index in this list is also a
        // grid row.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 0).data().toString();
        return out;
    }
    QLineEdit *caja(const char *n) { return abridor->findChild<QLineEdit *>(QString::fromLatin1(n)); }
    QLineEdit *texto() { return dialogo->findChild<QLineEdit *>(QStringLiteral("Text1")); }
    // Types as the operator does; the search runs once the typing pauses.
    void teclea(const QString &t)
    {
        QTest::keyClicks(texto(), t);
        EXPECT_TRUE(dialogo->busquedaPendiente()) << "the search waits for a pause";
        // qWaitFor keeps the event loop running, which lets the delayed search start; after two
        // seconds without it the test fails.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogo->busquedaPendiente(); }, 2000));
    }
    void clic(const char *n)
    {
        QTest::mouseClick(dialogo->findChild<QPushButton *>(QString::fromLatin1(n)), Qt::LeftButton);
    }

    std::unique_ptr<testsupport::ContextoForma> estacion;
    platform::settings::Settings *ajustes = nullptr;
    shell::Contexto *contexto = nullptr;
    std::unique_ptr<QWidget> abridor;
    std::unique_ptr<frmCatalogoClaves33> dialogo;
};
TELORINA_DB_TEST_SUITE(FormaClaves);

TEST_P(FormaClaves, searchesAsTheOperatorTypesAndHandsTheKeyBack)
{
    abre("ClaveProdServ");
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Catálogo de Claves"));
    EXPECT_EQ(dialogo->findChild<QComboBox *>(QStringLiteral("cmbBuscarPor"))->currentText(),
              QStringLiteral("Buscar por Descripción"));
    EXPECT_EQ(claves().size(), 3) << "opens on the whole catalog";
    auto *grid = dialogo->findChild<QTableView *>(QStringLiteral("DataGrid1"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descripción"));

    teclea(QStringLiteral("arrend"));
    QStringList encontradas = claves();
    // Only the set of keys matters here, so the order in which the database returns them is taken
    // out.
    encontradas.sort();
    EXPECT_EQ(encontradas, (QStringList{QStringLiteral("80131500"), QStringLiteral("80131502")}));

    // Aceptar without a click hands back the first row; after a click, the clicked one.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    const QString elegida = claves().at(1);
    clic("cmdAceptar");
    EXPECT_EQ(caja("txtClaveProdServ")->text(), elegida);
    EXPECT_EQ(caja("txtClaveUnidad")->text(), QStringLiteral("previa"));
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_P(FormaClaves, unitsByKeyOrNameAndNothingHandedBackWithoutRows)
{
    abre("claveunidad");
    // The same dialog object is closed and shown again below, so this pointer stays good
    // throughout.
    auto *por = dialogo->findChild<QComboBox *>(QStringLiteral("cmbBuscarPor"));
    // No unit key or name contains an X, so the grid is empty whichever way the search goes.
    teclea(QStringLiteral("X"));
    EXPECT_TRUE(claves().isEmpty());
    clic("cmdAceptar");
    EXPECT_EQ(caja("txtClaveUnidad")->text(), QStringLiteral("previa"))
        << "an empty result hands nothing back";
    EXPECT_FALSE(dialogo->isVisible());

    abre("ClaveUnidad");
    EXPECT_TRUE(texto()->text().isEmpty()) << "closing unloaded the dialog";
    EXPECT_EQ(claves().size(), 3);
    por->setCurrentIndex(0); // "Buscar por Clave"
    // No unit name contains an h, so H87 can only be found by its key, and without regard to
    // letter case.
    teclea(QStringLiteral("h"));
    EXPECT_EQ(claves(), QStringList{QStringLiteral("H87")});
    // This differs from the list's own entry in letter case alone, and is still not taken as the
    // description search.
    por->setEditText(QStringLiteral("buscar por descripción")); // any other text searches by key
    // The "h" typed before is still in the box; without clearing it the search would be for "hE".
    texto()->clear();
    teclea(QStringLiteral("E"));
    // A search by name would also have brought H87, since "Pieza" contains an e.
    EXPECT_EQ(claves(), QStringList{QStringLiteral("E48")});
    clic("cmdCerrar");
    EXPECT_EQ(caja("txtClaveUnidad")->text(), QStringLiteral("previa")) << "Cerrar never touches the opener";
}

// The dialog on each catalog, whole rows of the product keys shown.
TEST_P(FormaClaves, opensOnEachCatalogWithItsTextUncut)
{
    for (const char *catalogo : {"ClaveProdServ", "ClaveUnidad"}) {
        abre(catalogo);
        EXPECT_TRUE(testsupport::muestraSinCortes(dialogo.get(), QStringLiteral("frmCatalogoClaves33-") +
                                                                     dialogo->CATALOGO));
        // Hidden between rounds so that the next show is a real opening; show on a visible window
        // would not load the other catalog.
        dialogo->hide();
    }
}

} // namespace
