#include "platform/ui/KeyFilter.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace platform::ui {

KeyFilter::KeyFilter(QLineEdit *edit, Filter filter)
    : QObject(edit), m_line(edit), m_vigilados{edit}, m_filter(std::move(filter))
{
    menu(edit);
}

KeyFilter::KeyFilter(QPlainTextEdit *edit, Filter filter, int maximo)
    : QObject(edit), m_plain(edit), m_vigilados{edit}, m_filter(std::move(filter)), m_maximo(maximo)
{
    menu(edit);
}

void KeyFilter::menu(QWidget *edit)
{
    edit->installEventFilter(this);
    edit->setAcceptDrops(false);
    // The standard menu, with its paste going through the filter.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint &pos) {
        QMenu *menu = m_line ? m_line->createStandardContextMenu() : m_plain->createStandardContextMenu();
        if (QAction *pegar = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
            disconnect(pegar, &QAction::triggered, nullptr, nullptr);
            connect(pegar, &QAction::triggered, this, &KeyFilter::pega);
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(edit->mapToGlobal(pos));
    });
}

void KeyFilter::vigila(QObject *otro)
{
    otro->installEventFilter(this);
    m_vigilados.append(otro);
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

// How many characters a several-line box still takes; -1 when there is no limit.
int KeyFilter::espacio() const
{
    if (!m_plain || m_maximo <= 0)
        return -1;
    return qMax(0, m_maximo - int(m_plain->toPlainText().size()));
}

void KeyFilter::pega()
{
    const QString text = filtra(QGuiApplication::clipboard()->text());
    if (m_line && !m_line->isReadOnly())
        m_line->insert(text);
    if (m_plain && !m_plain->isReadOnly())
        m_plain->insertPlainText(espacio() < 0 ? text : text.left(espacio()));
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_vigilados.contains(watched) || m_reenviando || event->type() != QEvent::KeyPress)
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
    if (espacio() == 0 || (espacio() > 0 && kept.size() > espacio()))
        return true;
    if (kept == text)
        return false;
    if (!kept.isEmpty()) {
        QKeyEvent cambiada(QEvent::KeyPress, key->key(), key->modifiers(), kept, key->isAutoRepeat(),
                           ushort(key->count()));
        m_reenviando = true;
        QCoreApplication::sendEvent(watched, &cambiada);
        m_reenviando = false;
    }
    return true;
}

KeyFilter::Filter combina(QList<KeyFilter::Filter> filters)
{
    return [filters = std::move(filters)](int key) {
        for (const auto &f : filters) {
            key = f(key);
            if (key == 0)
                return 0;
        }
        return key;
    };
}

void installKeyFilter(QWidget *edit, QList<KeyFilter::Filter> filters)
{
    if (auto *combo = qobject_cast<QComboBox *>(edit); combo && combo->lineEdit())
        (new KeyFilter(combo->lineEdit(), combina(std::move(filters))))->vigila(combo);
    else if (auto *line = qobject_cast<QLineEdit *>(edit))
        new KeyFilter(line, combina(std::move(filters)));
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
        new KeyFilter(plain, combina(std::move(filters)));
    else
        qWarning("installKeyFilter: %s takes no typing", qPrintable(edit->objectName()));
}

void installKeyFilter(QPlainTextEdit *edit, QList<KeyFilter::Filter> filters, int maximo)
{
    new KeyFilter(edit, combina(std::move(filters)), maximo);
}

} // namespace platform::ui
