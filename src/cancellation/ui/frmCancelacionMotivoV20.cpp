/*
 * Records why a stamped document is cancelled and sends the cancellation through the PAC. `carga`
 * must come first: it supplies the document and brings back a request stored earlier. Choosing
 * motive 01 opens the substitute fields, filled by typing, from the receiver's own documents or by
 * a series and folio search. `envia` then validates, stores the request, sends it and reports the
 * result. `m_partida` carries between these steps whether a stored request exists, and `m_marca`
 * the restore mark taken on loading.
 */
#include "cancellation/ui/frmCancelacionMotivoV20.h"

#include "cancellation/CancelacionPac.h"
#include "cancellation/SolicitudCancelacion.h"
#include "cancellation/SolicitudOperador.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "pac/Cancelacion.h"
#include "shell/Contexto.h"
#include "shell/NombreDocumento.h"
#include "shell/Restauracion.h"
#include "shell/ui/FormHelpers.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cancellation::ui {

namespace {

// Shown in two places: when the operator leaves the substitute box, and when sending is refused
// for the same reason.
const QString kPatronUUID =
    QStringLiteral("El Folio Fiscal que esta Ingresando, No cuenta con el Patrón recomendado por el SAT.");

// Changes just the background role of the box's own palette, so its other colours stay. The
// callers use white for accepted and pale yellow for something to correct.
void pinta(QLineEdit *caja, const QColor &color)
{
    QPalette p = caja->palette();
    p.setColor(QPalette::Base, color);
    caja->setPalette(p);
}

QLabel *rotuloAzul(QWidget *padre)
{
    auto *l = new QLabel(padre);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(0, 0, 128);"));
    return l;
}

// Types in upper case, refuses nothing.
void mayusculas(QLineEdit *caja)
{
    // `textEdited` fires for typing but not for `setText`, so the handler does not call itself.
    // `setText` moves the cursor to the end; putting it back lets the operator correct a letter in
    // the middle of the text.
    QObject::connect(caja, &QLineEdit::textEdited, caja, [caja](const QString &t) {
        const int cursor = caja->cursorPosition();
        caja->setText(t.toUpper());
        caja->setCursorPosition(cursor);
    });
}

// Checks the box when it leaves it.
class CajaUUID : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Plain callbacks, set by the form's constructor; either may be left empty, as both handlers
    // test before calling.
    std::function<void()> alSalir;
    std::function<void()> alEntrar;

protected:
    void focusOutEvent(QFocusEvent *e) override
    {
        // The base class goes first so that the box has finished its own focus handling before the
        // callback opens a message.
        QLineEdit::focusOutEvent(e);
        if (alSalir)
            alSalir();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        QLineEdit::mousePressEvent(e);
        if (alEntrar)
            alEntrar();
    }
};

} // namespace

