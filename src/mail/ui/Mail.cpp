/*
 * Builds a small window with hidden input boxes, fills them from its public members and sends the
 * mail by itself. The first showing runs Form_Load and queues Enviar_Click, which reads the boxes
 * back through datos, passes them through servidorMail and mensajeMail to m_enviador, and writes
 * each step to Estado. The members have to be set before the window is shown, because that showing
 * is when they are copied.
 */
#include "mail/ui/Mail.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mail::ui {

// The sink is held by reference and has to outlive the window.
Mail::Mail(platform::MessageSink &sink, QWidget *parent, Enviador enviador)
    : QWidget(parent), m_sink(sink), m_enviador(std::move(enviador))
{
    setObjectName(QStringLiteral("Mail"));
    setWindowTitle(QStringLiteral("Enviar Mails"));
    auto *lay = new QVBoxLayout(this);
    auto *aviso = new QLabel(QStringLiteral("Enviando correo..."), this);
    aviso->setAlignment(Qt::AlignCenter);
    QFont negrita = aviso->font();
    negrita.setBold(true);
    aviso->setFont(negrita);
    lay->addWidget(aviso);

    // The fields stay out of sight, as the window has always had them; the operator sees only the
    // state of the sending.
    auto *campos = new QWidget(this);
    campos->setObjectName(QStringLiteral("campos"));
    auto *f = new QFormLayout(campos);
    // Each box belongs to campos, which deletes it, and its object name lets findChild reach it.
    const auto caja = [&](const char *nombre, const char *etiqueta) {
        auto *e = new QLineEdit(campos);
        e->setObjectName(QString::fromLatin1(nombre));
        f->addRow(QString::fromLatin1(etiqueta), e);
        return e;
    };
    Servidor = caja("Servidor", "Servidor :");
    Servidor->setToolTip(QStringLiteral("Aqui va un servidor que permita enviar mails"));
    Nombre = caja("Nombre", "Nombre :");
    MiMail = caja("MiMail", "e-mail :");
    ParaMail = caja("ParaMail", "Para :");
    CCMail = caja("CCMail", "CC :");
    Titulo = caja("Titulo", "Asunto :");
    Archivo = caja("Archivo", "Archivo :");
    Archivo->setEnabled(false);
    Eliminar = new QPushButton(QStringLiteral("X"), campos);
    Eliminar->setObjectName(QStringLiteral("Eliminar"));
    Eliminar->setToolTip(QStringLiteral("Para eliminar el archivo adjunto"));
    Eliminar->setEnabled(false);
    Agregar = new QPushButton(QStringLiteral(".."), campos);
    Agregar->setObjectName(QStringLiteral("Agregar"));
    Agregar->setToolTip(QStringLiteral("Para agregar un archivo"));
    f->addRow(Eliminar, Agregar);
    Mensaje = new QPlainTextEdit(campos);
    Mensaje->setObjectName(QStringLiteral("Mensaje"));
    f->addRow(QString(), Mensaje);
    Recibidos = new QPlainTextEdit(campos);
    Recibidos->setObjectName(QStringLiteral("Recibidos"));
    Recibidos->setReadOnly(true);
    f->addRow(QStringLiteral("Datos recibidos del Servidor"), Recibidos);
    Enviar = new QPushButton(QStringLiteral("&Enviar"), campos);
    Enviar->setObjectName(QStringLiteral("Enviar"));
    Cerrar = new QPushButton(QStringLiteral("&Cerrar"), campos);
    Cerrar->setObjectName(QStringLiteral("Cerrar"));
    f->addRow(Enviar, Cerrar);
    // A child hidden explicitly stays hidden when its parent is shown, so the boxes hold their
    // text unseen.
    campos->hide();
    lay->addWidget(campos);

    auto *fila = new QHBoxLayout;
    fila->addWidget(new QLabel(QStringLiteral("Estado :"), this));
    Estado = new QLabel(QStringLiteral("Cerrado"), this);
    Estado->setObjectName(QStringLiteral("Estado"));
    fila->addWidget(Estado, 1);
    lay->addLayout(fila);

    connect(Enviar, &QPushButton::clicked, this, &Mail::Enviar_Click);
    connect(Cerrar, &QPushButton::clicked, this, &QWidget::close);
    connect(Eliminar, &QPushButton::clicked, this, &Mail::Eliminar_Click);
    resize(218, 82);
}

// Nombre and CCMail are left alone, so an untouched CCMail means no copy. Emptying Archivo also
// removes an earlier kSinArchivo, so the files are attached again.
void Mail::Form_Load()
{
    Servidor->setText(VServer);
    MiMail->setText(VFrom);
    ParaMail->setText(VAddress);
    Titulo->setText(VSubject);
    Mensaje->setPlainText(VMensaje);
    Archivo->clear();
}

void Mail::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A window gets a show event each time it is shown again; without this flag, hiding and
    // reshowing it would send the mail twice.
    if (m_cargada)
        return;
    m_cargada = true;
    Form_Load();
    // The zero timer lets the show event finish before the sending blocks the thread. With this as
    // context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { Enviar_Click(); });
}

// Writes the marker that mensajeMail looks for; the two file paths stay in their members.
void Mail::Eliminar_Click()
{
    Archivo->setText(kSinArchivo);
    Eliminar->setEnabled(false);
}

// The texts come from the boxes, so edits there count, but the file paths come straight from the
// members.
DatosMail Mail::datos() const
{
    DatosMail d;
    d.Servidor = Servidor->text();
    d.Nombre = Nombre->text();
    d.MiMail = MiMail->text();
    d.ParaMail = ParaMail->text();
    d.CCMail = CCMail->text();
    d.Titulo = Titulo->text();
    d.Archivo = Archivo->text();
    d.Mensaje = Mensaje->toPlainText();
    d.VArchivoPDF = VArchivoPDF;
    d.VArchivoXML = VArchivoXML;
    return d;
}

bool Mail::Enviar_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Recibidos->clear();
    // One snapshot feeds both the server and the message.
    const DatosMail d = datos();
    const auto st = m_enviador(servidorMail(d), mensajeMail(d), [this](platform::mail::Step paso) {
        Estado->setText(estadoMail(paso));
        Recibidos->appendPlainText(platform::mail::stepName(paso));
        // The sender blocks this thread, so the label repaints only if events are processed here.
        // User input is held back, which keeps a click from starting a second sending or closing
        // the window midway.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Done before the outcome is examined, so both paths leave the label reset and the failure box
    // does not appear under the wait cursor. Override cursors stack, so each one set needs its
    // restore.
    Estado->setText(QStringLiteral("Cerrado"));
    QApplication::restoreOverrideCursor();
    // Set on every attempt, so enviado() answers for the latest one.
    m_enviado = st.ok();
    if (!st) {
        Recibidos->appendPlainText(st.error().message);
        m_sink.show(avisoFallaMail(st.error()));
        return false;
    }
    close();
    return true;
}

} // namespace mail::ui
