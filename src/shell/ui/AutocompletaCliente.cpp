/*
 * Keeps two editable combos in step while the operator types. A key passes first through
 * eventFilter, which may refuse it, note a deletion or turn Enter into a fill; the resulting edit
 * reaches cambia, which completes it from the combo's own list. Enter, a chosen item or lost focus
 * leads to llena, which looks the customer up and writes both texts. Two flags carry state between
 * these steps: one for a deletion under way, one for a fill under way.
 */
#include "shell/ui/AutocompletaCliente.h"

#include "platform/ui/KeyFilter.h"
#include "shell/CompletaLista.h"
#include "shell/FiltrosTecla.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace shell::ui {

AutocompletaCliente::AutocompletaCliente(QComboBox *nombre, QComboBox *rfc, Busca busca,
                                         Precondicion precondicion)
    : QObject(nombre), m_nombre(nombre), m_rfc(rfc), m_busca(std::move(busca)),
      m_precondicion(std::move(precondicion))
{
    for (QComboBox *c : {m_nombre, m_rfc}) {
        // Must come first: a combo has no line edit until it is editable, and the calls below use
        // it.
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        // Qt's own completer would compete with the completion done in cambia.
        c->setCompleter(nullptr);
        const bool esNombre = c == m_nombre;
        platform::ui::installKeyFilter(
            c, {&shell::Mayusculas, esNombre ? &shell::TextoSat : &shell::SoloAlfanumericos});
        // Installed last, so it sees each key before the key filter does.
        c->lineEdit()->installEventFilter(this);
        c->installEventFilter(this);
        // textEdited reports only the operator's edits, so the texts set by cambia and llena do
        // not come back here.
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, c](const QString &t) { cambia(c, t); });
        connect(c, qOverload<int>(&QComboBox::activated), this, [this, esNombre, c](int) {
            if (!c->currentText().trimmed().isEmpty())
                llena(esNombre);
        });
    }
}

bool AutocompletaCliente::eventFilter(QObject *o, QEvent *e)
{
    QComboBox *combo = nullptr;
    for (QComboBox *c : {m_nombre, m_rfc})
        if (o == c || o == c->lineEdit())
            combo = c;
    if (!combo)
        return false;
    if (e->type() == QEvent::KeyPress) {
        if (m_precondicion && !m_precondicion())
            return true;
        const auto *k = static_cast<QKeyEvent *>(e);
        // Set before the line edit handles the key; cambia then reads it and clears it, so the
        // erased part is not completed again.
        if ((k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) && !combo->currentText().isEmpty())
            m_borrando = true;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            combo->hidePopup();
            if (!combo->currentText().trimmed().isEmpty())
                llena(combo == m_nombre);
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && o == combo->lineEdit()) {
        if (!combo->currentText().trimmed().isEmpty() && !m_llenando)
            llena(combo == m_nombre);
    }
    return false;
}

void AutocompletaCliente::cambia(QComboBox *combo, const QString &texto)
{
    if (texto.trimmed().isEmpty()) {
        m_rfc->setEditText(QString());
        m_nombre->setEditText(QString());
    }
    if (texto.isEmpty() || m_borrando) {
        m_borrando = false;
        return;
    }
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    const auto item = CompletaDeLista(items, texto);
    if (!item)
        return;
    QLineEdit *edit = combo->lineEdit();
    const int p = edit->cursorPosition();
    edit->setText(*item);
    // Typing "AC" with "ACME" in the list gives p = 2 and setSelection(4, -2): "ME" is selected
    // with the cursor at 2, so the next key replaces it.
    edit->setSelection(int(item->size()), p - int(item->size()));
}

void AutocompletaCliente::llena(bool porNombre)
{
    if (m_llenando || (m_precondicion && !m_precondicion()))
        return;
    QComboBox *origen = porNombre ? m_nombre : m_rfc;
    const auto cliente = m_busca(porNombre, origen->currentText().trimmed());
    // With no customer found, both texts stay as typed.
    if (!cliente)
        return;
    m_llenando = true;
    m_rfc->setEditText(cliente->rfc);
    m_nombre->setEditText(cliente->nombre);
    m_llenando = false;
}

} // namespace shell::ui
