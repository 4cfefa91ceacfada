#include "app/Arranque.h"
#include "platform/settings/Settings.h"
#include "platform/sys/LocalZone.h"
#include "platform/ui/AfterFirstPaint.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DesktopWarmup.h"
#include "platform/ui/MessageBoxSink.h"
#include "platform/ui/SpanishLocale.h"
#include "shell/ui/MIDZEV.h"

#include <QApplication>

int main(int argc, char **argv)
{
    platform::sys::pinLocalTimeZone();
    platform::ui::DesktopWarmup escritorio;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(platform::settings::Settings::kOrganisation));
    QCoreApplication::setApplicationName(QString::fromLatin1(platform::settings::Settings::kApplication));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0.6"));
    // No display name: Qt would add it to every title, message boxes' too.
    QApplication::setWindowIcon(shell::ui::iconoPrograma());
    platform::ui::installControlBehavior(&app);
    escritorio.finish();
    const platform::ui::SpanishLocale espanol;
    if (!espanol.translated())
        qWarning("Qt's Spanish translations are missing (Debian qt6-translations-l10n)");

    platform::MessageBoxSink sink;
    app::Arranque arranque(sink);
    arranque.abreEstacion();
    // The connection (with the set-up dialog when needed), then the check for a newer version,
    // whose dialog may end the program.
    if (!arranque.conecta())
        return 1;
    if (!arranque.revisaActualizacion())
        return 0;
    // The main window is built while the operator types, once the sign-in is on screen, or at the
    // sign-in when the operator was quicker.
    shell::ui::frmSplash &splash = arranque.inicioSesion();
    platform::ui::afterFirstPaint(&splash, [&arranque] { arranque.construyeVentana(); });
    if (splash.exec() != QDialog::Accepted)
        return 0;
    shell::ui::MIDZEV *ventana = arranque.ventana();
    if (!ventana)
        return 1;
    // Shown while the sign-in still held the keyboard: it takes it now.
    ventana->activateWindow();
    return app.exec();
}
