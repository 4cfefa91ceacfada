#include "platform/ui/KeyFilter.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace platform::ui {

KeyFilter::KeyFilter(QLineEdit *edit, Filter filter)
    : QObject(edit), m_edit(edit), m_filter(std::move(filter))
{
    edit->installEventFilter(this);
    edit->setAcceptDrops(false);
    // The standard menu, with its paste going through the filter.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QLineEdit::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu *menu = m_edit->createStandardContextMenu();
        if (QAction *pegar = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
            disconnect(pegar, &QAction::triggered, nullptr, nullptr);
            connect(pegar, &QAction::triggered, this, &KeyFilter::pega);
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_edit->mapToGlobal(pos));
    });
}

QString KeyFilter::filtra(const QString &text) const
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int kept = m_filter(c.unicode());
        if (kept > 0 && kept <= 0xFFFF)
            out.append(QChar(char16_t(kept)));
    }
    return out;
}

void KeyFilter::pega()
{
    if (!m_edit->isReadOnly())
        m_edit->insert(filtra(QGuiApplication::clipboard()->text()));
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit || m_reenviando || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Paste)) {
        pega();
        return true;
    }
    // Control keys (editing, moving, Enter, Backspace) go through as they are.
    const QString text = key->text();
    if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
        !text.at(0).isPrint())
        return false;
    const QString kept = filtra(text);
    if (kept == text)
        return false;
    if (!kept.isEmpty()) {
        QKeyEvent cambiada(QEvent::KeyPress, key->key(), key->modifiers(), kept, key->isAutoRepeat(),
                           ushort(key->count()));
        m_reenviando = true;
        QCoreApplication::sendEvent(m_edit, &cambiada);
        m_reenviando = false;
    }
    return true;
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
    new KeyFilter(edit, std::move(combined));
}

} // namespace platform::ui
