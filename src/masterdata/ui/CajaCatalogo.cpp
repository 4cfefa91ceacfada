#include "masterdata/ui/CajaCatalogo.h"

#include "masterdata/ArticuloDb.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QTimer>

#include <optional>

namespace masterdata::ui {

namespace {

const char *const kCampo = "cajaCatalogo";
const char *const kAyuda = "cajaCatalogoAyuda";
const char *const kMensaje = "cajaCatalogoMensaje";
const char *const kTitulo = "cajaCatalogoTitulo";
const QString kSinEntrada = QStringLiteral("El texto no es de la lista: escriba la clave o el nombre de una "
                                           "entrada, o elíjala.");

// Marks the box as holding a text that is not a value, or takes the mark away.
void marca(QComboBox *combo, bool mal)
{
    if (mal == combo->property(kAyuda).isValid())
        return;
    if (QLineEdit *e = combo->lineEdit())
        e->setStyleSheet(mal ? QStringLiteral("color: rgb(192, 0, 0);") : QString());
    if (mal) {
        combo->setProperty(kAyuda, combo->toolTip());
        combo->setToolTip(kSinEntrada);
    } else {
        combo->setToolTip(combo->property(kAyuda).toString());
        combo->setProperty(kAyuda, QVariant());
    }
}

// Selects the entry; `comoEnLaLista`: as a choice in the list is made, with activated.
void elige(QComboBox *combo, int i, bool comoEnLaLista)
{
    const bool cambia = i != combo->currentIndex();
    combo->setCurrentIndex(i);
    if (combo->isEditable() && combo->currentText() != combo->itemText(i))
        combo->setEditText(combo->itemText(i));
    marca(combo, false);
    if (cambia && comoEnLaLista)
        emit combo->activated(i);
}

// Typing in a list that cannot be edited, or in the open list of any box, searches by key and by
// name by the rule of a typed text instead of the widgets' own search by the first letters of the
// texts (which finds "Ucrania" for "USA"): a closed list chooses the entry the text names, or none;
// an open list lights it, or none, for the person to choose (Enter, a click).
class BuscaTecleado : public QObject {
public:
    explicit BuscaTecleado(QComboBox *combo) : QObject(combo), m_combo(combo) {}

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        const bool lista = objeto != m_combo;
        if (!lista && m_combo->isEditable())
            return false;
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        const QString texto = tecla->text();
        if (texto.isEmpty() || !texto.at(0).isPrint() ||
            (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (!m_reloj.isValid() || m_reloj.elapsed() > QApplication::keyboardInputInterval())
            m_tecleado.clear();
        m_reloj.start();
        m_tecleado += texto;
        const int i = buscaEntrada(entradasCaja(m_combo), m_tecleado);
        if (lista) {
            m_combo->view()->setCurrentIndex(
                i < 0 ? QModelIndex()
                      : m_combo->model()->index(i, m_combo->modelColumn(), m_combo->rootModelIndex()));
        } else if (i >= 0) {
            if (i != m_combo->currentIndex())
                elige(m_combo, i, true);
        } else if (m_combo->currentIndex() >= 0) {
            // What names nothing leaves nothing chosen, not the entry chosen before.
            m_combo->setCurrentIndex(-1);
        }
        return true;
    }

private:
    QComboBox *m_combo;
    QString m_tecleado;
    QElapsedTimer m_reloj;
};

// A box entered shows its text chosen, so that what is typed replaces the entry it shows instead of
// being added to it ("01 - No aplica02"); a click that entered the box does not undo it.
class EligeAlEntrar : public QObject {
public:
    explicit EligeAlEntrar(QComboBox *combo) : QObject(combo), m_combo(combo) {}

    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() != QEvent::FocusIn)
            return false;
        const auto razon = static_cast<QFocusEvent *>(evento)->reason();
        if (razon == Qt::PopupFocusReason || razon == Qt::ActiveWindowFocusReason)
            return false;
        if (QLineEdit *e = m_combo->lineEdit()) {
            e->selectAll();
            if (razon == Qt::MouseFocusReason)
                QTimer::singleShot(0, e, [e] { e->selectAll(); });
        }
        return false;
    }

private:
    QComboBox *m_combo;
};

// The list a box offers, narrowed to the entries a beginning typed may mean (every entry when none
// is, or when the box shows an entry): the person then chooses; nothing is chosen by it.
void estrechaLista(QComboBox *combo, const QString &tecleado)
{
    auto *vista = qobject_cast<QListView *>(combo->view());
    if (!vista)
        return;
    const QList<EntradaCatalogo> entradas = entradasCaja(combo);
    QList<bool> ofrecida;
    bool alguna = false;
    for (const EntradaCatalogo &e : entradas) {
        ofrecida << ofreceEntrada(e, tecleado);
        alguna = alguna || ofrecida.last();
    }
    for (int i = 0; i < entradas.size(); ++i)
        vista->setRowHidden(i, alguna && !ofrecida.at(i));
}

} // namespace

