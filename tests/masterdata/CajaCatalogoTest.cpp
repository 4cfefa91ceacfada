// The one catalog box, on the lists the fillers make from the catalogs: what an office types (a
// key whole, a name, in any case, without accents, words of one name, the article left out)
// chooses exactly that entry, by every road a person types (over the box's text, after it, into a
// list that takes no text, into the open list); what names none or several, a beginning of a key
// included, is never the value.
#include "CatalogoFixture.h"
#include "support/AvisosQt.h"

#include "masterdata/ui/CajaCatalogo.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "support/ContextoForma.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace cajacatalogo {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

class CajaCatalogoTest : public catalogotest::CatalogoTest {
protected:
    void SetUp() override
    {
        CatalogoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Neighbours of the entries meant: keys and names that share their first letters.
        for (const char *s :
             {"INSERT INTO CAT_MONEDA VALUES('MXN','Peso Mexicano',2,500),('USD','Dólar americano',2,500),"
              "('CAD','Dólar canadiense',2,500),('UYU','Peso Uruguayo',2,500)",
              "INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES('MEX','México'),('USA','Estados Unidos "
              "(los)'),('EST','Estonia'),"
              "('UKR','Ucrania'),('UMI','Islas Ultramarinas Menores de Estados Unidos (las)'),('NER','Níger "
              "(el)'),"
              "('NGA','Nigeria'),('GBR','Reino Unido (el)'),('GRD','Granada'),('KOR','Corea (la República "
              "de)'),('PRK','Corea (la República Popular Democrática de)')",
              "INSERT INTO CAT_MONEDA VALUES('MNT','Tugrik',2,500)",
              "INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES('D01','Honorarios médicos, dentales y "
              "gastos hospitalarios.'),('D10','Pagos por servicios educativos "
              "(colegiaturas).'),('G03','Gastos "
              "en general.')",
              "INSERT INTO CAT_FORMAPAGO VALUES('01','Efectivo'),('03','Transferencia electrónica de "
              "fondos'),('04','Tarjeta de crédito'),('28','Tarjeta de débito')",
              "INSERT INTO CAT_OBJETOIMP VALUES('01','No objeto de impuesto.'),('02','Sí objeto de "
              "impuesto.')",
              "INSERT INTO CAT_REGIMENFISCAL VALUES('601','General de Ley Personas Morales'),('616','Sin "
              "obligaciones fiscales'),('603','Personas Morales con Fines no Lucrativos')"})
            ASSERT_TRUE(db().exec(QString::fromUtf8(s)).ok()) << s;
    }

    // The box a form makes: editable or not, filled by the program's filler, shown on screen.
    std::unique_ptr<QComboBox> caja(const QString &lista, bool editable)
    {
        auto c = std::make_unique<QComboBox>();
        c->setEditable(editable);
        masterdata::ui::cajaCatalogo(c.get(), lista);
        platform::Status s;
        if (lista == u("Moneda"))
            s = masterdata::ui::LlenaMoneda(db(), c.get());
        else if (lista == u("ResidenciaFiscal"))
            s = masterdata::ui::LlenaResidenciaFiscal(db(), c.get());
        else if (lista == u("Pais"))
            s = masterdata::ui::LlenaPais(db(), c.get());
        else if (lista == u("FormaPago"))
            s = masterdata::ui::LlenaFormaPago(db(), c.get());
        else if (lista == u("ObjetoImp"))
            s = masterdata::ui::LlenaObjetoImp(db(), c.get());
        else if (lista == u("UsoCFDI"))
            s = masterdata::ui::LlenaUsoCFDI(db(), c.get());
        else
            s = masterdata::ui::LlenaRegimenFiscalReceptor(db(), c.get());
        EXPECT_TRUE(s.ok());
        c->show();
        return c;
    }

    // The key of the box's value: the chosen entry's, shown whole; "" when the box holds none.
    static QString clave(const QComboBox *c)
    {
        const int i = c->currentIndex();
        if (i < 0 || c->currentText() != c->itemText(i))
            return QString();
        const QString dato = c->itemData(i).toString();
        return dato.isEmpty() ? c->itemText(i).section(u(" - "), 0, 0) : dato;
    }
};
TELORINA_DB_TEST_SUITE(CajaCatalogoTest);

// Making a catalog box of a list with or without a text box leaves nothing in the log.
TEST_P(CajaCatalogoTest, makingABoxWarnsNothing)
{
    QString avisos;
    {
        testsupport::AvisosQt registro;
        for (const bool editable : {true, false})
            caja(u("ObjetoImp"), editable);
        avisos = registro.texto();
    }
    EXPECT_TRUE(avisos.isEmpty()) << avisos.toStdString();
}

