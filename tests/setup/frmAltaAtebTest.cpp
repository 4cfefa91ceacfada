/*
 * Drives the first-run dialog through its own boxes, buttons and key events, and checks what it
 * says, paints, saves and connects to. A typical test builds a pruebas::Estacion, makes a dialog
 * from its ctx, fills it with llena, spoils one thing and calls lblAceptar_Click. The outcome is
 * then read from OKCFDi, from the messages gathered in the station's sink and from the background
 * of the boxes. The sink outlives the dialogs of one test, so loops that count messages clear it
 * on each round. ComponeCalle and contieneCorreoValido are also tested without a dialog, and the
 * tests built on BaseOrdinaria skip when it has no server database to offer.
 */
#include "setup/ui/frmAltaAteb.h"

#include "SetupPrueba.h"
#include "setup/Configuracion.h"
#include "shell/ui/FormHelpers.h"
#include "shell/ui/MarcoConexion.h"
#include "support/TestDb.h"
#include "support/TextoCortado.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using setup::ui::frmAltaAteb;

namespace {

// Gives a form that passes the field checks, so a test that changes one box knows which box caused
// the outcome. The exterior and interior numbers are left alone because they may stay empty. The
// file name matters only for SQLite: tests that choose PostgreSQL pass an empty one and are not
// asked for it.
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

// One row is one departure from the values of llena, with the answer expected from accept. Message
// and paint are separate columns because they do not go together: the e-mail "a@b" is reported but
// its box is not painted.
struct Revision {
    const char *why;
    const char *campo; // object name of the box to change
    const char *valor;
    const char *mensaje; // "" when nothing is said
    const char *titulo;
    // False is a demand too: the changed box must then not carry kAmarilloRequerido.
    bool amarillo;
};

// Texts and titles are compared whole, so accents and double blanks count. The first row shows
// that a lone blank is as good as empty for the RFC; the second drops the last character of the
// valid RFC, leaving 11 of its 12.
const Revision kRevisiones[] = {
    {"empty RFC", "txtRFC", " ", "El campo RFC es requerido", "VARNEL (Validando  el campo RFC)", true},
    {"malformed RFC", "txtRFC", "EKU9003173C", "Configuracíon del RFC no valida", "VARNEL (validando RFC)",
     true},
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
        // One station serves all the rows, so a message left from the previous row would break the
        // count of exactly one below.
        e.sink.messages.clear();
        frmAltaAteb d(*e.ctx);
        llena(d, e.ruta("x.sqlite"));
        // The lookup goes by object name, so renaming a box in the dialog must be followed in the
        // table. The ASSERT after it stops the test before a null box is used.
        auto *campo = d.findChild<QLineEdit *>(QString::fromLatin1(r.campo));
        ASSERT_NE(campo, nullptr) << r.campo;
        campo->setText(QString::fromUtf8(r.valor));
        d.lblAceptar_Click();
        EXPECT_FALSE(d.OKCFDi) << r.why;
        EXPECT_NE(d.result(), QDialog::Accepted) << r.why;
        // Looks at the first character of the text: "" starts with the terminating zero and so
        // selects the branch that expects silence.
        if (*r.mensaje) {
            // Fatal on purpose, since the next two lines index the first message.
            ASSERT_EQ(e.sink.messages.size(), 1) << r.why;
            EXPECT_EQ(e.sink.messages[0].text, QString::fromUtf8(r.mensaje)) << r.why;
            EXPECT_EQ(e.sink.messages[0].title, QString::fromUtf8(r.titulo)) << r.why;
        } else {
            EXPECT_TRUE(e.sink.messages.isEmpty()) << r.why;
        }
        // Comparing two booleans checks both directions: a box that should be yellow and is not,
        // and one that is yellow without reason.
        EXPECT_EQ(shell::ui::fondo(campo) == shell::ui::kAmarilloRequerido, r.amarillo) << r.why;
        // The SQLite file must not appear on a refused form, which shows that the fields are
        // checked before a database is created.
        EXPECT_FALSE(QFile::exists(e.ruta("x.sqlite"))) << r.why;
    }
}

