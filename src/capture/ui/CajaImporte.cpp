#include "capture/ui/CajaImporte.h"

#include <QValidator>

namespace capture::ui {

using platform::Decimal;

namespace {

class ValidadorImporte : public QValidator {
public:
    ValidadorImporte(const Decimal &minimo, const Decimal &maximo, QObject *parent)
        : QValidator(parent), m_minimo(minimo), m_maximo(maximo)
    {
    }
    State validate(QString &input, int &) const override
    {
        const QString t = input.trimmed();
        if (t.isEmpty() || t == u"-" || t == u"$" || t == u"-$" || t == u".")
            return Intermediate;
        const auto v = Decimal::parseDisplay(t);
        if (!v)
            return Invalid;
        // A value below the minimum is left to the form's checks ("La Cantidad debe ser mayor a
        // cero."); only a sign the box cannot hold is refused.
        if (*v > m_maximo || (v->isNegative() && !m_minimo.isNegative()))
            return Invalid;
        return Acceptable;
    }

private:
    Decimal m_minimo;
    Decimal m_maximo;
};

} // namespace

CajaImporte::CajaImporte(const char *nombre, const QString &mascara, const Decimal &minimo,
                         const Decimal &maximo, QWidget *parent)
    : QLineEdit(parent), m_mascara(mascara)
{
    setObjectName(QLatin1String(nombre));
    setAlignment(Qt::AlignRight);
    setValidator(new ValidadorImporte(minimo, maximo, this));
    ponValor(Decimal(0));
    // Leaving the box shows the value with its mask again.
    connect(this, &QLineEdit::editingFinished, this, [this] { ponValor(valor()); });
}

Decimal CajaImporte::valor() const
{
    return Decimal::parseDisplay(text()).valueOr(Decimal(0));
}

void CajaImporte::ponValor(const Decimal &v)
{
    setText(v.format(m_mascara));
}

} // namespace capture::ui