// Builds the widgets and connections without any document. The configurations are copied into
// members, so the caller may pass temporaries; the context is held by reference and must outlive
// the window.
frmCancelacionMotivoV20::frmCancelacionMotivoV20(shell::Contexto &ctx, const pac::ConfiguracionPac &config,
                                                 const ConfiguracionConsultaSAT &consulta,
                                                 const cfdi::OpcionesSello &opciones, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_config(config), m_consulta(consulta), m_opciones(opciones)
{
    setObjectName(QStringLiteral("frmCancelacionMotivoV20"));
    setWindowTitle(QStringLiteral("Cancelación Motivo V2.0"));
    const auto nombra = [](QWidget *w, const char *n) {
        w->setObjectName(QString::fromLatin1(n));
        return w;
    };
    txtSucursal = new QLineEdit(this);
    txtSerie = new QLineEdit(this);
    TDBFolio = new QSpinBox(this);
    // A spin box stops at 99 by default. Without this range a folio such as 1500 would be shown as
    // 99, and `envia` reads the folio back from this box.
    TDBFolio->setRange(0, 999999999);
    TDBTotalFac = new QLineEdit(this);
    txtUUID = new QLineEdit(this);
    // Display only: `envia` takes branch, series and UUID from these boxes, so they must keep what
    // `carga` put there.
    for (QLineEdit *c : {txtSucursal, txtSerie, TDBTotalFac, txtUUID})
        c->setEnabled(false);
    TDBFolio->setEnabled(false);
    cmbMotivoCancelacion = new QComboBox(this);
    // The catalog box: a motive typed by its key or its name chooses exactly that motive.
    masterdata::ui::cajaCatalogo(cmbMotivoCancelacion, QStringLiteral("Motivo Cancelación"));
    for (const QString &motivo : MotivosCancelacion())
        cmbMotivoCancelacion->addItem(motivo, ClaveMotivo(motivo));
    // Adding the first item to an empty combo selects it. Going back to -1 makes the operator
    // choose a motive instead of sending the first one by default.
    cmbMotivoCancelacion->setCurrentIndex(-1);
    lblDescripcion = rotuloAzul(this);
    lblAccion = rotuloAzul(this);
    frameBuscador = new QGroupBox(QStringLiteral("Buscador de Folios Fiscales:"), this);
    txtSerieBuscar = new QLineEdit(frameBuscador);
    TDBNFolioBuscar = new QSpinBox(frameBuscador);
    TDBNFolioBuscar->setRange(0, 999999999);
    cmdbuscar = new QPushButton(QStringLiteral("Buscar"), frameBuscador);
    cmbSustitutos = new QComboBox(frameBuscador);
    auto *caja = new CajaUUID(this);
    txtUUIDSustituye = caja;
    cmdEnviarCancelacion = new QPushButton(QStringLiteral("&Envíar a Cancelar Documento"), this);
    cmdSalir = new QPushButton(QStringLiteral("&Salir"), this);
    nombra(txtSucursal, "txtSucursal");
    nombra(txtSerie, "txtSerie");
    nombra(TDBFolio, "TDBFolio");
    nombra(TDBTotalFac, "TDBTotalFac");
    nombra(txtUUID, "txtUUID");
    nombra(cmbMotivoCancelacion, "cmbMotivoCancelacion");
    nombra(lblDescripcion, "lblDescripcion");
    nombra(lblAccion, "lblAccion");
    nombra(frameBuscador, "frameBuscador");
    nombra(txtSerieBuscar, "txtSerieBuscar");
    nombra(TDBNFolioBuscar, "TDBNFolioBuscar");
    nombra(cmdbuscar, "cmdbuscar");
    nombra(cmbSustitutos, "cmbSustitutos");
    nombra(txtUUIDSustituye, "txtUUIDSustituye");
    nombra(cmdEnviarCancelacion, "cmdEnviarCancelacion");
    nombra(cmdSalir, "cmdSalir");

    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("Sucursal:"), txtSucursal);
    forma->addRow(QStringLiteral("Serie:"), txtSerie);
    forma->addRow(QStringLiteral("Folio:"), TDBFolio);
    forma->addRow(QStringLiteral("Total Factura:"), TDBTotalFac);
    forma->addRow(QStringLiteral("Folio Fiscal a Cancelar:"), txtUUID);
    forma->addRow(QStringLiteral("Motivo Cancelación:"), cmbMotivoCancelacion);
    auto *marco = new QVBoxLayout(frameBuscador);
    auto *propios = new QHBoxLayout;
    propios->addWidget(new QLabel(QStringLiteral("Del mismo receptor:"), frameBuscador));
    propios->addWidget(cmbSustitutos, 1);
    marco->addLayout(propios);
    auto *buscador = new QHBoxLayout;
    marco->addLayout(buscador);
    buscador->addWidget(new QLabel(QStringLiteral("Serie:"), frameBuscador));
    buscador->addWidget(txtSerieBuscar);
    buscador->addWidget(new QLabel(QStringLiteral("Folio:"), frameBuscador));
    buscador->addWidget(TDBNFolioBuscar);
    buscador->addWidget(cmdbuscar);
    auto *sustituto = new QFormLayout;
    sustituto->addRow(QStringLiteral("Folio Fiscal Sustitución:"), txtUUIDSustituye);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdEnviarCancelacion);
    botones->addWidget(cmdSalir);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(forma);
    todo->addWidget(lblDescripcion);
    todo->addWidget(lblAccion);
    todo->addWidget(frameBuscador);
    todo->addLayout(sustituto);
    todo->addLayout(botones);
    // The search and the substitute box belong to motive 01 alone; `motivoElegido` enables them.
    frameBuscador->setEnabled(false);
    txtUUIDSustituye->setEnabled(false);

    mayusculas(txtSerieBuscar);
    mayusculas(txtUUIDSustituye);
    // A click back into the box removes the yellow mark while the operator corrects the text.
    caja->alEntrar = [this] { pinta(txtUUIDSustituye, QColor(255, 255, 255)); };
    caja->alSalir = [this] {
        // A disabled box is not checked, so changing to a motive without substitute raises no
        // message about it.
        if (txtUUIDSustituye->isEnabled() && !validaSustituto())
            m_ctx.sink.show({{}, kPatronUUID, platform::Icon::None, platform::Buttons::Ok});
    };
    // `activated` comes from the operator's choice and not from `setCurrentIndex`, which is why
    // `carga` calls `motivoElegido` itself.
    connect(cmbMotivoCancelacion, &QComboBox::activated, this, [this] { motivoElegido(); });
    connect(cmdbuscar, &QPushButton::clicked, this, [this] { busca(); });
    connect(cmbSustitutos, &QComboBox::activated, this, [this](int i) {
        // The item data is the list that `ofreceSustitutos` stores: series, folio, UUID. Anything
        // else, such as an item without data, is ignored before the fixed positions are read.
        const QStringList d = cmbSustitutos->itemData(i).toStringList();
        if (d.size() != 3)
            return;
        txtSerieBuscar->setText(d.at(0));
        TDBNFolioBuscar->setValue(d.at(1).toInt());
        txtUUIDSustituye->setText(d.at(2));
        validaSustituto();
    });
    connect(cmdEnviarCancelacion, &QPushButton::clicked, this, [this] { envia(); });
    connect(cmdSalir, &QPushButton::clicked, this, [this] { shell::ui::cierraForma(this); });
}

