// The import form through its real widgets, offscreen; every box goes to the recording sink.
#include "CatalogoFixture.h"

#include "masterdata/ui/frmImportaCatalogos40.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"
#include "support/AvanceQueDetiene.h"
#include "support/ContextoForma.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/QTest>

using catalogotest::tamanosPrueba;
using catalogotest::textos;
using masterdata::ui::frmImportaCatalogos40;

namespace {

// Puts the import form on screen over a test database, with a recording sink in place of message
// boxes. A test writes a workbook, puts its path in the form, clicks a button by object name and
// then compares the recorded boxes and the table rows. Tests about progress, file choice or the
// browser put their own functions in the form's hooks before clicking.
class FormaImportaCatalogos : public catalogotest::CatalogoTest {
protected:
    void SetUp() override
    {
        CatalogoTest::SetUp();
        // Returning from the base's SetUp does not end this one, so its skip or failure has to be
        // looked at here.
        if (IsSkipped() || HasFatalFailure())
            return;
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QStringLiteral("ADMIN"));
        ajustes = estacion->settings.get();
        contexto = estacion->ctx.get();
        ASSERT_TRUE(contexto->cnSistema);
        forma = std::make_unique<frmImportaCatalogos40>(*contexto);
        // Shown for every test: a child of a hidden window is never visible, so checks that the
        // progress bar is hidden would otherwise prove nothing.
        forma->show();
    }
    void TearDown() override
    {
        // The form was built on the context inside estacion and has to be destroyed first.
        forma.reset();
        contexto = nullptr;
        estacion.reset();
        CatalogoTest::TearDown();
    }
    template <typename T> T *control(const char *nombre)
    {
        auto *c = forma->findChild<T *>(QString::fromLatin1(nombre));
        // A wrong name is reported with the name itself, but the test goes on and the caller
        // receives null.
        EXPECT_TRUE(c) << nombre;
        return c;
    }
    void clic(const char *boton) { QTest::mouseClick(control<QPushButton>(boton), Qt::LeftButton); }
    // Joins title and text of each box, so one comparison with a list checks the wording, the
    // number of boxes and their order.
    QStringList textosCajas() const
    {
        QStringList out;
        for (const auto &m : sink.messages)
            out << m.title + QStringLiteral(": ") + m.text;
        return out;
    }

    std::unique_ptr<testsupport::ContextoForma> estacion;
    platform::settings::Settings *ajustes = nullptr;
    shell::Contexto *contexto = nullptr;
    std::unique_ptr<frmImportaCatalogos40> forma;
};
TELORINA_DB_TEST_SUITE(FormaImportaCatalogos);

TEST_P(FormaImportaCatalogos, opensWithTheListInItsOwnOrder)
{
    EXPECT_EQ(forma->windowTitle(), QStringLiteral("Importar Catálogos CFDI 4.0"));
    auto *lista = control<QComboBox>("cmbCatalogos40");
    ASSERT_EQ(lista->count(), 34);
    // Sorting without regard to case would put Impuesto before INCOTERM, as m comes before n; the
    // list must keep the order it is given.
    EXPECT_EQ(lista->itemText(11), QStringLiteral("INCOTERM"));
    EXPECT_EQ(lista->itemText(12), QStringLiteral("Impuesto"));
    // No catalog is chosen at the start, so an import cannot run on one the user did not pick.
    EXPECT_EQ(lista->currentText(), QString());
    EXPECT_FALSE(control<QCheckBox>("chkTodos")->isChecked());
    EXPECT_FALSE(control<QProgressBar>("PBStatus")->isVisible());
}

