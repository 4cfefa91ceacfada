/*
 * Turns one customer's Cliente entry into a working form and carries its contents to and from the
 * addenda functions. The constructor makes a widget for each Campo and files it in m_campos under
 * its key; the search, the grid buttons, the options, valores() and captura() then find the inputs
 * through that map. A successful search sets m_documento, which saving writes the addendum to.
 * When entregaACaptura() has left a callback and no document is found, the built fragment goes to
 * that callback instead.
 */
#include "addenda/ui/frmAddendaCliente.h"

#include "addenda/ui/ValidadorMascara.h"
#include "cfdi/XmlTimbrado40.h"
#include "platform/ui/ScrollPanel.h"
#include "shell/Contexto.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace addenda::ui {

namespace {

const QString kValidando = QStringLiteral("Validando Controles");

// The caption is read as UTF-8 and may hold accents; the object name is read as Latin-1, so keep
// it plain. The parent owns the button.
QPushButton *boton(QWidget *padre, const char *nombre, const char *texto)
{
    auto *b = new QPushButton(QString::fromUtf8(texto), padre);
    b->setObjectName(QString::fromLatin1(nombre));
    return b;
}

// Shared by the date boxes' display, by ponValor() and by valores(), so a date that valores()
// writes out can be read back in.
const QString kFecha = QStringLiteral("yyyy-MM-dd");
// Name of the dynamic property in which the constructor leaves an input's mask; ponValor() looks
// there to know whether to format.
const char *const kMascara = "mascara";

// The inputs of one frame, top to bottom. A long run of labelled inputs is spread over side-by-side
// columns, so that a frame of many fields stays within the screen's height and its grid gets the
// width to show its columns.
class Disposicion {
public:
    // The layout is installed on the frame and belongs to it, so this helper can go once the
    // constructor ends.
    explicit Disposicion(QWidget *marco) : m_caja(new QVBoxLayout(marco)) {}
    // Only queues the input; it gets no place on screen until cierra() runs.
    void campo(const QString &etiqueta, QWidget *w) { m_corrida.append({etiqueta, w}); }
    void fila(QLayout *l)
    {
        // The waiting inputs are placed first, otherwise they would end up below a row that was
        // added after them.
        cierra();
        m_caja->addLayout(l);
    }
    void fila(QWidget *w)
    {
        cierra();
        m_caja->addWidget(w);
    }
    // Places the queued inputs and empties the queue. It has to run once more after the last
    // input, or a run with no row behind it would never be laid out.
    void cierra()
    {
        if (m_corrida.isEmpty())
            return;
        // Up to 5 inputs take one column, 6 to 9 take two, 10 or more take three.
        const qsizetype columnas = m_corrida.size() > 9 ? 3 : m_corrida.size() > 5 ? 2 : 1;
        // Rounded up so that no input is left over: 10 inputs in 3 columns give (10 + 2) / 3 = 4
        // for each column, filled as 4, 4 and 2.
        const qsizetype porColumna = (m_corrida.size() + columnas - 1) / columnas;
        auto *lado = new QHBoxLayout;
        for (qsizetype i = 0; i < m_corrida.size(); i += porColumna) {
            auto *f = new QFormLayout;
            for (qsizetype k = i; k < std::min(i + porColumna, m_corrida.size()); ++k)
                f->addRow(m_corrida[k].first, m_corrida[k].second);
            lado->addLayout(f, 1);
        }
        m_caja->addLayout(lado);
        m_corrida.clear();
    }

private:
    QVBoxLayout *m_caja;
    // Label and input pairs queued since the last cierra().
    QList<QPair<QString, QWidget *>> m_corrida;
};

// Writes a text into an input of whichever kind. A null input is ignored, so callers can pass a
// lookup in m_campos for a key this form does not have; a grid matches no branch and is left
// alone.
void ponValor(QWidget *campo, const QString &valor)
{
    if (!campo)
        return;
    if (const QString mascara = campo->property(kMascara).toString(); !mascara.isEmpty())
        if (auto *numero = qobject_cast<QLineEdit *>(campo)) {
            // A value that enMascara() cannot format is shown as it came rather than lost.
            numero->setText(enMascara(valor, mascara, false).value_or(valor));
            return;
        }
    // QDateEdit ignores an invalid date, so an empty or unreadable text leaves the date as it was.
    // A list takes text that is not among its entries. A check box is ticked by any text that is
    // not empty, which fits the "1" or empty that valores() returns.
    if (auto *varias = qobject_cast<QPlainTextEdit *>(campo))
        varias->setPlainText(valor);
    else if (auto *fecha = qobject_cast<QDateEdit *>(campo))
        fecha->setDate(QDate::fromString(valor, kFecha));
    else if (auto *texto = qobject_cast<QLineEdit *>(campo))
        texto->setText(valor);
    else if (auto *lista = qobject_cast<QComboBox *>(campo))
        lista->setEditText(valor);
    else if (auto *casilla = qobject_cast<QCheckBox *>(campo))
        casilla->setChecked(!valor.isEmpty());
}

} // namespace

