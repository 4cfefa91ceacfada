#pragma once

#include <QWidget>

namespace shell::ui {

// "Regenerador de Documentos": the regenerator's window. It regenerates nothing in this
// edition, so its "Regenerar" button is disabled and says so.
class frmRegenerador : public QWidget {
    Q_OBJECT
public:
    explicit frmRegenerador(QWidget *parent = nullptr);
};

// "Importación de Datos ": the document import window. It imports nothing in this edition, so
// its "Generar" button is disabled and says so.
class frmImportacionDatos : public QWidget {
    Q_OBJECT
public:
    explicit frmImportacionDatos(QWidget *parent = nullptr);
};

} // namespace shell::ui
