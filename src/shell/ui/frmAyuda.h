#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QScrollBar;

namespace shell::ui {

// The context-help panel: a scrolled label beside the capture form.
class frmAyuda : public QWidget {
    Q_OBJECT
public:
    explicit frmAyuda(QWidget *parent = nullptr);
    void MostrarMensaje(const QString &texto);
    QString texto() const;

signals:
    void cerrada();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QScrollBar *FlatScrollBar1;
    QFrame *Frame1;
    QLabel *lblTextoAyuda;
};

// The help mode of the capture forms: on, the panel stands to the right of the form that asked
// and shows the text of each control the operator points at or enters.
class ModAyuda : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ModAyuda() override;

    bool AyudaActiva() const { return m_activa; }
    frmAyuda *FormaAyuda() const { return m_panel; }
    const QString &UltimaClaveAyuda() const { return m_ultimaClave; }

    void ActivaAyuda(QWidget *forma);
    void DesactivaAyuda();
    void MuestraTextoAyuda(const QString &clave);

private:
    bool m_activa = false;
    QPointer<frmAyuda> m_panel;
    QString m_ultimaClave;
};

} // namespace shell::ui