// Keeps references to ctx and cliente, and the button handlers refer to elements inside cliente,
// so both must outlive the window.
frmAddendaCliente::frmAddendaCliente(shell::Contexto &ctx, const Cliente &cliente, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_cliente(cliente)
{
    setObjectName(cliente.forma);
    setWindowTitle(cliente.titulo);
    // Closing destroys the window: create it with new, and do not use the pointer after a close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *busqueda = new QGroupBox(QStringLiteral("Datos Serie - Folio "), this);
    busqueda->setObjectName(cliente.nombreBusqueda);
    txtserie = new QLineEdit(busqueda);
    txtserie->setObjectName(QStringLiteral("txtserie"));
    txtFolio = new QLineEdit(busqueda);
    txtFolio->setObjectName(QStringLiteral("txtFolio"));
    // Digits only, typed or pasted: a search never runs on a folio it cannot read.
    txtFolio->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), txtFolio));
    // Upper-cases while typing. textEdited is not emitted by setText(), so the handler does not
    // call itself.
    connect(txtserie, &QLineEdit::textEdited, this, [this](const QString &texto) {
        // setText() sends the cursor to the end, so its place is kept and put back; without this,
        // a letter typed in the middle would throw the user to the end.
        const int cursor = txtserie->cursorPosition();
        txtserie->setText(texto.toUpper());
        txtserie->setCursorPosition(cursor);
    });
    auto *CmdBuscar = boton(busqueda, "CmdBuscar", "Buscar");
    CmdBuscar->setToolTip(QStringLiteral("Buscar por cliente"));
    auto *filaBusqueda = new QHBoxLayout(busqueda);
    filaBusqueda->addWidget(new QLabel(QStringLiteral("Serie"), busqueda));
    filaBusqueda->addWidget(txtserie);
    filaBusqueda->addWidget(new QLabel(QStringLiteral("Folio:"), busqueda));
    filaBusqueda->addWidget(txtFolio);
    filaBusqueda->addWidget(CmdBuscar);

    auto *principal = new QGroupBox(cliente.marco, this);
    principal->setObjectName(cliente.nombreMarco);
    std::map<QString, Disposicion> formularios;
    // The empty name stands for the main frame, which also receives fields whose marco matches no
    // frame.
    formularios.try_emplace(QString(), principal);
    // The main frame sits at index 0, so cliente.marcos[k] corresponds to marcos[k + 1].
    QList<QGroupBox *> marcos{principal};
    for (const Marco &m : cliente.marcos) {
        auto *marco = new QGroupBox(m.titulo, this);
        marco->setObjectName(m.nombre);
        formularios.try_emplace(m.nombre, marco);
        marcos << marco;
    }
    // Placed before the fields are read, so the options come at the top of the main frame. Radio
    // buttons with the same parent exclude one another.
    if (!cliente.opciones.isEmpty()) {
        auto *caja = new QGroupBox(principal);
        caja->setObjectName(cliente.marcoOpciones);
        auto *fila = new QHBoxLayout(caja);
        for (const Opcion &o : cliente.opciones) {
            auto *opcion = new QRadioButton(o.etiqueta, caja);
            opcion->setObjectName(o.clave);
            fila->addWidget(opcion);
            // clicked also comes when the chosen button is pressed again, so an option can be
            // applied anew to rows added since.
            connect(opcion, &QRadioButton::clicked, this, [this, &o] { aplicaOpcion(o); });
        }
        formularios.at(QString()).fila(caja);
    }
    for (const Campo &c : cliente.campos) {
        QWidget *e = nullptr;
        // The frame that owns the widget and the layout that places it are looked up separately;
        // both fall back to the main frame.
        QGroupBox *datos = principal;
        for (int k = 0; k < cliente.marcos.size(); ++k)
            if (cliente.marcos[k].nombre == c.marco)
                datos = marcos[k + 1];
        Disposicion &formulario =
            formularios.contains(c.marco) ? formularios.at(c.marco) : formularios.at(QString());
        switch (c.tipo) {
        case Campo::Tipo::Texto: {
            if (c.multilinea) {
                auto *varias = new QPlainTextEdit(c.defecto, datos);
                // Tab moves on to the next input instead of being typed into the text.
                varias->setTabChangesFocus(true);
                varias->setMaximumHeight(varias->fontMetrics().lineSpacing() * 4);
                if (c.largo > 0)
                    connect(varias, &QPlainTextEdit::textChanged, varias, [varias, largo = c.largo] {
                        // Typed or pasted, the text never passes its limit.
                        const QString texto = varias->toPlainText();
                        // The setPlainText() below fires textChanged again; that second pass ends
                        // here because the text now fits.
                        if (texto.size() <= largo)
                            return;
                        QTextCursor cursor = varias->textCursor();
                        // The cursor may stand past the cut: with a limit of 10, position 14
                        // becomes 10 and position 4 stays.
                        const int posicion = std::min(cursor.position(), largo);
                        // Keeps the first `largo` characters, so typing in the middle of a full
                        // box pushes out its last character, not the new one.
                        varias->setPlainText(texto.left(largo));
                        cursor = varias->textCursor();
                        cursor.setPosition(posicion);
                        varias->setTextCursor(cursor);
                    });
                e = varias;
                break;
            }
            auto *texto = new QLineEdit(c.defecto, datos);
            if (c.largo > 0)
                texto->setMaxLength(c.largo);
            e = texto;
            break;
        }
        case Campo::Tipo::Lista: {
            auto *lista = new QComboBox(datos);
            // Must come before lineEdit() is used, which is null on a list that cannot be edited.
            lista->setEditable(true);
            lista->addItems(c.entradas);
            if (c.largo > 0)
                lista->lineEdit()->setMaxLength(c.largo);
            // Adding entries selects the first one; this puts the default in its place, or leaves
            // the box blank when there is none.
            lista->setEditText(c.defecto);
            e = lista;
            break;
        }
        case Campo::Tipo::Casilla: e = new QCheckBox(datos); break;
        case Campo::Tipo::Numero: {
            auto *numero = new QLineEdit(c.defecto.isEmpty() ? QStringLiteral("0") : c.defecto, datos);
            // Checks only the shape: an optional sign, digits and one point. A field with a mask
            // or a range has this validator replaced further down.
            numero->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("-?\\d*\\.?\\d*")), numero));
            numero->setAlignment(Qt::AlignRight);
            e = numero;
            break;
        }
        case Campo::Tipo::Fecha: {
            auto *fecha = new QDateEdit(QDate::currentDate(), datos);
            fecha->setDisplayFormat(kFecha);
            fecha->setCalendarPopup(true);
            e = fecha;
            break;
        }
        case Campo::Tipo::Rejilla: {
            // Starts without rows; they come from the add button or from a search.
            auto *tabla = new QTableWidget(0, int(c.rejilla.columnas.size()), datos);
            tabla->setHorizontalHeaderLabels(c.rejilla.columnas);
            // Cells are not typed into directly, so the grid's contents change only through this
            // class's own functions.
            tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
            // Whole rows, one at a time, because the delete and modify buttons act on the current
            // row.
            tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
            tabla->setSelectionMode(QAbstractItemView::SingleSelection);
            tabla->verticalHeader()->hide();
            tabla->setMinimumHeight(140);
            tabla->setObjectName(c.clave);
            tabla->setToolTip(c.ayuda);
            // The grid is registered here because its branch leaves with `continue` and skips the
            // common steps after the switch.
            m_campos.insert(c.clave, tabla);
            // A grid without a `fila` function has no way to build a row from the inputs, so it
            // gets no buttons.
            if (c.rejilla.fila) {
                auto *agregar = new QPushButton(c.rejilla.textoAgregar.isEmpty() ? QStringLiteral("Agregar")
                                                                                 : c.rejilla.textoAgregar,
                                                datos);
                agregar->setObjectName(c.rejilla.botonAgregar);
                auto *eliminar = new QPushButton(c.rejilla.textoEliminar, datos);
                eliminar->setObjectName(c.rejilla.botonEliminar);
                auto *fila = new QHBoxLayout;
                fila->addStretch();
                fila->addWidget(agregar);
                if (!c.rejilla.botonModificar.isEmpty()) {
                    auto *modificar =
                        new QPushButton(c.rejilla.textoModificar.isEmpty() ? QStringLiteral("Modificar")
                                                                           : c.rejilla.textoModificar,
                                        datos);
                    modificar->setObjectName(c.rejilla.botonModificar);
                    // A modify button with no columns to edit is created but stays hidden and
                    // unconnected.
                    modificar->setVisible(!c.rejilla.edita.isEmpty());
                    fila->addWidget(modificar);
                    if (!c.rejilla.edita.isEmpty())
                        connect(modificar, &QPushButton::clicked, this, [this, &c] { modificaFila(c); });
                }
                fila->addWidget(eliminar);
                // Closes the run of inputs, so the screen shows the inputs first, then the
                // buttons, then the grid they fill.
                formulario.fila(fila);
                connect(agregar, &QPushButton::clicked, this, [this, &c] { agregaFila(c); });
                connect(eliminar, &QPushButton::clicked, this, [this, &c] { eliminaFila(c); });
            }
            formulario.fila(tabla);
            continue;
        }
        }
        // Applies to Texto as well as Numero, since both are line edits; a mask or range on
        // another kind of input has no effect.
        if (!c.mascara.isEmpty() || c.rango)
            if (auto *numero = qobject_cast<QLineEdit *>(e)) {
                // setValidator() does not delete the validator it replaces. A Texto field has
                // none, and deleting null does nothing.
                delete numero->validator();
                numero->setValidator(new ValidadorMascara(c.mascara, c.rango, numero));
                numero->setAlignment(Qt::AlignRight);
                if (!c.mascara.isEmpty()) {
                    // Has to be set before ponValor() is called, which reads the mask from this
                    // property. The default is then formatted at once, and the text again each
                    // time editing finishes.
                    numero->setProperty(kMascara, c.mascara);
                    ponValor(numero, numero->text());
                    connect(numero, &QLineEdit::editingFinished, numero,
                            [numero] { ponValor(numero, numero->text()); });
                }
            }
        e->setObjectName(c.clave);
        e->setToolTip(c.ayuda);
        formulario.campo(c.etiqueta, e);
        m_campos.insert(c.clave, e);
    }

    // Places the inputs still queued in each frame after its last grid or row.
    for (auto &[nombre, disposicion] : formularios)
        disposicion.cierra();

    auto *cmdAlmacenar = boton(this, "cmdAlmacenar", "Guardar Addenda");
    auto *cmdSalir = boton(this, "cmdSalir", "&Salir");
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAlmacenar);
    botones->addWidget(cmdSalir);

    auto *campos = new QWidget(this);
    campos->setObjectName(QStringLiteral("frameCampos"));
    auto *pila = new QVBoxLayout(campos);
    pila->setContentsMargins(0, 0, 0, 0);
    pila->addWidget(busqueda);
    for (QGroupBox *marco : marcos)
        pila->addWidget(marco);
    auto *todo = new QVBoxLayout(this);
    // The buttons are added beside the scrolling panel, not inside it, so they stay in view
    // however long the form is.
    todo->addWidget(platform::ui::scrollPanel(campos), 1);
    todo->addLayout(botones);

    connect(CmdBuscar, &QPushButton::clicked, this, &frmAddendaCliente::cmdbuscar_Click);
    connect(cmdAlmacenar, &QPushButton::clicked, this, &frmAddendaCliente::cmdAlmacenar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, [this] { shell::ui::cierraForma(this); });
}

