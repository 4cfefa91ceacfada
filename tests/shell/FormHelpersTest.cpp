/*
 * Checks the helpers that forms share: marking required fields, clearing and disabling controls,
 * filtering keys, and reporting findings and errors. Messages go to a RecordingSink, so a test
 * reads their text, title and icon instead of facing a dialog. The background colour of a box
 * carries the outcome of a check, yellow for a finding and white for none, and later checks have
 * to set it back. The tests that look at focus first make their form the active window.
 */
#include "shell/ui/FormHelpers.h"
#include "shell/ErrorGeneral.h"

#include "platform/ui/KeyFilter.h"
#include "shell/FiltrosTecla.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::RecordingSink;

namespace {

TEST(CampoRequerido, marksEmptyFieldsAndLeavesFilledOnesWhite)
{
    // The name in the message is the control's name without its three-letter prefix: tdbTotal
    // gives Total. A text of blanks counts as empty, while blanks around a word do no harm.
    const struct {
        const char *control;
        const char *texto;
        bool requerido;
        const char *nombre;
    } casos[] = {
        {"txtNombreCliente", "", true, "NombreCliente"},
        {"txtRFC", "   ", true, "RFC"},
        {"txtRFC", "EKU9003173C9", false, "RFC"},
        {"txtColonia", " CENTRO ", false, "Colonia"},
        {"tdbTotal", "", true, "Total"},
    };
    for (const auto &c : casos) {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        // Holds the focus at first, so that a move to the checked field can be seen.
        auto *otro = new QLineEdit(&form);
        auto *campo = new QLineEdit(&form);
        layout->addWidget(otro);
        layout->addWidget(campo);
        campo->setObjectName(QString::fromLatin1(c.control));
        campo->setText(QString::fromUtf8(c.texto));
        // Red is neither outcome, so the white or yellow found afterwards was painted by the call.
        shell::ui::pintaFondo(campo, Qt::red);
        form.show();
        form.activateWindow();
        // A widget has the focus only inside the active window; without this wait the focus checks
        // could fail for no fault of the helper.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        otro->setFocus();

        RecordingSink sink;
        // True means that the field is missing, so a caller has to stop on true, not on false.
        EXPECT_EQ(shell::ui::CampoRequerido(campo, sink), c.requerido) << c.control << " '" << c.texto << "'";
        const QString nombre = QString::fromLatin1(c.nombre);
        if (c.requerido) {
            EXPECT_EQ(shell::ui::fondo(campo), QColor(255, 255, 128));
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_EQ(sink.messages[0].text,
                      QStringLiteral("El campo ") + nombre + QStringLiteral(" es requerido"));
            // The two blanks after Validando belong to the expected title.
            EXPECT_EQ(sink.messages[0].title, QStringLiteral("VARNEL (Validando  el campo ") + nombre + u')');
            EXPECT_EQ(sink.messages[0].icon, platform::Icon::Warning);
            EXPECT_TRUE(campo->hasFocus());
        } else {
            EXPECT_EQ(shell::ui::fondo(campo), QColor(Qt::white));
            EXPECT_TRUE(sink.messages.isEmpty());
            EXPECT_FALSE(campo->hasFocus());
        }
    }
}

TEST(FormHelpers, limpiaCamposSparesTheTaggedFields)
{
    QWidget form;
    auto *nombre = new QLineEdit(QStringLiteral("ACME"), &form);
    auto *descuento = new QLineEdit(QStringLiteral("DESCUENTO ESPECIAL"), &form);
    // The tag property decides what is spared, not the kind of control: tagged boxes keep their
    // text or number, untagged ones become empty or zero.
    descuento->setProperty("tag", QStringLiteral("descuento"));
    auto *ret = new QLineEdit(QStringLiteral("RET"), &form);
    ret->setProperty("tag", QStringLiteral("DescripRet2"));
    auto *importe = new QDoubleSpinBox(&form);
    importe->setValue(12.5);
    auto *impuesto = new QDoubleSpinBox(&form);
    impuesto->setValue(16);
    impuesto->setProperty("tag", QStringLiteral("IMPUESTO"));
    auto *etiqueta = new QLabel(QStringLiteral("Nombre:"), &form);

    shell::ui::LimpiaCampos(&form);
    EXPECT_TRUE(nombre->text().isEmpty());
    EXPECT_EQ(descuento->text(), u"DESCUENTO ESPECIAL");
    EXPECT_EQ(ret->text(), u"RET");
    EXPECT_EQ(importe->value(), 0.0);
    EXPECT_EQ(impuesto->value(), 16.0);
    EXPECT_EQ(etiqueta->text(), u"Nombre:");
}

TEST(FormHelpers, deshabilitaControlesOnlyInItsRange)
{
    // The indexes follow the order in which the children are created, and the label takes one as
    // well. A control added in between shifts the numbers used below.
    QWidget form;
    auto *etiqueta = new QLabel(QStringLiteral("Cliente:"), &form); // tab index 0
    auto *a = new QLineEdit(&form);                                 // 1
    auto *b = new QLineEdit(&form);                                 // 2
    auto *c = new QDoubleSpinBox(&form);                            // 3
    auto *d = new QLineEdit(&form);                                 // 4
    // The range covers the label alone, which shows that the label counts as an index but is left
    // as it is.
    shell::ui::DeshabilitaControles(&form, 0, 0);
    EXPECT_TRUE(etiqueta->isEnabled()) << "a label is never disabled";
    EXPECT_TRUE(a->isEnabled());
    // Both ends belong to the range: 2 and 3 go off, 1 and 4 stay on.
    shell::ui::DeshabilitaControles(&form, 2, 3);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(d->isEnabled());
    d->setEnabled(false);
    // No control has these indexes, so the box switched off by hand must stay off.
    shell::ui::DeshabilitaControles(&form, 9, 10);
    EXPECT_FALSE(d->isEnabled()) << "nothing is ever enabled";
}

TEST(KeyFilter, typedAndPastedTextGoThroughTheFilters)
{
    QLineEdit rfc;
    rfc.setMaxLength(13);
    // The filters run in the order given, each on the result of the one before. The hyphen and the
    // blank are dropped, and what remains is exactly the 13 characters allowed.
    platform::ui::installKeyFilter(&rfc, {&shell::Mayusculas, &shell::SoloAlfanumericos});
    QTest::keyClicks(&rfc, QStringLiteral("eku-9003 17"));
    // The letter is sent as the text of an unknown key, so the filter has to go by the text of the
    // event and not by its key code.
    QTest::sendKeyEvent(QTest::Click, &rfc, Qt::Key_unknown, QStringLiteral("ñ"), Qt::NoModifier);
    QTest::keyClicks(&rfc, QStringLiteral("3c9"));
    EXPECT_EQ(rfc.text(), u"EKU900317Ñ3C9");

    QLineEdit cp;
    cp.setMaxLength(5);
    platform::ui::installKeyFilter(&cp, {&shell::SoloDigitos});
    // Filtering comes before cutting: the digits are 0670012, and the first five are kept. Cutting
    // first would leave 06-7a and then just 067.
    QGuiApplication::clipboard()->setText(QStringLiteral("06-7a00 12"));
    QTest::keySequence(&cp, QKeySequence::Paste);
    EXPECT_EQ(cp.text(), u"06700") << "a paste is filtered like typing";
    // Dropped text arrives neither as a key nor as a paste, so installing the filter turns drops
    // off.
    EXPECT_FALSE(cp.acceptDrops());

    QLineEdit libre;
    platform::ui::installKeyFilter(&libre, {&shell::CaracteresValidos});
    // The filter would refuse the @ if it were typed, so its presence proves that setText goes
    // round the filter.
    libre.setText(QStringLiteral("@ puesto por el programa"));
    EXPECT_EQ(libre.text(), u"@ puesto por el programa") << "text set by the program is left as it is";
    libre.end(false);
    QTest::keyClicks(&libre, QStringLiteral("!x"));
    EXPECT_EQ(libre.text(), u"@ puesto por el programax");
    QTest::keyClick(&libre, Qt::Key_Backspace);
    EXPECT_EQ(libre.text(), u"@ puesto por el programa") << "Backspace passes";
}

TEST(KeyFilter, severalLineBoxesAndComboBoxesGoThroughTheSameFilter)
{
    QPlainTextEdit leyenda;
    // The last argument is the greatest length, counted over the whole text with its line breaks:
    // 12, the break and 3 make four, so 4, 5 and 6 are refused.
    platform::ui::installKeyFilter(&leyenda, {&shell::Mayusculas, &shell::SoloDigitos}, 4);
    QTest::keyClicks(&leyenda, QStringLiteral("1a2"));
    // Enter is not a digit, yet it passes SoloDigitos as code 13.
    QTest::keyClick(&leyenda, Qt::Key_Return);
    QTest::keyClicks(&leyenda, QStringLiteral("3456"));
    EXPECT_EQ(leyenda.toPlainText(), u"12\n3") << "Enter passes; the box takes four characters";
    leyenda.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("9x8-7 6 5"));
    QTest::keySequence(&leyenda, QKeySequence::Paste);
    EXPECT_EQ(leyenda.toPlainText(), u"9876") << "a paste is filtered and cut to the length";

