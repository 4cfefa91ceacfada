/*
 * Builds the about box and runs the maintenance actions reached from it. The labels are filled
 * once, in the constructor, from the application, its executable and the session. Restore and
 * import are functions handed in later through setRestauracion() and setMigracion(); until then
 * their buttons are disabled and their handlers return at once. Questions, refusals and outcomes
 * go through the session's message sink, and the answers decide whether a handler goes on.
 */
#include "shell/ui/frmAbout.h"

#include "shell/ui/FormHelpers.h"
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
    // The title is relative to the default font, so it follows the desktop's size: a 9 point font
    // gives 15.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lblTitle->setFont(f);
    lblDescription = new QLabel(QStringLiteral("Recibo de Arrendamiento"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    QString version = QCoreApplication::applicationVersion();
    // The fallback shows only when the application has not set its version.
    if (version.isEmpty())
        version = QStringLiteral("4.0.6");
    lblVersion = new QLabel(QStringLiteral("Versión ") + version, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    // The date shown is the last modification time of the running executable, so copying or
    // replacing that file can change it.
    const QFileInfo programa(QCoreApplication::applicationFilePath());
    lblFechaVersion =
        new QLabel(programa.lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), this);
    lblFechaVersion->setObjectName(QStringLiteral("lblFechaVersion"));
    // The name is copied now; a later change in the session does not reach a box already open.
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
    // A disabled button ignores its access key as well, so the restore cannot be started before
    // setRestauracion() supplies it.
    cmdRestaurar->setEnabled(false);
    cmdRegenerador = new QPushButton(QStringLiteral("&Regenerador"), this);
    cmdRegenerador->setObjectName(QStringLiteral("cmdRegenerador"));
    CmdImportarCatalgoso = new QPushButton(QStringLiteral("&Importar Catalogos"), this);
    CmdImportarCatalgoso->setObjectName(QStringLiteral("CmdImportarCatalgoso"));
    CmdImportarCatalgoso->setEnabled(false);
    // These three buttons are left out of the layouts, which would otherwise place them in view
    // and make room for them. They are moved far down instead of hidden because Qt turns off the
    // access key of a hidden button. The x steps of 120 only keep them side by side.
    cmdRestaurar->move(0, 2000);
    cmdRegenerador->move(120, 2000);
    CmdImportarCatalgoso->move(240, 2000);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cierraForma(this); });
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    connect(cmdRegenerador, &QPushButton::clicked, this, &frmAbout::cmdRegenerador_Click);
    connect(cmdRestaurar, &QPushButton::clicked, this, &frmAbout::cmdRestaurar_Click);
    connect(CmdImportarCatalgoso, &QPushButton::clicked, this, &frmAbout::CmdImportarCatalgoso_Click);
}

// Passing an empty `restaura` disables the button again. The member is tested and not the
// parameter, which has already been moved from.
void frmAbout::setRestauracion(std::function<std::optional<platform::Status>(QWidget *)> restaura,
                               std::function<void()> termina)
{
    m_restaura = std::move(restaura);
    m_termina = std::move(termina);
    cmdRestaurar->setEnabled(bool(m_restaura));
}

void frmAbout::setMigracion(std::function<void(QWidget *)> migra)
{
    m_migra = std::move(migra);
    CmdImportarCatalgoso->setEnabled(bool(m_migra));
}

// Asks twice, with advice to make a backup in between, and stops without a word on any answer but
// Yes. The restore then ends in one of three ways: no value leaves silently, an error is reported
// and the program goes on, and success announces the close and calls m_termina.
void frmAbout::cmdRestaurar_Click()
{
    // The handler is public and can be called without the button, so it checks for the function
    // itself.
    if (!m_restaura)
        return;
    const QString titulo = QStringLiteral("Acerca de..");
    auto &sink = m_ctx.sink;
    if (sink.show(
            {titulo,
             QStringLiteral("¡ADVERTENCIA!: A elegido restaurar toda la información contenida en su base de "
                            "datos ¿Desea continuar?"),
             platform::Icon::None, platform::Buttons::YesNo}) != platform::Answer::Yes)
        return;
    sink.show({titulo,
               QStringLiteral("Le sugerimos realizar un respaldo antes de continuar con esta operación"),
               platform::Icon::Information, platform::Buttons::Ok});
    if (sink.show(
            {titulo,
             QStringLiteral("¿Esta seguro de restaurar toda la información contenida en su base de datos?"),
             platform::Icon::None, platform::Buttons::YesNo}) != platform::Answer::Yes)
        return;
    const auto r = m_restaura(this);
    // An empty optional means cancelled or refused, which is not a failure; it must be tested
    // before r is dereferenced below.
    if (!r)
        return;
    if (!r->ok()) {
        // Nothing was changed: the program goes on.
        sink.show(
            {QStringLiteral("Acerca de..."),
             QStringLiteral("Ocurrio un error  al restaurar la base de datos!!, intentelo nuevamente\r\nLa "
                            "información no ha sido modificada\r\n") +
                 r->error().text(),
             platform::Icon::Information, platform::Buttons::Ok});
        return;
    }
    sink.show({QStringLiteral("TELORINA"), QStringLiteral("Restauracion completa, la aplicación se cerrará"),
               platform::Icon::None, platform::Buttons::Ok});
    // Called last, after the operator has dismissed the message, since it may end the program.
    // Without a function the box just stays open.
    if (m_termina)
        m_termina();
}

void frmAbout::CmdImportarCatalgoso_Click()
{
    if (!m_migra)
        return;
    // Migration rewrites the issuer, branches, customers and articles: administrators only.
    if (!Permitido(m_ctx.PermisosUsuario, std::nullopt)) {
        m_ctx.sink.show({QStringLiteral("TELORINA"), MensajeSinPermiso(m_ctx.UsuarioActual),
                         platform::Icon::Information, platform::Buttons::Ok});
        return;
    }
    m_migra(this);
}

void frmAbout::cmdSysInfo_Click()
{
    // There is no system-information program on this platform.
    m_ctx.sink.show({QStringLiteral("TELORINA"),
                     QStringLiteral("La información del sistema no está disponible en este momento"),
                     platform::Icon::None, platform::Buttons::Ok});
}

// The window is made on the heap without a parent because it stays open after this handler
// returns. m_muestraVentana decides where it goes, such as a frame in the main window; without
// that function it opens as a top-level window.
void frmAbout::cmdRegenerador_Click()
{
    auto *ventana = new frmRegenerador;
    if (m_muestraVentana)
        m_muestraVentana(ventana);
    else
        ventana->show();
}

} // namespace shell::ui
