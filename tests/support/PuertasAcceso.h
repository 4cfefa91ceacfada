#pragma once

// The doors that ask for a login and a password, tried as the operator tries them: the sign-in
// of a workstation, and the restore's authorisation in the backup form. Header-only, for the
// binaries that link maintenance's forms.

#include "maintenance/ui/FrmRespaldoZEV.h"
#include "platform/db/Db.h"
#include "shell/EsperaRespuesta.h"
#include "shell/ui/frmSplash.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace testsupport {

// What the sign-in did with one try.
struct IntentoInicio {
    bool entra = false;      // signed in
    bool pideCambio = false; // asked for a new password instead
};

// `login` and `password` typed into the sign-in at `ctx`'s workstation, and its answer awaited.
inline IntentoInicio intentaInicio(shell::Contexto &ctx, const QString &login, const QString &password)
{
    shell::ui::frmSplash splash(ctx);
    splash.show();
    QTest::keyClicks(splash.txtUserName, login);
    QTest::keyClicks(splash.txtPassword, password);
    splash.cmdAccept_Click();
    pruebas::esperaRespuesta(splash);
    return {splash.result() == QDialog::Accepted, splash.cambiandoPassword()};
}

// A restore asked at `ctx` from the backup form, `login` and `password` given for the
// administrator's authorisation: whether it let the operator on to the choice of the backup
// (where the try stops).
inline bool intentaRestauracion(shell::Contexto &ctx, const QString &respaldos, const QString &login,
                                const QString &password)
{
    bool eligio = false;
    maintenance::ui::FrmRespaldoZEV forma(ctx, respaldos);
    forma.dialogos.pideAdministrador = [&](QWidget *) { return std::optional{std::pair{login, password}}; };
    forma.dialogos.eligeRespaldo = [&eligio](QWidget *) {
        eligio = true;
        return QString();
    };
    forma.OptRestaurar->click();
    forma.ChkAcepto->setChecked(true);
    forma.CmdRestaurar->click();
    return eligio;
}

// Time passes for the login's failed tries: its last one moved back `segundos` by the database's
// clock.
inline ::testing::AssertionResult atrasaFallos(platform::db::Db &db, const QString &login, qint64 segundos)
{
    const auto ahora = db.now();
    if (!ahora)
        return ::testing::AssertionFailure() << ahora.error().text().toStdString();
    const auto r =
        db.exec(QStringLiteral("UPDATE INTENTOSACCESO SET ULTIMOFALLO = ? WHERE LOGIN = ?"),
                {ahora->addSecs(-segundos).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), login});
    if (!r)
        return ::testing::AssertionFailure() << r.error().text().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
