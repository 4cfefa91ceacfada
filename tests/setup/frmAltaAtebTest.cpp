#include "setup/ui/frmAltaAteb.h"

#include "SetupPrueba.h"
#include "setup/Configuracion.h"
#include "shell/ui/FormHelpers.h"
#include "shell/ui/MarcoConexion.h"
#include "support/TestDb.h"
#include "support/TextoCortado.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using setup::ui::frmAltaAteb;

namespace {

void llena(frmAltaAteb &d, const QString &archivo)
{
    d.txtRFC->setText(QStringLiteral("EKU9003173C9"));
    d.txtanombrede->setText(QStringLiteral("ESCUELA KEMPER URGATE"));
    d.txtDireccion->setText(QStringLiteral("REFORMA"));
    d.txtColonia->setText(QStringLiteral("CENTRO"));
    d.txtCiudad->setText(QStringLiteral("CDMX"));
    d.txtDelegacion->setText(QStringLiteral("CUAUHTEMOC"));
    d.txtEstado->setText(QStringLiteral("CDMX"));
    d.txtPais->setText(QStringLiteral("MEXICO"));
    d.txtCodigoPostal->setText(QStringLiteral("06600"));
    d.txtEmail->setText(QStringLiteral("a@b.mx"));
    d.Frame1->txtArchivo->setText(archivo);
}

struct Revision {
    const char *why;
    const char *campo; // object name of the box to change
    const char *valor;
    const char *mensaje; // "" when nothing is said
    const char *titulo;
    bool amarillo;
};

const Revision kRevisiones[] = {
    {"empty RFC", "txtRFC", " ", "El campo RFC es requerido", "VARNEL (Validando  el campo RFC)", true},
    {"malformed RFC: nothing said on accept", "txtRFC", "EKU9003173C", "", "", false},
    {"empty registered name", "txtanombrede", "", "El campo anombrede es requerido",
     "VARNEL (Validando  el campo anombrede)", true},
    {"empty street", "txtDireccion", "", "El campo Direccion es requerido",
     "VARNEL (Validando  el campo Direccion)", true},
    {"empty postal code", "txtCodigoPostal", "", "El campo CodigoPostal es requerido",
     "VARNEL (Validando  el campo CodigoPostal)", true},
    {"empty country", "txtPais", "", "El campo Pais es requerido", "VARNEL (Validando  el campo Pais)", true},
    {"empty e-mail", "txtEmail", "", "El campo Email es requerido", "TELORINA", true},
    {"e-mail without a dot after the at sign", "txtEmail", "a@b",
     "El campo Email esta mal escrito o es incorrecto", "TELORINA", false},
    {"no database file", "txtArchivo", "", "El campo Archivo es requerido",
     "VARNEL (Validando  el campo Archivo)", true},
};

TEST(frmAltaAteb, acceptChecksTheFieldsInOrderAndStaysOpen)
{
    pruebas::Estacion e;
    for (const auto &r : kRevisiones) {
        e.sink.messages.clear();
        frmAltaAteb d(*e.ctx);
        llena(d, e.ruta("x.sqlite"));
        auto *campo = d.findChild<QLineEdit *>(QString::fromLatin1(r.campo));
        ASSERT_NE(campo, nullptr) << r.campo;
        campo->setText(QString::fromUtf8(r.valor));
        d.lblAceptar_Click();
        EXPECT_FALSE(d.OKCFDi) << r.why;
        EXPECT_NE(d.result(), QDialog::Accepted) << r.why;
        if (*r.mensaje) {
            ASSERT_EQ(e.sink.messages.size(), 1) << r.why;
            EXPECT_EQ(e.sink.messages[0].text, QString::fromUtf8(r.mensaje)) << r.why;
            EXPECT_EQ(e.sink.messages[0].title, QString::fromUtf8(r.titulo)) << r.why;
        } else {
            EXPECT_TRUE(e.sink.messages.isEmpty()) << r.why;
        }
        EXPECT_EQ(shell::ui::fondo(campo) == shell::ui::kAmarilloRequerido, r.amarillo) << r.why;
        EXPECT_FALSE(QFile::exists(e.ruta("x.sqlite"))) << r.why;
    }
}

// The first-run dialog as the program shows it, on either engine's connection boxes.
TEST(frmAltaAteb, opensWithItsTextUncutOnEitherEngine)
{
    pruebas::Estacion e;
    frmAltaAteb d(*e.ctx);
    EXPECT_TRUE(testsupport::muestraSinCortes(&d, QStringLiteral("frmAltaAteb-sqlite")));
    d.Frame1->optPostgreSQL->click();
    EXPECT_TRUE(testsupport::muestraSinCortes(&d, QStringLiteral("frmAltaAteb-postgresql")));
}

TEST(frmAltaAteb, rfcCheckOnTheSearchButtonAndOnLeavingTheBox)
{
    pruebas::Estacion e;
    frmAltaAteb d(*e.ctx);
    d.txtRFC->setText(QStringLiteral("EKU9003173C"));
    d.CmdRFC_Click();
    ASSERT_EQ(e.sink.messages.size(), 1);
    EXPECT_EQ(e.sink.messages[0].text, u"Configuracíon del RFC no valida");
    EXPECT_EQ(e.sink.messages[0].title, u"VARNEL (validando RFC)");
    EXPECT_EQ(shell::ui::fondo(d.txtRFC), shell::ui::kAmarilloRequerido);

    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.txtRFC->setFocus();
    QTest::keyClick(d.txtRFC, Qt::Key_Tab);
    QTRY_COMPARE(e.sink.messages.size(), 2);
    EXPECT_TRUE(d.txtRFC->hasFocus()) << "the focus comes back to the RFC";

    e.sink.messages.clear();
    d.txtRFC->setText(QStringLiteral("EKU9003173C9"));
    d.CmdRFC_Click();
    QTest::keyClick(d.txtRFC, Qt::Key_Tab);
    QTest::qWait(20);
    EXPECT_TRUE(e.sink.messages.isEmpty());
}

TEST(frmAltaAteb, keyFiltersOfTheIssuerFields)
{
    pruebas::Estacion e;
    frmAltaAteb d(*e.ctx);
    d.txtDireccion->clear();
    QTest::keyClicks(d.txtDireccion, QStringLiteral("calle 5 @ #2"));
    QTest::sendKeyEvent(QTest::Click, d.txtDireccion, Qt::Key_unknown, QStringLiteral("é"), Qt::NoModifier);
    EXPECT_EQ(d.txtDireccion->text(), u"CALLE 5  #2É");
    QTest::keyClicks(d.txtCodigoPostal, QStringLiteral("06a6001"));
    EXPECT_EQ(d.txtCodigoPostal->text(), u"06600") << "letters dropped; a sixth digit does not fit";
    QTest::keyClicks(d.txtRFC, QStringLiteral("eku9003173c9x"));
    EXPECT_EQ(d.txtRFC->text(), u"EKU9003173C9X");
    QTest::keyClicks(d.txtEmail, QStringLiteral("Ab@c.Mx"));
    EXPECT_EQ(d.txtEmail->text(), u"Ab@c.Mx") << "typed as is";
    EXPECT_EQ(d.txtPais->text(), u"MEXICO");
}

TEST(frmAltaAteb, escapeAndCancelLeaveWithoutAConnection)
{
    pruebas::Estacion e;
    frmAltaAteb d(*e.ctx);
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.OKCFDi);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(e.sink.messages.isEmpty());
}

