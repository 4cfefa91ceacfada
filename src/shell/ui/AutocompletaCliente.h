#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;

namespace shell::ui {

// A customer found by name or RFC: both values as stored.
struct ClienteTecleado {
    QString rfc;
    QString nombre;
};

// The customer type-ahead of a pair of editable combos, name and RFC: typed keys go upper case
// through the name's or the RFC's key filter; typing completes the text from the combo's list and
// selects the completed part; Backspace or Delete is never undone by a completion; erasing either
// combo empties both; choosing an item, Enter, or leaving a combo that holds text fills both
// with the customer found. `precondicion` may refuse every key and fill (it tells why).
class AutocompletaCliente : public QObject {
    Q_OBJECT
public:
    using Busca = std::function<std::optional<ClienteTecleado>(bool porNombre, const QString &valor)>;
    using Precondicion = std::function<bool()>;

    AutocompletaCliente(QComboBox *nombre, QComboBox *rfc, Busca busca, Precondicion precondicion = {});

    // The fill by name (true) or by RFC (false).
    void llena(bool porNombre);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void cambia(QComboBox *combo, const QString &texto);

    QComboBox *m_nombre;
    QComboBox *m_rfc;
    Busca m_busca;
    Precondicion m_precondicion;
    bool m_borrando = false;
    bool m_llenando = false;
};

} // namespace shell::ui