// Several boxes left empty are all painted and named by one press; every required box's label
// stands out, the optional ones' do not.
TEST(frmAltaAteb, everyEmptyRequiredBoxIsMarkedAtOnePress)
{
    pruebas::Estacion e;
    frmAltaAteb d(*e.ctx);
    llena(d, e.ruta("x.sqlite"));
    // Ciudad sits between these boxes and stays filled, so painting everything from the first
    // empty box onwards would be caught below.
    const QList<QLineEdit *> vacias = {d.txtDireccion, d.txtColonia, d.txtPais};
    for (QLineEdit *c : vacias)
        c->clear();
    d.lblAceptar_Click();
    ASSERT_EQ(e.sink.messages.size(), 1);
    // With several empty boxes the message uses the accented names, joined by commas and a final
    // "y". A single empty box is named without the accent, as in "El campo Direccion es
    // requerido".
    EXPECT_EQ(e.sink.messages[0].text, QStringLiteral("Los campos Dirección, Colonia y País son requeridos"));
    for (QLineEdit *c : {d.txtanombrede, d.txtDireccion, d.txtColonia, d.txtCiudad, d.txtPais})
        EXPECT_EQ(shell::ui::fondo(c) == shell::ui::kAmarilloRequerido, vacias.contains(c))
            << c->objectName().toStdString();
    EXPECT_FALSE(QFile::exists(e.ruta("x.sqlite")));

    // Finds the label through its buddy link, not by position or text. A box whose label has no
    // buddy set gives nullptr, and the ASSERT at each use reports that box.
    const auto etiqueta = [&d](QWidget *campo) -> const QLabel * {
        for (const QLabel *l : d.findChildren<QLabel *>())
            if (l->buddy() == campo)
                return l;
        return nullptr;
    };
    for (QLineEdit *c : {d.txtRFC, d.txtanombrede, d.txtDireccion, d.txtColonia, d.txtCiudad, d.txtDelegacion,
                         d.txtEstado, d.txtPais, d.txtCodigoPostal, d.txtEmail}) {
        const QLabel *l = etiqueta(c);
        ASSERT_NE(l, nullptr) << c->objectName().toStdString();
        EXPECT_TRUE(l->font().bold()) << c->objectName().toStdString() << " is required";
    }
    for (QLineEdit *c : {d.txtNumExterior, d.txtNumInterior}) {
        const QLabel *l = etiqueta(c);
        ASSERT_NE(l, nullptr) << c->objectName().toStdString();
        EXPECT_FALSE(l->font().bold()) << c->objectName().toStdString() << " may stay empty";
    }
}

// The first-run dialog as the program shows it, on either engine's connection boxes.
TEST(frmAltaAteb, opensWithItsTextUncutOnEitherEngine)
{
    pruebas::Estacion e;
    frmAltaAteb d(*e.ctx);
    // The same dialog is looked at twice, before and after the click, because choosing PostgreSQL
    // changes the connection boxes and with them the room the texts need.
    EXPECT_TRUE(testsupport::muestraSinCortes(&d, QStringLiteral("frmAltaAteb-sqlite")));
    d.Frame1->optPostgreSQL->click();
    EXPECT_TRUE(testsupport::muestraSinCortes(&d, QStringLiteral("frmAltaAteb-postgresql")));
}

