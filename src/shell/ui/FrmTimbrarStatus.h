#pragma once

#include <QWidget>

class QLabel;

namespace shell::ui {

// The wait window: one line of text in a small topmost tool window. Driven by
// ClsOnReadyStateHttp; it has no behaviour of its own. Deletes itself when closed.
class FrmTimbrarStatus : public QWidget {
    Q_OBJECT
public:
    explicit FrmTimbrarStatus(QWidget *parent = nullptr);
    void imprime(const QString &linea); // "" leaves it blank
    QString linea() const;

signals:
    void cerrada();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_linea;
};

} // namespace shell::ui
