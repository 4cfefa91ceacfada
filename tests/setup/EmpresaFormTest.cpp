/*
 * Exercises the issuer form end to end: a test stores rows, opens the form on them, acts on its
 * widgets, then reads back the widgets, the messages shown and the rows stored. The fixture owns
 * the form in use, so opening it again drops the former one and loads whatever the database then
 * holds. Messages collect in a sink shared with the base fixture, and tests clear it before the
 * action they count. In the complete issuer QUIEN starts as ORIGEN and a save puts the signed-in
 * user there, so that column tells whether anything was written.
 */
#include "companykey/LlaveEmpresa.h"
#include "setup/Configuracion.h"
#include "setup/ui/frmEmpresasuc.h"
#include "setup/ui/frmFormatoImagenes.h"

#include "ContextoSetup.h"
#include "platform/settings/SecretStore.h"
#include "setup/ui/frmEmpresasucComun.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <functional>

using setup::carpetaImagenes;
using setup::ui::frmEmpresasuc;
using setup::ui::frmFormatoImagenes;

namespace {

// Adds to the base fixture a program folder, a two-row regime catalog and the form under test. The
// form is built on the base's context, which sets the order of teardown: form first, base after
// it.
class EmpresaFormTest : public pruebasetup::FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        // A skip or a fatal failure inside the base's SetUp returns only from that function, so it
        // has to be looked at here. Without this the lines below would go on with a database that
        // may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        programa = carpeta.filePath(QStringLiteral("programa"));
        ASSERT_TRUE(QDir().mkpath(programa));
        // The codes go in as 612 and then 601, while the tests expect 601 at index 0 and 612 at
        // index 1 of the box, so the order shown does not depend on the order of insertion. Tests
        // that check for two entries also count on exactly these rows.
        ejecuta(QStringLiteral("INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES "
                               "('612', 'Personas Físicas'), ('601', 'General de Ley Personas Morales')"));
    }
    void TearDown() override
    {
        // The form was constructed on *ctx, so it must be gone before the base takes its context
        // down. Left to the member's own destructor, it would go only after TearDown had ended.
        forma.reset();
        FormSetup::TearDown();
    }

    // The issuer and branch rows of a complete, valid issuer.
    void emisorCompleto()
    {
        // The street has doubled and tripled spaces, which a save reduces: 'AV  UNO   1' is stored
        // as 'AV UNO 1'. The mail server, logo and term columns are left out and so stay NULL,
        // which opens the form with the mail and logo groups off.
        ejecuta(QStringLiteral(
            "INSERT INTO VARSIS (EMPRESA, DENOMINACION, CONTRIBUYENTE, DIRECCION, COLONIA, CIUDAD, "
            "DELEGACION, ESTADO, "
            "PAIS, CP, RFC, QUIEN, DESGLOCE, PROVEEDORCORREO) VALUES ('MI EMPRESA', 'MI EMPRESA', "
            "'MI EMPRESA SA DE CV', 'AV  UNO   1', 'CENTRO', 'MERIDA', 'MERIDA', 'YUCATAN', 'MEXICO', "
            "'97000', "
            "'EKU9003173C9', 'ORIGEN', 1, 'Otro')"));
        // The unused series are empty strings, not NULL, since the form treats the two differently
        // when it chooses a "no series" option. Invoice 'A' and payment 'P' differ and '601' is in
        // the catalog, so this branch passes the save's checks until a test changes something.
        ejecuta(QStringLiteral(
            "INSERT INTO SUCURSALES (SUCURSAL, SERIEFACTURA, SERIENOTACREDITO, SERIENOTACARGO, "
            "SERIENOTADESCUENTO, SERIEPAGO, IVA, REGIMEN) VALUES ('1', 'A', '', '', '', 'P', 16, "
            "'601')"));
    }
    // Opens a fresh form on the current rows and returns a pointer that the fixture still owns.
    // The pointer is good until the next call or a reset of forma; merely closing the form only
    // hides it, so a test may still ask whether it is visible.
    frmEmpresasuc *abre()
    {
        forma = std::make_unique<frmEmpresasuc>(*ctx);
        // The folder is given before the form is shown, so that the picture paths and
        // missing-picture warnings checked after opening refer to the test's own folder.
        forma->setCarpetaPrograma(programa);
        forma->show();
        return forma.get();
    }
    // The column name is set into the SQL text because a name cannot be bound as a parameter.
    // There is no WHERE, so the helper relies on VARSIS having a single row. NULL and '' both come
    // back as an empty string; a test that must tell them apart calls valor itself.
    QString var(const char *columna)
    {
        return valor(QStringLiteral("SELECT %1 FROM VARSIS").arg(QString::fromLatin1(columna))).toString();
    }
    // Writes a small file into the fixture's folder and returns its full path. The default content
    // is just the six bytes "GIF89a", which lets a test compare the stored picture byte by byte.
    // The file is closed, and so flushed, when f goes out of scope at the return.
    QString imagen(const char *nombre, const QByteArray &contenido = "GIF89a")
    {
        const QString ruta = carpeta.filePath(QString::fromLatin1(nombre));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        return ruta;
    }
    // A save tells the operator, with nothing else to say, and the form closes.
    void guardado()
    {
        // Exactly one message is allowed, so the sink must be empty before the save is clicked,
        // and a question or warning shown along with the confirmation fails here. A failed ASSERT
        // leaves only this helper, not the calling test. On success the sink is cleared, ready for
        // another save in the same test.
        ASSERT_EQ(sink.messages.size(), 1) << pruebasetup::mensajes(sink);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("Los datos del Contribuyente han sido guardados."));
        EXPECT_EQ(sink.messages[0].title, QStringLiteral("TELORINA"));
        EXPECT_FALSE(forma->isVisible());
        sink.messages.clear();
    }
    // Asks for both signs of a group that is off: the widget is disabled and its background is the
    // form's grey. A box that is disabled but keeps its normal colour does not pass.
    static bool gris(QWidget *w)
    {
        return !w->isEnabled() && shell::ui::fondo(w) == setup::ui::empresa::gris();
    }

    QString programa;
    std::unique_ptr<frmEmpresasuc> forma;
};