// Finds the document by series and folio, lets the customer's own function fill the inputs, and
// accepts the document only when both have worked.
void frmAddendaCliente::cmdbuscar_Click()
{
    // An empty folio keeps what an earlier search found.
    if (txtFolio->text().isEmpty()) {
        m_ctx.sink.show({{}, QStringLiteral("Ingrese el Folio.")});
        return;
    }
    // Forgotten before searching: if this search fails, saving must be refused, not applied to the
    // document found earlier.
    m_documento = {};
    auto d = BuscaDocumento(m_ctx.db(), txtserie->text(), txtFolio->text(), {m_cliente.folioMaximo});
    if (!d) {
        m_ctx.sink.show({{}, d.error().message});
        return;
    }
    if (m_cliente.completa) {
        auto datos = m_cliente.completa(m_ctx.db(), *d);
        if (!datos) {
            m_ctx.sink.show({{}, datos.error().message});
            return;
        }
        for (auto it = datos->valores.cbegin(); it != datos->valores.cend(); ++it)
            ponValor(m_campos.value(it.key()), it.value());
        for (auto it = datos->rejillas.cbegin(); it != datos->rejillas.cend(); ++it)
            if (auto *tabla = qobject_cast<QTableWidget *>(m_campos.value(it.key()))) {
                // The rows found replace the old ones. Grids that the result does not mention keep
                // theirs.
                tabla->setRowCount(0);
                for (const QStringList &fila : it.value())
                    agregaRenglon(tabla, fila);
            }
    }
    // Set last, so a failure in completa leaves the form with no document.
    m_documento = *d;
}

