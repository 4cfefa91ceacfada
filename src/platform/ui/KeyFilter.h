#pragma once

#include <QObject>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace platform::ui {

// The one key filter of the forms: applies a filter (character code in, code to keep out, 0 to
// drop) to what the operator puts into a line edit, an editable combo box or a several-line box:
// typed keys and pasted text (keyboard or context menu); dropping text on it is turned off.
// Control keys (Enter, Backspace, moving) pass. Text set by the program is left as it is. A typed
// or pasted character the filter drops is named in a tip beside the box (refusal()).
class KeyFilter : public QObject {
    Q_OBJECT
public:
    using Filter = std::function<int(int)>;
    KeyFilter(QLineEdit *edit, Filter filter);
    // A several-line box, which takes at most `maximum` characters (no limit when 0).
    KeyFilter(QPlainTextEdit *edit, Filter filter, int maximum = 0);

    // The text as the filter leaves it.
    QString filtered(const QString &text) const;
    // The words of the tip that names the characters dropped.
    static QString refusal(const QString &dropped);
    // Also filters the keys `other` receives (an editable combo box hands its keys to its edit).
    void watch(QObject *other);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void menu(QWidget *edit);
    void paste();
    void refuse(const QString &typed) const;
    int room() const;

    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    QList<QObject *> m_watched;
    Filter m_filter;
    int m_maximum = 0;
    bool m_forwarding = false;
};

// Filters applied one after the other, stopping at the first 0.
KeyFilter::Filter combined(QList<KeyFilter::Filter> filters);

// Installs `filters` on `edit`, applied in order (e.g. upper case, then a character set). An
// editable combo box takes them in its own line edit.
void installKeyFilter(QWidget *edit, QList<KeyFilter::Filter> filters);
// A several-line box with at most `maximum` characters.
void installKeyFilter(QPlainTextEdit *edit, QList<KeyFilter::Filter> filters, int maximum);

} // namespace platform::ui
