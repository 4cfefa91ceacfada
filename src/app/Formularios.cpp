#include "app/Formularios.h"

#include "masterdata/CatalogosInicio.h"
#include "platform/settings/Settings.h"
#include "shell/Permisos.h"

#include <QPointer>

#include <memory>

namespace app {

namespace {

const QString kCatalogos = QStringLiteral("frmImportaCatalogos40");
const QString kEmisor = QStringLiteral("frmEmpresasuc");
// Whether an administrator of this workstation was told that the country catalog lacks its
// patterns.
const QString kAvisoFormatosRegistro = QStringLiteral("AvisoFormatosRegistro");

} // namespace

shell::ui::Formularios formularios(shell::Contexto &ctx, shell::ui::MIDZEV *&principal,
                                   shell::ui::ModAyuda &ayuda)
{
    const auto muestra = [&principal](QWidget *ventana) {
        if (principal) {
            principal->muestraVentana(ventana);
        } else {
            ventana->show();
        }
    };
    shell::ui::Formularios f;
    const auto abre = [&principal](const QString &nombre) -> QWidget * {
        return principal ? principal->abre(nombre) : nullptr;
    };
    const auto disponible = [&principal](const QString &nombre) {
        return principal && principal->disponible(nombre);
    };
    registraTodos(f, shell::ui::EntornoFormularios{ctx, muestra, &ayuda, abre, disponible});
    return f;
}

void revisionesInicio(setup::PasosCarga &pasos, shell::Contexto &ctx, shell::ui::MIDZEV &ventana)
{
    // The issuer form asks for values from the catalogs: while their import is open, the issuer
    // check waits for it to close.
    auto importacion = std::make_shared<QPointer<QWidget>>();
    pasos.ValidaCatalogos40 = [&ctx, &ventana, importacion] {
        const auto falta = masterdata::ValidaCatalogos40(ctx.db(), ctx.sink);
        if (falta && *falta) {
            *importacion = ventana.abre(kCatalogos);
            return;
        }
        // An upgrade adds the countries' patterns empty: an administrator is told once what the
        // foreign receivers' numbers need.
        const bool administrador = shell::CargaPermisos(ctx.db(), ctx.UsuarioActual, ctx.PermisosUsuario) &&
                                   shell::Permitido(ctx.PermisosUsuario, std::nullopt);
        if (const auto r = masterdata::AvisaFormatosRegistro(
                ctx.db(), ctx.sink, administrador,
                [&ctx] { return ctx.settings.boolean(kAvisoFormatosRegistro); },
                [&ctx] { ctx.settings.setBoolean(kAvisoFormatosRegistro, true); });
            !r)
            qWarning("%s", qUtf8Printable(r.error().text()));
    };
    pasos.ValidaDenominacion = [&ctx, &ventana, importacion] {
        const auto revisa = [&ctx, &ventana] {
            const auto bien = masterdata::ValidaDenominacion(ctx.db(), ctx.sink, [&ctx] {
                return shell::CargaPermisos(ctx.db(), ctx.UsuarioActual, ctx.PermisosUsuario);
            });
            if (bien && !*bien)
                ventana.abre(kEmisor);
        };
        if (QWidget *abierta = importacion->data()) {
            QObject::connect(abierta, &QObject::destroyed, &ventana, revisa, Qt::QueuedConnection);
            return;
        }
        revisa();
    };
}

const QStringList &formulariosInicio()
{
    static const QStringList f = {kCatalogos, kEmisor};
    return f;
}

} // namespace app
