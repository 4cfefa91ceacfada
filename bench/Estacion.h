#pragma once
// A workstation that has been set up, for the start-up benchmarks: an existing SQLite database
// brought to the current schema with the issuer, the administrator (ADMIN, password ADMIN unless
// one of the administrator's own is given, as the first sign-in asks) and the 4.0 catalogs in
// place, and its saved settings.

#include "masterdata/CatalogosInicio.h"
#include "platform/MessageSink.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "schema/AdministradorInicial.h"
#include "setup/CargaPrincipal.h"
#include "setup/Configuracion.h"
#include "setup/EmisorVarsis.h"
#include "shell/Contexto.h"
#include "shell/Sesion.h"

#include <QTemporaryDir>

#include <optional>

namespace benchcomun {

struct Estacion {
    QTemporaryDir dir;
    std::optional<platform::settings::Settings> settings;
    std::optional<platform::settings::SecretStore> secretos;
    // The connection the settings keep, as the program's start opens it again.
    platform::db::ConnSettings conexionBase;
    bool lista = false;

    // The settings in `ini` and the workstation's keys in `llaves`, both inside `dir` when not given.
    explicit Estacion(QString ini = {}, QString llaves = {}, QString passwordAdministrador = {})
    {
        settings.emplace(ini.isEmpty() ? dir.filePath(QStringLiteral("zev.ini")) : ini);
        auto s = platform::settings::SecretStore::open(
            llaves.isEmpty() ? dir.filePath(QStringLiteral("llaves")) : llaves);
        if (!s)
            return;
        secretos.emplace(std::move(*s));
        platform::db::ConnSettings &c = conexionBase;
        c.path = dir.filePath(QStringLiteral("VEDUDADIR.sqlite"));
        setup::DatosEmisor emisor{
            QStringLiteral("ESCUELA KEMPER URGATE"), QStringLiteral("EKU9003173C9"), {}};
        auto &ajustes = *settings;
        if (!setup::PreparaBaseDatos(c, [&ajustes] { return schema::hashAdministradorInicial(ajustes); }))
            return;
        auto conexion = setup::ConectaYGuardaEmisor(c, emisor);
        if (!conexion)
            return;
        platform::RecordingSink sink;
        shell::Contexto ctx(sink, *settings);
        ctx.cnSistema = std::move(conexion->db);
        setup::CargaPrincipal(ctx, {});
        auto &db = ctx.db();
        if (!db.exec(QStringLiteral(
                "INSERT INTO CAT_EXPORTACION (C_EXPORTACION, DESCRIPCION) VALUES ('01', 'No aplica')")) ||
            !db.exec(QStringLiteral("UPDATE VARSIS SET DENOMINACION = 'ESCUELA KEMPER URGATE'")))
            return;
        if (!passwordAdministrador.isEmpty() &&
            !shell::GuardaPassword(db, &*secretos, QStringLiteral("ADMIN"), passwordAdministrador, true))
            return;
        lista = setup::GuardaDatos(*settings, &*secretos, c, emisor).ok();
    }
};

} // namespace benchcomun