// Appends a row. Cells beyond the last column are dropped, and columns without a cell stay without
// an item, which captura() reads as empty text.
void frmAddendaCliente::agregaRenglon(QTableWidget *tabla, const QStringList &celdas)
{
    const int r = tabla->rowCount();
    tabla->insertRow(r);
    for (int i = 0; i < celdas.size() && i < tabla->columnCount(); ++i)
        tabla->setItem(r, i, new QTableWidgetItem(celdas[i]));
    // A description longer than its column would wrap into a second line the row cannot show.
    tabla->resizeColumnsToContents();
}

// Builds a row from the inputs, then writes it over the armed row or appends it. If the row is
// refused, the inputs and the armed edit stay as they are, so the user can correct and try again.
void frmAddendaCliente::agregaFila(const Campo &campo)
{
    auto *tabla = qobject_cast<QTableWidget *>(m_campos.value(campo.clave));
    auto fila = campo.rejilla.fila(valores(), tabla->rowCount());
    if (!fila) {
        m_ctx.sink.critical(campo.rejilla.tituloAviso, fila.error().message);
        return;
    }
    // take() reads and disarms in one step, and gives 0 when nothing is armed. Rows are stored
    // from 1, so an edit of the third row is held as 3 and written at index 2.
    const int editada = m_edicion.take(campo.clave);
    // A number beyond the present row count falls to the other branch and the row is appended. In
    // an edit, columns not listed in `edita` keep their contents.
    if (editada > 0 && editada <= tabla->rowCount()) {
        // An edit armed by the modify button writes its columns into that row.
        for (const auto &[columna, clave] : campo.rejilla.edita) {
            Q_UNUSED(clave);
            if (columna < fila->size() && columna < tabla->columnCount())
                tabla->setItem(editada - 1, columna, new QTableWidgetItem(fila->at(columna)));
        }
    } else {
        agregaRenglon(tabla, *fila);
    }
    // Clears the inputs listed in `limpia`: with the text given in limpiaCon if there is one, else
    // "0" for a number and empty for the rest. An empty text leaves a date unchanged.
    for (const Campo &c : m_cliente.campos)
        if (campo.rejilla.limpia.contains(c.clave))
            ponValor(m_campos.value(c.clave),
                     campo.rejilla.limpiaCon.value(
                         c.clave, c.tipo == Campo::Tipo::Numero ? QStringLiteral("0") : QString()));
}

