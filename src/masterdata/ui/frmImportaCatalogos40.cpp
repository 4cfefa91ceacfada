/*
 * Builds the window that imports CFDI 4.0 catalogs from an Excel workbook, and runs the import
 * inside the button's click handler. A chosen file only fills the text box, and the import reads
 * that box, so a typed path works as well. The import then goes one of two ways: with the check
 * box set, one workbook session serves the names held in the combo box; otherwise the single name
 * shown there is imported. Both ways pass on the same user and read mark, taken before the
 * workbook is opened, and close the progress window before reporting the result.
 */
#include "masterdata/ui/frmImportaCatalogos40.h"

#include "masterdata/Catalogos.h"
#include "masterdata/ImportaCatalogos.h"
#include "masterdata/ImportaTodos.h"
#include "platform/Twips.h"
#include "platform/settings/Settings.h"
#include "platform/ui/InitialFolder.h"
#include "shell/Archivos.h"
#include "shell/Contexto.h"
#include "shell/Restauracion.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace masterdata::ui {

namespace {

// The icon comes from the parent's own style, so it follows the look of the window. The parent
// owns the button, and nobody has to delete it.
QPushButton *botonConImagen(const QString &texto, QStyle::StandardPixmap imagen, QWidget *padre)
{
    auto *b = new QPushButton(padre->style()->standardIcon(imagen), texto, padre);
    return b;
}

const QString kTituloDatos = QStringLiteral("Importación de Datos");
const QString kTituloAvance = QStringLiteral("Importar Catálogos CFDI 4.0");

} // namespace