// The RFC is checked by its search button and on accept, never while the operator moves between
// fields: leaving a malformed RFC for another box, by Tab or by the mouse, only paints it.
TEST(frmAltaAteb, rfcCheckOnTheSearchButtonAndOnAcceptNotOnMovingOn)
{
    pruebas::Estacion e;
    frmAltaAteb d(*e.ctx);
    // One character short of a valid RFC. The dialog is not shown yet: calling the button's
    // handler directly needs neither a window nor focus.
    d.txtRFC->setText(QStringLiteral("EKU9003173C"));
    d.CmdRFC_Click();
    ASSERT_EQ(e.sink.messages.size(), 1);
    EXPECT_EQ(e.sink.messages[0].text, u"Configuracíon del RFC no valida");
    EXPECT_EQ(e.sink.messages[0].title, u"VARNEL (validando RFC)");
    EXPECT_EQ(shell::ui::fondo(d.txtRFC), shell::ui::kAmarilloRequerido);

    // PostgreSQL is chosen because txtServerName is one of the two destinations below. The window
    // must be shown and active before the moves, or hasFocus would stay false wherever the
    // operator went.
    d.Frame1->optPostgreSQL->click();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // An empty RFC is not painted on leaving, although accept demands it; only a malformed one is.
    // With two destinations each, the three values make six moves.
    const struct {
        const char *rfc;
        bool amarillo;
    } casos[] = {{"", false}, {"EKU9003173C", true}, {"EKU9003173C9", false}};
    for (const auto &c : casos) {
        // The casts give both pointers the common type QWidget *, which the braced list needs to
        // have its element type deduced.
        for (QWidget *destino :
             {static_cast<QWidget *>(d.txtanombrede), static_cast<QWidget *>(d.Frame1->txtServerName)}) {
            const std::string que = std::string(c.rfc) + " to " + destino->objectName().toStdString();
            e.sink.messages.clear();
            // Takes off the yellow left by the search button or by an earlier round, so that what
            // is read afterwards comes from this move alone.
            shell::ui::pintaFondo(d.txtRFC, Qt::white);
            d.txtRFC->setText(QString::fromLatin1(c.rfc));
            d.txtRFC->setFocus();
            if (destino == d.txtanombrede)
                QTest::keyClick(d.txtRFC, Qt::Key_Tab);
            else
                QTest::mouseClick(destino, Qt::LeftButton);
            // Lets the event loop run for a moment, so a message or a focus change queued by the
            // move would have arrived before the checks.
            QTest::qWait(20);
            EXPECT_TRUE(e.sink.messages.isEmpty())
                << que << ": " << e.sink.messages.value(0).text.toStdString();
            EXPECT_TRUE(destino->hasFocus()) << que << ": the focus goes where the operator went";
            EXPECT_EQ(shell::ui::fondo(d.txtRFC) == shell::ui::kAmarilloRequerido, c.amarillo) << que;
        }
    }

    // Accepting tells it and brings the operator back to the box.
    d.txtRFC->setText(QStringLiteral("EKU9003173C"));
    // The focus starts in another box, so finding it in txtRFC afterwards proves that accept moved
    // it there.
    d.txtEmail->setFocus();
    e.sink.messages.clear();
    d.lblAceptar_Click();
    // This test never calls llena, and still the only message is the one about the RFC: a
    // malformed RFC is told ahead of the other boxes' requirements.
    ASSERT_EQ(e.sink.messages.size(), 1);
    EXPECT_EQ(e.sink.messages[0].text, u"Configuracíon del RFC no valida");
    EXPECT_TRUE(d.txtRFC->hasFocus());
    EXPECT_FALSE(d.OKCFDi);
}

