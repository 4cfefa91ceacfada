/*
 * Passes typed and pasted text through a function that keeps, changes or drops each character. An
 * event filter on the box sees key presses first: it lets them through, swallows them, or swallows
 * them and sends a changed key instead. The keyboard's paste and the menu's paste meet in paste().
 * The free functions at the end chain several filters into one and pick the constructor that suits
 * the widget.
 */
#include "platform/ui/KeyFilter.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolTip>

namespace platform::ui {

// The box is the filter's parent, so the filter goes when the box does and nobody else has to keep
// it.
KeyFilter::KeyFilter(QLineEdit *edit, Filter filter)
    : QObject(edit), m_line(edit), m_watched{edit}, m_filter(std::move(filter))
{
    menu(edit);
}

KeyFilter::KeyFilter(QPlainTextEdit *edit, Filter filter, int maximum)
    : QObject(edit), m_plain(edit), m_watched{edit}, m_filter(std::move(filter)), m_maximum(maximum)
{
    menu(edit);
}

void KeyFilter::menu(QWidget *edit)
{
    edit->installEventFilter(this);
    edit->setAcceptDrops(false);
    // The standard menu, with its paste going through the filter.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    // One of m_line and m_plain is set by the constructor and the other stays null, which is how
    // the methods tell the two kinds of box apart.
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint &pos) {
        QMenu *menu = m_line ? m_line->createStandardContextMenu() : m_plain->createStandardContextMenu();
        if (QAction *pasteAction = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
            // Without this the standard paste would run as well, putting the unfiltered text in
            // beside the filtered one.
            disconnect(pasteAction, &QAction::triggered, nullptr, nullptr);
            connect(pasteAction, &QAction::triggered, this, &KeyFilter::paste);
        }
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(edit->mapToGlobal(pos));
    });
}

void KeyFilter::watch(QObject *other)
{
    other->installEventFilter(this);
    m_watched.append(other);
}

QString KeyFilter::filtered(const QString &text) const
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The filter sees one UTF-16 unit at a time. A result of zero, below zero or above 0xFFFF
        // drops the unit.
        const int kept = m_filter(c.unicode());
        if (kept > 0 && kept <= 0xFFFF)
            out.append(QChar(char16_t(kept)));
    }
    return out;
}

// How many characters a several-line box still takes; -1 when there is no limit.
int KeyFilter::room() const
{
    if (!m_plain || m_maximum <= 0)
        return -1;
    // With a maximum of 100 and 97 characters present, 3 are left. Text the program set beyond the
    // maximum gives 0, not a negative number that would read as no limit.
    return qMax(0, m_maximum - int(m_plain->toPlainText().size()));
}

// What was dropped is said beside the box, so that a character never vanishes unseen (a "|" that
// the tax authority's patterns refuse, an accent a box of codes does not take).
void KeyFilter::refuse(const QString &typed) const
{
    QString dropped;
    for (const QChar c : typed) {
        const int kept = m_filter(c.unicode());
        // Spaces and unprintable characters, such as the line breaks of a pasted text, go without
        // a tip. A character dropped several times is named once.
        if ((kept <= 0 || kept > 0xFFFF) && c.isPrint() && !c.isSpace() && !dropped.contains(c))
            dropped.append(c);
    }
    if (dropped.isEmpty())
        return;
    QWidget *edit = m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_plain);
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), refusal(dropped), edit);
}

QString KeyFilter::refusal(const QString &dropped)
{
    QStringList each;
    for (const QChar c : dropped)
        each << QStringLiteral("\"%1\"").arg(c);
    return (dropped.size() == 1 ? QStringLiteral("Este campo no admite el carácter ")
                                : QStringLiteral("Este campo no admite los caracteres ")) +
           each.join(QStringLiteral(", ")) + QLatin1Char('.');
}

void KeyFilter::paste()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    const QString text = filtered(pasted);
    refuse(pasted);
    if (m_line && !m_line->isReadOnly())
        m_line->insert(text);
    // A paste too long for the box is cut to the room left, while a typed key that does not fit is
    // refused whole.
    if (m_plain && !m_plain->isReadOnly())
        m_plain->insertPlainText(room() < 0 ? text : text.left(room()));
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    // While m_forwarding is set, the key this filter sends itself passes untouched; otherwise it
    // would be filtered a second time.
    if (!m_watched.contains(watched) || m_forwarding || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    // Control keys (editing, moving, Enter, Backspace) go through as they are.
    const QString text = key->text();
    // Enter and Backspace carry text too, but not a printable one, so the last test lets them
    // pass.
    if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
        !text.at(0).isPrint())
        return false;
    const QString kept = filtered(text);
    // room() is -1 without a limit, which fails both tests.
    if (room() == 0 || (room() > 0 && kept.size() > room()))
        return true;
    if (kept == text)
        return false;
    // A character that was merely changed, such as "a" to "A", brings no tip, since refuse() looks
    // for dropped ones.
    refuse(text);
    if (!kept.isEmpty()) {
        // With an upper-case filter, a typed "a" is swallowed and a key press with the text "A" is
        // sent in its place.
        QKeyEvent changed(QEvent::KeyPress, key->key(), key->modifiers(), kept, key->isAutoRepeat(),
                          ushort(key->count()));
        m_forwarding = true;
        QCoreApplication::sendEvent(watched, &changed);
        m_forwarding = false;
    }
    return true;
}

KeyFilter::Filter combined(QList<KeyFilter::Filter> filters)
{
    // The returned function owns the list. Each filter gets what the one before it returned, so
    // order matters: a set of capitals placed before the upper-case filter would drop "a". An
    // empty list leaves the key as it is.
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
    // A combo box that is not editable has no line edit and ends in the warning below.
    if (auto *combo = qobject_cast<QComboBox *>(edit); combo && combo->lineEdit())
        (new KeyFilter(combo->lineEdit(), combined(std::move(filters))))->watch(combo);
    else if (auto *line = qobject_cast<QLineEdit *>(edit))
        new KeyFilter(line, combined(std::move(filters)));
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
        new KeyFilter(plain, combined(std::move(filters)));
    else
        qWarning("installKeyFilter: %s takes no typing", qPrintable(edit->objectName()));
}

void installKeyFilter(QPlainTextEdit *edit, QList<KeyFilter::Filter> filters, int maximum)
{
    new KeyFilter(edit, combined(std::move(filters)), maximum);
}

} // namespace platform::ui
