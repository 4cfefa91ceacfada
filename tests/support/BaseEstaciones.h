#pragma once

// The fixture of the tests that run several workstations of one shared database
// (support/EstacionPrueba.h) generating lease receipts: the built-in administrator's password
// changed as his first sign-in makes it change, no series left (a test saves its series at a
// workstation, under that workstation's key), and no session of the fixture's own: each
// workstation signs in and keeps its own store. Header-only, for the binaries that link capture,
// setup and maintenance.

#include "capture/BaseRecibo.h"
#include "maintenance/ui/FrmRespaldoZEV.h"
#include "schema/AdministradorInicial.h"
#include "setup/Operador.h"
#include "setup/Serie.h"
#include "setup/ui/FrmUsuarios.h"
#include "shell/Sesion.h"
#include "support/AdministradorPrueba.h"
#include "support/EstacionPrueba.h"
#include "support/SesionGeneracion.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUuid>

#include <memory>
#include <optional>

namespace testsupport {

class BaseEstaciones : public pruebarecibo::BaseGeneracion {
protected:
    bool abreSesion() const override { return false; }
    bool imprime() const override { return true; }

    void SetUp() override
    {
        BaseGeneracion::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(QStringLiteral("DELETE FROM CLAFIEL"));
        ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, kAdmin, kClaveAdmin, true));
        respaldos = carpeta.filePath(QStringLiteral("Respaldos"));
    }
    QString hashAdministrador() const override
    {
        static const QString hash =
            schema::hashPasswordAdministrador(QString::fromLatin1(schema::kPasswordAdministradorInicial))
                .valueOr({});
        return hash;
    }

    // A workstation where `login` is signed in, its messages going to `suyo` (the fixture's sink
    // when none is given).
    std::unique_ptr<Estacion> estacion(platform::RecordingSink &suyo, const QString &login = kAdmin)
    {
        return std::make_unique<Estacion>(suyo, scratch(), login);
    }
    std::unique_ptr<Estacion> estacion(const QString &login = kAdmin) { return estacion(sink, login); }

    // An administrator added at `e` by ADMIN, with the editor's function.
    void agregaAdministrador(Estacion &e, const QString &login, const QString &password)
    {
        setup::Operador o;
        o.login = login;
        o.password = password;
        o.nombre = login;
        o.activado = true;
        o.todo = true;
        const setup::SesionUsuario admin{kAdmin, QStringLiteral("UNO"), permisosTodo(), &e.secretos()};
        const auto r = setup::guardaOperador(e.db(), sink, admin, setup::AccionUsuario::Agregar, o);
        ASSERT_TRUE(r && *r) << (r ? mensajes(sink) : r.error().text().toStdString());
    }

    // `login` removed at `e` by ADMIN, through the operators' editor.
    void quitaAdministrador(Estacion &e, const QString &login)
    {
        setup::ui::FrmUsuarios editor(e.ctx());
        e.ctx().PermisosUsuario = permisosTodo();
        editor.configura(3, login);
        editor.show();
        QTest::keyClicks(editor.TxtContraAdministrador, kClaveAdmin);
        QTest::mouseClick(editor.cmdAceptar, Qt::LeftButton);
    }

    // The series' form at `e` saving: with the signed-in operator's rights read at the save, as
    // the form reads them.
    platform::Result<bool> guardaSerie(Estacion &e, setup::AccionSerie accion)
    {
        shell::Permisos permisos;
        (void)shell::CargaPermisos(e.db(), e.ctx().UsuarioActual, permisos);
        return setup::guardaSerie(e.db(), sink, {e.ctx().UsuarioActual, QStringLiteral("EQ"), permisos},
                                  accion, serieRecibos(carpeta.path() + QLatin1Char('/')),
                                  {e.forma.carpeta.path(), &e.secretos()});
    }

    // "Generar Documento" at `e`: sealed with what the database keeps, stamped by a provider under
    // a new UUID, handed back in `uuid` when asked for.
    platform::Result<capture::ResultadoGeneracion> genera(Estacion &e, QString *uuid = nullptr)
    {
        const QString u = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (uuid)
            *uuid = u;
        return generaRenta(e.ctx(), u);
    }

    // The restore as the form runs it at `e`: ADMIN authorises it, `archivo` is chosen.
    std::optional<platform::Status> restaura(Estacion &e, const QString &archivo)
    {
        maintenance::ui::DialogosRestauracion d;
        d.pideAdministrador = [](QWidget *) { return std::optional(std::pair{kAdmin, kClaveAdmin}); };
        d.eligeRespaldo = [archivo](QWidget *) { return archivo; };
        return maintenance::ui::RestauraConAutorizacion(e.ctx(), d, nullptr, respaldos);
    }

    QString respaldos; // where a restore leaves its safety backup
};

} // namespace testsupport