TEST_P(CajaCatalogoTest, whatIsTypedChoosesExactlyTheEntryItNamesOrNothing)
{
    // Over the box's text, after the entry it shows, into a country's box showing the previous
    // customer's (entered with a click), into a list that takes no text, into the open list.
    enum Camino { Texto, TextoDetras, Lista, Cerrada, ListaAbierta };
    struct Caso {
        const char *lista;
        Camino camino;
        const char *tecleado;
        const char *clave; // the entry chosen; "" none, the text refused
    };
    const Caso casos[] = {
        // The currency, typed into the payment's and the capture's box.
        {"Moneda", Texto, "USD", "USD"},
        {"Moneda", Texto, "usd", "USD"},
        {"Moneda", Texto, "mxn", "MXN"},
        {"Moneda", Texto, "Dólar americano", "USD"},
        {"Moneda", Texto, "DOLAR AMERICANO", "USD"},
        {"Moneda", Texto, "americano", "USD"}, // a word of one name
        {"Moneda", Texto, "Dólar", ""},        // two dollars
        {"Moneda", Texto, "peso m", ""},       // a beginning of a word
        {"Moneda", Texto, "MN", ""},           // the beginning of MNT and of MXN's name
        {"Moneda", Texto, "US", ""},           // the beginning of a key
        {"Moneda", Texto, "Dolar amricano", ""},
        {"Moneda", Texto, "XYZ", ""},
        {"Moneda", TextoDetras, "USD", ""}, // as "MXN - Peso MexicanoUSD"
        {"Moneda", Texto, "USD - Dólar americano", "USD"},
        {"Moneda", Texto, "usd - dolar americano", "USD"},
        {"Moneda", Texto, "USD - Peso Mexicano", ""}, // a key and another's name
        // The countries, typed over the previous customer's.
        {"ResidenciaFiscal", Lista, "USA", "USA"},
        {"ResidenciaFiscal", Lista, "usa", "USA"},
        {"ResidenciaFiscal", Lista, "Estados Unidos", "USA"},
        {"ResidenciaFiscal", Lista, "ESTADOS UNIDOS", "USA"},
        {"ResidenciaFiscal", Lista, "  Estados Unidos (los) ", "USA"},
        {"ResidenciaFiscal", Lista, "Estados", ""}, // in two names
        {"ResidenciaFiscal", Lista, "EUA", ""},
        {"ResidenciaFiscal", Lista, "UK", ""},
        {"ResidenciaFiscal", Lista, "Reino Unido", "GBR"},
        {"ResidenciaFiscal", Lista, "Gran Bretaña", ""},
        {"ResidenciaFiscal", Lista, "Corea del Sur", ""},
        {"ResidenciaFiscal", Lista, "Corea", ""}, // two Koreas
        {"ResidenciaFiscal", Lista, "popular democratica", "PRK"},
        {"ResidenciaFiscal", Lista, "XYZ", ""},
        {"ResidenciaFiscal", Lista, "u", ""},
        {"ResidenciaFiscal", Cerrada, "usa", "USA"},
        {"ResidenciaFiscal", Cerrada, "EUA", ""},
        {"ResidenciaFiscal", Cerrada, "UK", ""},
        {"ResidenciaFiscal", Cerrada, "Gran Bretaña", ""},
        {"ResidenciaFiscal", Cerrada, "Corea del Sur", ""},
        {"ResidenciaFiscal", Cerrada, "reino unido", "GBR"},
        {"ResidenciaFiscal", ListaAbierta, "USA", "USA"},
        {"ResidenciaFiscal", ListaAbierta, "Estados Unidos", "USA"},
        {"ResidenciaFiscal", ListaAbierta, "mexico", "MEX"},
        {"ResidenciaFiscal", ListaAbierta, "EUA", ""},
        // A name without its article, though another name begins with it.
        {"ResidenciaFiscal", Lista, "Niger", "NER"},
        {"ResidenciaFiscal", Lista, "nigeria", "NGA"},
        {"Pais", Lista, "ESTADOS UNIDOS", "USA"},
        {"Pais", Lista, "UK", ""},
        {"Pais", Lista, "Gran Bretaña", ""},
        {"Pais", Lista, "EUA", ""},
        {"Pais", Lista, "granada", "GRD"},
        {"Pais", ListaAbierta, "ukr", "UKR"},
        {"Pais", ListaAbierta, "EUA", ""},
        // The payment form, the tax object, the regime, the use.
        {"FormaPago", Texto, "03", "03"},
        {"FormaPago", Texto, "transferencia", "03"},
        {"FormaPago", Texto, "transferencia electronica de fondos", "03"},
        {"FormaPago", Texto, "Tarjeta", ""},
        {"FormaPago", Texto, "Tarjeta de debito", "28"},
        {"FormaPago", Texto, "0", ""},
        {"FormaPago", Texto, "Transferensia", ""},
        {"ObjetoImp", Texto, "02", "02"},
        {"ObjetoImp", TextoDetras, "02", ""}, // "01 - No objeto de impuesto.02"
        {"ObjetoImp", Texto, "si objeto de impuesto.", "02"},
        {"RegimenFiscalReceptor", Texto, "616", "616"},
        {"RegimenFiscalReceptor", Texto, "sin obligaciones fiscales", "616"},
        {"RegimenFiscalReceptor", Texto, "personas morales", ""}, // 601 and 603
        {"RegimenFiscalReceptor", Texto, "fines no lucrativos", "603"},
        {"RegimenFiscalReceptor", Texto, "60", ""},
        {"RegimenFiscalReceptor", Texto, "999", ""},
        {"UsoCFDI", Texto, "g03", "G03"},
        {"UsoCFDI", Texto, "D1", ""},
        {"UsoCFDI", Texto, "D01", "D01"},
        {"UsoCFDI", Texto, "colegiaturas", "D10"},
        {"UsoCFDI", Texto, "gastos", ""}, // two uses
        {"UsoCFDI", Texto, "Gastos en general", "G03"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.lista) + " " + std::to_string(c.camino) + " " + c.tecleado);
        const bool editable = c.camino != Cerrada && c.camino != ListaAbierta;
        auto box = caja(u(c.lista), editable);
        box->activateWindow();
        QString mostrado = u(c.tecleado);
        if (c.camino == Texto || c.camino == TextoDetras) {
            // The box shows the first entry; the person types over it, or goes after it and types.
            box->setCurrentIndex(0);
            box->setFocus();
            if (c.camino == Texto) {
                box->lineEdit()->selectAll();
            } else {
                box->lineEdit()->end(false);
                mostrado = box->currentText() + mostrado;
            }
            testsupport::teclea(box->lineEdit(), u(c.tecleado));
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        } else if (c.camino == Lista) {
            // The previous customer's country is shown; a click into it, what is typed, Enter.
            box->setCurrentIndex(box->findData(u("USA")));
            ASSERT_GE(box->currentIndex(), 0);
            testsupport::entraYTeclea(box.get(), u(c.tecleado));
        } else if (c.camino == Cerrada) {
            // A list that takes no text, showing the previous customer's country, typed into.
            box->setCurrentIndex(box->findData(u("USA")));
            ASSERT_GE(box->currentIndex(), 0);
            box->setFocus();
            testsupport::teclea(box.get(), u(c.tecleado));
            mostrado.clear();
        } else {
            box->setCurrentIndex(-1);
            box->showPopup();
            testsupport::teclea(box->view(), u(c.tecleado));
            QTest::keyClick(box->view(), Qt::Key_Return);
            box->hidePopup();
            mostrado.clear();
        }
        EXPECT_EQ(clave(box.get()), u(c.clave)) << box->currentText().toStdString();
        if (!*c.clave) {
            // No entry is chosen; the text stays for the person to mend, is said to be wrong, and
            // the form refuses it.
            EXPECT_EQ(box->currentIndex(), -1) << box->currentText().toStdString();
            EXPECT_EQ(box->currentText(), mostrado);
            if (mostrado.isEmpty())
                continue;
            EXPECT_FALSE(box->toolTip().isEmpty());
            QWidget forma;
            box->setParent(&forma);
            EXPECT_EQ(masterdata::ui::cajaSinEntrada(&forma), box.get());
            EXPECT_EQ(masterdata::ui::mensajeCajaSinEntrada(box.get()),
                      u("El campo %1 no es válido: \"%2\" no está en la lista; elija uno de la lista.")
                          .arg(u(c.lista), mostrado));
            box->setParent(nullptr);
        }
    }
}