    QComboBox unidad;
    unidad.setEditable(true);
    platform::ui::installKeyFilter(&unidad, {&shell::Mayusculas});
    // Keys may reach an editable combo box through the box itself or straight through its inner
    // line edit; both ways have to be filtered.
    QTest::keyClicks(&unidad, QStringLiteral("pza"));
    QTest::keyClicks(unidad.lineEdit(), QStringLiteral("s"));
    EXPECT_EQ(unidad.currentText(), u"PZAS") << "keys of the combo box and of its edit alike";
}

TEST(muestraAviso, paintsAndFocusesTheNamedControlAndSaysWhy)
{
    QWidget forma;
    auto *capa = new QVBoxLayout(&forma);
    auto *rfc = new QLineEdit(&forma);
    rfc->setObjectName(QStringLiteral("txtRFC"));
    auto *cp = new QLineEdit(&forma);
    cp->setObjectName(QStringLiteral("txtCP"));
    capa->addWidget(rfc);
    capa->addWidget(cp);
    for (QLineEdit *caja : {rfc, cp})
        shell::ui::pintaFondo(caja, Qt::white);
    forma.show();
    // Needed for the focus checks below, since focus counts only in the active window.
    QApplication::setActiveWindow(&forma);

    struct Caso {
        const char *que;
        // An empty optional means that nothing was found; otherwise it holds the control's name,
        // the message, the title and the icon.
        shell::Revision revision;
        QLineEdit *amarillo; // the one yellow box afterwards, if any
    };
    // The cases share one form and run in order, each starting from the colours the one before
    // left. The second therefore proves that the RFC box turns white again, and the third that a
    // finding without a control clears the yellow too.
    const Caso casos[] = {
        {"a finding on the RFC", shell::Aviso{QStringLiteral("txtRFC"), QStringLiteral("RFC mal")}, rfc},
        {"the next one moves the yellow", shell::requerido(QStringLiteral("txtCP"), QStringLiteral(" ")), cp},
        {"a finding about no control",
         shell::Aviso{QString(), QStringLiteral("Series iguales"), QStringLiteral("Series"),
                      platform::Icon::Information},
         nullptr},
        {"nothing found", std::nullopt, nullptr},
    };
    for (const auto &c : casos) {
        RecordingSink sink;
        EXPECT_EQ(shell::ui::muestraAviso(&forma, c.revision, sink), c.revision.has_value()) << c.que;
        for (QLineEdit *caja : {rfc, cp})
            EXPECT_EQ(shell::ui::fondo(caja),
                      caja == c.amarillo ? shell::ui::kAmarilloRequerido : QColor(Qt::white))
                << c.que << " " << caja->objectName().toStdString();
        if (c.amarillo) {
            EXPECT_TRUE(c.amarillo->hasFocus()) << c.que;
        }
        // Leaves the round here because the checks below dereference the finding.
        if (!c.revision) {
            EXPECT_TRUE(sink.messages.isEmpty()) << c.que;
            continue;
        }
        ASSERT_EQ(sink.messages.size(), 1) << c.que;
        EXPECT_EQ(sink.messages[0].text, c.revision->mensaje) << c.que;
        EXPECT_EQ(sink.messages[0].title, c.revision->titulo) << c.que;
        EXPECT_EQ(sink.messages[0].icon, c.revision->icono) << c.que;
    }
    EXPECT_EQ(shell::requerido(QStringLiteral("txtCP"), QStringLiteral(" "))->mensaje,
              u"El campo CP es requerido");
}