TEST_P(FormaImportaCatalogos, missingPathOrCatalogIsAskedFor)
{
    auto *ruta = control<QLineEdit>("txtArchivoExcel");
    // The path is required both for one catalog and for all of them, with the same message.
    for (const bool todos : {false, true}) {
        // Boxes pile up in the sink, and the comparison below is with the whole list, so each
        // round starts empty.
        sink.messages.clear();
        control<QCheckBox>("chkTodos")->setChecked(todos);
        ruta->setText(QStringLiteral("   "));
        clic("cmdImportar");
        EXPECT_EQ(textosCajas(), QStringList{QStringLiteral(
                                     "Importación de Datos: Se debe especificar el nombre del Archivo.")});
        EXPECT_EQ(ruta->text(), QString()) << "a path of blanks is emptied";
    }
    control<QCheckBox>("chkTodos")->setChecked(false);
    sink.messages.clear();
    // The test creates no such file: the missing catalog must be reported before the workbook is
    // opened.
    ruta->setText(QStringLiteral("/tmp/plantilla.xlsx"));
    clic("cmdImportar");
    EXPECT_EQ(textosCajas(), QStringList{QStringLiteral(
                                 "Importación de Datos: Se debe especificar el Catálogo a importar.")});
}

TEST_P(FormaImportaCatalogos, oneCatalogChosenOrTyped)
{
    const QString ruta = libro(QStringLiteral("Plantilla"), plantilla(tamanosPrueba()), false);
    // Two blanks before the path and one after it; the import succeeds only if they are trimmed.
    control<QLineEdit>("txtArchivoExcel")->setText(QStringLiteral("  ") + ruta + QStringLiteral(" "));
    auto *lista = control<QComboBox>("cmbCatalogos40");
    lista->setCurrentIndex(lista->findText(QStringLiteral("Aduana")));
    clic("cmdImportar");
    EXPECT_EQ(textosCajas(), QStringList{QStringLiteral("TELORIN: Catálogo Importado Exitosamente.")});
    // The table takes all six Aduana rows of the test workbook.
    EXPECT_EQ(cuenta(QStringLiteral("CAT_ADUANA")), 6);

    // Typed names are matched with the list, letter case included, before anything is read.
    for (const char *tecleado : {"aduana", "Moneda; DROP TABLE CAT_MONEDA"}) {
        sink.messages.clear();
        // Empties the editor of the earlier choice, as the keys would otherwise be added to that
        // text.
        lista->lineEdit()->clear();
        QTest::keyClicks(lista->lineEdit(), QString::fromLatin1(tecleado));
        clic("cmdImportar");
        EXPECT_EQ(textosCajas(),
                  QStringList{QStringLiteral("TELORIN: No se pudo realizar la importación del Catálogo.")})
            << tecleado;
    }
    // The count also shows that CAT_MONEDA still exists, so the typed SQL was not run.
    EXPECT_EQ(cuenta(QStringLiteral("CAT_MONEDA")), 0);
}

TEST_P(FormaImportaCatalogos, importAllRunsTheListWithProgressAndSummary)
{
    const QString ruta = libro(QStringLiteral("Plantilla"), plantilla(tamanosPrueba()), true);
    control<QLineEdit>("txtArchivoExcel")->setText(ruta);
    control<QCheckBox>("chkTodos")->setChecked(true);
    auto *barra = control<QProgressBar>("PBStatus");
    QList<int> avance;
    // Collects each value as it is signalled, since the bar is hidden again by the time the click
    // returns. Zero and below are resets, not finished catalogs.
    QObject::connect(barra, &QProgressBar::valueChanged, [&](int v) {
        if (v > 0)
            avance << v;
    });
    clic("cmdImportar");
    // One step for each of the 34 catalogs, from 1 to 34, with none skipped or repeated.
    QList<int> esperado;
    for (int i = 1; i <= 34; ++i)
        esperado << i;
    EXPECT_EQ(avance, esperado);
    EXPECT_EQ(barra->maximum(), 34);
    EXPECT_FALSE(barra->isVisible());
    // The combo follows the catalog being imported and is left on the last of the list.
    EXPECT_EQ(control<QComboBox>("cmbCatalogos40")->currentText(), QStringLiteral("UsoCFDI"));
    ASSERT_EQ(sink.messages.size(), 1) << textos(sink);
    EXPECT_EQ(sink.messages[0].title, QStringLiteral("TELORIN"));
    // Compared letter by letter, accents and line break included, with the names in list order.
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Cátalogos importados correctamente: ") +
                                         masterdata::nombresCatalogos40().join(QStringLiteral(", ")) +
                                         QStringLiteral(". \r\nCatálogos erroneos: 0. "));
    // Each table is checked against the row count its own sheet was given, so rows landing in
    // another catalog's table would show.
    for (const auto &cat : masterdata::catalogos40())
        EXPECT_EQ(cuenta(cat.tabla), tamanosPrueba().de(cat.nombre)) << cat.nombre.toStdString();
}

