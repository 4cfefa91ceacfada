#pragma once

#include <QLabel>

namespace shell::ui {

// A caption that acts as a link: bold, underlined, dark blue, a pointing hand, clicked() on a
// click. It never takes the focus, so clicking it does not validate the field being edited.
class EtiquetaEnlace : public QLabel {
    Q_OBJECT
public:
    EtiquetaEnlace(const QString &texto, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace shell::ui