// Copies a row's cells back into the inputs and arms the edit. The grid itself does not change
// until the add button is pressed.
void frmAddendaCliente::modificaFila(const Campo &campo)
{
    auto *tabla = qobject_cast<QTableWidget *>(m_campos.value(campo.clave));
    if (tabla->rowCount() == 0)
        return;
    // The grid always has a chosen row: the first until another is picked.
    const int elegida = std::max(tabla->currentRow(), 0);
    for (const auto &[columna, clave] : campo.rejilla.edita)
        ponValor(m_campos.value(clave),
                 tabla->item(elegida, columna) ? tabla->item(elegida, columna)->text() : QString());
    // Stored from 1 because 0 means nothing armed. Pressing modify on another row replaces the
    // earlier edit.
    m_edicion.insert(campo.clave, elegida + 1);
}

// Runs the option's function over a copy of the grid's rows and writes the result back.
void frmAddendaCliente::aplicaOpcion(const Opcion &opcion)
{
    auto *tabla = qobject_cast<QTableWidget *>(m_campos.value(opcion.rejilla));
    // With no rows to work on, the enabling and disabling below is skipped too.
    if (!tabla || tabla->rowCount() == 0)
        return;
    QList<QStringList> filas = captura().rejillas.value(opcion.rejilla);
    opcion.aplica(filas);
    // Cells go back by position and the grid is not resized, so `aplica` has to keep the number
    // and order of the rows.
    for (int r = 0; r < filas.size(); ++r)
        for (int k = 0; k < filas[r].size() && k < tabla->columnCount(); ++k)
            tabla->setItem(r, k, new QTableWidgetItem(filas[r][k]));
    for (const QString &clave : opcion.habilita)
        if (QWidget *w = m_campos.value(clave))
            w->setEnabled(true);
    // Runs after the enabling, so a key present in both lists ends up disabled.
    for (const QString &clave : opcion.deshabilita)
        if (QWidget *w = m_campos.value(clave))
            w->setEnabled(false);
}