// A beginning typed narrows the list the box offers to the entries it may mean (the whole list when
// it may mean none); nothing is chosen until the person chooses in it, and the list is whole again.
TEST_P(CajaCatalogoTest, aBeginningTypedNarrowsTheListAndChoosesNothing)
{
    const struct {
        const char *lista;
        const char *tecleado;
        QStringList ofrecidas; // the keys left in the list; empty: all of them
    } casos[] = {
        {"Moneda", "dól", {u("CAD"), u("USD")}},
        {"Moneda", "MN", {u("MNT")}},
        {"ResidenciaFiscal", "UK", {u("UKR")}},
        {"ResidenciaFiscal", "reino", {u("GBR")}},
        {"ResidenciaFiscal", "corea", {u("KOR"), u("PRK")}},
        {"ResidenciaFiscal", "Gran Bretaña", {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.lista) + " " + c.tecleado);
        auto box = caja(u(c.lista), true);
        box->activateWindow();
        box->setCurrentIndex(-1);
        box->setFocus();
        testsupport::teclea(box->lineEdit(), u(c.tecleado));
        EXPECT_EQ(box->currentIndex(), -1) << "nothing chosen by a beginning";
        EXPECT_EQ(box->currentText(), u(c.tecleado));
        const auto entradas = masterdata::ui::entradasCaja(box.get());
        const auto *vista = qobject_cast<QListView *>(box->view());
        ASSERT_NE(vista, nullptr);
        const auto visibles = [&] {
            QStringList l;
            for (int i = 0; i < entradas.size(); ++i)
                if (!vista->isRowHidden(i) && !entradas.at(i).clave.isEmpty())
                    l << entradas.at(i).clave;
            l.sort();
            return l;
        };
        QStringList todas;
        for (const auto &e : entradas)
            if (!e.clave.isEmpty())
                todas << e.clave;
        todas.sort();
        EXPECT_EQ(visibles(), c.ofrecidas.isEmpty() ? todas : c.ofrecidas);
        // The person opens the list and chooses the last entry it offers.
        box->showPopup();
        int fila = -1;
        for (int i = 0; i < entradas.size(); ++i)
            if (!vista->isRowHidden(i))
                fila = i;
        ASSERT_GE(fila, 0);
        box->view()->setCurrentIndex(box->model()->index(fila, box->modelColumn()));
        QTest::keyClick(box->view(), Qt::Key_Return);
        box->hidePopup();
        EXPECT_EQ(box->currentIndex(), fila);
        EXPECT_EQ(visibles(), todas) << "the list is whole again";
    }
}

