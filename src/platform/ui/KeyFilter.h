#pragma once

#include <QObject>

#include <functional>

class QLineEdit;

namespace platform::ui {

// Applies a key filter (character code in, code to keep out, 0 to drop) to what the operator
// puts into a line edit: typed keys and pasted text (keyboard or context menu); dropping text on
// it is turned off. Text set by the program is left as it is.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    using Filter = std::function<int(int)>;
    KeyFilter(QLineEdit *edit, Filter filter);

    // The text as the filter leaves it.
    QString filtra(const QString &text) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pega();

    QLineEdit *m_edit;
    Filter m_filter;
    bool m_reenviando = false;
};

// Installs `filters` on `edit`, applied in order (e.g. upper case, then a character set).
void installKeyFilter(QLineEdit *edit, QList<KeyFilter::Filter> filters);

} // namespace platform::ui
