/*
 * Runs the export dialog: the user picks a format, fills in its options and file name, and the
 * report is written through ExportaDocumento. muestra creates the single dialog, or reuses the
 * open one, and hands it the report. The constructor stacks one panel per format, and one number
 * ties the parts together: the combo index is also the panel's index, the slot in txtFilename and
 * the value cast to FormatoExportacion. Choosing a format turns the stack to its panel. Aceptar
 * gathers the controls into an OpcionesExportacion and closes the dialog only when the export
 * succeeds.
 */
#include "printing/ui/frmDestinoExportar.h"

#include "platform/Twips.h"
#include "platform/ui/InitialFolder.h"

#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace printing::ui {

namespace {

// Holds the one dialog. The QPointer turns null by itself when the dialog is destroyed, so no
// close handler has to reset it; it is returned by reference because muestra assigns to it.
QPointer<frmDestinoExportar> &unico()
{
    static QPointer<frmDestinoExportar> dialogo;
    return dialogo;
}

// What the shared Save As dialog keeps from one use to the next.
QString &ultimoArchivo()
{
    static QString archivo;
    return archivo;
}

// Positions are written in twips and turned into the whole pixels QRect takes; any fraction of a
// pixel is dropped.
QRect tw(int left, int top, int width, int height)
{
    using platform::kTwipsPerPixel;
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
}

// The index is set after the entries because filling an empty combo box selects its first entry by
// itself. An index of -1 then leaves nothing chosen.
QComboBox *lista(QWidget *padre, const char *nombre, const QStringList &entradas, int elegida)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->addItems(entradas);
    c->setCurrentIndex(elegida);
    return c;
}

QCheckBox *casilla(QWidget *padre, const char *nombre, const QString &texto, bool marcada)
{
    auto *c = new QCheckBox(texto, padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setChecked(marcada);
    return c;
}

// `derecha` aligns the text to the right, as the numeric boxes of the Excel panel need.
QLineEdit *caja(QWidget *padre, const char *nombre, const QString &texto = {}, bool derecha = false)
{
    auto *c = new QLineEdit(texto, padre);
    c->setObjectName(QString::fromLatin1(nombre));
    if (derecha)
        c->setAlignment(Qt::AlignRight);
    return c;
}

// The literals are read as UTF-8 because some carry accents, as "Página Web (HTML)" does; reading
// them as Latin-1 would garble those.
QStringList entradas(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out;
}

// A check box counts only when it is ticked, not when it is greyed.
bool marcada(const QCheckBox *c)
{
    return c->checkState() == Qt::Checked;
}

} // namespace

// Null when no dialog has been created or the last one has been destroyed. It never creates one.
frmDestinoExportar *frmDestinoExportar::abierto()
{
    return unico();
}

