#include "shell/ui/frmAbout.h"

#include "shell/ui/frmRegenerador.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell::ui {

frmAbout::frmAbout(Contexto &ctx, std::function<void(QWidget *)> muestraVentana, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_muestraVentana(std::move(muestraVentana))
{
    setObjectName(QStringLiteral("frmAbout"));
    const QString titulo = QStringLiteral("TELORINA");
    setWindowTitle(QStringLiteral("Acerca de ") + titulo);

    lblTitle = new QLabel(titulo, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lblTitle->setFont(f);
    lblDescription = new QLabel(QStringLiteral("Recibo de Arrendamiento"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("4.0.6");
    lblVersion = new QLabel(QStringLiteral("Versión ") + version, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    const QFileInfo programa(QCoreApplication::applicationFilePath());
    lblFechaVersion =
        new QLabel(programa.lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), this);
    lblFechaVersion->setObjectName(QStringLiteral("lblFechaVersion"));
    lblCopyRegC = new QLabel(ctx.NombreContribuyente, this);
    lblCopyRegC->setObjectName(QStringLiteral("lblCopyRegC"));
    lblEnvironment = new QLabel(QStringLiteral("PROD"), this);
    lblEnvironment->setObjectName(QStringLiteral("lblEnvironment"));

    auto *datos = new QGridLayout;
    datos->addWidget(lblTitle, 0, 0, 1, 2);
    datos->addWidget(lblDescription, 1, 0, 1, 2);
    datos->addWidget(lblVersion, 2, 0);
    datos->addWidget(lblFechaVersion, 2, 1);
    datos->addWidget(new QLabel(QStringLiteral("Producto registrado a nombre de:"), this), 3, 0, 1, 2);
    datos->addWidget(lblCopyRegC, 4, 0, 1, 2);
    datos->addWidget(new QLabel(QStringLiteral("Environment:"), this), 5, 0);
    datos->addWidget(lblEnvironment, 5, 1);
    datos->addWidget(new QLabel(QStringLiteral("ESTANDARD."), this), 6, 0, 1, 2);
    auto *fabricante =
        new QLabel(QStringLiteral("ZEV Sistemas\nSoporte técnico: consulte a su distribuidor"), this);
    fabricante->setObjectName(QStringLiteral("lblFabricante"));
    datos->addWidget(fabricante, 7, 0, 1, 2);

    cmdOK = new QPushButton(QStringLiteral("Aceptar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&Info. del sistema..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    auto *botones = new QVBoxLayout;
    botones->addWidget(cmdOK);
    botones->addWidget(cmdSysInfo);
    botones->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(datos, 1);
    layout->addLayout(botones);

    // Below the visible part of the box, reached through their access keys.
    cmdRestaurar = new QPushButton(QStringLiteral("Res&taurar"), this);
    cmdRestaurar->setObjectName(QStringLiteral("cmdRestaurar"));
    // Restoring needs the backup and restore of the database, which this version does not have
    // yet; it will also ask for the backup right.
    cmdRestaurar->setEnabled(false);
    cmdRestaurar->setToolTip(QStringLiteral("La restauración aún no está disponible en esta versión"));
    cmdRegenerador = new QPushButton(QStringLiteral("&Regenerador"), this);
    cmdRegenerador->setObjectName(QStringLiteral("cmdRegenerador"));
    cmdRestaurar->move(0, 2000);
    cmdRegenerador->move(120, 2000);

    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    connect(cmdRegenerador, &QPushButton::clicked, this, &frmAbout::cmdRegenerador_Click);
}

void frmAbout::cmdSysInfo_Click()
{
    // There is no system-information program on this platform.
    m_ctx.sink.show({QStringLiteral("TELORINA"),
                     QStringLiteral("La información del sistema no está disponible en este momento"),
                     platform::Icon::None, platform::Buttons::Ok});
}

void frmAbout::cmdRegenerador_Click()
{
    auto *ventana = new frmRegenerador;
    if (m_muestraVentana)
        m_muestraVentana(ventana);
    else
        ventana->show();
}

} // namespace shell::ui
