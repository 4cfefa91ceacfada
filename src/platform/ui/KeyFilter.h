#pragma once

#include <QValidator>

#include <functional>

class QLineEdit;

namespace platform::ui {

// Applies a key filter (character code in, code to keep out, 0 to drop) to everything the
// operator puts into a line edit: typed keys, pasted and dropped text alike. Text set by the
// program is left as it is.
class KeyFilter : public QValidator {
    Q_OBJECT
public:
    using Filter = std::function<int(int)>;
    KeyFilter(Filter filter, QObject *parent);
    State validate(QString &input, int &pos) const override;

private:
    Filter m_filter;
};

// Installs `filters` on `edit`, applied in order (e.g. upper case, then a character set).
void installKeyFilter(QLineEdit *edit, QList<KeyFilter::Filter> filters);

} // namespace platform::ui