// Every widget gets a parent or is placed in a layout of this window, so Qt frees them with it.
// The two replaceable functions are set before the buttons are connected, and muestraPlantilla
// comes last because it needs the download button to exist.
frmImportaCatalogos40::frmImportaCatalogos40(shell::Contexto &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmImportaCatalogos40"));
    setWindowTitle(QStringLiteral("Importar Catálogos CFDI 4.0"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    cmdDescargarPlantilla = botonConImagen(QStringLiteral("Descargar Plantilla"), QStyle::SP_ArrowDown, this);
    cmdDescargarPlantilla->setObjectName(QStringLiteral("cmdDescargarPlantilla"));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));

    QFont negrita = font();
    negrita.setBold(true);
    Label1 = new QLabel(QStringLiteral("Archivo Excel:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(negrita);
    txtArchivoExcel = new QLineEdit(Frame1);
    txtArchivoExcel->setObjectName(QStringLiteral("txtArchivoExcel"));
    txtArchivoExcel->setMinimumWidth(fontMetrics().averageCharWidth() * 45);
    cmdCargar = botonConImagen(QStringLiteral("Buscar"), QStyle::SP_DirOpenIcon, Frame1);
    cmdCargar->setObjectName(QStringLiteral("cmdCargar"));
    Label2 = new QLabel(QStringLiteral("Catálogo a Importar:"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(negrita);
    cmbCatalogos40 = new QComboBox(Frame1);
    cmbCatalogos40->setObjectName(QStringLiteral("cmbCatalogos40"));
    cmbCatalogos40->setEditable(true);
    cmbCatalogos40->setInsertPolicy(QComboBox::NoInsert);
    cmbCatalogos40->addItems(nombresCatalogos40()); // list order, not sorted
    // Filling an empty combo box selects its first item. Clearing the selection and the text
    // leaves no catalog chosen, so pressing "Importar" straight away asks for one instead of
    // importing the first.
    cmbCatalogos40->setCurrentIndex(-1);
    cmbCatalogos40->setEditText(QString());
    cmdImportar = botonConImagen(QStringLiteral("Importar"), QStyle::SP_DialogApplyButton, Frame1);
    cmdImportar->setObjectName(QStringLiteral("cmdImportar"));
    chkTodos = new QCheckBox(QStringLiteral("Importar Todos"), Frame1);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    auto *rejilla = new QGridLayout(Frame1);
    rejilla->addWidget(Label1, 0, 0);
    rejilla->addWidget(txtArchivoExcel, 1, 0);
    rejilla->addWidget(cmdCargar, 1, 1);
    rejilla->addWidget(Label2, 2, 0);
    rejilla->addWidget(cmbCatalogos40, 3, 0);
    rejilla->addWidget(cmdImportar, 3, 1);
    rejilla->addWidget(chkTodos, 4, 0);
    rejilla->setColumnStretch(0, 1);

    Label3 = new QLabel(
        QStringLiteral("La importación de algunos catálogos puede demorar varios minutos. Por favor no "
                       "interrumpa el proceso."),
        this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    cmdSalir = botonConImagen(QStringLiteral("Salir"), QStyle::SP_DialogCloseButton, this);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    PBStatus = new QProgressBar(this);
    PBStatus->setObjectName(QStringLiteral("PBStatus"));
    PBStatus->setVisible(false);
    // Its place is kept while hidden: shown during an import, it fits the form as laid out.
    QSizePolicy lugar = PBStatus->sizePolicy();
    lugar.setRetainSizeWhenHidden(true);
    PBStatus->setSizePolicy(lugar);

    auto *arriba = new QHBoxLayout;
    arriba->addStretch(1);
    arriba->addWidget(cmdDescargarPlantilla);
    auto *pie = new QGridLayout;
    pie->addWidget(Label3, 0, 0);
    pie->addWidget(cmdSalir, 0, 1, Qt::AlignTop);
    pie->addWidget(PBStatus, 1, 0);
    pie->setColumnStretch(0, 1);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(arriba);
    todo->addWidget(Frame1);
    todo->addLayout(pie);
    // The layout holds the window at its preferred size, so the operator cannot resize it.
    todo->setSizeConstraint(QLayout::SetFixedSize);
    // The start position is written in twips and divided down to pixels.
    move(5400 / platform::kTwipsPerPixel, 1500 / platform::kTwipsPerPixel);

    // The click handlers go through these two members and do not call the browser or the file
    // dialog directly, so a replacement assigned after construction takes effect at the next
    // click.
    abreDireccion = [](const QString &direccion) { return shell::AbreArchivo(direccion); };
    eligeArchivo = [this](const QString &carpeta) {
        return QFileDialog::getOpenFileName(this, QString(), carpeta);
    };

    connect(cmdDescargarPlantilla, &QPushButton::clicked, this,
            &frmImportaCatalogos40::cmdDescargarPlantilla_Click);
    connect(cmdCargar, &QPushButton::clicked, this, &frmImportaCatalogos40::cmdCargar_Click);
    connect(cmdImportar, &QPushButton::clicked, this, &frmImportaCatalogos40::cmdImportar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &frmImportaCatalogos40::cmdSalir_Click);
    muestraPlantilla();
}

QString frmImportaCatalogos40::direccionPlantilla() const
{
    // Spaces around the setting are removed first, because strict parsing rejects malformed text
    // instead of repairing it. A missing host or a scheme other than https gives an empty address,
    // which disables the button.
    const QUrl sitio(m_ctx.settings.value(QStringLiteral("SitioDescargas")).trimmed(), QUrl::StrictMode);
    if (!sitio.isValid() || sitio.scheme() != u"https" || sitio.host().isEmpty())
        return {};
    QString base = sitio.toString(QUrl::StripTrailingSlash);
    // Whatever slashes remain at the end are removed so that the join has exactly one: a path of
    // "/descargas//" becomes "/descargas/templates/" followed by the file name.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/templates/PlantillaCatalogosCFDI4.0.xls");
}

void frmImportaCatalogos40::muestraPlantilla()
{
    const QString direccion = direccionPlantilla();
    cmdDescargarPlantilla->setEnabled(!direccion.isEmpty());
    cmdDescargarPlantilla->setToolTip(
        direccion.isEmpty()
            ? QStringLiteral("No disponible: no hay un sitio de descargas (https) configurado")
            : QStringLiteral("Abre en el navegador la plantilla de catálogos CFDI 4.0 para importarla: ") +
                  direccion);
}

bool frmImportaCatalogos40::event(QEvent *e)
{
    // The setting is read again on these two events only; the event then goes on to QWidget, which
    // still has to handle it.
    if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate)
        muestraPlantilla();
    return QWidget::event(e);
}

void frmImportaCatalogos40::cmdDescargarPlantilla_Click()
{
    // The browser downloads the workbook; its answer is not looked at.
    const QString direccion = direccionPlantilla();
    if (!direccion.isEmpty())
        abreDireccion(direccion);
}

void frmImportaCatalogos40::cmdCargar_Click()
{
    // The dialog starts from the last file picked in this window. When it is cancelled,
    // m_ultimoArchivo keeps its value and the box shows that path again, in place of anything
    // typed; before the first pick that is an empty text.
    const QString elegido = eligeArchivo(platform::ui::initialFolder(m_ultimoArchivo));
    if (!elegido.isEmpty())
        m_ultimoArchivo = elegido;
    txtArchivoExcel->setText(QDir::toNativeSeparators(m_ultimoArchivo));
}

void frmImportaCatalogos40::cmdImportar_Click()
{
    // The trimmed texts are written back to the form, so the operator sees exactly the path and
    // name that are used, and a text of blanks alone counts as empty below.
    txtArchivoExcel->setText(recortaBlancos(txtArchivoExcel->text()));
    cmbCatalogos40->setEditText(recortaBlancos(cmbCatalogos40->currentText()));
    const QString ruta = txtArchivoExcel->text();
    if (ruta.isEmpty()) {
        m_ctx.sink.info(kTituloDatos, QStringLiteral("Se debe especificar el nombre del Archivo."));
        return;
    }
    // Only an administrator imports, as the database holds him when the import starts and when it
    // writes: the import itself checks and says so.
    const shell::Guardante quien{m_ctx.UsuarioActual, shell::MarcaLectura(m_ctx.db())};

    if (chkTodos->isChecked()) {
        const int total = cmbCatalogos40->count();
        QStringList nombres;
        for (int i = 0; i < total; ++i)
            nombres << cmbCatalogos40->itemText(i);
        // The range ends at the number of names, so the bar is full at the last one: with 34
        // names, i runs from 0 to 33 and the bar from 1 to 34.
        PBStatus->setRange(0, total);
        PBStatus->setValue(0);
        PBStatus->setVisible(true);
        // The session is declared outside the import call so that the workbook is opened once and
        // shared by all the catalogs. If it cannot be opened, the error's message is shown and no
        // catalog is attempted.
        SesionLibro sesion;
        if (const auto abierto = abreLibroTodos(sesion, ruta); !abierto) {
            m_ctx.sink.info(texto::kTituloProveedor, abierto.error().message);
            return;
        }
        // An empty avance is allowed: there is then no progress window, and the import receives a
        // null pointer.
        auto progreso = avance ? avance(this, kTituloAvance) : nullptr;
        // The index given to the callback counts along nombres, which was filled in combo box
        // order, so the same i also selects the matching entry on screen.
        const ResumenImportacion r =
            ImportaTodos(m_ctx.db(), quien, sesion, ruta, nombres, progreso.get(), [this](int i) {
                PBStatus->setValue(i + 1);
                cmbCatalogos40->setCurrentIndex(i);
                // The bar is repainted; the operator's clicks and keys wait for the end of the run.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        progreso.reset(); // closed before the summary, which it would otherwise stand over
        // A refusal that came after some catalogs had been imported does not replace the summary:
        // textoResumen gets the whole result, so the finished catalogs are not passed over.
        PBStatus->setVisible(false);
        // Refused before any catalog: the refusal's words alone.
        if (!r.rechazo.isEmpty() && r.importados.isEmpty())
            m_ctx.sink.info(kTituloDatos, r.rechazo);
        else
            m_ctx.sink.info(QStringLiteral("TELORIN"), textoResumen(r));
        return;
    }

    // The text is read, not the selected index, because the name may have been typed without
    // selecting an item.
    const QString nombre = cmbCatalogos40->currentText();
    if (nombre.isEmpty()) {
        m_ctx.sink.info(kTituloDatos, QStringLiteral("Se debe especificar el Catálogo a importar."));
        return;
    }
    auto progreso = avance ? avance(this, kTituloAvance) : nullptr;
    // The context carries results back as well as input: rechazo and detenido are read from it
    // after the call, so it has to be a named variable that outlives the import.
    ContextoImportacion ctx{m_ctx.db(), m_ctx.sink, quien, nullptr, {}, progreso.get()};
    const bool importado = ImportaCatalogo(ctx, ruta, nombre);
    progreso.reset();
    // A refusal has already been shown to the operator, so a second box saying that the import
    // failed would only repeat it.
    if (ctx.rechazo)
        return; // said in the refusal's words
    // The order of the cases matters: success is tested first, and detenido only separates a run
    // the operator stopped from one that failed.
    m_ctx.sink.info(QStringLiteral("TELORIN"),
                    importado      ? QStringLiteral("Catálogo Importado Exitosamente.")
                    : ctx.detenido ? QStringLiteral("Importación detenida; el catálogo %1 conserva sus datos "
                                                    "anteriores.")
                                         .arg(nombre)
                                   : QStringLiteral("No se pudo realizar la importación del Catálogo."));
}

void frmImportaCatalogos40::cmdSalir_Click()
{
    shell::ui::cierraForma(this);
}

} // namespace masterdata::ui