void frmAddendaCliente::eliminaFila(const Campo &campo)
{
    // Rows move up under a removed one: an armed edit would land on another row.
    m_edicion.remove(campo.clave);
    auto *tabla = qobject_cast<QTableWidget *>(m_campos.value(campo.clave));
    // Counted before the removal, so the notice below is for a grid that held one row or none.
    const int filas = tabla->rowCount();
    // This is -1 when no row is chosen, and then nothing is removed; modificaFila() takes the
    // first row in that case.
    const int elegida = tabla->currentRow();
    if (elegida >= 0)
        tabla->removeRow(elegida);
    if (filas < 2)
        m_ctx.sink.info(campo.rejilla.tituloSinFilas, campo.rejilla.sinFilas);
}

Captura frmAddendaCliente::captura() const
{
    Captura c{valores()};
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it)
        if (auto *tabla = qobject_cast<QTableWidget *>(it.value())) {
            // operator[] creates the entry, so a grid without rows is present with an empty list
            // instead of being absent.
            QList<QStringList> &filas = c.rejillas[it.key()];
            for (int r = 0; r < tabla->rowCount(); ++r) {
                QStringList celdas;
                // Each row comes out as wide as the grid, so column positions hold even where
                // cells are missing.
                for (int k = 0; k < tabla->columnCount(); ++k)
                    celdas << (tabla->item(r, k) ? tabla->item(r, k)->text() : QString());
                filas << celdas;
            }
        }
    return c;
}