// With neither an issuer nor a branch row, the form shows its built-in state. opcion is 1 while
// SUCURSALES is empty and 2 once a branch row exists, whatever VARSIS holds; later tests rely on
// this to tell adding from updating.
TEST_P(EmpresaFormTest, aNewDatabaseKeepsTheInitialStateAndAddMode)
{
    auto *f = abre();
    EXPECT_EQ(f->opcion, 1);
    EXPECT_TRUE(f->chckDesgloce->isChecked());
    EXPECT_FALSE(f->chckip->isChecked());
    EXPECT_TRUE(f->txtServer->isEnabled());
    EXPECT_FALSE(f->txtlogo->isEnabled());
    EXPECT_TRUE(f->CmdBuscarLogo->isEnabled());
    EXPECT_FALSE(f->txtContribuyente->isEnabled());
    EXPECT_FALSE(f->txtRFC->isEnabled());
    EXPECT_EQ(f->cboPlazo->currentIndex(), -1);
    EXPECT_EQ(f->CmbRegimen->count(), 2);
    EXPECT_EQ(f->CmbRegimen->itemText(0), QStringLiteral("601 - General de Ley Personas Morales"));
    // The list is filled but nothing is picked for the operator: the box's text stays empty
    // although index 0 has an entry. A save from this state must still ask for the regime.
    EXPECT_EQ(f->CmbRegimen->currentText(), QString());
    EXPECT_EQ(f->TabContribuyente->currentIndex(), 0);
    EXPECT_TRUE(f->txtnotadecredito->isHidden());
    EXPECT_TRUE(f->chckPagare->isHidden());
    EXPECT_EQ(f->txtPasswordPac->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f->txtPasswordCorreo->echoMode(), QLineEdit::Password);
}

// Once an issuer row exists its values replace the initial state, even where they are NULL. A NULL
// DESGLOCE unticks the box that a new database shows ticked, a NULL provider reads as "Otro", and
// a NULL term picks "Ninguno" instead of leaving the list at -1.
TEST_P(EmpresaFormTest, anIssuerWithOnlyNameAndRfcLoadsWithItsGroupsOff)
{
    ejecuta(QStringLiteral("INSERT INTO VARSIS (CONTRIBUYENTE, RFC, SSL) VALUES ('ESCUELA KEMPER URGATE', "
                           "'EKU9003173C9', 1)"));
    auto *f = abre();
    EXPECT_EQ(f->opcion, 1) << "no branch row yet";
    EXPECT_EQ(f->txtContribuyente->text(), QStringLiteral("ESCUELA KEMPER URGATE"));
    EXPECT_EQ(f->txtRFC->text(), QStringLiteral("EKU9003173C9"));
    EXPECT_EQ(f->txtEmpresa->text(), QString());
    EXPECT_FALSE(f->chckDesgloce->isChecked());
    EXPECT_EQ(f->CmbProveedor->currentText(), QStringLiteral("Otro"));
    for (QWidget *w :
         std::initializer_list<QWidget *>{f->txtServer, f->txtEmail, f->txtPuerto, f->CmbProveedor,
                                          f->txtUsuarioCorreo, f->txtPasswordCorreo, f->txtlogo})
        EXPECT_TRUE(gris(w)) << w->objectName().toStdString();
    EXPECT_FALSE(f->CmdBuscarLogo->isEnabled());
    EXPECT_TRUE(f->ChkSSL->isChecked()) << "ticked but switched off with the mail group";
    EXPECT_FALSE(f->ChkSSL->isEnabled());
    EXPECT_EQ(f->cboPlazo->currentText(), QStringLiteral("Ninguno"));
}

// An option is selected on loading only when the invoice series is blank and some other series is
// NULL. A filled invoice series selects none even with four NULLs beside it, and five non-NULL
// values select none even when the invoice series is empty. Which option is chosen depends on the
// other series: ("", "X", NULL, "Z", "") gives Option6, while (" ", "", NULL, "D", "P") gives
// Option2.
TEST_P(EmpresaFormTest, theSeriesRuleFollowsNullAndBlankValues)
{
    struct Caso {
        std::array<const char *, 5>
            guardadas; // factura, nota de crédito, de cargo, de descuento, pago; null = NULL
        // What the five boxes must show, in the order of guardadas. NULL becomes an empty box and
        // a lone space is emptied too, but " A " keeps its spaces on loading.
        std::array<const char *, 5> cajas;
        const char *opcion; // nullptr: none selected
    };
    const Caso casos[] = {
        {{"A", nullptr, nullptr, nullptr, nullptr}, {"A", "", "", "", ""}, nullptr},
        {{"", "X", "Y", "Z", ""}, {"", "X", "Y", "Z", ""}, nullptr},
        {{"", "X", nullptr, "Z", ""}, {"", "X", "", "Z", ""}, "Option6"},
        {{" A ", "N", nullptr, "D", "P"}, {" A ", "N", "", "D", "P"}, nullptr},
        {{" ", "", nullptr, "D", "P"}, {"", "", "", "D", "P"}, "Option2"},
    };
    for (const auto &c : casos) {
        ejecuta(QStringLiteral("DELETE FROM SUCURSALES"));
        QVariantList v;
        // A null pointer becomes an invalid QVariant, which is bound as NULL, while "" becomes an
        // empty but non-null string. The cases depend on that difference, so the two must not be
        // merged here.
        for (const char *s : c.guardadas)
            v << (s ? QVariant(QString::fromUtf8(s)) : QVariant());
        ejecuta(QStringLiteral(
                    "INSERT INTO SUCURSALES (SUCURSAL, SERIEFACTURA, SERIENOTACREDITO, SERIENOTACARGO, "
                    "SERIENOTADESCUENTO, SERIEPAGO) VALUES ('1', ?, ?, ?, ?, ?)"),
                v);
        auto *f = abre();
        EXPECT_EQ(f->opcion, 2);
        QLineEdit *cajas[] = {f->txtSerieFactura, f->txtnotadecredito, f->txtSerieNCA, f->txtSerieNDesc,
                              f->txtSeriePago};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(cajas[i]->text(), QString::fromUtf8(c.cajas[std::size_t(i)]))
                << c.cajas[0] << " #" << i;
        auto *marcada = f->opcionesSinSerie->checkedButton();
        // checkedButton gives null when nothing is selected. Turning that, and a null opcion, into
        // an empty name lets a single comparison cover both outcomes.
        EXPECT_EQ(marcada ? marcada->objectName() : QString(), QString::fromLatin1(c.opcion ? c.opcion : ""))
            << c.cajas[1];
        EXPECT_EQ(f->TDBNImpuesto->value(), 0) << "IVA NULL";
    }
}

