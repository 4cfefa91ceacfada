#pragma once

#include "shell/Contexto.h"

#include <QWidget>

#include <functional>
#include <optional>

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
    void cmdRestaurar_Click();
    void CmdImportarCatalgoso_Click();

    // The restore of a backup (nothing when cancelled or refused, else its outcome) and the end
    // of the program after it; the set-up subsystem provides them. The button acts once set.
    void setRestauracion(std::function<std::optional<platform::Status>(QWidget *)> restaura,
                         std::function<void()> termina);
    // Shows the migration form modally; for operators holding all rights.
    void setMigracion(std::function<void(QWidget *)> migra);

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
    QPushButton *CmdImportarCatalgoso;

private:
    Contexto &m_ctx;
    std::function<void(QWidget *)> m_muestraVentana;
    std::function<std::optional<platform::Status>(QWidget *)> m_restaura;
    std::function<void()> m_termina;
    std::function<void(QWidget *)> m_migra;
};

} // namespace shell::ui
