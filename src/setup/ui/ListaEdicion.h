#pragma once

#include "shell/Contexto.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShowEvent>
#include <QWidget>

#include <functional>

namespace setup::ui {

// What the operator and series lists share: they load when first shown and query again whenever
// they become the active window (inside the main window's area, whenever their frame does), and
// keep one editor, which `muestraVentana` shows (plain show() when empty); the list queries again
// as soon as the editor is gone.
template <typename Editor> class ListaEdicion : public QWidget {
public:
    virtual void Form_Load() = 0;
    virtual void Form_Activate() = 0;

    // The editor while it is open; null once it was closed.
    Editor *editor() const { return m_editor && m_editor->isVisible() ? m_editor.data() : nullptr; }

protected:
    ListaEdicion(shell::Contexto &ctx, std::function<void(QWidget *)> muestraVentana, QWidget *parent)
        : QWidget(parent), m_ctx(ctx), m_muestraVentana(std::move(muestraVentana))
    {
    }

    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::WindowActivate && m_cargado)
            Form_Activate();
        return QWidget::event(e);
    }

    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        if (!m_cargado)
            Form_Load();
        if (!m_enlazado) {
            if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget())) {
                QObject::connect(marco, &QMdiSubWindow::aboutToActivate, this, [this] { Form_Activate(); });
                m_enlazado = true;
            }
        }
    }

    // The open editor is set to `accion` and `clave` and brought forward; else a new one, readied
    // by `prepara`, is set to them and shown.
    void abreEditor(int accion, const QString &clave, const std::function<void(Editor *)> &prepara = {})
    {
        if (auto *abierto = editor()) {
            abierto->configura(accion, clave);
            abierto->raise();
            abierto->activateWindow();
            return;
        }
        m_editor = new Editor(m_ctx);
        m_editor->setAttribute(Qt::WA_DeleteOnClose);
        if (prepara)
            prepara(m_editor);
        m_editor->configura(accion, clave);
        connect(m_editor, &QObject::destroyed, this, [this] {
            if (m_cargado)
                Form_Activate();
        });
        if (m_muestraVentana)
            m_muestraVentana(m_editor);
        else
            m_editor->show();
    }

    shell::Contexto &m_ctx;
    std::function<void(QWidget *)> m_muestraVentana;
    QPointer<Editor> m_editor;
    bool m_cargado = false;

private:
    bool m_enlazado = false;
};

} // namespace setup::ui
