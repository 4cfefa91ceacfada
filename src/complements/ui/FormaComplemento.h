#pragma once

#include "complements/Complementos.h"

#include <QStringList>
#include <QTableWidget>
#include <QWidget>

class QComboBox;
class QFormLayout;
class QLayout;
class QLineEdit;
class QPushButton;

namespace shell {
struct Contexto;
}

namespace complements::ui {

// What every complement form shares: the link to the capture that opened it, fields built
// from a name and a caption, and the one way findings and failures reach the operator.
class FormaComplemento : public QWidget {
    Q_OBJECT
public:
    FormaComplemento(shell::Contexto &ctx, const QString &titulo, QWidget *parent = nullptr);

    // The capture form calls this right after opening the form; the staged data of that capture
    // is loaded at once.
    void enlaza(const EnlaceCaptura &enlace);
    const EnlaceCaptura &enlace() const { return m_enlace; }

protected:
    virtual void carga() {}

    QLineEdit *texto(QFormLayout *f, const char *nombre, const QString &etiqueta, int largo = 0,
                     bool mayusculas = false);
    QComboBox *combo(QFormLayout *f, const char *nombre, const QString &etiqueta, const QStringList &opciones,
                     bool editable = false);
    QPushButton *boton(QLayout *l, const char *nombre, const QString &texto);

    // Takes what is typed in every catalog box of the form, before its data are read: the entry a
    // text names is shown whole; a text that names none or several stays, marked.
    void tomaCajas();
    // After the form's own checks (whose words name a wrong catalog text first): true when every
    // catalog box names an entry of its list or is empty; otherwise the first that does not is
    // shown to the operator, its field named, and the caller saves nothing.
    bool cajasConEntrada();

    // True when nothing was found; otherwise the finding or the failure is shown.
    bool revisa(const platform::Result<shell::Revision> &r);
    bool revisa(const shell::Revision &r);
    // True on success; otherwise the failure is reported.
    bool informa(const platform::Status &s);
    void avisa(const platform::Error &e);

    shell::Contexto &m_ctx;
    EnlaceCaptura m_enlace;
};

// The list of a complement (one row per entry, in order); the operator picks a row to change or
// delete it.
class GridLista : public QTableWidget {
    Q_OBJECT
public:
    GridLista(const char *nombre, const QStringList &encabezados, QWidget *parent = nullptr);
    // Appends (renglon < 0) or replaces a row.
    void pon(int renglon, const QStringList &celdas);
    void quita(int renglon);
    void vacia();
    // The chosen row, -1 when none.
    int seleccionado() const;
    QStringList fila(int renglon) const;
};

} // namespace complements::ui
