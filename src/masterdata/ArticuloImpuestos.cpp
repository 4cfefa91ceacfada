/*
 * Holds the taxes staged for an article in memory and supplies the checks and rate arithmetic for
 * capturing them. An edit takes two calls: modifica marks a row as pending, and the next agrega
 * overwrites it, unless elimina or reinicia cancels the edit in between. Each row's partida tells
 * a stored row from a new one, and the removed ones are collected so that saving can delete them.
 * The remaining functions keep no state.
 */
#include "masterdata/ArticuloImpuestos.h"

namespace masterdata {

using platform::Decimal;

void ImpuestosArticulo::reinicia()
{
    m_filas.clear();
    m_modo = 0;
    m_renglon = -1;
    m_eliminadas.clear();
}

void ImpuestosArticulo::cargaFila(const ImpuestoArticulo &fila)
{
    m_filas.append(fila);
}

void ImpuestosArticulo::agrega(const ImpuestoArticulo &captura)
{
    ImpuestoArticulo fila = captura;
    if (fila.tasa.isEmpty())
        fila.tasa = QStringLiteral("0");
    // The mode decides whether an edit is pending, because m_renglon keeps its old value after an
    // edit ends.
    if (m_modo != 0 && m_renglon >= 0 && m_renglon < m_filas.size()) {
        fila.partida = m_filas.at(m_renglon).partida;
        m_filas[m_renglon] = fila;
    } else {
        // A PARTIDA carried in with the captured values would make this new row pass for a stored
        // one.
        fila.partida.reset();
        m_filas.append(fila);
    }
    m_modo = 0;
}

std::optional<ImpuestoArticulo> ImpuestosArticulo::modifica(int renglon)
{
    if (m_filas.isEmpty() || renglon < 0 || renglon >= m_filas.size())
        return std::nullopt;
    m_renglon = renglon;
    m_modo = 2;
    return m_filas.at(renglon);
}

bool ImpuestosArticulo::elimina(int renglon)
{
    const bool aviso = m_filas.size() < 2;
    if (renglon >= 0 && renglon < m_filas.size()) {
        // A row added since loading has no PARTIDA, so it leaves nothing to delete from the table.
        if (const auto p = m_filas.at(renglon).partida)
            m_eliminadas.append(*p);
        m_filas.removeAt(renglon);
    }
    // Later rows have moved down one place, so a pending m_renglon could now point at a different
    // tax.
    m_modo = 0;
    return aviso;
}

std::optional<AvisoCampo> validaCapturaImpuesto(const QString &tipo, const QString &impuesto,
                                                const QString &factor, const QString &tasa)
{
    const QString titulo = QStringLiteral("TELORIN");
    if (tipo != kTraslado && tipo != kRetencion)
        return AvisoCampo{QStringLiteral("txtTipoImpuesto"), titulo,
                          QStringLiteral("El tipo de Impuesto es requerido.")};
    if (impuesto.trimmed().isEmpty())
        return AvisoCampo{QStringLiteral("txtImpuesto"), titulo, QStringLiteral("El Impuesto es requerido.")};
    if (factor.trimmed().isEmpty())
        return AvisoCampo{QStringLiteral("txtTipoFactor"), titulo,
                          QStringLiteral("El Tipo Factor es requerido.")};
    if (factor != kExento && tasa.trimmed().isEmpty())
        return AvisoCampo{QStringLiteral("txtTasaOCuota"), titulo,
                          QStringLiteral("La Tasa O Cuota es requerido.")};
    // Only Exento gets here with a blank rate; a rate typed for it must still parse.
    if (!tasa.trimmed().isEmpty() && !Decimal::parse(tasa))
        return AvisoCampo{QStringLiteral("txtTasaOCuota"), titulo,
                          QStringLiteral("La Tasa O Cuota no es válida.")};
    return std::nullopt;
}

QString formatoTasa(const Decimal &tasa)
{
    return tasa.format(QStringLiteral("###0.000000"));
}

ListaTasas armaListaTasas(const QList<TasaCatalogo> &filas)
{
    ListaTasas out;
    for (const auto &f : filas) {
        if (f.rangoOFijo == kRango) {
            out.maximo = f.maximo;
            out.items.append(kRango);
        } else {
            out.items.append(formatoTasa(f.maximo));
        }
    }
    return out;
}

Decimal ajustaRango(const Decimal &valor, const Decimal &maximo)
{
    if (!valor.isValid() || valor < Decimal(0))
        return Decimal(0);
    if (valor > maximo)
        return maximo;
    return valor;
}

Decimal pasoRango(const Decimal &valor, int sentido, const Decimal &maximo)
{
    const Decimal paso = Decimal::fromUnits(1000); // 0.001
    // With a maximum of 0.160000, a step up from 0.159500 gives 0.160500 and is cut to 0.160000.
    return ajustaRango(sentido >= 0 ? valor + paso : valor - paso, maximo);
}

QString etiquetaRango(const Decimal &maximo)
{
    return QStringLiteral("0.000000 - ") + formatoTasa(maximo);
}

} // namespace masterdata