// Covers how stored values turn groups on, including values that contradict each other. A picture
// name ticks its box even when the picture is missing, and the warning alone tells the difference:
// logo.gif is copied into the images folder, falta.gif is not.
TEST_P(EmpresaFormTest, loadedValuesSwitchTheirGroups)
{
    const QString existe = imagen("logo.gif");
    ASSERT_TRUE(QDir().mkpath(carpetaImagenes(programa)));
    ASSERT_TRUE(QFile::copy(existe, QDir(carpetaImagenes(programa)).filePath(QStringLiteral("logo.gif"))));
    // Authentication is stored as 1 with an empty user, and loads unticked although the password
    // still reaches its box. DESGLOCE is 2 and loads as ticked, just as 1 or another non-zero
    // value would be expected to look to the operator. Port 587 differs from the 465 of the Gmail
    // preset, so a preset applied during loading would show.
    ejecuta(QStringLiteral(
        "INSERT INTO VARSIS (CONTRIBUYENTE, LOGOTIPO, TPROMOCIONES, DOMINIO, REMITENTE, "
        "PUERTOCORREO, PROVEEDORCORREO, REQUIEREAUTENTICACION, USUARIOCORREO, PASSWORDCORREO, "
        "PPLAZO, PAGARE, DESGLOCE) VALUES ('X', 'logo.gif', 'falta.gif', 'smtp.x.mx', 'a@x.mx', "
        "'587', 'Gmail', 1, '', 'secreto', 'Mensual', 1, 2)"));
    // Regime 999 is not among the two catalog rows. The form leaves the box empty and does not add
    // the unknown code to the list, so the count stays at 2.
    ejecuta(QStringLiteral("INSERT INTO SUCURSALES (SUCURSAL, REGIMEN) VALUES ('1', '999')"));
    auto *f = abre();
    EXPECT_TRUE(f->Chcklogo->isChecked());
    EXPECT_TRUE(f->txtlogo->isEnabled());
    EXPECT_TRUE(f->lblErrorLogotipo->isHidden());
    EXPECT_EQ(f->RutaLogotipo, QDir(carpetaImagenes(programa)).filePath(QStringLiteral("logo.gif")));
    // A stored picture that is not in the folder shows its warning.
    EXPECT_TRUE(f->chckPromociones->isChecked());
    EXPECT_FALSE(f->lblErrorPromociones->isHidden());
    EXPECT_FALSE(f->imgErrorPromo->isHidden());

    EXPECT_TRUE(f->chckip->isChecked());
    EXPECT_EQ(f->txtServer->text(), QStringLiteral("smtp.x.mx"));
    EXPECT_EQ(f->CmbProveedor->currentText(), QStringLiteral("Gmail"));
    EXPECT_EQ(f->txtPuerto->text(), QStringLiteral("587")) << "a loaded provider applies no preset";
    EXPECT_FALSE(f->chckAutenticacion->isChecked()) << "no user";
    EXPECT_EQ(f->txtPasswordCorreo->text(), QStringLiteral("secreto"));
    EXPECT_TRUE(f->chckPagare->isChecked());
    EXPECT_TRUE(f->cboPlazo->isEnabled());
    EXPECT_EQ(f->cboPlazo->currentIndex(), 3);
    EXPECT_TRUE(f->chckDesgloce->isChecked());
    EXPECT_EQ(f->CmbRegimen->currentText(), QString()) << "a code the catalog lacks";
    EXPECT_EQ(f->CmbRegimen->count(), 2);

    forma.reset();
    // The stored term is matched with its exact case: 'Mensual' was found at index 3, while
    // 'mensual' matches nothing and leaves -1. That also differs from NULL, which loads as
    // "Ninguno".
    ejecuta(QStringLiteral("UPDATE VARSIS SET PPLAZO = 'mensual'"));
    ejecuta(QStringLiteral("UPDATE SUCURSALES SET REGIMEN = '612', IVA = 8"));
    f = abre();
    EXPECT_EQ(f->cboPlazo->currentIndex(), -1);
    EXPECT_EQ(f->CmbRegimen->currentText(), QStringLiteral("612 - Personas Físicas"));
    EXPECT_EQ(f->TDBNImpuesto->value(), 8);
}

TEST_P(EmpresaFormTest, typedKeysFollowEachBoxsRule)
{
    auto *f = abre();
    struct Caso {
        QLineEdit *caja;
        const char *tecleado;
        const char *queda;
    };
    // Each row gives a box, the keys typed and what remains. The invoice series takes letters only
    // and raises them, so "a1 -b" leaves "AB"; the postal code drops the letter and stops at five
    // digits, so "12a3456" leaves "12345". The server and mail boxes turn a capital Ñ into N, yet
    // the server box leaves the small ñ alone. The PAC user keeps its case and its apostrophe.
    const Caso casos[] = {
        {f->txtSerieFactura, "a1 -b", "AB"},   {f->txtCiudad, "ñáü", "ÑÁÜ"},
        {f->txtDireccion, "#,/-. a", "/-. A"}, {f->txtServer, "Ññ.mx", "Nñ.mx"},
        {f->txtEmail, "Ñ@x", "N@x"},           {f->txtCP, "12a3456", "12345"},
        {f->txtPinteres, "1.5a", "1.5"},       {f->txtDenominacion, "año #1", "AÑO #1"},
        {f->txtTelefono, "01-99", "0199"},     {f->txtUserPac, "usuario'1", "usuario'1"},
    };
    for (const auto &c : casos) {
        c.caja->clear();
        teclea(c.caja, QString::fromUtf8(c.tecleado));
        EXPECT_EQ(c.caja->text(), QString::fromUtf8(c.queda)) << c.caja->objectName().toStdString();
    }
    // This box holds several lines and is not a QLineEdit, so it cannot go in the table above. It
    // raises letters and drops "#" as it is typed, but Return must still start a new line.
    f->txtMensajeCertificado->setFocus();
    QTest::keyClicks(f->txtMensajeCertificado, QStringLiteral("vence #1"));
    QTest::keyClick(f->txtMensajeCertificado, Qt::Key_Return);
    QTest::keyClicks(f->txtMensajeCertificado, QStringLiteral("ya"));
    EXPECT_EQ(f->txtMensajeCertificado->toPlainText(), QStringLiteral("VENCE 1\nYA"));
}

