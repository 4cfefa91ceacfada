#include "shell/ui/frmSplash.h"

#include "platform/ui/KeyFilter.h"
#include "shell/ErrorGeneral.h"
#include "shell/FiltrosTecla.h"
#include "shell/Sesion.h"
#include "shell/ui/EtiquetaEnlace.h"
#include "shell/ui/FormHelpers.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace shell::ui {

namespace {
const QString kTitulo = QStringLiteral("TELORINA");
}

frmSplash::frmSplash(Contexto &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(kTitulo);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);
    setAutoFillBackground(true);

    // IniciarProyecto: the product of this edition; the label then shows the program's title.
    m_ctx.IdProducto = kTitulo;
    lblProductName = new QLabel(QStringLiteral("Recibo de Arrendamiento"), this);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    lblProductName->setText(kTitulo);
    QFont grande(QStringLiteral("Arial"));
    grande.setPointSizeF(21.75);
    grande.setBold(true);
    lblProductName->setFont(grande);
    lblProductName->setAlignment(Qt::AlignCenter);
    auto *edicion = new QLabel(QStringLiteral("Recibo de Arrendamiento"), this);
    edicion->setAlignment(Qt::AlignCenter);

    const char *textos[] = {"&Usuario:", "&Password:", "Nombre:", ""};
    for (int i = 0; i < 4; ++i) {
        lblLabels[i] = new QLabel(QString::fromUtf8(textos[i]), this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
    }
    QFont negrita = lblLabels[3]->font();
    negrita.setBold(true);
    lblLabels[3]->setFont(negrita);
    lblLabels[3]->setToolTip(QStringLiteral("Nombre del usuario"));

    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtUserName->setToolTip(QStringLiteral("Nombre de usuario"));
    txtUserName->setMaxLength(15);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setToolTip(QStringLiteral("Contraseña del usuario"));
    txtPassword->setMaxLength(15);
    txtPassword->setEchoMode(QLineEdit::Password);
    platform::ui::installKeyFilter(txtUserName, {&Mayusculas});
    platform::ui::installKeyFilter(txtPassword, {&Mayusculas});
    lblLabels[0]->setBuddy(txtUserName);
    lblLabels[1]->setBuddy(txtPassword);

    lblAceptar = new EtiquetaEnlace(QStringLiteral("Iniciar"), this);
    lblAceptar->setObjectName(QStringLiteral("lblAceptar"));
    lblAceptar->setToolTip(QStringLiteral("Conectarse al Sistema"));
    lblCancelar = new EtiquetaEnlace(QStringLiteral("Salir"), this);
    lblCancelar->setObjectName(QStringLiteral("lblCancelar"));
    lblCancelar->setToolTip(QStringLiteral("Salir del Sistema"));

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(lblLabels[0], 0, 0);
    rejilla->addWidget(txtUserName, 0, 1);
    rejilla->addWidget(lblLabels[2], 1, 0);
    rejilla->addWidget(lblLabels[3], 1, 1);
    rejilla->addWidget(lblLabels[1], 2, 0);
    rejilla->addWidget(txtPassword, 2, 1);
    auto *enlaces = new QHBoxLayout;
    enlaces->addStretch();
    enlaces->addWidget(lblAceptar);
    enlaces->addSpacing(30);
    enlaces->addWidget(lblCancelar);
    enlaces->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblProductName);
    layout->addWidget(edicion);
    layout->addSpacing(12);
    layout->addLayout(rejilla);
    layout->addSpacing(12);
    layout->addLayout(enlaces);

    // Enter and Esc act through these two buttons, kept out of sight.
    cmdAccept = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    cmdAccept->setToolTip(QStringLiteral("Aceptar los datos"));
    cmdAccept->setDefault(true);
    cmdAccept->setFocusPolicy(Qt::NoFocus);
    cmdCancel = new QPushButton(QStringLiteral("Salir"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Salir"));
    cmdCancel->setAutoDefault(false);
    cmdCancel->setFocusPolicy(Qt::NoFocus);
    cmdAccept->move(-1000, -1000);
    cmdCancel->move(-1000, -1000);

    connect(lblAceptar, &EtiquetaEnlace::clicked, this, &frmSplash::cmdAccept_Click);
    connect(cmdAccept, &QPushButton::clicked, this, &frmSplash::cmdAccept_Click);
    connect(lblCancelar, &EtiquetaEnlace::clicked, this, &frmSplash::lblCancelar_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSplash::lblCancelar_Click);
    connect(&m_comprobacion, &QFutureWatcher<bool>::finished, this,
            [this] { alComprobar(m_comprobacion.result()); });
    txtUserName->installEventFilter(this);
    setFixedWidth(360);
}

frmSplash::~frmSplash()
{
    // Closed while a check was under way: its answer is nobody's, and the worker holds nothing of
    // this form.
    if (m_enCurso)
        QGuiApplication::restoreOverrideCursor();
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtUserName && event->type() == QEvent::FocusOut) {
        const auto razon = static_cast<QFocusEvent *>(event)->reason();
        if (razon == Qt::TabFocusReason || razon == Qt::BacktabFocusReason || razon == Qt::MouseFocusReason)
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && !m_enCurso)
                    ValidaUsuario();
            });
    }
    return QDialog::eventFilter(watched, event);
}