TEST(ConfiguracionAlta, streetWithItsNumbers)
{
    const struct {
        const char *ext;
        const char *inte;
        const char *calle;
    } casos[] = {
        {"", "", "REFORMA"},
        {"5", "", "REFORMA Num. Ext.5"},
        {"", "B", "REFORMA Num. Int.B"},
        {"5", "B", "REFORMA Num. Ext. 5 Num. Int.B"},
        {"   ", " ", "REFORMA"},
        {" 5 ", "", "REFORMA Num. Ext. 5 "},
    };
    for (const auto &c : casos)
        EXPECT_EQ(setup::ComponeCalle(QStringLiteral("REFORMA"), QString::fromLatin1(c.ext),
                                      QString::fromLatin1(c.inte)),
                  QString::fromLatin1(c.calle))
            << c.ext << "/" << c.inte;
}

TEST(ConfiguracionAlta, emailPatternAnywhereInTheText)
{
    const struct {
        const char *texto;
        bool valido;
    } casos[] = {
        {"contacto@ejemplo.mx", true},
        {"a.b-c@d-e.f.com", true},
        {"a@b", false},
        {"a@b.c", false},
        {"a@b.info", true},
        {"escriba: a@b.mx, gracias", true},
        {"@b.mx", false},
        {"a@.mx", false},
        {"", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(setup::ui::contieneCorreoValido(QString::fromLatin1(c.texto)), c.valido) << c.texto;
}

} // namespace

namespace {

// The server of the tests with an ordinary database of its own (made with CREATE DATABASE and
// an unquoted name, so in lower case); dropped at the end.
struct BaseOrdinaria {
    BaseOrdinaria()
    {
        const auto pg = testsupport::postgresSettings();
        if (!pg)
            return;
        servidor = *pg;
        nombre = QStringLiteral("oficina_") + QUuid::createUuid().toString(QUuid::Id128).left(10).toLower();
        if (auto a = platform::db::Db::open(servidor);
            a && (*a)->exec(QStringLiteral("CREATE DATABASE ") + nombre))
            admin = std::move(*a);
    }
    ~BaseOrdinaria()
    {
        if (admin)
            (void)admin->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + nombre +
                              QStringLiteral(" WITH (FORCE)"));
    }
    void escribe(frmAltaAteb &d, const QString &password) const
    {
        d.Frame1->optPostgreSQL->click();
        d.Frame1->txtServerName->setText(servidor.host);
        d.Frame1->txtPuerto->setValue(servidor.port);
        d.Frame1->txtUserName->setText(servidor.user);
        d.Frame1->txtPassword->setText(password);
        d.Frame1->txtDatabase->clear();
        QTest::keyClicks(d.Frame1->txtDatabase, nombre);
    }
    platform::db::ConnSettings servidor;
    QString nombre;
    std::unique_ptr<platform::db::Db> admin;
};

} // namespace