TEST_P(FormaImportaCatalogos, importAllOfADamagedWorkbookFailsEveryCatalogAndKeepsTheirRows)
{
    // A row from before the import, to tell a table left alone from one that was emptied and not
    // refilled.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CAT_ADUANA VALUES('99','PREVIA')")).ok());
    const QByteArray xls = testwb::xlsBytes(plantilla(tamanosPrueba()));
    const QString ruta = dir.filePath(QStringLiteral("danado.xls"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Half of a good workbook: the file exists and can be opened, but its contents cannot be read
    // as a whole book.
    f.write(xls.left(xls.size() / 2));
    f.close();
    control<QLineEdit>("txtArchivoExcel")->setText(ruta);
    control<QCheckBox>("chkTodos")->setChecked(true);
    clic("cmdImportar");
    // The fault belongs to the file, so there is one box and not one for each of the 34 catalogs.
    ASSERT_EQ(sink.messages.size(), 1) << textos(sink);
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("no es un libro de Excel 97-2003 válido")));
    // volcado gives each row as its columns joined with a bar.
    EXPECT_EQ(volcado(QStringLiteral("CAT_ADUANA")), QStringList{QStringLiteral("99|PREVIA")});
}

TEST_P(FormaImportaCatalogos, importAllNamesTheCatalogsTheWorkbookLacksInItsSummaryOnly)
{
    QList<testwb::Sheet> hojas = plantilla(tamanosPrueba());
    const QStringList faltan = {QStringLiteral("Moneda"), QStringLiteral("Meses")};
    QStringList quitadas;
    // Sheet names are taken from the catalog's own entry, because they need not match the
    // catalog's name.
    for (const auto &cat : masterdata::catalogos40())
        if (faltan.contains(cat.nombre))
            quitadas << cat.hojas;
    hojas.removeIf([&](const testwb::Sheet &h) { return quitadas.contains(h.name, Qt::CaseInsensitive); });
    // If neither name were in the list, the workbook would still be whole and the test would have
    // nothing to show.
    ASSERT_FALSE(quitadas.isEmpty());
    control<QLineEdit>("txtArchivoExcel")->setText(libro(QStringLiteral("Parcial"), hojas, true));
    control<QCheckBox>("chkTodos")->setChecked(true);
    clic("cmdImportar");
    ASSERT_EQ(sink.messages.size(), 1) << textos(sink);
    const QString texto = sink.messages[0].text;
    // A catalog with no sheet in the workbook is listed apart and does not count as an error.
    EXPECT_TRUE(texto.contains(QStringLiteral("Catálogos erroneos: 0. "))) << texto.toStdString();
    for (const QString &nombre : faltan)
        EXPECT_TRUE(texto.section(QStringLiteral("no contiene el archivo: "), 1).contains(nombre))
            << texto.toStdString();
    // The catalogs that are in the workbook are still imported.
    EXPECT_GT(cuenta(QStringLiteral("CAT_ADUANA")), 0);
}

