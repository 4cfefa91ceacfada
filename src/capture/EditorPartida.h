#pragma once

#include "capture/Partida.h"

#include <QList>

#include <optional>

namespace capture {

// Rows of one of the line editor's sub-grids (taxes or customs entries): "Agregar" appends, or
// rewrites the row that "Modificar" chose; "Eliminar" removes a row and remembers the PARTIDA of
// a staged one, so that accepting a changed line deletes it. Rows are numbered from 0.
template <typename Fila> class FilasPartida {
public:
    void reinicia()
    {
        m_filas.clear();
        m_modo = 0;
        m_renglon = -1;
    }
    // Empties the rows and the remembered deletions (a fresh opening of the editor).
    void reiniciaTodo()
    {
        reinicia();
        m_eliminadas.clear();
    }
    void carga(const QList<Fila> &filas)
    {
        reinicia();
        m_filas = filas;
    }
    // With a change pending the row keeps its staged PARTIDA (and the fields the caller keeps).
    void agrega(Fila fila)
    {
        if (m_modo != 0 && m_renglon >= 0 && m_renglon < m_filas.size()) {
            fila.partida = m_filas.at(m_renglon).partida;
            m_filas[m_renglon] = fila;
        } else {
            fila.partida.reset();
            m_filas.append(fila);
        }
        m_modo = 0;
    }
    std::optional<Fila> modifica(int renglon)
    {
        if (renglon < 0 || renglon >= m_filas.size())
            return std::nullopt;
        m_renglon = renglon;
        m_modo = 2;
        return m_filas.at(renglon);
    }
    // True when the "No existen ..." message is due: at most one row was left before.
    bool elimina(int renglon)
    {
        const bool aviso = m_filas.size() < 2;
        if (renglon >= 0 && renglon < m_filas.size()) {
            if (const auto p = m_filas.at(renglon).partida)
                m_eliminadas.append(*p);
            m_filas.removeAt(renglon);
        }
        m_modo = 0;
        return aviso;
    }
    void cancelaCambio() { m_modo = 0; }

    const QList<Fila> &filas() const { return m_filas; }
    QList<Fila> &filas() { return m_filas; }
    int cuenta() const { return int(m_filas.size()); }
    int modo() const { return m_modo; }
    int renglon() const { return m_renglon; }
    const QList<int> &eliminadas() const { return m_eliminadas; }

private:
    QList<Fila> m_filas;
    int m_modo = 0;
    int m_renglon = -1;
    QList<int> m_eliminadas;
};

// What the editor was opened for. The editor keeps it itself: a command pressed on the capture form
// while the editor is open never changes what its acceptance does.
enum class ModoEditor { Agregar, Modificar };

// What "Agregar a Factura" hands to the capture: the line, its taxes and customs entries with the
// staged rows removed in the editor, and the line it changes (its control number) when changing.
struct EdicionPartida {
    ModoEditor modo = ModoEditor::Agregar;
    int control = 0; // the changed line's CONTROL
    CapturaPartida linea;
    QList<ImpuestoPartida> impuestos;
    QList<int> impuestosEliminados;
    QList<AduanaPartida> aduanas;
    QList<int> aduanasEliminadas;
};

// The line editor's state apart from its widgets.
class EditorPartida {
public:
    // A new line: empty rows, no deletions.
    void abreNueva();
    // A line of the capture loaded for change, with its staged rows.
    void abreCambio(int control, const QList<ImpuestoPartida> &impuestos,
                    const QList<AduanaPartida> &aduanas);
    // Clears the line's rows (a search, a pick, or a new line accepted); the mode stays.
    void limpia();

    ModoEditor modo() const { return m_modo; }
    int control() const { return m_control; }
    FilasPartida<ImpuestoPartida> &impuestos() { return m_impuestos; }
    const FilasPartida<ImpuestoPartida> &impuestos() const { return m_impuestos; }
    FilasPartida<AduanaPartida> &aduanas() { return m_aduanas; }
    const FilasPartida<AduanaPartida> &aduanas() const { return m_aduanas; }

    EdicionPartida edicion(const CapturaPartida &linea) const;

private:
    ModoEditor m_modo = ModoEditor::Agregar;
    int m_control = 0;
    FilasPartida<ImpuestoPartida> m_impuestos;
    FilasPartida<AduanaPartida> m_aduanas;
};

} // namespace capture