// Tab visits the dialog's fields in the order they read, top to bottom and left to right, on
// either engine's connection boxes.
TEST(frmAltaAteb, tabFollowsTheOrderTheFieldsRead)
{
    pruebas::Estacion e;
    for (const bool servidor : {false, true}) {
        frmAltaAteb d(*e.ctx);
        if (servidor)
            d.Frame1->optPostgreSQL->click();
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // The walk starts at the RFC, which need not be the top-left field; the list is rotated
        // further down to make up for that.
        d.txtRFC->setFocus();
        QList<QWidget *> visitados;
        // Stops when Tab comes back to a widget already seen, which closes the cycle. The limit of
        // 40 keeps the test from running on if the focus never returns.
        for (int i = 0; i < 40 && !visitados.contains(QApplication::focusWidget()); ++i) {
            visitados << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Guards the order check below: if Tab stayed in one box the list would hold a single
        // widget, there would be no pairs to compare and the test would pass.
        ASSERT_GE(visitados.size(), 10) << servidor;
        // Every field in the dialog is visited; the cycle read from the top-left one goes down the
        // dialog, and along a row to the right.
        for (QLineEdit *campo : d.findChildren<QLineEdit *>()) {
            // Boxes hidden with the other engine, disabled or without Tab focus are not expected.
            // Neither is the line edit inside a spin box, because the focus belongs to the spin
            // box and that is what the walk records.
            if (campo->isVisibleTo(&d) && campo->isEnabled() && (campo->focusPolicy() & Qt::TabFocus) &&
                !qobject_cast<QAbstractSpinBox *>(campo->parentWidget())) {
                EXPECT_TRUE(visitados.contains(campo))
                    << campo->objectName().toStdString() << " " << servidor;
            }
        }
        // Boxes inside Frame1 have positions relative to their own parent; mapping them to the
        // dialog makes them comparable with the rest.
        const auto lugar = [&d](QWidget *w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
        // Two widgets share a row when their centres differ by less than half the shorter height
        // plus one. With heights of 24 and 20 the limit is 11, so centres 10 pixels apart are one
        // row and are ordered by their left edges; at 11 apart the top edges decide.
        const auto antes = [&](QWidget *a, QWidget *b) {
            const QRect ra = lugar(a), rb = lugar(b);
            const bool mismaFila =
                std::abs(ra.center().y() - rb.center().y()) < std::min(ra.height(), rb.height()) / 2 + 1;
            return mismaFila ? ra.left() < rb.left() : ra.top() < rb.top();
        };
        const auto primero = std::min_element(visitados.cbegin(), visitados.cend(), antes);
        // Turns the cycle so that it begins at the top-left widget without changing who follows
        // whom: C, D, A, B becomes A, B, C, D. The sum rebuilds a writable iterator from the
        // constant one.
        std::rotate(visitados.begin(), visitados.begin() + (primero - visitados.cbegin()), visitados.end());
        // Compares neighbours only. The step from the last widget back to the first is left out,
        // since it necessarily goes up the dialog.
        for (qsizetype i = 1; i < visitados.size(); ++i)
            EXPECT_TRUE(antes(visitados[i - 1], visitados[i]))
                << visitados[i - 1]->objectName().toStdString() << " before "
                << visitados[i]->objectName().toStdString() << " (" << servidor << ")";
    }
}

// The street and its numbers: written joined, shown apart again in their own boxes, and written
// the same when the dialog is accepted again.
TEST(frmAltaAteb, theNumbersOfTheStreetKeepTheirOwnBoxes)
{
    pruebas::Estacion e;
    const struct {
        const char *ext;
        const char *inte;
    } casos[] = {{"", ""}, {"5", ""}, {"", "B"}, {"5", "B"}, {" 5 ", ""}, {"12 A", "3-B"}};
    for (const auto &c : casos) {
        const QString calle = setup::ComponeCalle(QStringLiteral("AV. REFORMA"), QString::fromLatin1(c.ext),
                                                  QString::fromLatin1(c.inte));
        // Only the street is set. The dialog must recover both numbers from that one text, as they
        // are given to it in no other form here.
        setup::DatosGuardados guardados;
        guardados.emisor.domicilio.calle = calle;
        frmAltaAteb d(*e.ctx);
        d.llena(guardados);
        EXPECT_EQ(d.txtDireccion->text(), u"AV. REFORMA") << calle.toStdString();
        // Compared trimmed because the joined text may carry blanks of its own round the exterior
        // number: 5 and B are written " Num. Ext. 5 Num. Int.B". The last check, on the street
        // composed again, allows no such slack.
        EXPECT_EQ(d.txtNumExterior->text().trimmed(), QString::fromLatin1(c.ext).trimmed())
            << calle.toStdString();
        EXPECT_EQ(d.txtNumInterior->text(), QString::fromLatin1(c.inte)) << calle.toStdString();
        EXPECT_EQ(
            setup::ComponeCalle(d.txtDireccion->text(), d.txtNumExterior->text(), d.txtNumInterior->text()),
            calle)
            << "accepted again, the same street";
    }
}

TEST(frmAltaAteb, keyFiltersOfTheIssuerFields)
{
    pruebas::Estacion e;
    frmAltaAteb d(*e.ctx);
    d.txtDireccion->clear();
    // The at sign is dropped while the blanks on both sides of it stay, which is why the expected
    // text has two blanks before the "#".
    QTest::keyClicks(d.txtDireccion, QStringLiteral("calle 5 @ #2"));
    // The accented letter is sent as the text of an event with no known key code, so the filter
    // has to judge it by its character.
    QTest::sendKeyEvent(QTest::Click, d.txtDireccion, Qt::Key_unknown, QStringLiteral("é"), Qt::NoModifier);
    EXPECT_EQ(d.txtDireccion->text(), u"CALLE 5  #2É");
    QTest::keyClicks(d.txtCodigoPostal, QStringLiteral("06a6001"));
    EXPECT_EQ(d.txtCodigoPostal->text(), u"06600") << "letters dropped; a sixth digit does not fit";
    // Letters are raised to capitals as they are typed, and 13 characters fit.
    QTest::keyClicks(d.txtRFC, QStringLiteral("eku9003173c9x"));
    EXPECT_EQ(d.txtRFC->text(), u"EKU9003173C9X");
    QTest::keyClicks(d.txtEmail, QStringLiteral("Ab@c.Mx"));
    EXPECT_EQ(d.txtEmail->text(), u"Ab@c.Mx") << "typed as is";
    // Nothing was typed here: the country is the value the dialog starts with.
    EXPECT_EQ(d.txtPais->text(), u"MEXICO");
}

TEST(frmAltaAteb, escapeAndCancelLeaveWithoutAConnection)
{
    pruebas::Estacion e;
    frmAltaAteb d(*e.ctx);
    d.show();
    // Escape reaches a form that was never filled in. Leaving must not run the checks of accept,
    // hence the empty message list below.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.OKCFDi);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(e.sink.messages.isEmpty());
}

// The operator's choice of protection for the server connection, by the text the list shows.
void eligeCifrado(frmAltaAteb &d, const char *texto)
{
    // The ASSERTs end only this helper, not the test that called it. The box is looked up by
    // object name and the entry by its full text, so a changed wording in the list fails here with
    // the text it missed.
    auto *lista = d.findChild<QComboBox *>(QStringLiteral("cboCifrado"));
    ASSERT_NE(lista, nullptr);
    const int i = lista->findText(QString::fromUtf8(texto));
    ASSERT_GE(i, 0) << texto;
    lista->setCurrentIndex(i);
}

QString caDePrueba(const pruebas::Estacion &e)
{
    // A blank, a quote and a backslash: the name must reach the client library whole.
    const QString ruta = e.ruta("certificados/ca de 'oficina'\\1.pem");
    // Opening a file for writing does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the frame of a PEM file, with no certificate in it. That is enough for a test that
    // saves and reloads the file's name without opening a connection.
    f.write("-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n");
    return ruta;
}

// The TLS mode chosen in the first-run dialog is what the workstation saves (by the client
// library's name), and the dialog shows it again from the saved settings.
TEST(frmAltaAteb, theTlsChoiceIsSavedAndShownAgain)
{
    pruebas::Estacion e;
    const QString ca = caDePrueba(e);
    const struct {
        const char *texto;
        bool conCa;
        const char *guardado;
    } casos[] = {
        {"Sin cifrado", false, "disable"},
        {"Cifrado si el servidor lo ofrece", false, "prefer"},
        {"Cifrado requerido", false, "require"},
        {"Cifrado y verificar el servidor (CA)", true, "verify-full"},
    };
    for (const auto &c : casos) {
        frmAltaAteb d(*e.ctx);
        d.Frame1->optPostgreSQL->click();
        d.Frame1->txtServerName->setText(QStringLiteral("SERVIDOR"));
        eligeCifrado(d, c.texto);
        // The CA box is open only for the mode that verifies the server. The mode is therefore
        // chosen before typing, as a disabled box would take no keys.
        EXPECT_EQ(d.Frame1->txtCertificadoCA->isEnabled(), c.conCa) << c.texto;
        if (c.conCa)
            QTest::keyClicks(d.Frame1->txtCertificadoCA, ca);
        // Saved straight from the dialog's boxes and not through accept, so no server has to
        // answer.
        ASSERT_TRUE(setup::GuardaDatos(*e.settings, &*e.secretos, d.conexion(), {}).ok());
        EXPECT_EQ(e.settings->value(QStringLiteral("Cifrado")), QString::fromLatin1(c.guardado)) << c.texto;
        // The modes that need no CA file must save an empty name, including on a station where
        // another mode may have been saved before.
        EXPECT_EQ(e.settings->value(QStringLiteral("CertificadoCA")), c.conCa ? ca : QString()) << c.texto;

        const auto leidos = setup::LeeDatosGuardados(*e.settings, &*e.secretos);
        ASSERT_TRUE(leidos.ok()) << c.texto;
        // A second dialog, so what it shows can only come from the settings read back and not from
        // boxes filled earlier.
        frmAltaAteb otra(*e.ctx);
        otra.llena(*leidos);
        EXPECT_EQ(otra.Frame1->cboCifrado->currentText(), QString::fromUtf8(c.texto));
        EXPECT_EQ(otra.Frame1->txtCertificadoCA->text(), c.conCa ? ca : QString());
        EXPECT_EQ(otra.Frame1->txtCertificadoCA->isEnabled(), c.conCa) << c.texto;
        EXPECT_EQ(platform::db::sslModeName(otra.conexion().sslMode), QString::fromLatin1(c.guardado));
    }

    // Settings saved before the choice existed keep the connection as it was; a name that is not
    // understood is refused, never taken for a weaker mode.
    e.settings->remove(QStringLiteral("Cifrado"));
    auto antes = setup::LeeDatosGuardados(*e.settings, &*e.secretos);
    ASSERT_TRUE(antes.ok());
    EXPECT_EQ(antes->conexion.sslMode, platform::db::SslMode::Prefer);
    // One character away from the valid "verify-full". Falling back to Prefer, as for a missing
    // value, would silently drop the verification of the server.
    e.settings->setValue(QStringLiteral("Cifrado"), QStringLiteral("verify_full"));
    auto malo = setup::LeeDatosGuardados(*e.settings, &*e.secretos);
    ASSERT_FALSE(malo.ok());
    EXPECT_EQ(malo.error().message, u"El modo de cifrado guardado de la conexión no es válido");
}

// Verifying the server needs the CA file that signed its certificate: without one it can be read,
// the dialog says so, marks the box and connects nowhere; so does every other road to a connection.
TEST(frmAltaAteb, verifyingTheServerWithoutAReadableCaFileIsRefused)
{
    pruebas::Estacion e;
    // The folder really exists, so its case proves that being present is not enough: the name must
    // be that of a file that can be read.
    QDir().mkpath(e.ruta("carpeta"));
    // Each case shares the opening sentence in kFalta and differs in the detail. In the last one
    // the text after the ';' would reach the driver as an option of its own and switch encryption
    // off.
    const struct {
        const char *why;
        QString archivo;
        const char *detalle;
    } casos[] = {
        {"no file", QString(), "no se indicó el archivo"},
        {"missing file", e.ruta("no-existe.pem"), "no se puede leer "},
        {"a folder", e.ruta("carpeta"), "no se puede leer "},
        {"a ';' the driver would split on", e.ruta("a;sslmode=disable"), "no puede llevar ';'"},
    };
    const QString kFalta = QStringLiteral(
        "Para verificar el servidor hace falta el archivo del certificado CA que firmó el suyo");
    for (const auto &c : casos) {
        e.sink.messages.clear();
        frmAltaAteb d(*e.ctx);
        llena(d, QString());
        d.Frame1->optPostgreSQL->click();
        d.Frame1->txtServerName->setText(QStringLiteral("127.0.0.1"));
        // With this host and port, an attempt made by mistake would stay on the local machine.
        d.Frame1->txtPuerto->setValue(1);
        d.Frame1->txtDatabase->setText(QStringLiteral("VEDUDADIR"));
        eligeCifrado(d, "Cifrado y verificar el servidor (CA)");
        QTest::keyClicks(d.Frame1->txtCertificadoCA, c.archivo);
        d.lblAceptar_Click();
        EXPECT_FALSE(d.OKCFDi) << c.why;
        ASSERT_EQ(e.sink.messages.size(), 1) << c.why;
        const QString texto = e.sink.messages[0].text;
        EXPECT_TRUE(texto.startsWith(kFalta)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.detalle))) << texto.toStdString();
        EXPECT_EQ(shell::ui::fondo(d.Frame1->txtCertificadoCA), shell::ui::kAmarilloRequerido) << c.why;

        const auto abierta = platform::db::Db::open(d.conexion());
        // The same settings are given to Db::open without the dialog, which has to refuse them by
        // itself. The check therefore holds for callers that never show this form.
        ASSERT_FALSE(abierta.ok()) << c.why;
        EXPECT_EQ(abierta.error().code, u"sslrootcert") << "refused before any server is asked: " << c.why;
    }
}