TEST_P(EmpresaFormTest, providerPresetsApplyOnlyOnAPickFromTheList)
{
    auto *f = abre();
    f->chckip->setChecked(true);
    f->txtEmail->setText(QStringLiteral("yo@x.mx"));
    // Qt emits activated only when a user picks an entry, not when code sets the index. The signal
    // is therefore sent by hand after the index, to stand for a real pick; setting the index alone
    // would not show whether the preset runs.
    const auto elige = [&](const char *proveedor) {
        const int i = f->CmbProveedor->findText(QString::fromUtf8(proveedor));
        f->CmbProveedor->setCurrentIndex(i);
        emit f->CmbProveedor->activated(i);
    };
    elige("Gmail");
    EXPECT_EQ(f->txtPuerto->text(), QStringLiteral("465"));
    EXPECT_TRUE(f->chckAutenticacion->isChecked());
    EXPECT_TRUE(f->ChkSSL->isChecked());
    EXPECT_TRUE(f->txtUsuarioCorreo->isEnabled());
    EXPECT_FALSE(f->txtServer->text().isEmpty());
    // Going from Gmail to "Otro" must undo the former preset: the server is emptied, the port goes
    // from 465 to 25, and authentication and SSL are unticked, which switches the user box off
    // again. The sender's address belongs to the issuer and survives both picks.
    elige("Otro");
    EXPECT_EQ(f->txtServer->text(), QString());
    EXPECT_EQ(f->txtPuerto->text(), QStringLiteral("25"));
    EXPECT_FALSE(f->chckAutenticacion->isChecked());
    EXPECT_FALSE(f->ChkSSL->isChecked());
    EXPECT_FALSE(f->txtUsuarioCorreo->isEnabled());
    EXPECT_EQ(f->txtEmail->text(), QStringLiteral("yo@x.mx"));

    f->CmbProveedor->lineEdit()->clear();
    QTest::keyClicks(f->CmbProveedor->lineEdit(), QStringLiteral("Gmail"));
    EXPECT_EQ(f->txtPuerto->text(), QStringLiteral("25")) << "typing applies nothing";

    f->txtServer->setText(QStringLiteral("smtp.x.mx"));
    // Unticking the mail group clears the port but keeps the server and the sender in their greyed
    // boxes.
    click(f->chckip);
    EXPECT_EQ(f->txtPuerto->text(), QString());
    EXPECT_EQ(f->txtServer->text(), QStringLiteral("smtp.x.mx"));
    EXPECT_EQ(f->txtEmail->text(), QStringLiteral("yo@x.mx"));
    EXPECT_TRUE(gris(f->txtServer));
}

// The "no series" options and the boxes drive each other in both directions. Selecting Option1
// empties the invoice series, and typing a letter there takes the selection off again. Backspace
// in that box selects Option1 and so releases Option6, as only one option may be on.
TEST_P(EmpresaFormTest, noSeriesOptionsAndTheirBoxesFollowEachOther)
{
    auto *f = abre();
    f->txtSerieFactura->setText(QStringLiteral("A"));
    click(f->Option1);
    EXPECT_TRUE(f->Option1->isChecked());
    EXPECT_EQ(f->txtSerieFactura->text(), QString());
    QTest::keyClicks(f->txtSerieFactura, QStringLiteral("b"));
    EXPECT_FALSE(f->Option1->isChecked());
    click(f->Option6);
    EXPECT_TRUE(f->Option6->isChecked());
    QTest::keyClick(f->txtSerieFactura, Qt::Key_Backspace);
    EXPECT_TRUE(f->Option1->isChecked());
    EXPECT_FALSE(f->Option6->isChecked());

    click(f->Image2);
    // The guide is reached through abierta, which gives the open window or null. The pointer is
    // kept to prove that a second click brings back the same window, and closing it must make
    // abierta null again.
    auto *guia = frmFormatoImagenes::abierta();
    ASSERT_NE(guia, nullptr);
    click(f->Image2);
    EXPECT_EQ(frmFormatoImagenes::abierta(), guia) << "one guide";
    EXPECT_EQ(guia->windowTitle(), QStringLiteral("Guía de Imagenes"));
    click(guia->cmdCerrar);
    EXPECT_EQ(frmFormatoImagenes::abierta(), nullptr);

    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(cuenta(QStringLiteral("VARSIS")), 0);
}

TEST_P(EmpresaFormTest, theSaveNeedsAllPermissionsAndTheModifyFlag)
{
    emisorCompleto();
    entraSinPermisos(QStringLiteral("PEPE"));
    // Each pair grants just one of the two rights: first the modify flag without all permissions,
    // then all permissions without the flag. Either one alone is refused, and the form stays open.
    for (const auto &[todo, modificar] : {std::pair{false, true}, {true, false}}) {
        flags(QStringLiteral("PEPE"), {}, todo);
        // Runs after flags, so the modify column ends up with this pair's value whatever flags
        // wrote there.
        ejecuta(QStringLiteral("UPDATE USUARIOS SET p_modificar_contribuyente = ? WHERE login = 'PEPE'"),
                {modificar ? 1 : 0});
        auto *f = abre();
        sink.messages.clear();
        click(f->CmdGuardar);
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("PEPE no tiene permisos para este modulo"));
        EXPECT_TRUE(f->isVisible());
    }
    flags(QStringLiteral("PEPE"), {"p_modificar_contribuyente"}, true);
    auto *f = abre();
    sink.messages.clear();
    click(f->CmdGuardar);
    guardado();
    EXPECT_EQ(var("QUIEN"), QStringLiteral("PEPE"));
}

