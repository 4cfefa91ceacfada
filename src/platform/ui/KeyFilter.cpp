#include "platform/ui/KeyFilter.h"

#include <QLineEdit>

namespace platform::ui {

KeyFilter::KeyFilter(Filter filter, QObject *parent) : QValidator(parent), m_filter(std::move(filter)) {}

QValidator::State KeyFilter::validate(QString &input, int &pos) const
{
    QString out;
    out.reserve(input.size());
    int newPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const int kept = m_filter(input.at(i).unicode());
        if (kept > 0 && kept <= 0xFFFF) {
            out.append(QChar(char16_t(kept)));
        } else if (i < pos) {
            --newPos;
        }
    }
    input = out;
    pos = qBound(0, newPos, int(out.size()));
    return Acceptable;
}

void installKeyFilter(QLineEdit *edit, QList<KeyFilter::Filter> filters)
{
    auto combined = [filters = std::move(filters)](int key) {
        for (const auto &f : filters) {
            key = f(key);
            if (key == 0)
                return 0;
        }
        return key;
    };
    edit->setValidator(new KeyFilter(std::move(combined), edit));
}

} // namespace platform::ui