TEST(MuestraErrorGeneral, columnCountMismatchAndGenericErrors)
{
    // The general message joins three of these fields with colons: the code 1, the message and the
    // detail.
    const platform::Error error{platform::ErrorKind::Database, QStringLiteral("1"),
                                QStringLiteral("Error de base de datos"), QStringLiteral("no such table: X")};
    {
        RecordingSink sink;
        QString marca;
        // The surrounding blanks are trimmed before the code is compared and handed back in marca.
        // This code selects a fixed message in which nothing of the error appears.
        shell::MuestraErrorGeneral(sink, QStringLiteral("  -2147217900 "), error, marca);
        EXPECT_EQ(marca, u"-2147217900");
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].title, u"Insertando Partidas");
        EXPECT_EQ(sink.messages[0].text, u"Hay mas columnas INSERT que columnas VALUES, ó Cambie en su "
                                         u"Sistema Operativo la Configuracion de "
                                         u"Idioma Regional a Mexico, e intentelo nuevamente");
        EXPECT_EQ(sink.messages[0].icon, platform::Icon::Warning);
    }
    {
        RecordingSink sink;
        QString marca;
        // A text that is not that code leaves marca empty and leads to the general message, built
        // from the error.
        shell::MuestraErrorGeneral(sink, QStringLiteral("Validate del Splash"), error, marca);
        EXPECT_TRUE(marca.isEmpty());
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].title, u"TELORINA");
        EXPECT_EQ(sink.messages[0].text,
                  u"Ha ocurrido un error, intentelo nuevamente 1: Error de base de datos: no such table: X");
    }
}

} // namespace