// Each case opens the form on the same valid issuer, spoils one thing and expects the save to stop
// with that finding. Since a stopped save writes nothing, the rows need no reset between cases,
// except where the case itself changed them beforehand.
TEST_P(EmpresaFormTest, eachCheckStopsTheSaveWithItsMessage)
{
    emisorCompleto();
    struct Caso {
        const char *que;
        std::function<void(frmEmpresasuc *)> cambia;
        const char *mensaje;
        // Gives the box that must turn yellow and be on the tab in front. Null where the case
        // makes no check of a marked box.
        QWidget *(*amarillo)(frmEmpresasuc *);
        const char *antes = nullptr; // a change of the stored rows before the form opens
    };
    // Several cases sit close to a valid value. The RFC "EKU900317C9" has 11 characters where the
    // valid one has 12, and the payment series "A " counts as equal to the invoice series "A" in
    // spite of its trailing space. A trade name of two spaces counts as empty.
    const Caso casos[] = {
        {"empty trade name", [](frmEmpresasuc *f) { f->txtEmpresa->setText(QStringLiteral("  ")); },
         "El campo Empresa es requerido", [](frmEmpresasuc *f) -> QWidget * { return f->txtEmpresa; }},
        {"empty postal code", [](frmEmpresasuc *f) { f->txtCP->clear(); }, "El campo CP es requerido",
         [](frmEmpresasuc *f) -> QWidget * { return f->txtCP; }},
        {"empty regime", [](frmEmpresasuc *f) { f->CmbRegimen->setEditText(QStringLiteral(" ")); },
         "El Régimen es requerido.", nullptr},
        {"unknown regime", [](frmEmpresasuc *f) { f->CmbRegimen->setEditText(QStringLiteral("999 - OTRO")); },
         "El Régimen no es Válido.", nullptr},
        // Typed after the entry the box showed: its first three characters are no regime of it.
        {"regime typed after its entry",
         [](frmEmpresasuc *f) {
             // The text begins with 601, which is in the catalog, and is refused all the same. A
             // check that looked only at the leading code would let it through.
             f->CmbRegimen->setEditText(QStringLiteral("601 - General de Ley Personas Morales612"));
         },
         "El Régimen no es Válido.", nullptr},
        {"short postal code", [](frmEmpresasuc *f) { f->txtCP->setText(QStringLiteral("9700")); },
         "El campo CP debe ser de 5 digitos", [](frmEmpresasuc *f) -> QWidget * { return f->txtCP; }},
        // Loaded empty with no series NULL: the box is empty and no option is selected.
        {"empty lease series", [](frmEmpresasuc *f) { EXPECT_EQ(f->txtSerieFactura->text(), QString()); },
         "El campo SerieFactura es requerido", nullptr, "UPDATE SUCURSALES SET SERIEFACTURA = ''"},
        {"malformed RFC", [](frmEmpresasuc *f) { f->txtRFC->setText(QStringLiteral("EKU900317C9")); },
         "Configuracíon del RFC no valida", [](frmEmpresasuc *f) -> QWidget * { return f->txtRFC; }},
        {"clashing series", [](frmEmpresasuc *f) { f->txtSeriePago->setText(QStringLiteral("A ")); },
         "La Serie de Factura y Serie Pago deben ser Diferentes", nullptr},
        {"bad sender",
         [](frmEmpresasuc *f) {
             // The group is on and has a server and a port, so the address, which has no dot in
             // its domain, is the only thing left to object to.
             f->chckip->setChecked(true);
             f->txtServer->setText(QStringLiteral("smtp.x.mx"));
             f->txtPuerto->setText(QStringLiteral("25"));
             f->txtEmail->setText(QStringLiteral("ventas@empresa"));
         },
         "El campo Email esta mal escrito o es incorrecto", nullptr},
        {"authentication without server", [](frmEmpresasuc *f) { f->chckAutenticacion->setChecked(true); },
         "Si usa Autenticacion de Correo, debe Especificar el Servidor SMTP de Correo y el Correo Saliente",
         nullptr},
        {"missing logo",
         [](frmEmpresasuc *f) {
             // The box holds just the file name, while RutaLogotipo holds the full path that goes
             // with it. Both are set, as a pick from disk would do, with a path that does not
             // exist.
             f->Chcklogo->setChecked(true);
             f->txtlogo->setText(QStringLiteral("falta.gif"));
             f->RutaLogotipo = QStringLiteral("/no/existe/falta.gif");
         },
         "La Ruta Especificada en el Logotipo No es Correcta",
         [](frmEmpresasuc *f) -> QWidget * { return f->txtlogo; }},
    };
    for (const auto &c : casos) {
        if (c.antes)
            ejecuta(QString::fromLatin1(c.antes));
        auto *f = abre();
        sink.messages.clear();
        c.cambia(f);
        // The operator is on the last tab: the finding brings its own forward.
        f->TabContribuyente->setCurrentIndex(f->TabContribuyente->count() - 1);
        click(f->CmdGuardar);
        ASSERT_FALSE(sink.messages.isEmpty()) << c.que;
        // The last message is the one compared, so a case may show others before its finding.
        EXPECT_EQ(sink.messages.last().text, QString::fromUtf8(c.mensaje)) << c.que;
        if (c.amarillo) {
            EXPECT_EQ(shell::ui::fondo(c.amarillo(f)), shell::ui::kAmarilloRequerido) << c.que;
            EXPECT_TRUE(f->TabContribuyente->currentWidget()->isAncestorOf(c.amarillo(f))) << c.que;
        }
        EXPECT_TRUE(f->isVisible()) << c.que;
        EXPECT_EQ(var("QUIEN"), QStringLiteral("ORIGEN")) << c.que << ": nothing written";
        // Puts the invoice series back, because a later case needs 'A' stored to make its clash.
        if (c.antes)
            ejecuta(QStringLiteral("UPDATE SUCURSALES SET SERIEFACTURA = 'A'"));
    }
}

