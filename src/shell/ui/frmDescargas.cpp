/*
 * Builds a window with two buttons and works out, once and at construction, which address the
 * first one hands to AbreArchivo. The result stays in m_direccion, so a setting changed later
 * takes effect only in a new window.
 */
#include "shell/ui/frmDescargas.h"

#include "platform/settings/Settings.h"
#include "shell/Archivos.h"
#include "shell/ui/FormHelpers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>

namespace shell::ui {

frmDescargas::frmDescargas(Contexto &ctx, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDescargas"));
    setWindowTitle(QStringLiteral("Descargas"));
    cmdDescargar = new QPushButton(QStringLiteral("Descargar Supremo"), this);
    cmdDescargar->setObjectName(QStringLiteral("cmdDescargar"));
    cmdSalir = new QPushButton(QStringLiteral("&Salir"), this);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(cmdDescargar);
    layout->addWidget(cmdSalir);

    const QString sitio = ctx.settings.value(QStringLiteral("SitioDescargas")).trimmed();
    const QUrl url(sitio, QUrl::StrictMode);
    // StrictMode makes a malformed address invalid instead of repairing it. QUrl lowers the
    // scheme's case, so a site typed with HTTPS passes too.
    if (url.isValid() && url.scheme() == u"https" && !url.host().isEmpty()) {
        QString base = url.toString();
        // A site ending in /pub// is cut to /pub, which gives /pub/exes/Supremo.exe with single
        // slashes.
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        m_direccion = base + QStringLiteral("/exes/Supremo.exe");
    } else {
        cmdDescargar->setEnabled(false);
        cmdDescargar->setToolTip(QStringLiteral("No hay un sitio de descargas configurado"));
    }
    // A disabled button emits no click, so an empty m_direccion is not opened from here.
    connect(cmdDescargar, &QPushButton::clicked, this, [this] { AbreArchivo(m_direccion); });
    connect(cmdSalir, &QPushButton::clicked, this, [this] { cierraForma(this); });
}

} // namespace shell::ui
