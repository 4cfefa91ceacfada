#pragma once

#include "shell/Contexto.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace shell::ui {

// "Acerca de": the program's title, version and the issuer it is registered to. Shown as a child
// window of the main window.
class frmAbout : public QWidget {
    Q_OBJECT
public:
    // `muestraVentana` shows a child window (the document regenerator) in the main window.
    frmAbout(Contexto &ctx, std::function<void(QWidget *)> muestraVentana, QWidget *parent = nullptr);

    void cmdSysInfo_Click();
    void cmdRegenerador_Click();

    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblDescription;
    QLabel *lblFechaVersion;
    QLabel *lblCopyRegC;
    QLabel *lblEnvironment;
    QPushButton *cmdOK;
    QPushButton *cmdSysInfo;
    QPushButton *cmdRestaurar;
    QPushButton *cmdRegenerador;

private:
    Contexto &m_ctx;
    std::function<void(QWidget *)> m_muestraVentana;
};

} // namespace shell::ui