// A field marked with "*" is one the save requires: emptied alone, it stops the save.
TEST_P(EmpresaFormTest, everyMarkedFieldIsOneTheSaveRequires)
{
    emisorCompleto();
    QStringList marcadas;
    for (QLabel *l : abre()->findChildren<QLabel *>()) {
        // A label with "*" directly before its text marks a field; one that starts with "* " is
        // not counted as a mark.
        if (!l->text().startsWith(QLatin1Char('*')) || l->text().startsWith(QStringLiteral("* ")))
            continue;
        // The texts are kept, not the labels, because each abre below destroys the form that these
        // labels belong to.
        marcadas << l->text();
    }
    // Guards the loop that follows: if the labels were no longer recognised, the list would be
    // empty and the test would pass without checking a field.
    ASSERT_GE(marcadas.size(), 12);
    for (const QString &marca : marcadas) {
        auto *f = abre();
        QLabel *etiqueta = nullptr;
        for (QLabel *l : f->findChildren<QLabel *>())
            if (l->text() == marca)
                etiqueta = l;
        ASSERT_TRUE(etiqueta);
        // The field is found by its place, not by name: it is the widget in the grid column just
        // after the label. A marked label therefore has to share a grid with its field and sit
        // directly to its left.
        auto *rejilla = qobject_cast<QGridLayout *>(etiqueta->parentWidget()->layout());
        ASSERT_TRUE(rejilla) << marca.toStdString();
        int fila = 0, columna = 0, filas = 0, columnas = 0;
        rejilla->getItemPosition(rejilla->indexOf(etiqueta), &fila, &columna, &filas, &columnas);
        QWidget *campo = rejilla->itemAtPosition(fila, columna + 1)->widget();
        ASSERT_TRUE(campo) << marca.toStdString();
        // A line box gets one space instead of nothing, which also shows that blanks do not
        // satisfy the requirement.
        if (auto *caja = qobject_cast<QLineEdit *>(campo))
            caja->setText(QStringLiteral(" "));
        else if (auto *combo = qobject_cast<QComboBox *>(campo))
            combo->setEditText(QString());
        sink.messages.clear();
        click(f->CmdGuardar);
        ASSERT_EQ(sink.messages.size(), 1) << marca.toStdString();
        // The RFC is the exception: left blank, it is reported by its format check, whose message
        // does not contain "requerido".
        EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("requerido")) ||
                    sink.messages[0].text == QStringLiteral("Configuracíon del RFC no valida"))
            << marca.toStdString() << ": " << sink.messages[0].text.toStdString();
        EXPECT_EQ(var("QUIEN"), QStringLiteral("ORIGEN")) << marca.toStdString();
    }
}

// The street as the first-run dialog stores it, with its numbers, shows in three boxes, and is
// stored again in the same form, so that what the other forms read keeps reading.
TEST_P(EmpresaFormTest, theStreetAndItsNumbersShowInTheirOwnBoxes)
{
    emisorCompleto();
    // The stored street is built with ComponeCalle and later taken apart with SeparaCalle, so the
    // test fixes the three parts but not how they are joined in the column. The empty interior
    // number must load as an empty box.
    ejecuta(QStringLiteral("UPDATE VARSIS SET DIRECCION = ?"),
            {setup::ComponeCalle(QStringLiteral("AVENIDA JUAREZ"), QStringLiteral("120"), QString())});
    auto *f = abre();
    EXPECT_EQ(f->txtDireccion->text(), QStringLiteral("AVENIDA JUAREZ"));
    EXPECT_EQ(f->txtNumExterior->text(), QStringLiteral("120"));
    EXPECT_TRUE(f->txtNumInterior->text().isEmpty());
    f->txtNumInterior->setText(QStringLiteral("5"));
    click(f->CmdGuardar);
    guardado();
    const auto leida = setup::SeparaCalle(var("DIRECCION"));
    EXPECT_EQ(leida.calle, QStringLiteral("AVENIDA JUAREZ"));
    EXPECT_EQ(leida.numExterior, QStringLiteral("120"));
    EXPECT_EQ(leida.numInterior, QStringLiteral("5"));
}

// The save tidies the boxes as it goes and does not restore them when a later check fails. Here
// "D''ANA" has become "D'ANA", the street has lost its extra spaces and the 5 has become 0, all on
// screen only, since the database still has its first values.
TEST_P(EmpresaFormTest, stepsBeforeAFailedCheckKeepTheirChanges)
{
    emisorCompleto();
    auto *f = abre();
    f->TxtLeyenda1->setText(QStringLiteral("D''ANA"));
    f->txtPinteres->setText(QStringLiteral("5"));
    f->txtServer->setText(QStringLiteral("smtp.x.mx"));
    // The mail group itself is left off, so the server typed above is dropped during the save and
    // authentication is left without one, which is what stops it.
    f->chckAutenticacion->setChecked(true);
    click(f->CmdGuardar);
    EXPECT_EQ(f->TxtLeyenda1->text(), QStringLiteral("D'ANA"));
    EXPECT_EQ(f->txtDireccion->text(), QStringLiteral("AV UNO 1")) << "the address is cleaned";
    EXPECT_EQ(f->txtPinteres->text(), QStringLiteral("0"));
    EXPECT_EQ(f->cboPlazo->currentText(), QStringLiteral("Ninguno"));
    EXPECT_EQ(f->txtServer->text(), QString()) << "emptied before the authentication message";
    EXPECT_EQ(var("QUIEN"), QStringLiteral("ORIGEN"));
}

// A change typed in the issuer form is not lost without a question, whichever way the form is
// closed; a form left as it was loaded, or just saved, closes at once.
TEST_P(EmpresaFormTest, closingWithUnsavedChangesAsksFirst)
{
    emisorCompleto();
    // The ways of closing go through forma and not through a saved pointer, because every round of
    // the loop opens new forms.
    const std::pair<const char *, std::function<void()>> maneras[] = {
        {"Cancelar", [this] { click(forma->CmdCancelar); }},
        {"Escape", [this] { QTest::keyClick(forma.get(), Qt::Key_Escape); }},
        {"the window's close button", [this] { forma->close(); }},
    };
    for (const auto &[como, cierra] : maneras) {
        auto *f = abre();
        sink.messages.clear();
        cierra();
        EXPECT_FALSE(f->isVisible()) << como << ": nothing changed closes at once";
        EXPECT_TRUE(sink.messages.isEmpty()) << como;

        f = abre();
        f->TxtLeyenda1->setText(QStringLiteral("PAGO EN UNA SOLA EXHIBICION"));
        sink.messages.clear();
        sink.answers = {platform::Answer::No};
        // The same form is closed twice: No leaves it open with the text intact, and Yes then
        // closes it.
        cierra();
        ASSERT_EQ(sink.messages.size(), 1) << como;
        EXPECT_TRUE(sink.messages.first().text.contains(u"¿Desea salir sin guardarlos?")) << como;
        EXPECT_TRUE(f->isVisible()) << como << ": No keeps the form and what was typed";
        EXPECT_EQ(f->TxtLeyenda1->text(), QStringLiteral("PAGO EN UNA SOLA EXHIBICION"));
        sink.answers = {platform::Answer::Yes};
        cierra();
        EXPECT_FALSE(f->isVisible()) << como << ": Yes closes it";
    }
    // A save also closes the form. Because guardado accepts a single message, this proves that the
    // closing after a save does not ask about changes already stored.
    auto *f = abre();
    f->TxtLeyenda1->setText(QStringLiteral("PAGO EN UNA SOLA EXHIBICION"));
    sink.messages.clear();
    click(f->CmdGuardar);
    guardado();
}

