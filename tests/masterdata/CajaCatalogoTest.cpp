// The one catalog box, on the lists the fillers make from the catalogs: what an office types (a
// key, a name, in any case, without accents, the beginning of one name, the article left out)
// chooses exactly that entry, by every road a person types (into the box's text, into a list that
// cannot be edited, into the open list); what names none or several is never the value.
#include "CatalogoFixture.h"

#include "masterdata/ui/CajaCatalogo.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "support/ContextoForma.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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
              "('NGA','Nigeria')",
              "INSERT INTO CAT_FORMAPAGO VALUES('01','Efectivo'),('03','Transferencia electrónica de "
              "fondos'),('04','Tarjeta de crédito'),('28','Tarjeta de débito')",
              "INSERT INTO CAT_OBJETOIMP VALUES('01','No objeto de impuesto.'),('02','Sí objeto de "
              "impuesto.')",
              "INSERT INTO CAT_REGIMENFISCAL VALUES('601','General de Ley Personas Morales'),('616','Sin "
              "obligaciones fiscales')"})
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

TEST_P(CajaCatalogoTest, whatIsTypedChoosesExactlyTheEntryItNamesOrNothing)
{
    // Into the box's text over what it shows, into its text after the entry it shows, into a list
    // that cannot be edited, into the open list.
    enum Camino { Texto, TextoDetras, Lista, ListaAbierta };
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
        {"Moneda", Texto, "Dólar americano", "USD"},
        {"Moneda", Texto, "DOLAR AMERICANO", "USD"},
        {"Moneda", Texto, "Dólar", ""}, // two dollars
        {"Moneda", Texto, "peso m", "MXN"},
        {"Moneda", Texto, "XYZ", ""},
        {"Moneda", TextoDetras, "USD", ""}, // as "MXN - Peso MexicanoUSD"
        {"Moneda", Texto, "USD - Dólar americano", "USD"},
        // The countries, lists that cannot be edited, typed into while closed and while open.
        {"ResidenciaFiscal", Lista, "USA", "USA"},
        {"ResidenciaFiscal", Lista, "usa", "USA"},
        {"ResidenciaFiscal", Lista, "Estados Unidos", "USA"},
        {"ResidenciaFiscal", Lista, "ESTADOS UNIDOS", "USA"},
        {"ResidenciaFiscal", Lista, "Estados", "USA"},
        {"ResidenciaFiscal", Lista, "EUA", ""},
        {"ResidenciaFiscal", Lista, "XYZ", ""},
        {"ResidenciaFiscal", Lista, "u", ""}, // several
        {"ResidenciaFiscal", ListaAbierta, "USA", "USA"},
        {"ResidenciaFiscal", ListaAbierta, "Estados Unidos", "USA"},
        {"ResidenciaFiscal", ListaAbierta, "mexico", "MEX"},
        // A name without its article, though another name begins with it.
        {"ResidenciaFiscal", Lista, "Niger", "NER"},
        {"ResidenciaFiscal", Lista, "nigeria", "NGA"},
        {"Pais", Lista, "Estados", "USA"},
        {"Pais", Lista, "ESTADOS UNIDOS", "USA"},
        {"Pais", ListaAbierta, "Estados", "USA"},
        {"Pais", ListaAbierta, "ukr", "UKR"},
        {"Pais", ListaAbierta, "EUA", ""},
        // The payment form, the tax object, the regime.
        {"FormaPago", Texto, "03", "03"},
        {"FormaPago", Texto, "transferencia electronica de fondos", "03"},
        {"FormaPago", Texto, "Tarjeta", ""},
        {"FormaPago", Texto, "Tarjeta de debito", "28"},
        {"ObjetoImp", Texto, "02", "02"},
        {"ObjetoImp", TextoDetras, "02", ""}, // "01 - No objeto de impuesto.02"
        {"ObjetoImp", Texto, "si objeto de impuesto.", "02"},
        {"RegimenFiscalReceptor", Texto, "616", "616"},
        {"RegimenFiscalReceptor", Texto, "sin obligaciones fiscales", "616"},
        {"RegimenFiscalReceptor", Texto, "999", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.lista) + " " + std::to_string(c.camino) + " " + c.tecleado);
        const bool editable = c.camino == Texto || c.camino == TextoDetras;
        auto box = caja(u(c.lista), editable);
        box->activateWindow();
        box->setFocus();
        QString mostrado = u(c.tecleado);
        if (editable) {
            // The box shows the first entry; the person types over it, or clicks after it and types.
            box->setCurrentIndex(0);
            if (c.camino == Texto) {
                box->lineEdit()->selectAll();
            } else {
                box->lineEdit()->end(false);
                mostrado = box->currentText() + mostrado;
            }
            testsupport::teclea(box->lineEdit(), u(c.tecleado));
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        } else {
            box->setCurrentIndex(0);
            if (c.camino == ListaAbierta) {
                box->showPopup();
                testsupport::teclea(box->view(), u(c.tecleado));
                QTest::keyClick(box->view(), Qt::Key_Return);
            } else {
                testsupport::teclea(box.get(), u(c.tecleado));
            }
        }
        EXPECT_EQ(clave(box.get()), u(c.clave)) << box->currentText().toStdString();
        if (editable && !*c.clave) {
            // The text stays for the person to mend, is said to be wrong, and the form refuses it.
            EXPECT_EQ(box->currentText(), mostrado);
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