TEST_P(FormaImportaCatalogos, aStoppedImportLeavesTheCatalogBeingReadAsItWas)
{
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CAT_ADUANA VALUES('99','PREVIA')")).ok());
    const QString ruta = libro(QStringLiteral("Plantilla"), plantilla(tamanosPrueba()), false);
    control<QLineEdit>("txtArchivoExcel")->setText(ruta);
    auto *lista = control<QComboBox>("cmbCatalogos40");
    lista->setCurrentIndex(lista->findText(QStringLiteral("Aduana")));

    // One catalog, stopped at its second row: its rows as they were, and said so.
    testsupport::AvanceQueDetiene detiene(2);
    // Called when the progress closes, to note how many boxes had been shown by then. The list {0}
    // below means it closed once, before any box.
    detiene.mensajes = [this] { return sink.messages.size(); };
    forma->avance = detiene.fabrica();
    clic("cmdImportar");
    EXPECT_TRUE(detiene.detuvo);
    EXPECT_EQ(detiene.mensajesAlCerrar, QList<qsizetype>{0}) << "the progress closes before the message";
    detiene.esperaCuentaHasta(2, 0, "one catalog");
    EXPECT_EQ(detiene.pasos.first().que, QStringLiteral("Aduana: 1 filas leídas"));
    // The stop came after reading had begun, yet the old row is there and no new one is.
    EXPECT_EQ(volcado(QStringLiteral("CAT_ADUANA")), QStringList{QStringLiteral("99|PREVIA")});
    EXPECT_EQ(textosCajas(), QStringList{QStringLiteral("TELORIN: Importación detenida; el catálogo Aduana "
                                                        "conserva sus datos anteriores.")});

    // Not stopped, it counts its rows up to their total.
    sink.messages.clear();
    // Made without a row number, this one lets the import run to its end.
    testsupport::AvanceQueDetiene sigue;
    forma->avance = sigue.fabrica();
    clic("cmdImportar");
    sigue.esperaCuentaHasta(6, 6, "whole");
    // Six and not seven: the import replaces the earlier row 99 instead of adding to it.
    EXPECT_EQ(cuenta(QStringLiteral("CAT_ADUANA")), 6);

    // "Importar Todos" stopped while the second catalog is read: the first imported, the second
    // and the rest untouched, and the summary says where it stopped.
    sink.messages.clear();
    const auto &cats = masterdata::catalogos40();
    // The rest of the test relies on Aduana being first, so a change in the list's order stops it
    // here.
    ASSERT_EQ(cats[0].nombre, QStringLiteral("Aduana"));
    const QString segundo = cats[1].nombre;
    // The stop waits for the message of the second row, which a shorter sheet would never give.
    ASSERT_GE(tamanosPrueba().de(segundo), 2);
    // Emptied so that the six rows found at the end can only come from this run.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM CAT_ADUANA")).ok());
    // Counts taken before the run, at the same positions as in cats, to compare with afterwards.
    QList<qint64> antes;
    for (const auto &cat : cats)
        antes << cuenta(cat.tabla);
    testsupport::AvanceQueDetiene todos;
    // Stops on the text of a step, not on its number, because rows of the first catalog are
    // reported before those of the second.
    todos.detenerSi = [&](const testsupport::AvanceQueDetiene::Paso &p) {
        return p.que == segundo + QStringLiteral(": 2 filas leídas");
    };
    todos.mensajes = [this] { return sink.messages.size(); };
    forma->avance = todos.fabrica();
    // Aduana is still chosen in the combo; the check box makes the import run over the whole list
    // instead.
    control<QCheckBox>("chkTodos")->setChecked(true);
    clic("cmdImportar");
    EXPECT_TRUE(todos.detuvo);
    EXPECT_EQ(todos.mensajesAlCerrar, QList<qsizetype>{0}) << "the progress closes before the summary";
    // Here the count is of catalogs: one finished out of the total.
    todos.esperaCuentaHasta(1, qint64(cats.size()), "all");
    EXPECT_EQ(cuenta(cats[0].tabla), 6);
    // Starts at 1, as catalog 0 is the one that was imported.
    for (qsizetype i = 1; i < cats.size(); ++i)
        EXPECT_EQ(cuenta(cats[i].tabla), antes[i]) << cats[i].nombre.toStdString();
    ASSERT_EQ(sink.messages.size(), 1) << textos(sink);
    EXPECT_TRUE(
        sink.messages[0].text.startsWith(QStringLiteral("Cátalogos importados correctamente: Aduana. ")))
        << sink.messages[0].text.toStdString();
    EXPECT_TRUE(sink.messages[0].text.endsWith(QStringLiteral("Importación detenida en ") + segundo +
                                               QStringLiteral(": ese catálogo y los siguientes conservan "
                                                              "sus datos anteriores.")))
        << sink.messages[0].text.toStdString();
}