TEST_P(EmpresaFormTest, aSavedIssuerIsWrittenWithItsPicturesAndSealedPasswords)
{
    // The address settings checked further down are written only when the current database has
    // exactly this name; the same name in small letters writes none.
    ctx->BaseDatosActual = QStringLiteral("VEDUDADIR");
    emisorCompleto();
    // Leaves an issuer without a branch, so the save has to add the branch while updating the
    // issuer. Both tables must end with one row each.
    ejecuta(QStringLiteral("DELETE FROM SUCURSALES"));
    auto *f = abre();
    ASSERT_EQ(f->opcion, 1);
    // Index 1 is 612, since the list shows 601 first; the stored regime is checked against it
    // below.
    f->CmbRegimen->setCurrentIndex(1);
    f->txtSerieFactura->setText(QStringLiteral("A"));
    f->txtTelefono->setText(QStringLiteral("0199912345"));
    f->txtPasswordPac->setText(QStringLiteral("pac-secreto"));
    const QString logo = imagen("mi logo.gif");
    // Takes the place of the file dialog and returns the prepared picture. The logo box is ticked
    // before the search button is clicked because the button is disabled on an issuer that loads
    // without a logo.
    f->eligeImagen = [&] { return logo; };
    f->Chcklogo->setChecked(true);
    click(f->CmdBuscarLogo);
    EXPECT_EQ(f->txtlogo->text(), QStringLiteral("mi logo.gif"));
    f->chckip->setChecked(true);
    f->txtServer->setText(QStringLiteral("smtp.x.mx"));
    f->txtPuerto->setText(QStringLiteral("587"));
    f->txtEmail->setText(QStringLiteral("ventas@empresa.com.mx"));
    click(f->CmdGuardar);

    guardado();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(cuenta(QStringLiteral("VARSIS")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SUCURSALES")), 1);
    EXPECT_EQ(var("QUIEN"), QStringLiteral("ADMIN"));
    EXPECT_EQ(var("DONDE"), QStringLiteral("EQUIPO"));
    EXPECT_EQ(var("TELEFONO"), QStringLiteral("0199912345"));
    EXPECT_EQ(var("LOGOTIPO"), QStringLiteral("mi logo.gif"));
    EXPECT_EQ(var("DIRECCION"), QStringLiteral("AV UNO 1"));
    // The password is stored sealed, never compared as plain text in the column; opening the form
    // again shows that it can be read back.
    EXPECT_TRUE(platform::settings::SecretStore::isSealed(var("PASSWORDPAC")));
    EXPECT_EQ(valor(QStringLiteral("SELECT REGIMEN FROM SUCURSALES WHERE SUCURSAL = '1'")).toString(),
              QStringLiteral("612"));
    // The logo goes into the database, not into the program's folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(carpetaImagenes(programa)).filePath(QStringLiteral("mi logo.gif"))));
    EXPECT_EQ(valor(QStringLiteral("SELECT DATOSLOGOTIPO FROM VARSIS")).toByteArray(), QByteArray("GIF89a"));
    EXPECT_TRUE(settings->contains(QStringLiteral("sDireccion")));
    EXPECT_TRUE(settings->contains(QStringLiteral("sEmail")));

    // Opened again: update mode, the password back in its masked box, the picture found.
    f = abre();
    EXPECT_EQ(f->opcion, 2);
    EXPECT_EQ(f->txtPasswordPac->text(), QStringLiteral("pac-secreto"));
    EXPECT_TRUE(f->lblErrorLogotipo->isHidden());
    f->txtEmpresa->setText(QStringLiteral("OTRA"));
    // Option1 empties the invoice series and lets the save go through without one. The branch row
    // exists by now, so this save takes the update path, which leaves 'C' in QUE.
    click(f->Option1);
    click(f->CmdGuardar);
    guardado();
    EXPECT_EQ(valor(QStringLiteral("SELECT DATOSLOGOTIPO FROM VARSIS")).toByteArray(), QByteArray("GIF89a"))
        << "kept when not chosen again";
    EXPECT_EQ(var("EMPRESA"), QStringLiteral("OTRA"));
    EXPECT_EQ(valor(QStringLiteral("SELECT QUE FROM SUCURSALES")).toString(), QStringLiteral("C"));
    EXPECT_EQ(valor(QStringLiteral("SELECT SERIEFACTURA FROM SUCURSALES")).toString(), QString());
}

// A mail password kept in the database that does not open at this workstation (no administrator
// signed in here yet): the form says why its box is empty as it opens, and a save with the box left
// empty keeps the stored password as it is, instead of asking for it or clearing it.
TEST_P(EmpresaFormTest, aStoredPasswordThatDoesNotOpenHereIsToldAndKeptByTheSave)
{
    emisorCompleto();
    ASSERT_TRUE(
        companykey::AbreLlaveEmpresa(db(), *secretos, QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))
            .valueOr({})
            .abierta);
    // Saved with its mail account where the key is.
    auto *f = abre();
    f->chckip->setChecked(true);
    f->txtServer->setText(QStringLiteral("smtp.x.mx"));
    f->txtPuerto->setText(QStringLiteral("587"));
    f->txtEmail->setText(QStringLiteral("ventas@empresa.com.mx"));
    f->chckAutenticacion->setChecked(true);
    f->txtUsuarioCorreo->setText(QStringLiteral("ventas"));
    f->txtPasswordCorreo->setText(QStringLiteral("correo-secreto"));
    sink.messages.clear();
    click(f->CmdGuardar);
    guardado();
    // The sealed text is kept to compare it exactly at the end. Sealing the password again, or
    // clearing it, would be expected to change this value.
    const QString sellada = var("PASSWORDCORREO");
    ASSERT_TRUE(platform::settings::SecretStore::isSealed(sellada));

    // Another workstation, which has no key yet.
    testsupport::ContextoForma otra(sink, scratch(), QStringLiteral("ADMIN"));
    otra.ctx->NombreEquipo = QStringLiteral("OTRA");
    // Built by hand because abre uses the fixture's own context. This one uses the other
    // workstation's context, while the database and the message sink are the same ones as before.
    forma = std::make_unique<frmEmpresasuc>(*otra.ctx);
    forma->setCarpetaPrograma(programa);
    forma->show();
    // The warning must come from opening alone, before anything is clicked.
    ASSERT_EQ(sink.messages.size(), 1) << pruebasetup::mensajes(sink);
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("la contraseña del correo")))
        << sink.messages[0].text.toStdString();
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("Un administrador debe iniciar sesión")))
        << sink.messages[0].text.toStdString();
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("se conserva como está guardada")))
        << sink.messages[0].text.toStdString();
    EXPECT_TRUE(forma->txtPasswordCorreo->text().isEmpty());
    EXPECT_TRUE(forma->chckAutenticacion->isChecked());
    sink.messages.clear();
    forma->txtTelefono->setText(QStringLiteral("0199912345"));
    click(forma->CmdGuardar);
    guardado();
    // The new phone shows that the save really wrote the row, so the unchanged password below is
    // not simply the result of a save that did nothing.
    EXPECT_EQ(var("TELEFONO"), QStringLiteral("0199912345"));
    EXPECT_EQ(var("PASSWORDCORREO"), sellada) << "the stored password was replaced";
}

