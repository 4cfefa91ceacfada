#pragma once

#include "addenda/Clientes.h"
#include "addenda/MarcoAddenda.h"
#include "shell/ui/MIDZEV.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace shell {
struct Contexto;
}

namespace addenda::ui {

// The addendum form of one customer: search a stamped document by series and folio, fill the
// customer's fields, store. Every customer's form is this one, told apart by its table entry.
class frmAddendaCliente : public QWidget {
    Q_OBJECT
public:
    frmAddendaCliente(shell::Contexto &ctx, const Cliente &cliente, QWidget *parent = nullptr);

    const DocumentoEncontrado &documento() const { return m_documento; }
    QWidget *campo(const QString &clave) const { return m_campos.value(clave); }
    // What the customer's inputs hold now, by key.
    Valores valores() const;
    // The values and the grids' rows.
    Captura captura() const;

    // Opened from the capture of a document not yet saved: for a customer whose fragment needs
    // nothing of the document, "Guardar Addenda" with no stamped document found checks the
    // fields, builds the fragment, checks it is XML the file can carry and hands it to `entrega`,
    // which the capture saves with its document.
    void entregaACaptura(std::function<void(const Addenda &)> entrega);

signals:
    void guardada(const QString &archivo);

private:
    void cmdbuscar_Click();
    void cmdAlmacenar_Click();
    bool entregaSinDocumento();
    bool ValidaControles();
    void agregaFila(const Campo &campo);
    void eliminaFila(const Campo &campo);
    void modificaFila(const Campo &campo);
    void aplicaOpcion(const Opcion &opcion);
    static void agregaRenglon(QTableWidget *tabla, const QStringList &celdas);

    shell::Contexto &m_ctx;
    const Cliente &m_cliente;
    DocumentoEncontrado m_documento;
    QLineEdit *txtserie = nullptr;
    QLineEdit *txtFolio = nullptr;
    QHash<QString, QWidget *> m_campos;
    // Per grid, the row (from 1) that the next add writes, armed by the modify button. Each grid
    // keeps its own, so an edit armed on one grid never lands on another.
    QHash<QString, int> m_edicion;
    std::function<void(const Addenda &)> m_entrega;
};

} // namespace addenda::ui