TEST_P(FormaImportaCatalogos, searchKeepsTheLastFileWhenCancelledAndTheTemplateNeedsASecureSite)
{
    // Answers for the two clicks on cmdCargar, in order: a chosen file, then the empty text of a
    // cancelled dialog. A third click would find the list empty.
    QStringList respuestas{QStringLiteral("/datos/plantilla.xls"), QString()};
    QString carpeta;
    // Stands in for the file dialog and keeps the folder the form asks to open it in.
    forma->eligeArchivo = [&](const QString &c) {
        carpeta = c;
        return respuestas.takeFirst();
    };
    clic("cmdCargar");
    EXPECT_EQ(control<QLineEdit>("txtArchivoExcel")->text(), QStringLiteral("/datos/plantilla.xls"));
    // The dialog opens in the user's folder, not the program's own.
    EXPECT_EQ(carpeta, QDir::homePath());
    // After a cancel the box goes back to the last file chosen, not to what was typed over it.
    control<QLineEdit>("txtArchivoExcel")->setText(QStringLiteral("otro"));
    clic("cmdCargar");
    EXPECT_EQ(control<QLineEdit>("txtArchivoExcel")->text(), QStringLiteral("/datos/plantilla.xls"));

    // The button follows the setting each time the form is brought forward.
    struct Sitio {
        const char *sitio;
        const char *abre; // nullptr: disabled, nothing opened
    };
    // An empty site and a plain http one both leave the button disabled. The https one ends in a
    // slash, and the address built from it must not have two before "templates".
    const Sitio sitios[] = {
        {"", nullptr},
        {"http://sitio.example", nullptr},
        {"https://sitio.example/", "https://sitio.example/templates/PlantillaCatalogosCFDI4.0.xls"},
    };
    for (const auto &c : sitios) {
        QStringList abiertas;
        // Records the address in place of opening a browser; set again each round to write to that
        // round's list.
        forma->abreDireccion = [&](const QString &d) {
            abiertas << d;
            return -1;
        };
        ajustes->setValue(QStringLiteral("SitioDescargas"), QString::fromLatin1(c.sitio));
        // The form reads the setting when it is activated. Sending the event directly does this at
        // once, with no need for a real window to take the focus.
        QEvent activa(QEvent::WindowActivate);
        QCoreApplication::sendEvent(forma.get(), &activa);
        auto *boton = control<QPushButton>("cmdDescargarPlantilla");
        EXPECT_EQ(boton->isEnabled(), c.abre != nullptr) << c.sitio;
        EXPECT_TRUE(boton->toolTip().startsWith(c.abre ? QStringLiteral("Abre en el navegador")
                                                       : QStringLiteral("No disponible")))
            << c.sitio << ": " << boton->toolTip().toStdString();
        if (c.abre) {
            // The tooltip ends with the full address, so the user can see what will be opened
            // before clicking.
            EXPECT_TRUE(boton->toolTip().endsWith(QString::fromLatin1(c.abre))) << c.sitio;
        }
        // Clicked even when disabled, to show that no address is opened then.
        clic("cmdDescargarPlantilla");
        EXPECT_EQ(abiertas, c.abre ? QStringList{QString::fromLatin1(c.abre)} : QStringList{}) << c.sitio;
    }

    clic("cmdSalir");
    EXPECT_FALSE(forma->isVisible());
    // Neither cancelling, nor a site that cannot be used, nor leaving the form shows a box.
    EXPECT_TRUE(sink.messages.isEmpty());
}

} // namespace