bool frmSplash::ValidaUsuario()
{
    txtUserName->setText(txtUserName->text().trimmed());
    // Whatever happens below, no earlier operator's password is kept.
    m_passwordGuardado.clear();
    lblLabels[3]->clear();
    if (!m_ctx.conectado())
        return true;
    const auto operador = shell::ValidaUsuario(m_ctx.db(), txtUserName->text());
    if (!operador) {
        MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Validate del Splash"), operador.error(),
                            m_ctx.ErrorInsercion);
        return true;
    }
    if (!operador->has_value()) {
        m_ctx.sink.show({kTitulo,
                         QStringLiteral("¡No existe el Usuario! o Esta Inactivo\nInténtelo nuevamente"),
                         platform::Icon::None, platform::Buttons::Ok});
        txtUserName->selectAll();
        pintaFondo(txtUserName, kAmarilloRequerido);
        txtUserName->setFocus(Qt::OtherFocusReason);
        return true;
    }
    m_passwordGuardado = (*operador)->password;
    pintaFondo(txtUserName, Qt::white);
    lblLabels[3]->setText((*operador)->nombre);
    return false;
}

void frmSplash::cmdAccept_Click()
{
    if (m_enCurso || ValidaUsuario())
        return;
    m_enCurso = true;
    txtUserName->setReadOnly(true);
    txtPassword->setReadOnly(true);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_comprobacion.setFuture(
        QtConcurrent::run(&shell::PasswordValido, txtPassword->text(), m_passwordGuardado));
    // While the worker hashes, this thread takes the company key's turn and reads what opening the
    // key needs. Nothing is written and nothing opened before the password is known good.
    if (m_ctx.secretos)
        m_turno.emplace(TomaTurnoLlaveEmpresa(m_ctx.db(), *m_ctx.secretos, txtUserName->text()));
}

void frmSplash::terminaEspera()
{
    m_turno.reset();
    txtUserName->setReadOnly(false);
    txtPassword->setReadOnly(false);
    QGuiApplication::restoreOverrideCursor();
    m_enCurso = false;
}

void frmSplash::alComprobar(bool valido)
{
    if (!valido) {
        terminaEspera();
        m_ctx.sink.show({kTitulo, QStringLiteral("¡Password inválido!\nInténtelo nuevamente"),
                         platform::Icon::None, platform::Buttons::Ok});
        txtPassword->selectAll();
        txtPassword->setFocus(Qt::OtherFocusReason);
        emit comprobacionTerminada();
        return;
    }
    std::optional<platform::Result<LlaveAbierta>> llave;
    if (m_turno)
        llave.emplace(*m_turno ? AbreLlaveEmpresa(std::move(**m_turno), m_ctx.db(), *m_ctx.secretos,
                                                  txtUserName->text(), txtPassword->text())
                               : platform::Result<LlaveAbierta>(m_turno->error()));
    terminaEspera();
    if (llave && !*llave)
        m_ctx.sink.show({kTitulo, llave->error().text(), platform::Icon::Critical, platform::Buttons::Ok});
    else if (llave && !(*llave)->aviso.isEmpty())
        m_ctx.sink.show({kTitulo, (*llave)->aviso, platform::Icon::Information, platform::Buttons::Ok});
    m_ctx.UsuarioActual = txtUserName->text();
    m_passwordGuardado.clear();
    if (alEntrar)
        alEntrar();
    accept();
    emit comprobacionTerminada();
}

void frmSplash::lblCancelar_Click()
{
    // Leaving while the password is checked would leave its answer to nobody: Esc waits for it.
    if (m_enCurso)
        return;
    QDialog::reject();
}

void frmSplash::reject()
{
    lblCancelar_Click();
}

} // namespace shell::ui
