#pragma once

#include "shell/Contexto.h"

#include <QWidget>

class QPushButton;

namespace shell::ui {

// "Descargas": opens the maker's download page of the remote-support tool in the browser. The
// site is a setting ("SitioDescargas", https only); without it the button is disabled and says
// so. The program never runs what is downloaded.
class frmDescargas : public QWidget {
    Q_OBJECT
public:
    explicit frmDescargas(Contexto &ctx, QWidget *parent = nullptr);
    // The address the button opens; empty when no usable site is configured.
    QString direccion() const { return m_direccion; }

    QPushButton *cmdDescargar;
    QPushButton *cmdSalir;

private:
    QString m_direccion;
};

} // namespace shell::ui
