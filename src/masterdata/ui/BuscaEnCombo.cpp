/*
 * Lets a person pick an entry of a combo that is not editable by typing its key or its name. An
 * event filter owned by the combo gathers printable keys into one text, splits each item into key
 * and name, and asks buscaEntrada which index is meant. Those keys are consumed even when nothing
 * matches, so the combo's own first-letter search never runs beside this one.
 */
#include "masterdata/ui/BuscaEnCombo.h"

#include "masterdata/BuscaEntrada.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>

namespace masterdata::ui {

namespace {

class BuscaTecleado : public QObject {
public:
    explicit BuscaTecleado(QComboBox *combo) : QObject(combo), m_combo(combo) {}

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (objeto != m_combo || evento->type() != QEvent::KeyPress || m_combo->isEditable())
            return false;
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        const QString texto = tecla->text();
        // Arrows, function keys and shortcuts carry no printable text or a modifier, and go on to
        // the combo.
        if (texto.isEmpty() || !texto.at(0).isPrint() ||
            (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (!m_reloj.isValid() || m_reloj.elapsed() > QApplication::keyboardInputInterval())
            m_tecleado.clear();
        // Restarted at each key, so the limit measures the pause between two keys, not the length
        // of the whole search.
        m_reloj.start();
        m_tecleado += texto;
        const int i = buscaEntrada(entradas(), m_tecleado);
        if (i >= 0 && i != m_combo->currentIndex()) {
            // setCurrentIndex does not emit activated, hence the explicit signal.
            m_combo->setCurrentIndex(i);
            emit m_combo->activated(i);
        }
        return true;
    }

private:
    // One entry per item, in item order: the index found here is used as the combo's row.
    QList<EntradaCatalogo> entradas() const
    {
        QList<EntradaCatalogo> lista;
        for (int i = 0; i < m_combo->count(); ++i) {
            const QString clave = m_combo->itemData(i).toString().trimmed();
            QString nombre = m_combo->itemText(i).trimmed();
            const QString prefijo = clave + QStringLiteral(" - ");
            if (!clave.isEmpty() && nombre.startsWith(prefijo))
                nombre = nombre.mid(prefijo.size());
            lista.append({clave, nombre});
        }
        return lista;
    }

    QComboBox *m_combo;
    QString m_tecleado;
    QElapsedTimer m_reloj;
};

} // namespace

void buscaPorClaveYNombre(QComboBox *combo)
{
    combo->installEventFilter(new BuscaTecleado(combo));
}

} // namespace masterdata::ui
