/*
 * Shows the pending update and carries out the user's choice: run the verified updater, open the
 * download address in the browser, or postpone. VerificaActualizacionAlIniciar is the entry point
 * at start: it launches the background downloads, runs the check and opens the dialog only for a
 * pending update. Its result tells the caller whether to go on, and with the dialog shown that
 * depends on Pospuesto alone, which only the postpone button sets.
 */
#include "updater/ui/FrmActualizacion.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace updater::ui {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// Copies the address and texts it needs out of `estado` and keeps no reference to it, but `ctx` is
// kept for the button handlers and must outlive the dialog.
FrmActualizacion::FrmActualizacion(shell::Contexto &ctx, const EstadoActualizacion &estado, QString carpeta,
                                   QByteArray clave, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_carpeta(std::move(carpeta)), m_clave(std::move(clave)),
      m_url(estado.URLActualizacion)
{
    setObjectName(QStringLiteral("FrmActualizacion"));
    const QString titulo = QStringLiteral("TELORINA");
    setWindowTitle(titulo + QStringLiteral(" - Actualización disponible"));
    setModal(true);

    LblMensaje = new QLabel(this);
    LblMensaje->setObjectName(QStringLiteral("LblMensaje"));
    LblMensaje->setWordWrap(true);
    Label1 = new QLabel(
        QStringLiteral("En caso de presentar problemas con la actualización, puede realizar la descarga "
                       "manualmente, copiando y pegando en su navegador la siguiente URL, y copiando el "
                       "ejecutable descargado a la carpeta del sistema."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: gray"));
    txtURL = new QLineEdit(m_url, this);
    txtURL->setObjectName(QStringLiteral("txtURL"));
    txtURL->setReadOnly(true);
    cmdDescargar = new QPushButton(QStringLiteral("Descargar Actualización"), this);
    cmdDescargar->setObjectName(QStringLiteral("cmdDescargar"));
    CmdPosponer = new QPushButton(QStringLiteral("Más tarde"), this);
    CmdPosponer->setObjectName(QStringLiteral("CmdPosponer"));

    const QString detalles = QStringLiteral(".") + kCrLf + kCrLf +
                             QStringLiteral("Detalles de la Actualización: ") + kCrLf +
                             estado.DescripcionActualizacion + kCrLf + kCrLf;
    // At 0 no postponements are left, so the button is hidden and the text says the update is
    // required. From 1 to 5 the user may still choose.
    if (estado.ActualizacionDisponible <= 0) {
        LblMensaje->setText(QStringLiteral("Hay una actualización disponible para su sistema ") + titulo +
                            detalles +
                            QStringLiteral("Es necesario instalar la actualización para poder continuar."));
        CmdPosponer->setVisible(false);
    } else {
        LblMensaje->setText(QStringLiteral("Se ha encontrado una actualización disponible para su sistema ") +
                            titulo + detalles + QStringLiteral("¿Desea actualizar ahora?"));
    }

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdDescargar);
    botones->addWidget(CmdPosponer);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblMensaje);
    layout->addWidget(Label1);
    layout->addWidget(txtURL);
    layout->addLayout(botones);
    resize(424, 358);

    // startDetached lets the updater go on running after this program ends. Both actions are held
    // in members that can be replaced, so cmdDescargar_Click tests that they are set before
    // calling them.
    iniciaPrograma = [](const QString &programa) { return QProcess::startDetached(programa, {}); };
    abreUrl = [](const QString &url) { QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)); };
    connect(cmdDescargar, &QPushButton::clicked, this, &FrmActualizacion::cmdDescargar_Click);
    connect(CmdPosponer, &QPushButton::clicked, this, &FrmActualizacion::CmdPosponer_Click);
}

void FrmActualizacion::cmdDescargar_Click()
{
    const QString programa = QDir(m_carpeta).filePath(QString::fromLatin1(kActualizador));
    // Checked again right before it runs: the file may have changed since it was fetched.
    if (VerificaArchivoFirmado(programa, m_clave).ok() && iniciaPrograma && iniciaPrograma(programa)) {
        // Pospuesto stays false, so the start is told not to go on while the updater works.
        reject();
        return;
    }
    // Reached when the updater is missing, does not verify or does not start; the same question
    // covers the three cases.
    const auto respuesta = m_ctx.sink.show(
        {QStringLiteral("Mensaje"),
         QStringLiteral("No se ha encontrado el gestor de Actualizaciones Automáticas en la ubicación: ") +
             kCrLf + QDir::toNativeSeparators(programa) + QStringLiteral(" ") + kCrLf +
             QStringLiteral("¿Desea realizar la descarga y actualización manualmente?"),
         platform::Icon::None, platform::Buttons::YesNo});
    const QUrl url(m_url, QUrl::StrictMode);
    // The address comes from the service's answer: only a secure web address is opened.
    const bool web = url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
    if (respuesta == platform::Answer::Yes && web && abreUrl)
        abreUrl(m_url);
    // Closes whatever the answer was, and even if the address was not opened; Pospuesto remains
    // false.
    reject();
}

void FrmActualizacion::CmdPosponer_Click()
{
    // A failed write is only logged: the user still gets in, and the stored counter keeps its
    // value.
    if (auto s = PosponActualizacion(m_ctx.db()); !s)
        qWarning("Más tarde: %s", qUtf8Printable(s.error().text()));
    Pospuesto = true;
    accept();
}

// True means the start may go on: there is no connection, nothing is pending, or the user
// postponed. False means the dialog was closed in some other way, including with Escape.
bool VerificaActualizacionAlIniciar(shell::Contexto &ctx)
{
    if (!ctx.conectado())
        return true;
    const auto config = LeeConfigActualizacion(ctx.settings);
    const QString carpeta = CarpetaActualizaciones();
    const QByteArray clave = ClavePublicaActualizaciones();
    // Never deleted: a transfer may finish during the sign-in or later, and one still running
    // when the program ends is dropped rather than waited for.
    auto *descarga = new DescargaUpdater(config, carpeta, clave);
    // The lambda holds `ctx` by reference, so the context must live as long as a transfer can
    // still report. A release that is not newer arrives as correct and shows no message.
    QObject::connect(descarga, &DescargaUpdater::terminada, descarga,
                     [&ctx](const QString &, bool correcta, const QString &error) {
                         if (correcta)
                             return;
                         qWarning("Hubo Errores al Descargar Updater: %s", qUtf8Printable(error));
                         ctx.sink.show({QStringLiteral("TELORINA"),
                                        QStringLiteral("Hubo Errores al Descargar Updater"),
                                        platform::Icon::None, platform::Buttons::Ok});
                     });
    // Started before the check so that the files can arrive while the query and the dialog take
    // their time. Their results are queued, so they are delivered only once an event loop runs,
    // such as the one in exec().
    descarga->inicia();
    EstadoActualizacion estado;
    // Any outcome but Pendiente lets the start go on, even Fallo: a check that could not be
    // completed does not lock the user out.
    if (VerificaActualizacion(ctx.db(), config, VersionEnEjecucion(), ctx.sink, estado) !=
        Verificacion::Pendiente)
        return true;
    FrmActualizacion dialogo(ctx, estado, carpeta, clave);
    dialogo.exec();
    return dialogo.Pospuesto;
}

} // namespace updater::ui
