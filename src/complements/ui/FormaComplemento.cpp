/*
 * Gives complement forms their common base: field builders, catalog box checks, messages to the
 * operator and a list widget. A form is constructed first; enlaza then stores the link to the
 * capture and runs the form's own carga, which may rely on that link. On saving, tomaCajas has to
 * run before the data are read, and cajasConEntrada before they are stored. The boolean checks
 * return true when the caller may go on, and show the message themselves before returning false.
 */
#include "complements/ui/FormaComplemento.h"

#include "masterdata/ui/CajaCatalogo.h"
#include "platform/ui/KeyFilter.h"
#include "shell/Contexto.h"
#include "shell/FiltrosTecla.h"
#include "shell/ui/FormHelpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace complements::ui {

FormaComplemento::FormaComplemento(shell::Contexto &ctx, const QString &titulo, QWidget *parent)
    : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(titulo);
    // Closing the form also deletes it, so it has to be created with new, and a pointer kept by
    // the opener is dangling after the close.
    setAttribute(Qt::WA_DeleteOnClose);
}

void FormaComplemento::enlaza(const EnlaceCaptura &enlace)
{
    // The link is stored first because carga overrides read m_enlace. The virtual call sits here
    // and not in the constructor, where it would not reach the derived class.
    m_enlace = enlace;
    carga();
}

QLineEdit *FormaComplemento::texto(QFormLayout *f, const char *nombre, const QString &etiqueta, int largo,
                                   bool mayusculas)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nombre));
    // With largo at 0 the box keeps Qt's own length limit.
    if (largo > 0)
        e->setMaxLength(largo);
    if (mayusculas)
        platform::ui::installKeyFilter(e, {shell::Mayusculas});
    f->addRow(etiqueta, e);
    return e;
}

QComboBox *FormaComplemento::combo(QFormLayout *f, const char *nombre, const QString &etiqueta,
                                   const QStringList &opciones, bool editable)
{
    auto *c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setEditable(editable);
    c->addItems(opciones);
    // Every list of these forms holds a catalog or the complement's fixed values: it is the
    // program's one catalog box, its field named as its caption names it.
    QString campo = etiqueta.trimmed();
    // "Incoterm:" is handed on as "Incoterm", so messages name the field without its colon.
    if (campo.endsWith(u':'))
        campo.chop(1);
    masterdata::ui::cajaCatalogo(c, campo);
    f->addRow(etiqueta, c);
    return c;
}

void FormaComplemento::tomaCajas()
{
    masterdata::ui::cajaSinEntrada(this);
}

bool FormaComplemento::cajasConEntrada()
{
    QComboBox *caja = masterdata::ui::cajaSinEntrada(this);
    if (!caja)
        return true;
    m_ctx.sink.show({QStringLiteral("TELORINA"), masterdata::ui::mensajeCajaSinEntrada(caja),
                     platform::Icon::Warning, platform::Buttons::Ok});
    shell::ui::pintaFondo(caja, shell::ui::kAmarilloRequerido);
    shell::ui::traeAlFrente(caja);
    caja->setFocus(Qt::OtherFocusReason);
    return false;
}

QPushButton *FormaComplemento::boton(QLayout *l, const char *nombre, const QString &texto)
{
    auto *b = new QPushButton(texto, this);
    b->setObjectName(QString::fromLatin1(nombre));
    l->addWidget(b);
    return b;
}

bool FormaComplemento::revisa(const platform::Result<shell::Revision> &r)
{
    if (!r) {
        avisa(r.error());
        return false;
    }
    return revisa(*r);
}

bool FormaComplemento::revisa(const shell::Revision &r)
{
    // muestraAviso answers true when it showed something, hence the negation.
    return !shell::ui::muestraAviso(this, r, m_ctx.sink);
}

bool FormaComplemento::informa(const platform::Status &s)
{
    if (s)
        return true;
    avisa(s.error());
    return false;
}

void FormaComplemento::avisa(const platform::Error &e)
{
    m_ctx.sink.show({QStringLiteral("TELORINA"), e.message, platform::Icon::Critical, platform::Buttons::Ok});
}

GridLista::GridLista(const char *nombre, const QStringList &encabezados, QWidget *parent)
    : QTableWidget(0, int(encabezados.size()), parent)
{
    setObjectName(QString::fromLatin1(nombre));
    setHorizontalHeaderLabels(encabezados);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
}

void GridLista::pon(int renglon, const QStringList &celdas)
{
    // A row past the end is appended too: pon(7, ...) on a list of three rows writes row 3.
    if (renglon < 0 || renglon >= rowCount()) {
        renglon = rowCount();
        insertRow(renglon);
    }
    // value(c) gives an empty string where celdas is short, and cells beyond the last column are
    // ignored. The table owns the new items and deletes those they replace.
    for (int c = 0; c < columnCount(); ++c)
        setItem(renglon, c, new QTableWidgetItem(celdas.value(c)));
}

void GridLista::quita(int renglon)
{
    if (renglon >= 0 && renglon < rowCount())
        removeRow(renglon);
}

void GridLista::vacia()
{
    setRowCount(0);
}

int GridLista::seleccionado() const
{
    // A selected row wins; without one the current cell's row is used, and -1 means there is
    // neither.
    const auto filas = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (!filas.isEmpty())
        return filas.first().row();
    return currentRow() >= 0 && currentRow() < rowCount() ? currentRow() : -1;
}

QStringList GridLista::fila(int renglon) const
{
    QStringList out;
    // A cell without an item reads as empty, so the result has one string per column even for a
    // row that does not exist.
    for (int c = 0; c < columnCount(); ++c)
        out << (item(renglon, c) ? item(renglon, c)->text() : QString());
    return out;
}

} // namespace complements::ui