// Gathers the context, the form's own PAC configuration and the shared PAC state into what the PAC
// calls take. It is built anew for each sending.
pac::EntornoPac frmCancelacionMotivoV20::entorno()
{
    return pac::EntornoPac{
        m_ctx.db(),     m_ctx.sink,      m_config,    m_ctx.estadoPac, m_ctx.RFCContribuyente,
        m_ctx.secretos, &m_ctx.settings, m_ctx.espera};
}

// Fills the form from the opener's document, then from the stored request. With no stored request,
// or when reading it fails, the document's data stay on screen and `m_partida` stays 0.
void frmCancelacionMotivoV20::carga(const DocumentoCancelar &d)
{
    m_doc = d;
    // Kept until `envia`, which hands it to the PAC cancellation together with the user.
    m_marca = shell::MarcaLectura(m_ctx.db());
    txtSucursal->setText(d.sucursal);
    txtSerie->setText(d.serie);
    TDBFolio->setValue(d.folio);
    TDBTotalFac->setText(d.total.format(QStringLiteral("0.00####")));
    txtUUID->setText(d.uuid);
    m_partida = 0;
    cmdEnviarCancelacion->setText(QStringLiteral("&Envíar a Cancelar Documento"));
    const auto guardada = LeeSolicitudCancelacion(m_ctx.db(), d.serie, d.folio);
    // Two levels of result: the outer one fails when the read fails, the inner one is empty when
    // no request was stored.
    if (!guardada) {
        m_ctx.sink.critical(QStringLiteral("TELORINR"), guardada.error().text());
        return;
    }
    if (!guardada->has_value())
        return;
    // Zero means "nothing stored" in this form, so a stored request always counts as at least 1,
    // even if its own number is 0.
    m_partida = std::max(1, (*guardada)->partida);
    // A request that failed can be sent again: the button says "Cancelada" only once the document
    // is cancelled.
    const auto codigo = pac::LeeCodigoCancelacion(m_ctx.db(), d.serie, d.folio);
    // A code that cannot be read counts as no code, and the button keeps its sending caption.
    const QString c = codigo && codigo->has_value() ? (**codigo).trimmed() : QString();
    if (c == u"201" || c == u"202")
        cmdEnviarCancelacion->setText(QStringLiteral("Cancelada"));
    const auto motivos = MotivosCancelacion();
    for (int i = 0; i < motivos.size(); ++i) {
        // The motive is matched by key, not by its full text: a stored "02" selects the entry
        // whose key is "02".
        if (ClaveMotivo(motivos[i]) == (*guardada)->motivo) {
            cmbMotivoCancelacion->setCurrentIndex(i);
            motivoElegido();
            break;
        }
    }
    // Must come after the loop: `motivoElegido` clears this box, so a substitute set earlier would
    // be lost.
    txtUUIDSustituye->setText((*guardada)->uuidSustituye);
}