// The issuer's names and address keep the accents and the Ñ typed or pasted into them, saved
// whole; a "|", which no pattern of the tax authority takes, is refused with a word beside the box.
TEST_P(EmpresaFormTest, theIssuersTextsKeepTheirAccentsAndRefuseTheBarWithAWord)
{
    // Runs each box twice, with accepted text and then with a bar. The table mixes typed and
    // pasted text because a rule applied only to key presses would miss the clipboard. Both ways
    // must raise the letters with their accents, so "güemez" gives "GÜEMEZ".
    emisorCompleto();
    auto *f = abre();
    const struct {
        QLineEdit *caja;
        const char *columna;
        const char *tecleado;
        bool pegado;
    } casos[] = {
        {f->txtEmpresa, "EMPRESA", "Peña y Álvarez", false},
        {f->txtDireccion, "DIRECCION", "calzada de los héroes 10", true},
        {f->txtColonia, "COLONIA", "güemez", false},
        {f->txtCiudad, "CIUDAD", "mérida", true},
        {f->txtDelegacion, "DELEGACION", "ÁLVARO OBREGÓN", false},
        // The street's numbers are kept after it.
        {f->txtNumExterior, "DIRECCION", "lote Ú-3", false},
        {f->txtNumInterior, "DIRECCION", "depto ñ", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.columna);
        c.caja->clear();
        c.caja->setFocus();
        if (c.pegado) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.tecleado));
            QTest::keySequence(c.caja, QKeySequence::Paste);
        } else {
            teclea(c.caja, QString::fromUtf8(c.tecleado));
        }
        EXPECT_EQ(c.caja->text(), QString::fromUtf8(c.tecleado).toUpper());
        // The warning reads the same for every box, so one left over from the former box could be
        // taken for this one's.
        QToolTip::hideText();
        teclea(c.caja, QStringLiteral("|"));
        EXPECT_EQ(c.caja->text(), QString::fromUtf8(c.tecleado).toUpper()) << "the bar is not kept";
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8("Este campo no admite el car\u00e1cter \"|\"."))
            << "and is named";
    }
    click(f->Option1);
    click(f->CmdGuardar);
    guardado();
    // The street is saved with its numbers after it.
    for (const auto &c : casos)
        EXPECT_TRUE(var(c.columna).contains(QString::fromUtf8(c.tecleado).toUpper()))
            << c.columna << ": " << var(c.columna).toStdString();
    EXPECT_EQ(var("EMPRESA"), QString::fromUtf8("PEÑA Y ÁLVAREZ"));
}

// A logo an earlier version copied into the program's folder moves into the database at the next
// save; a logo taken off the issuer leaves nothing behind.
TEST_P(EmpresaFormTest, aLogoOfTheProgramsFolderMovesIntoTheDatabase)
{
    emisorCompleto();
    ejecuta(QStringLiteral("UPDATE VARSIS SET LOGOTIPO = 'viejo.gif'"));
    ASSERT_TRUE(QDir().mkpath(carpetaImagenes(programa)));
    QFile viejo(QDir(carpetaImagenes(programa)).filePath(QStringLiteral("viejo.gif")));
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    // The content differs from the default of the picture helper, so the bytes found later in the
    // database can only have come from this file.
    viejo.write("GIF89a viejo");
    viejo.close();
    auto *f = abre();
    EXPECT_TRUE(f->lblErrorLogotipo->isHidden());
    // Nothing was changed in the form, yet the save still takes the picture from the folder into
    // the database.
    click(f->CmdGuardar);
    guardado();
    EXPECT_EQ(valor(QStringLiteral("SELECT DATOSLOGOTIPO FROM VARSIS")).toByteArray(),
              QByteArray("GIF89a viejo"));

    // Gone from the folder, it is still the issuer's.
    ASSERT_TRUE(viejo.remove());
    f = abre();
    EXPECT_TRUE(f->lblErrorLogotipo->isHidden());
    EXPECT_TRUE(f->Chcklogo->isChecked());

    f->Chcklogo->click();
    ASSERT_FALSE(f->Chcklogo->isChecked());
    click(f->CmdGuardar);
    guardado();
    // Asked for as NULL directly: read as text, an empty value would look the same.
    EXPECT_TRUE(valor(QStringLiteral("SELECT DATOSLOGOTIPO FROM VARSIS")).isNull());
}

TEST_P(EmpresaFormTest, theAddressKeysAreWrittenOnlyOnTheirDatabase)
{
    ctx->BaseDatosActual = QStringLiteral("vedudadir");
    emisorCompleto();
    auto *f = abre();
    click(f->CmdGuardar);
    guardado();
    // Shows that the save did write the issuer, so the missing setting below is due to the
    // database name, which here is in small letters, and not to a save that stopped.
    EXPECT_EQ(var("QUIEN"), QStringLiteral("ADMIN"));
    EXPECT_FALSE(settings->contains(QStringLiteral("sDireccion")));
}

// GoogleTest runs TEST_P bodies only for a suite that is instantiated, so the name given here must
// stay that of the fixture.
TELORINA_DB_TEST_SUITE(EmpresaFormTest);

} // namespace