TEST(frmAltaAteb, keepsTheDatabaseNameAsTypedAndUsesAnOrdinaryDatabase)
{
    pruebas::Estacion e;
    {
        frmAltaAteb d(*e.ctx);
        d.Frame1->optPostgreSQL->click();
        d.Frame1->txtDatabase->clear();
        QTest::keyClicks(d.Frame1->txtDatabase, QStringLiteral("Oficina_2"));
        EXPECT_EQ(d.Frame1->txtDatabase->text(), u"Oficina_2");
        EXPECT_EQ(d.conexion().database, u"Oficina_2");
    }
    const BaseOrdinaria base;
    if (!base.admin)
        GTEST_SKIP() << "TELORINA_PG is not set";
    frmAltaAteb d(*e.ctx);
    llena(d, QString());
    base.escribe(d, base.servidor.password);
    d.lblAceptar_Click();
    EXPECT_TRUE(d.OKCFDi) << (e.sink.messages.isEmpty() ? "" : e.sink.messages.last().text.toStdString());
    EXPECT_EQ(d.conexion().database, base.nombre);
    const auto mayusculas = base.admin->scalar(
        QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {base.nombre.toUpper()});
    ASSERT_TRUE(mayusculas);
    EXPECT_EQ(mayusculas->toInt(), 0) << "no second database in upper case";
}

TEST(frmAltaAteb, serverRefusalReadsInSpanishWithTheServerTextAsDetail)
{
    const BaseOrdinaria base;
    if (!base.admin)
        GTEST_SKIP() << "TELORINA_PG is not set";
    pruebas::Estacion e;
    frmAltaAteb d(*e.ctx);
    llena(d, QString());
    base.escribe(d, QStringLiteral("no-es-la-clave"));
    d.lblAceptar_Click();
    EXPECT_FALSE(d.OKCFDi);
    ASSERT_FALSE(e.sink.messages.isEmpty());
    const QString texto = e.sink.messages.last().text;
    EXPECT_TRUE(texto.contains(u"el usuario o la contraseña no son correctos")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u"password authentication failed")) << "the server's text as detail";
    EXPECT_FALSE(texto.contains(u"Unable to connect")) << "no words of the driver's own";
}