void cajaCatalogo(QComboBox *combo, const QString &campo)
{
    combo->setProperty(kCampo, campo);
    auto *busca = new BuscaTecleado(combo);
    combo->installEventFilter(busca);
    combo->view()->installEventFilter(busca);
    combo->installEventFilter(new EligeAlEntrar(combo));
    // Enter must not add the typed text to the list, nor may a completion choose for the operator.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // A list without a text box has no completer, and Qt warns in the log at each attempt to set one.
    if (combo->isEditable())
        combo->setCompleter(nullptr);
    // An editable box's text is taken when the operator is done with it; while typing it is not
    // yet wrong.
    if (QLineEdit *e = combo->lineEdit()) {
        QObject::connect(e, &QLineEdit::editingFinished, combo, [combo] { tomaTecleado(combo, true); });
        QObject::connect(e, &QLineEdit::textEdited, combo,
                         [combo](const QString &texto) { estrechaLista(combo, texto); });
    }
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int i) {
        if (i >= 0) {
            marca(combo, false);
            estrechaLista(combo, QString());
        }
    });
    QObject::connect(combo, &QComboBox::editTextChanged, combo, [combo](const QString &texto) {
        if (texto.trimmed().isEmpty() || (combo->currentIndex() >= 0 && texto == combo->currentText() &&
                                          texto == combo->itemText(combo->currentIndex())))
            marca(combo, false);
        // A box emptied (by the person or a new capture) offers its whole list again.
        if (texto.trimmed().isEmpty())
            estrechaLista(combo, QString());
    });
}

QList<EntradaCatalogo> entradasCaja(const QComboBox *combo)
{
    QList<EntradaCatalogo> lista;
    for (int i = 0; i < combo->count(); ++i) {
        QString clave = combo->itemData(i).toString().trimmed();
        QString nombre = combo->itemText(i).trimmed();
        const QString separador = QStringLiteral(" - ");
        const qsizetype guion = nombre.indexOf(separador);
        if (clave.isEmpty() && guion > 0)
            clave = nombre.left(guion).trimmed();
        if (!clave.isEmpty() && nombre.startsWith(clave + separador))
            nombre = nombre.mid(clave.size() + separador.size()).trimmed();
        else if (!clave.isEmpty() && nombre.startsWith(clave + QLatin1Char(' ')))
            // Lists that show the key before the name with a blank alone ("02 Comprobante ...").
            nombre = nombre.mid(clave.size() + 1).trimmed();
        lista.append({clave, nombre});
    }
    return lista;
}

int entradaNombrada(const QComboBox *combo)
{
    const QString texto = combo->currentText().simplified();
    if (texto.isEmpty())
        return -1;
    const int actual = combo->currentIndex();
    if (actual >= 0 && combo->itemText(actual).simplified() == texto)
        return actual;
    const QString buscado = pliegaClave(texto);
    for (int i = 0; i < combo->count(); ++i)
        if (pliegaClave(combo->itemText(i).simplified()) == buscado)
            return i;
    return buscaEntrada(entradasCaja(combo), texto);
}

bool tomaTecleado(QComboBox *combo, bool comoEnLaLista)
{
    // Without a list (its catalog not imported, or the program set the one value itself) there is
    // nothing to judge the text by here: the save's checks against the catalog judge it.
    if (combo->currentText().trimmed().isEmpty() || combo->count() == 0) {
        marca(combo, false);
        return true;
    }
    const int i = entradaNombrada(combo);
    if (i < 0) {
        // The text stays for the person to mend, and no entry is the value meanwhile.
        const QString texto = combo->currentText();
        std::optional<QSignalBlocker> bloqueo;
        if (!comoEnLaLista)
            bloqueo.emplace(combo);
        if (combo->currentIndex() >= 0)
            combo->setCurrentIndex(-1);
        if (combo->currentText() != texto)
            combo->setEditText(texto);
        bloqueo.reset();
        marca(combo, true);
        return false;
    }
    if (comoEnLaLista) {
        elige(combo, i, true);
    } else {
        // The checks before a save show the entry the text names without running the handlers of
        // a change again: the form already followed what was typed.
        const QSignalBlocker bloqueo(combo);
        elige(combo, i, false);
    }
    return true;
}

QComboBox *cajaSinEntrada(const QWidget *forma)
{
    return cajaSinEntrada(forma->findChildren<QComboBox *>());
}

QComboBox *cajaSinEntrada(const QList<QComboBox *> &cajas)
{
    QComboBox *primera = nullptr;
    for (QComboBox *c : cajas)
        if (c->property(kCampo).isValid() && !tomaTecleado(c) && !primera)
            primera = c;
    return primera;
}

QString campoCaja(const QComboBox *combo)
{
    return combo->property(kCampo).toString();
}

void palabrasCaja(QComboBox *combo, const QString &titulo, const QString &mensaje)
{
    combo->setProperty(kTitulo, titulo);
    combo->setProperty(kMensaje, mensaje);
}

QString tituloCajaSinEntrada(const QComboBox *combo, const QString &general)
{
    const QString propio = combo->property(kTitulo).toString();
    return propio.isEmpty() ? general : propio;
}

QString mensajeCajaSinEntrada(const QComboBox *combo)
{
    if (const QString propio = combo->property(kMensaje).toString(); !propio.isEmpty())
        return propio;
    return QStringLiteral("El campo %1 no es válido: \"%2\" no está en la lista; elija uno de la lista.")
        .arg(campoCaja(combo), combo->currentText().trimmed());
}

} // namespace masterdata::ui