// `sink` and `principal` count only when the dialog is created; a call that finds it open changes
// just the report and brings the window to the front. The sink is kept by reference, so it must
// outlive the dialog.
frmDestinoExportar *frmDestinoExportar::muestra(std::shared_ptr<const platform::report::Document> reporte,
                                                platform::MessageSink &sink, QWidget *principal)
{
    if (!unico()) {
        unico() = new frmDestinoExportar(sink, principal);
        unico()->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Replaces the report of an open dialog while the options already filled in stay. The shared
    // pointer keeps the document alive for as long as the dialog may export it, even if the caller
    // lets go of it.
    unico()->Reporte = std::move(reporte);
    unico()->show();
    unico()->raise();
    unico()->activateWindow();
    return unico();
}

// Builds the whole window. Every widget gets a parent, directly or when a layout or the stack
// takes it in, so Qt destroys them with the dialog.
frmDestinoExportar::frmDestinoExportar(platform::MessageSink &sink, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_sink(sink)
{
    setObjectName(QStringLiteral("frmDestinoExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    // Not modal: show() returns at once and the rest of the application stays usable, which is why
    // muestra can be called again while the dialog is open.
    setModal(false);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setFixedSize(tw(0, 0, 5925, 5760).size());

    auto *banda = new QFrame(this);
    banda->setGeometry(tw(0, 0, 5925, 870));
    // A child widget does not paint its own background by default; without this the white palette
    // would not show.
    banda->setAutoFillBackground(true);
    QPalette blanco = banda->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    banda->setPalette(blanco);
    auto *titulo = new QLabel(QStringLiteral("Exportar el Reporte"), banda);
    QFont grande = tahoma;
    grande.setPointSizeF(14.25);
    grande.setBold(true);
    titulo->setFont(grande);
    titulo->move(10, 6);
    auto *subtitulo = new QLabel(QStringLiteral("Seleccionar las opciones del archivo a exportar"), banda);
    subtitulo->move(24, 34);
    for (int y : {865, 5160}) {
        auto *regla = new QFrame(this);
        regla->setFrameShape(QFrame::HLine);
        regla->setLineWidth(2);
        regla->setStyleSheet(QStringLiteral("color: #000080"));
        regla->setGeometry(tw(0, y, 5925, 30));
    }

    auto *formato = new QLabel(QStringLiteral("&Formato Destino:"), this);
    formato->setGeometry(tw(90, 945, 1470, 255));
    // Starts with nothing chosen. The order of the entries is fixed by the other users of the
    // index: the panels added below, txtFilename, the filters of btnBrowse_Click and
    // FormatoExportacion. A new or moved format has to be changed in all of them.
    cboExportFormat = lista(this, "cboExportFormat",
                            entradas({"Texto Enriquecido (RTF)", "Documento PDF (PDF)", "Página Web (HTML)",
                                      "Hoja de Cálculo de Excel (XLSX)", "Imagen TIFF (TIF)", "Texto (TXT)"}),
                            -1);
    cboExportFormat->setGeometry(tw(1560, 915, 4215, 315));
    formato->setBuddy(cboExportFormat);
    auto *opciones = new QLabel(QStringLiteral("&Opciones:"), this);
    opciones->setGeometry(tw(585, 1320, 960, 255));

    m_paneles = new QStackedWidget(this);
    m_paneles->setObjectName(QStringLiteral("picOptions"));
    opciones->setBuddy(m_paneles);
    m_paneles->setGeometry(tw(1560, 1320, 4305, 3735));
    // Panels go in by format number, 0 for RTF to 5 for text, since cboExportFormat_Click uses the
    // combo index as the stack index. The number given to panelArchivo must match the position
    // too, or btnOK_Click would read the file name of another panel.
    m_paneles->addWidget(
        panelArchivo(0, QStringLiteral("Archivo:"), QStringLiteral("Seleccionar el Archivo")));
    m_paneles->addWidget(panelPdf());
    m_paneles->addWidget(panelHtml());
    m_paneles->addWidget(panelExcel());
    m_paneles->addWidget(
        panelArchivo(4, QStringLiteral("Archivo:"), QStringLiteral("Seleccionar el Archivo")));
    // The text format starts from the plain file panel and adds its own rows. The cast below holds
    // because panelArchivo gives its panel a QFormLayout.
    QWidget *texto = panelArchivo(5, QStringLiteral("Archivo:"), QStringLiteral("Seleccionar Archivo"));
    auto *formaTexto = static_cast<QFormLayout *>(texto->layout());
    txtTXTTextDelimiter = caja(texto, "txtTXTTextDelimiter", QStringLiteral(","));
    formaTexto->addRow(QStringLiteral("Delimitador de Texto:"), txtTXTTextDelimiter);
    chkTXTSupressEmptyLines =
        casilla(texto, "chkTXTSupressEmptyLines", QStringLiteral("Quitar Líneas Vacías"), false);
    chkTXTUnicode = casilla(texto, "chkTXTUnicode", QStringLiteral("Unicode"), false);
    formaTexto->addRow(chkTXTSupressEmptyLines);
    formaTexto->addRow(chkTXTUnicode);
    m_paneles->addWidget(texto);
    m_paneles->addWidget(new QWidget(this)); // no format chosen yet: no panel
    m_paneles->setCurrentIndex(6);

    auto *btnOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Aceptar los datos"));
    // Enter in a text box presses Aceptar.
    btnOK->setDefault(true);
    btnOK->setGeometry(tw(3495, 5280, 975, 375));
    auto *btnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Cancelar la acción"));
    btnCancel->setGeometry(tw(4560, 5280, 975, 375));

    // Connected before the choice that ends the constructor: that change from -1 to 1 emits the
    // signal, and cboExportFormat_Click then turns the stack from the blank panel 6 to the PDF
    // panel 1. Connected later, the dialog would open with PDF chosen and no options showing.
    connect(cboExportFormat, &QComboBox::currentIndexChanged, this,
            &frmDestinoExportar::cboExportFormat_Click);
    connect(btnOK, &QPushButton::clicked, this, &frmDestinoExportar::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmDestinoExportar::btnCancel_Click);
    // A PDF is what a document is most often exported as: its panel is ready on opening.
    cboExportFormat->setCurrentIndex(1);
}

// Creates the file box and its browse button together but returns only the box; the caller finds
// the button by its object name. Both become children of `padre`, and the box is also kept in
// txtFilename for btnOK_Click.
QLineEdit *frmDestinoExportar::cajaArchivo(int indice, const QString &ayuda, QWidget *padre)
{
    txtFilename[indice] = new QLineEdit(padre);
    txtFilename[indice]->setObjectName(QStringLiteral("txtFilename(%1)").arg(indice));
    auto *buscar = new QPushButton(QStringLiteral("..."), padre);
    buscar->setObjectName(QStringLiteral("btnBrowse(%1)").arg(indice));
    buscar->setToolTip(ayuda);
    buscar->setFixedSize(21, 21);
    // The index is captured by value, so one handler serves all the browse buttons and writes into
    // the box beside the one pressed.
    connect(buscar, &QPushButton::clicked, this, [this, indice] { btnBrowse_Click(indice); });
    return txtFilename[indice];
}

// The common start of every panel except the HTML one: a form whose first row is the file name.
// Callers that need more options add rows to the returned panel's form.
QWidget *frmDestinoExportar::panelArchivo(int indice, const QString &etiqueta, const QString &ayuda)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("picOptions(%1)").arg(indice));
    auto *forma = new QFormLayout(panel);
    auto *fila = new QHBoxLayout;
    fila->addWidget(cajaArchivo(indice, ayuda, panel));
    // The name has to be spelled exactly as in cajaArchivo, as it is the only link to the button,
    // and the search works because the button is already a child of the panel.
    fila->addWidget(panel->findChild<QPushButton *>(QStringLiteral("btnBrowse(%1)").arg(indice)));
    forma->addRow(etiqueta, fila);
    return panel;
}

// The file row comes from panelArchivo. The defaults are entry 1 for the Acrobat version and entry
// 2, which is "75", for the JPG quality.
QWidget *frmDestinoExportar::panelPdf()
{
    QWidget *panel = panelArchivo(1, QStringLiteral("Archivo:"), QStringLiteral("Seleccionar el Archivo"));
    auto *forma = static_cast<QFormLayout *>(panel->layout());
    cboAcrobatVersion = lista(panel, "cboAcrobatVersion",
                              entradas({"0 - Acrobat 2.1", "1 - Acrobat 3.x", "2 - Acrobat 4.x"}), 1);
    forma->addRow(QStringLiteral("Versión de Acrobat:"), cboAcrobatVersion);
    cboPDFJPGQuality = lista(panel, "cboPDFJPGQuality", entradas({"25", "50", "75", "100"}), 2);
    forma->addRow(QStringLiteral("Calidad del JPG:"), cboPDFJPGQuality);
    lstPDFFonts = new QListWidget(panel);
    lstPDFFonts->setObjectName(QStringLiteral("lstPDFFonts"));
    QStringList familias = QFontDatabase::families();
    familias.sort(Qt::CaseInsensitive);
    // Lists the installed font families, all unticked; the ticked ones are those not to embed. An
    // item shows its check box only once it has a check state, so setting Unchecked is not
    // redundant.
    for (const QString &f : familias) {
        auto *item = new QListWidgetItem(f, lstPDFFonts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    forma->addRow(new QLabel(QStringLiteral("Fuentes No Incorporadas:"), panel));
    forma->addRow(lstPDFFonts);
    return panel;
}

// Built without panelArchivo because its name is a prefix typed by hand, with no browse button.
// The prefix still lives in txtFilename[2], so btnOK_Click requires it like any other file name.
QWidget *frmDestinoExportar::panelHtml()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("picOptions(2)"));
    auto *forma = new QFormLayout(panel);
    txtFilename[2] = caja(panel, "txtFilename(2)");
    forma->addRow(QStringLiteral("Prefijo  Archivo:"), txtFilename[2]);
    // Adds a folder row: box, button and label. `destino` is a reference to the member pointer, so
    // the new box is stored in the dialog and opciones can read it later; `clic` is the handler of
    // that row's button.
    auto carpeta = [this, panel, forma](QLineEdit *&destino, const char *nombre, const char *boton,
                                        const QString &etiqueta, void (frmDestinoExportar::*clic)()) {
        destino = caja(panel, nombre);
        auto *b = new QPushButton(QStringLiteral("..."), panel);
        b->setObjectName(QString::fromLatin1(boton));
        b->setToolTip(QStringLiteral("Seleccionar la Carpeta"));
        b->setFixedSize(21, 21);
        connect(b, &QPushButton::clicked, this, clic);
        auto *fila = new QHBoxLayout;
        fila->addWidget(destino);
        fila->addWidget(b);
        forma->addRow(etiqueta, fila);
    };
    carpeta(txtHTMLFolder, "txtHTMLFolder", "btnHTMLFolder", QStringLiteral("Carpeta HTML:"),
            &frmDestinoExportar::btnHTMLFolder_Click);
    carpeta(txtAuxFolder, "txtAuxFolder", "btnAuxFolder", QStringLiteral("Carpeta Imágenes:"),
            &frmDestinoExportar::btnAuxFolder_Click);
    txtHTMLTitle = caja(panel, "txtHTMLTitle");
    forma->addRow(QStringLiteral("Título:"), txtHTMLTitle);
    txtHTMLCharset = caja(panel, "txtHTMLCharset");
    forma->addRow(QStringLiteral("Set de Caracteres:"), txtHTMLCharset);
    cboHTMLVersion = lista(panel, "cboHTMLVersion", entradas({"0 - HTML 3.2", "1 - Dynamic HTML"}), 1);
    forma->addRow(QStringLiteral("Formato HTML:"), cboHTMLVersion);
    cboTOCFormat = lista(panel, "cboTOCFormat",
                         entradas({"0 - None", "1 - Simple HTML", "2 - Dynamic HTML", "3 - XML"}), 0);
    cboTOCFormat->setToolTip(QStringLiteral("Formato de la Tabla de Contenido"));
    auto *toc = new QLabel(QStringLiteral("Formato TOC:"), panel);
    toc->setToolTip(QStringLiteral("Formato de la Tabla de Contenido"));
    forma->addRow(toc, cboTOCFormat);
    chkCreateCSS = casilla(panel, "chkCreateCSS", QStringLiteral("Crear CSS"), false);
    chkCreateFrameset = casilla(panel, "chkCreateFrameset", QStringLiteral("Crear Frames"), false);
    chkMHTArchive = casilla(panel, "chkMHTArchive", QStringLiteral("Crear Archivo MIME"), false);
    chkSinglePage = casilla(panel, "chkSinglePage", QStringLiteral("Una Sola Página"), false);
    for (QCheckBox *c : {chkCreateCSS, chkCreateFrameset, chkMHTArchive, chkSinglePage})
        forma->addRow(c);
    return panel;
}

// The three measures start at 59, 1011 and 128 twips and every check box starts ticked. Version
// entry 5, "8.x", is the one chosen at first.
QWidget *frmDestinoExportar::panelExcel()
{
    QWidget *panel = panelArchivo(3, QStringLiteral("Archivo:"), QStringLiteral("Seleccionar Archivo"));
    auto *forma = static_cast<QFormLayout *>(panel->layout());
    cboXLSVersion = lista(panel, "cboXLSVersion", entradas({"2.x", "3.x", "4.x", "5.x", "7.x", "8.x"}), 5);
    forma->addRow(QStringLiteral("Versión:"), cboXLSVersion);
    // The same device as in panelHtml: the box is stored through a reference to the member. Its
    // text is right-aligned and followed by the unit.
    auto twips = [panel, forma](QLineEdit *&destino, const char *nombre, const char *valor,
                                const QString &etiqueta) {
        destino = caja(panel, nombre, QString::fromLatin1(valor), true);
        auto *fila = new QHBoxLayout;
        fila->addWidget(destino);
        fila->addWidget(new QLabel(QStringLiteral("Twips"), panel));
        forma->addRow(etiqueta, fila);
    };
    twips(txtXLSBorderSpace, "txtXLSBorderSpace", "59", QStringLiteral("Espacio del Borde:"));
    twips(txtXLSMinColBreadth, "txtXLSMinColBreadth", "1011", QStringLiteral("Ancho Mín Columna:"));
    twips(txtXLSMinRowHeight, "txtXLSMinRowHeight", "128", QStringLiteral("Altura Mín Renglón:"));
    chkXLSAutoRowHeight =
        casilla(panel, "chkXLSAutoRowHeight", QStringLiteral("Altura de Renglón Automática"), true);
    chkXLSDoubleBoundaries = casilla(panel, "chkXLSDoubleBoundaries", QStringLiteral("Límites Dobles"), true);
    chkXLSGenPageBreaks =
        casilla(panel, "chkXLSGenPageBreaks", QStringLiteral("Generar Saltos de Página"), true);
    chkXLSMultisheet = casilla(panel, "chkXLSMultisheet", QStringLiteral("Generar Múltiples Hojas"), true);
    chkXLSShowMarginSpace = casilla(panel, "chkXLSShowMarginSpace", QStringLiteral("Mostrar Margen"), true);
    chkXLSTrimEmptySpace =
        casilla(panel, "chkXLSTrimEmptySpace", QStringLiteral("Quitar Espacios Vacíos"), true);
    for (QCheckBox *c : {chkXLSAutoRowHeight, chkXLSDoubleBoundaries, chkXLSGenPageBreaks, chkXLSMultisheet,
                         chkXLSShowMarginSpace, chkXLSTrimEmptySpace})
        forma->addRow(c);
    return panel;
}

// Reads the controls of all the panels, whichever format is chosen; the format itself travels
// separately to ExportaDocumento. Hidden panels therefore give their defaults or whatever was
// typed in them earlier.
OpcionesExportacion frmDestinoExportar::opciones() const
{
    OpcionesExportacion o;
    o.versionAcrobat = cboAcrobatVersion->currentIndex();
    // Parallel to the entries of cboPDFJPGQuality: index 2 gives 75. The clamp keeps the subscript
    // valid with nothing selected, when -1 becomes 0 and gives 25.
    const int calidades[] = {25, 50, 75, 100};
    o.calidadJpg = calidades[std::clamp(cboPDFJPGQuality->currentIndex(), 0, 3)];
    for (int i = 0; i < lstPDFFonts->count(); ++i)
        if (lstPDFFonts->item(i)->checkState() == Qt::Checked)
            o.fuentesNoIncorporadas << lstPDFFonts->item(i)->text();
    o.carpetaHtml = txtHTMLFolder->text();
    o.carpetaImagenes = txtAuxFolder->text();
    o.tituloHtml = txtHTMLTitle->text();
    o.juegoCaracteres = txtHTMLCharset->text();
    o.versionHtml = cboHTMLVersion->currentIndex();
    o.formatoIndice = cboTOCFormat->currentIndex();
    o.crearCss = marcada(chkCreateCSS);
    o.crearFrames = marcada(chkCreateFrameset);
    o.archivoMime = marcada(chkMHTArchive);
    o.unaSolaPagina = marcada(chkSinglePage);
    // Parallel to cboXLSVersion, whose list has no 6.x: index 3 gives 5, index 4 gives 7 and index
    // 5 gives 8. The index alone would not do as the version.
    const int versiones[] = {2, 3, 4, 5, 7, 8};
    o.versionExcel = versiones[std::clamp(cboXLSVersion->currentIndex(), 0, 5)];
    o.alturaAutomatica = marcada(chkXLSAutoRowHeight);
    o.espacioBorde = NumeroInicial(txtXLSBorderSpace->text());
    o.limitesDobles = marcada(chkXLSDoubleBoundaries);
    o.saltosPagina = marcada(chkXLSGenPageBreaks);
    o.anchoMinColumna = NumeroInicial(txtXLSMinColBreadth->text());
    o.alturaMinRenglon = NumeroInicial(txtXLSMinRowHeight->text());
    o.variasHojas = marcada(chkXLSMultisheet);
    o.mostrarMargen = marcada(chkXLSShowMarginSpace);
    o.quitarEspacios = marcada(chkXLSTrimEmptySpace);
    o.delimitador = txtTXTTextDelimiter->text();
    o.quitarLineasVacias = marcada(chkTXTSupressEmptyLines);
    o.unicode = marcada(chkTXTUnicode);
    return o;
}

// The box shows the error's code and its text, joined by a dash, under the given title.
void frmDestinoExportar::muestraError(const QString &titulo, const platform::Error &e)
{
    m_sink.show(
        {titulo, e.code + QStringLiteral(" - ") + e.text(), platform::Icon::Critical, platform::Buttons::Ok});
}

// Runs on every change of the combo, by the user or by code. With the selection cleared the index
// is -1 and the panel in view stays.
void frmDestinoExportar::cboExportFormat_Click()
{
    const int i = cboExportFormat->currentIndex();
    if (i < 0)
        return;
    m_paneles->setCurrentIndex(i);
}

// Exports with the current choices. Without a report, pages, a format or a file name it returns
// before touching anything, and the dialog stays open.
void frmDestinoExportar::btnOK_Click()
{
    if (!Reporte || Reporte->pages.isEmpty())
        return;
    const int i = cboExportFormat->currentIndex();
    // Bounds the subscript of txtFilename and the cast to FormatoExportacion: the formats are 0 to
    // 5, and 6 is the blank panel, which has no file box.
    if (i < 0 || i > 5)
        return;
    const QString archivo = txtFilename[i]->text();
    if (archivo.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto escrito = ExportaDocumento(*Reporte, FormatoExportacion(i), archivo, opciones());
    // Restored before looking at the result, so that both outcomes leave the normal cursor and the
    // error box does not appear under the hourglass. Each override must be paired with one
    // restore, because Qt stacks them.
    QApplication::restoreOverrideCursor();
    if (!escrito) {
        muestraError(QStringLiteral("Error al Exportar el Documento"), escrito.error());
        // After a failure the dialog stays open with its options, ready for another name or
        // format.
        return;
    }
    // Closing also destroys the dialog, through the attribute set in muestra, so the next export
    // starts from the defaults.
    close();
}

void frmDestinoExportar::btnCancel_Click()
{
    close();
}

// Asks for the file to write and puts it in the box of the given panel. The export itself waits
// for Aceptar.
void frmDestinoExportar::btnBrowse_Click(int indice)
{
    // One filter per format number. Entry 2 is empty because the HTML panel has no browse button,
    // but it must stay so that 3 to 5 keep their places.
    static const char *const filtros[] = {
        "Texto Enriquecido (*.rtf)",         "Documento PDF (*.pdf)", "",
        "Hoja de Cálculo de Excel (*.xlsx)", "Imagen TIFF (*.tif)",   "Documento de Texto (*.txt)"};
    const QString elegido =
        QFileDialog::getSaveFileName(this, QString(), platform::ui::initialFolder(ultimoArchivo()),
                                     QString::fromUtf8(filtros[std::clamp(indice, 0, 5)]));
    // An empty name means the user cancelled: both the box and the remembered file keep their
    // values.
    if (elegido.isEmpty())
        return;
    // Remembered for all the formats and beyond the life of this dialog, so the next Save As
    // starts from this file whichever panel asks.
    ultimoArchivo() = elegido;
    txtFilename[indice]->setText(elegido);
}

// Starts from the folder in its own box, not from the file remembered by btnBrowse_Click.
void frmDestinoExportar::btnHTMLFolder_Click()
{
    txtHTMLFolder->setText(
        QFileDialog::getExistingDirectory(this, QStringLiteral("Seleccionar la carpeta de las páginas HTML"),
                                          platform::ui::initialFolder(txtHTMLFolder->text())));
}

// As btnHTMLFolder_Click, for the images: the two folders are chosen and kept independently.
void frmDestinoExportar::btnAuxFolder_Click()
{
    txtAuxFolder->setText(
        QFileDialog::getExistingDirectory(this, QStringLiteral("Seleccione la carpeta de imágenes de HTML"),
                                          platform::ui::initialFolder(txtAuxFolder->text())));
}

} // namespace printing::ui