TEST(ConfiguracionAlta, streetWithItsNumbers)
{
    // A number of blanks only counts as absent, but one that is kept is not trimmed: " 5 " gives
    // "REFORMA Num. Ext. 5 ". With both numbers present a blank is put on each side of the
    // exterior one, while alone it follows its label directly.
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
    // Leaves admin null when no server is configured, when it cannot be opened or when the
    // database cannot be created; the tests look at admin to decide whether to skip.
    BaseOrdinaria()
    {
        const auto pg = testsupport::postgresSettings();
        if (!pg)
            return;
        servidor = *pg;
        // Ten hexadecimal digits of a fresh UUID after the prefix, 18 characters in all. Runs
        // sharing a server do not meet on the same name, and it needs no quoting in SQL.
        nombre = QStringLiteral("oficina_") + QUuid::createUuid().toString(QUuid::Id128).left(10).toLower();
        // The connection is kept only if CREATE DATABASE worked. It stays on the configured
        // database and not on the new one, because PostgreSQL does not drop a database from a
        // session connected to it.
        if (auto a = platform::db::Db::open(servidor);
            a && (*a)->exec(QStringLiteral("CREATE DATABASE ") + nombre))
            admin = std::move(*a);
    }
    // FORCE ends sessions still open on the database, which would otherwise block the drop. The
    // result is discarded because a destructor has no caller to report it to.
    ~BaseOrdinaria()
    {
        if (admin)
            (void)admin->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + nombre +
                              QStringLiteral(" WITH (FORCE)"));
    }
    // The password is a parameter so that a test can give a wrong one with everything else right.
    // The database name is typed key by key, as the operator would, to pass through whatever the
    // box does to keys.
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
    // Non-null means the database exists and must be dropped at the end.
    std::unique_ptr<platform::db::Db> admin;
};

} // namespace

TEST(frmAltaAteb, keepsTheDatabaseNameAsTypedAndUsesAnOrdinaryDatabase)
{
    // The first block needs no server and comes before the skip, so the mixed case of "Oficina_2"
    // is checked on every machine.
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
    // Names in pg_database compare with letter case, so a name raised to capitals on the way would
    // show up as a second database. The question goes through admin, independently of the dialog's
    // connection.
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
    // Relies on a server that asks this user for a password; one that lets the user in without it
    // would accept the form.
    base.escribe(d, QStringLiteral("no-es-la-clave"));
    d.lblAceptar_Click();
    EXPECT_FALSE(d.OKCFDi);
    ASSERT_FALSE(e.sink.messages.isEmpty());
    // The last message is read and their number is left open; only the wording of the refusal
    // matters here.
    const QString texto = e.sink.messages.last().text;
    EXPECT_TRUE(texto.contains(u"el usuario o la contraseña no son correctos")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u"password authentication failed")) << "the server's text as detail";
    EXPECT_FALSE(texto.contains(u"Unable to connect")) << "no words of the driver's own";
}