void frmCancelacionMotivoV20::ajustaAltura()
{
    // The window grows with the motive's help text instead of squeezing the fields above it.
    layout()->activate();
    // With word-wrapped labels the height depends on the width, so the layout is asked for the
    // height at the present width; `activate` has just made it take in the new texts.
    const int necesaria = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                        : layout()->totalSizeHint().height();
    const int falta = necesaria - height();
    // The window grows and never shrinks: needing 520 at a height of 480 adds 40, while needing
    // 450 changes nothing.
    if (falta <= 0)
        return;
    // Inside an MDI area the frame has to grow, since it sets the size of the form it holds.
    if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget()))
        marco->resize(marco->width(), marco->height() + falta);
    else
        resize(width(), height() + falta);
}

// Brings the rest of the form in line with the chosen motive. It starts by dropping the
// substitute, so one picked for 01 is not carried along when the operator changes to another
// motive.
void frmCancelacionMotivoV20::motivoElegido()
{
    txtUUIDSustituye->clear();
    const QString clave = ClaveMotivo(cmbMotivoCancelacion->currentText());
    lblDescripcion->setText(DescripcionMotivo(clave));
    lblAccion->setText(AccionMotivo(clave));
    ajustaAltura();
    // Text that gives no key leaves the help labels updated for that empty key and goes no
    // further.
    if (clave.isEmpty())
        return;
    const bool conSustituto = clave == u"01";
    txtUUIDSustituye->setEnabled(conSustituto);
    frameBuscador->setEnabled(conSustituto);
    // Motives other than 01 take no substitute: the search fields and the offered list are emptied
    // as well as disabled.
    if (!conSustituto) {
        txtSerieBuscar->clear();
        TDBNFolioBuscar->setValue(0);
        cmbSustitutos->clear();
        return;
    }
    ofreceSustitutos();
}

// Refills the list each time motive 01 is chosen, clearing it first so that entries do not repeat.
// Without a table or receiver there is nothing to look up, and the manual search remains.
void frmCancelacionMotivoV20::ofreceSustitutos()
{
    cmbSustitutos->clear();
    if (m_doc.tabla.isEmpty() || m_doc.rfcReceptor.trimmed().isEmpty())
        return;
    const auto propios =
        SustitutosDelReceptor(m_ctx.db(), m_doc.tabla, m_doc.rfcReceptor, m_doc.serie, m_doc.folio);
    if (!propios) {
        m_ctx.sink.critical(QStringLiteral("TELORINR"), propios.error().text());
        return;
    }
    // The operator sees series and folio joined, as in "A120" followed by the UUID, while the item
    // data keeps the three values apart, so the text need not be taken to pieces again.
    for (const Sustituto &s : *propios)
        cmbSustitutos->addItem(s.serie + QString::number(s.folio) + QStringLiteral("  ") + s.uuid,
                               QStringList{s.serie, QString::number(s.folio), s.uuid});
    // Nothing is preselected: the substitute is filled in when the operator picks an entry.
    cmbSustitutos->setCurrentIndex(-1);
}