Valores frmAddendaCliente::valores() const
{
    // Grids match none of the casts and are left out; captura() adds them. A masked number comes
    // out as it is displayed.
    Valores v;
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it) {
        if (auto *fecha = qobject_cast<QDateEdit *>(it.value()))
            v.insert(it.key(), fecha->date().toString(kFecha));
        else if (auto *varias = qobject_cast<QPlainTextEdit *>(it.value()))
            v.insert(it.key(), varias->toPlainText());
        else if (auto *texto = qobject_cast<QLineEdit *>(it.value()))
            v.insert(it.key(), texto->text());
        else if (auto *lista = qobject_cast<QComboBox *>(it.value()))
            v.insert(it.key(), lista->currentText());
        else if (auto *casilla = qobject_cast<QCheckBox *>(it.value()))
            v.insert(it.key(), casilla->isChecked() ? QStringLiteral("1") : QString());
    }
    return v;
}

bool frmAddendaCliente::ValidaControles()
{
    QString falta;
    // The tests run in order and only the first failure is shown; the document comes first.
    if (!m_documento.encontrado())
        falta = mensajeSinDocumento();
    else if (txtFolio->text().isEmpty())
        falta = QStringLiteral("El campo \"Folio\" es requerido");
    else
        falta = validaCampos(m_cliente, captura());
    if (falta.isEmpty())
        return true;
    m_ctx.sink.warning(kValidando, falta);
    return false;
}

void frmAddendaCliente::entregaACaptura(std::function<void(const Addenda &)> entrega)
{
    // Customers without antesDelFolio get no callback, so saving still requires a search for them.
    m_entrega = m_cliente.antesDelFolio ? std::move(entrega) : nullptr;
}

// The capture's document: the fragment goes to the capture, checked as the file will carry it.
bool frmAddendaCliente::entregaSinDocumento()
{
    // The field checks of ValidaControles() without its tests for a document and a folio.
    if (const QString falta = validaCampos(m_cliente, captura()); !falta.isEmpty()) {
        m_ctx.sink.warning(kValidando, falta);
        return false;
    }
    // This overload takes neither database nor document, which is what makes the fragment possible
    // before the document is saved.
    const Addenda addenda = armaAddenda(m_cliente, captura());
    QList<cfdi::FilaAddenda> filas;
    for (const QString &linea : addenda.lineas)
        filas.append({addenda.palabra, QString(), linea});
    // The node serves only as a test that the lines form XML; the callback receives the addendum
    // itself.
    if (auto nodo = cfdi::NodoAddenda(filas); !nodo) {
        qWarning("addenda %s: %s", qUtf8Printable(addenda.palabra), qUtf8Printable(nodo.error().text()));
        m_ctx.sink.critical(m_cliente.titulo, QStringLiteral("La addenda no es un XML válido: revise sus "
                                                             "campos."));
        return false;
    }
    m_entrega(addenda);
    m_ctx.sink.show({{}, QStringLiteral("Addenda lista: se guardará con el documento al generarlo.")});
    return true;
}

void frmAddendaCliente::cmdAlmacenar_Click()
{
    // A document found by a search takes precedence: even with a callback set, the addendum is
    // then stored on that document.
    if (m_entrega && !m_documento.encontrado()) {
        if (entregaSinDocumento())
            shell::ui::cierraForma(this);
        return;
    }
    if (!ValidaControles())
        return;
    // The document the search found, whatever the boxes hold now.
    auto addenda = armaAddenda(m_ctx.db(), m_cliente, captura(), m_documento);
    // A failure to build becomes the same kind of result as a failure to store, so one test
    // handles both.
    auto r = addenda ? GuardaAddenda(m_ctx.db(), m_documento, *addenda)
                     : platform::Result<QString>(addenda.error());
    if (!r) {
        m_ctx.sink.critical(m_cliente.titulo, r.error().text());
        return;
    }
    m_ctx.sink.show({{}, m_cliente.exito});
    // Cleared before the signal, so a receiver that reads documento() gets an empty one. Where the
    // form stays open, another save needs a new search.
    m_documento = {};
    emit guardada(*r);
    if (m_cliente.cierraAlGuardar)
        shell::ui::cierraForma(this);
}

} // namespace addenda::ui
