#include "shell/ui/ClsOnReadyStateHttp.h"

#include "shell/ui/FrmTimbrarStatus.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

namespace shell::ui {

ClsOnReadyStateHttp::ClsOnReadyStateHttp()
    : m_Caption(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName())
{
}

ClsOnReadyStateHttp::~ClsOnReadyStateHttp()
{
    Terminar();
}

void ClsOnReadyStateHttp::Init(FrmTimbrarStatus *ventana)
{
    m_FrmTimbrarStatus = ventana;
    if (!ventana)
        return;
    // Closed by anyone: drop it at once, so later calls do nothing even before it is deleted.
    QObject::connect(ventana, &FrmTimbrarStatus::cerrada, ventana, [this, ventana] {
        if (m_FrmTimbrarStatus == ventana)
            m_FrmTimbrarStatus.clear();
    });
    ventana->setWindowTitle(m_Caption);
    if (const QScreen *screen = ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        ventana->move(area.x() + (area.width() - ventana->width()) / 2,
                      area.y() + (area.height() - ventana->height()) / 2);
    }
}

void ClsOnReadyStateHttp::setCaption(const QString &caption)
{
    m_Caption = caption;
    if (m_FrmTimbrarStatus)
        m_FrmTimbrarStatus->setWindowTitle(caption);
}

void ClsOnReadyStateHttp::setValue(int value)
{
    if (!m_FrmTimbrarStatus)
        return;
    if (m_FrmTimbrarStatus->isHidden())
        m_FrmTimbrarStatus->show();
    m_value = value;
    PintaEstado();
    // The caller blocks on its request next: let the window reach the screen first.
    m_FrmTimbrarStatus->repaint();
    QCoreApplication::processEvents();
    if (value == 0)
        Terminar();
}

void ClsOnReadyStateHttp::Terminar()
{
    if (QPointer<FrmTimbrarStatus> ventana = m_FrmTimbrarStatus) {
        m_FrmTimbrarStatus.clear();
        ventana->close();
    }
}

void ClsOnReadyStateHttp::PintaEstado()
{
    const QString linea = m_Caption.isEmpty() ? QStringLiteral("      Timbrando Espere...   ")
                                              : m_Caption + QStringLiteral("      ");
    m_FrmTimbrarStatus->imprime(m_value == 1 ? linea : QString());
}

void VentanaEspera::started(const QString &caption)
{
    m_detenida = false;
    m_estado = std::make_unique<ClsOnReadyStateHttp>();
    m_estado->setCaption(caption);
    // Owned by the window that asked (a modal one first): a click on the main window never puts
    // the wait window behind it while it holds every click.
    QWidget *duena = QApplication::activeModalWidget();
    if (!duena)
        duena = QApplication::activeWindow();
    auto *ventana = new FrmTimbrarStatus(duena);
    // Modal to the whole program: while a request runs, only its wait window takes clicks, so no
    // form is used in the middle of a stamping.
    ventana->setWindowModality(Qt::ApplicationModal);
    QObject::connect(ventana, &FrmTimbrarStatus::detenida, ventana, [this] { m_detenida = true; });
    m_estado->Init(ventana);
    m_estado->setValue(1);
}

void VentanaEspera::waiting()
{
    QCoreApplication::processEvents();
}

void VentanaEspera::finished()
{
    if (m_estado) {
        m_estado->setValue(0);
        m_estado->Terminar();
    }
    m_estado.reset();
}

} // namespace shell::ui