// Looks up the substitute's UUID by series and folio. The result has four cases: a failed read
// leaves the box as it was, no document or a document without UUID clears it, and a UUID is filled
// in.
void frmCancelacionMotivoV20::busca()
{
    const auto sinIcono = [this](const QString &t) {
        m_ctx.sink.show({{}, t, platform::Icon::None, platform::Buttons::Ok});
    };
    // Zero is the box's lowest value and stands for a folio not entered.
    if (TDBNFolioBuscar->value() == 0) {
        sinIcono(QStringLiteral(
            "Debe Ingresar Serie y Folio Interno del Documento al que desea Traerse su Folio Fiscal."));
        return;
    }
    const auto uuid = BuscaUUIDSustituto(m_ctx.db(), txtSerieBuscar->text(), TDBNFolioBuscar->value());
    if (!uuid) {
        m_ctx.sink.critical(QStringLiteral("TELORINR"), uuid.error().text());
        return;
    }
    if (!uuid->has_value()) {
        sinIcono(QStringLiteral(
            "Es posible que el Documento no Exista o que sea un Documento en Proceso de Cancelación."));
        txtUUIDSustituye->clear();
    } else if ((*uuid)->isEmpty()) {
        sinIcono(QStringLiteral("El Documento que Consultó, No cuenta con un Folio Fiscal. (UUID)"));
        txtUUIDSustituye->clear();
    } else {
        txtUUIDSustituye->setText(**uuid);
        // A substitute issued to another receiver is allowed, but the operator is told.
        const auto receptor =
            ReceptorDocumento(m_ctx.db(), m_doc.tabla, txtSerieBuscar->text(), TDBNFolioBuscar->value());
        // This check only warns and keeps the UUID. It stays silent when the receiver cannot be
        // read or found, or when the document to cancel has none; letter case makes no difference.
        if (receptor && receptor->has_value() && !m_doc.rfcReceptor.trimmed().isEmpty() &&
            (**receptor).compare(m_doc.rfcReceptor.trimmed(), Qt::CaseInsensitive) != 0)
            m_ctx.sink.warning(QStringLiteral("TELORINR"),
                               QStringLiteral("El Documento ") + txtSerieBuscar->text().trimmed() +
                                   QString::number(TDBNFolioBuscar->value()) +
                                   QStringLiteral(" es de otro receptor (") + **receptor +
                                   QStringLiteral("); el que se cancela es de ") +
                                   m_doc.rfcReceptor.trimmed() + QStringLiteral("."));
    }
}

// Colours the box and returns whether its text can stand. Blank passes, because motives 02 to 04
// have no substitute; `validaCancelacion` refuses a blank one for 01.
bool frmCancelacionMotivoV20::validaSustituto()
{
    const QString t = txtUUIDSustituye->text().trimmed();
    const bool bien = t.isEmpty() || EsUUID(t);
    pinta(txtUUIDSustituye, bien ? QColor(255, 255, 255) : QColor(255, 255, 128));
    return bien;
}

// Shows the message for the first problem it finds and returns false, so `envia` stops before
// anything is stored or sent.
bool frmCancelacionMotivoV20::validaCancelacion()
{
    const QString clave = ClaveMotivo(cmbMotivoCancelacion->currentText());
    if (clave.isEmpty()) {
        m_ctx.sink.warning({}, QStringLiteral("Seleccione un Tipo de Motivo para realizar la Cancelación."));
        return false;
    }
    // This case needs its own test, as `validaSustituto` accepts a blank box and would paint it
    // white.
    if (clave == u"01" && txtUUIDSustituye->text().trimmed().isEmpty()) {
        pinta(txtUUIDSustituye, QColor(255, 255, 128));
        m_ctx.sink.warning(
            {},
            QStringLiteral("Debe Ingresar un Folio Fiscal que va a Sustituir el Documento que Cancelara."));
        txtUUIDSustituye->setFocus();
        return false;
    }
    if (!validaSustituto()) {
        m_ctx.sink.show({{}, kPatronUUID, platform::Icon::None, platform::Buttons::Ok});
        return false;
    }
    return true;
}

