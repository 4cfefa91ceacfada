#pragma once

#include <QWidget>

class QLabel;

namespace shell::ui {

// The wait window: one line of text, what is being waited for, in a small topmost tool window,
// and a button to stop waiting. Driven by ClsOnReadyStateHttp; it has no behaviour of its own
// besides saying that the button was pressed. Deletes itself when closed.
class FrmTimbrarStatus : public QWidget {
    Q_OBJECT
public:
    explicit FrmTimbrarStatus(QWidget *parent = nullptr);
    void imprime(const QString &linea); // "" leaves it blank
    QString linea() const;

signals:
    void cerrada();
    // "Dejar de esperar" was pressed.
    void detenida();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_linea;
};

} // namespace shell::ui
