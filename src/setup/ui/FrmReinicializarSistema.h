#pragma once

#include "setup/CorreccionEmisor.h"
#include "shell/Contexto.h"

#include <QWidget>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace setup::ui {

// Corrects the issuer's registered name and RFC, as its seal certificate gives them, in the
// connection's issuer row and the workstation's settings. The context takes the new values at
// once, so the work goes on without a restart. `propuesta`, when given, fills the boxes instead
// of the stored values (the name a certificate holds).
class FrmReinicializarSistema : public QWidget {
    Q_OBJECT
public:
    explicit FrmReinicializarSistema(shell::Contexto &ctx,
                                     std::optional<RazonSocial> propuesta = std::nullopt,
                                     QWidget *parent = nullptr);

    QLineEdit *txtContribuyente;
    QLineEdit *txtRFC;
    QPushButton *CmdActualizarContribuyente;
    QPushButton *cmdSalir;

    void CmdActualizarContribuyente_Click();

signals:
    // The correction was stored; the values as stored.
    void corregida(const setup::RazonSocial &razon);

private:
    shell::Contexto &m_ctx;
    // The restore mark the window read the issuer's name under.
    QString m_marca;
};

// Opens the correction in `muestra` when the operator holds every right (p_todo); otherwise
// says so and opens nothing. Null when refused.
FrmReinicializarSistema *abreCorreccionEmisor(shell::Contexto &ctx,
                                              const std::function<void(QWidget *)> &muestra,
                                              std::optional<RazonSocial> propuesta = std::nullopt);

} // namespace setup::ui