// The request is stored before it is sent, so it is still there to load and send again if the
// sending fails. Each early return leaves the window open and emits nothing; once the PAC call has
// been made, the window closes whatever the result.
void frmCancelacionMotivoV20::envia()
{
    // Opened without a document (carga not called): there is nothing to record or send.
    if (m_doc.serie.trimmed().isEmpty() || m_doc.uuid.trimmed().isEmpty() || m_doc.tabla.isEmpty()) {
        m_ctx.sink.critical(QStringLiteral("TELORINR"),
                            QStringLiteral("No hay un documento timbrado que cancelar"));
        return;
    }
    if (!validaCancelacion())
        return;
    SolicitudCancelacion s;
    s.sucursal = txtSucursal->text();
    s.serie = txtSerie->text();
    s.folio = TDBFolio->value();
    s.rfcReceptor = m_doc.rfcReceptor;
    s.motivo = ClaveMotivo(cmbMotivoCancelacion->currentText());
    s.uuid = txtUUID->text();
    s.uuidSustituye = txtUUIDSustituye->text();
    // Taken from the document and not from the formatted text on screen.
    s.total = m_doc.total;
    // The flag says whether a request is already stored for this document.
    if (const auto g = GuardaSolicitudCancelacion(m_ctx.db(), s, m_partida != 0, m_ctx.UsuarioActual,
                                                  m_ctx.NombreEquipo);
        !g) {
        m_ctx.sink.critical(QStringLiteral("TELORINR"), g.error().text());
        return;
    }
    // The request is stored from here on. If a later step stops and the operator presses the
    // button again, the next save must be told so.
    m_partida = std::max(m_partida, 1);
    const auto carpeta = LeeRutaSerie(m_ctx.db(), m_doc.serie);
    if (!carpeta) {
        m_ctx.sink.critical(QStringLiteral("TELORINR"), carpeta.error().text());
        return;
    }
    // The request's file goes into the series' folder. When no folder is configured the path is
    // empty, and the cancellation is still called with it.
    const QString ruta = carpeta->has_value() && !(**carpeta).trimmed().isEmpty()
                             ? QDir((**carpeta).trimmed()).filePath(NombreSolicitud(m_doc.serie, m_doc.folio))
                             : QString();
    auto e = entorno();
    // The failure message below quotes this text, so one left by an earlier operation must not
    // remain.
    e.estado.MensajeErrorPAC.clear();
    const bool cancelado =
        pac::CancelaDocumento(e, {m_ctx.UsuarioActual, m_marca}, ruta, m_doc.serie, m_doc.folio, m_doc.tabla,
                              ClientesCancelacion(m_opciones, m_consulta));
    // A request the tax authority still has in process is not a failure: say so.
    const auto codigo = pac::LeeCodigoCancelacion(m_ctx.db(), m_doc.serie, m_doc.folio);
    // The code is read after the PAC call, so it reflects this attempt. Codes 211 and 214 give the
    // "in process" notice; if the code cannot be read, the result is reported as a failure.
    const bool enProceso = !cancelado && codigo && codigo->has_value() &&
                           ((**codigo).trimmed() == u"211" || (**codigo).trimmed() == u"214");
    if (cancelado)
        m_ctx.sink.info(QStringLiteral("Cancelación de ") + shell::NombreDocumento(m_doc.tabla),
                        QStringLiteral("Factura Electrónica Cancelada"));
    else if (enProceso)
        m_ctx.sink.info(
            QStringLiteral("Cancelación de ") + shell::NombreDocumento(m_doc.tabla),
            QStringLiteral("La Solicitud de Cancelación fue Aceptada y está en Proceso en el SAT"));
    else
        m_ctx.sink.critical(QStringLiteral("TELORINR"),
                            QStringLiteral("No se pudo Cancelar el Documento") +
                                (m_ctx.estadoPac.MensajeErrorPAC.trimmed().isEmpty()
                                     ? QString()
                                     : QStringLiteral(": ") + m_ctx.estadoPac.MensajeErrorPAC.trimmed()));
    // Emitted before the window closes and for all three results, since the document's status may
    // have changed in each.
    emit enviada();
    shell::ui::cierraForma(this);
}

} // namespace cancellation::ui
