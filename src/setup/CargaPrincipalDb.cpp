/*
 * Runs the main window's start-up sequence, passing schema steps and the caller's callbacks
 * through one wrapper that logs exceptions. Without a connection nothing runs. The schema lock is
 * taken twice, once around each half of the schema steps, and is free in between, so other
 * workstations do not wait for the PAC downloads.
 */
#include "setup/CargaPrincipal.h"

#include "schema/AdministradorInicial.h"
#include "schema/Esquema.h"
#include "setup/SecretosAnteriores.h"

#include <exception>

namespace setup {

namespace {

// The name is announced even when the step is empty, so the log shows the whole sequence.
void protegido(const PasosCarga &pasos, const char *nombre, const std::function<void()> &paso)
{
    if (pasos.alPaso)
        pasos.alPaso(QString::fromLatin1(nombre));
    if (!paso)
        return;
    try {
        paso();
    } catch (const std::exception &e) {
        qWarning("%s: %s", nombre, e.what());
    } catch (...) {
        qWarning("%s: error", nombre);
    }
}

void registra(const char *paso, const platform::Error &e)
{
    qWarning("%s: %s", paso, qUtf8Printable(e.text()));
}

} // namespace

void CargaPrincipal(shell::Contexto &ctx, const PasosCarga &pasos)
{
    if (!ctx.conectado())
        return;
    auto &db = ctx.db();
    // The administrator's hash is handed over as a function, so it is computed only if a step asks
    // for it; a failure gives an empty string.
    schema::Entorno entorno{db, ctx.sink, [&ctx] {
                                const auto hash = schema::hashAdministradorInicial(ctx.settings);
                                return hash ? *hash : QString();
                            }};
    // Workstations starting at once upgrade the schema one after the other.
    {
        platform::db::SessionLock turno(db, schema::kTurnoEsquema);
        for (const auto &p : schema::pasosEsquema()) {
            // Numbers 7 and 8 belong to the two PAC downloads below, which is why the second loop
            // resumes at 9.
            if (p.numero <= 6)
                protegido(pasos, p.nombre, [&] { p.ejecuta(entorno); });
        }
    }
    protegido(pasos, "ActualizaListaPacs", pasos.ActualizaListaPacs);
    protegido(pasos, "ActualizaUrlsPacs", pasos.ActualizaUrlsPacs);
    protegido(pasos, "UsuariosPacs", [&] {
        const auto fila = db.scalar(db.limit(QStringLiteral("SELECT 1 FROM USUARIOSPACS WHERE ") +
                                                 db.ciEquals(QStringLiteral("RFC"), QStringLiteral("?")),
                                             1),
                                    {ctx.RFCContribuyente});
        // A failed query counts as a row, as it always has: the download then decides.
        if (!fila)
            registra("USUARIOSPACS", fila.error());
        // A query that succeeds without finding a row gives an invalid value, the one case in
        // which the download is skipped.
        if ((!fila || fila->isValid()) && pasos.ActualizaUsuariosPacs)
            pasos.ActualizaUsuariosPacs();
    });
    {
        platform::db::SessionLock turno(db, schema::kTurnoEsquema);
        for (const auto &p : schema::pasosEsquema()) {
            if (p.numero >= 9)
                protegido(pasos, p.nombre, [&] { p.ejecuta(entorno); });
        }
        protegido(pasos, "MarcaBaseDatos", [&] { schema::marcaEsquemaCompleto(entorno); });
        // Passwords an earlier edition kept in the clear are sealed once the tables are current.
        if (ctx.secretos) {
            if (const auto r = SellaSecretosAnteriores(db, *ctx.secretos); !r)
                registra("SellaSecretosAnteriores", r.error());
        }
    }
    protegido(pasos, "ValidaCatalogos40", pasos.ValidaCatalogos40);
    protegido(pasos, "ValidaDenominacion", pasos.ValidaDenominacion);
}

} // namespace setup