// The field's own words, where its form's checks have them, refuse a text that names no entry;
// the box's words serve the others.
TEST_P(CajaCatalogoTest, aFieldWithItsOwnWordsIsRefusedWithThem)
{
    auto metodo = caja(u("FormaPago"), true);
    masterdata::ui::palabrasCaja(metodo.get(), u("TELORINRH"), u("La Forma de Pago no es Válido."));
    auto moneda = caja(u("Moneda"), true);
    for (QComboBox *c : {metodo.get(), moneda.get()}) {
        c->setEditText(u("XYZ"));
        EXPECT_FALSE(masterdata::ui::tomaTecleado(c));
    }
    EXPECT_EQ(masterdata::ui::mensajeCajaSinEntrada(metodo.get()), u("La Forma de Pago no es Válido."));
    EXPECT_EQ(masterdata::ui::tituloCajaSinEntrada(metodo.get(), u("TELORINA")), u("TELORINRH"));
    EXPECT_EQ(masterdata::ui::mensajeCajaSinEntrada(moneda.get()),
              u("El campo Moneda no es válido: \"XYZ\" no está en la lista; elija uno de la lista."));
    EXPECT_EQ(masterdata::ui::tituloCajaSinEntrada(moneda.get(), u("TELORINA")), u("TELORINA"));
}

// A text typed over an entry, then mended: the mark goes with the wrong text.
TEST_P(CajaCatalogoTest, aMendedTextIsTakenAndTheMarkGoes)
{
    auto box = caja(u("Moneda"), true);
    box->setEditText(u("XYZ"));
    EXPECT_FALSE(masterdata::ui::tomaTecleado(box.get()));
    EXPECT_FALSE(box->toolTip().isEmpty());
    box->setEditText(u("usd"));
    EXPECT_TRUE(masterdata::ui::tomaTecleado(box.get()));
    EXPECT_EQ(clave(box.get()), u("USD"));
    EXPECT_TRUE(box->toolTip().isEmpty());
    box->setEditText(QString());
    EXPECT_TRUE(masterdata::ui::tomaTecleado(box.get())) << "an empty box is the required check's";
}

} // namespace cajacatalogo
