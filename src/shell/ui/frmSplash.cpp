#include "shell/ui/frmSplash.h"

#include "companykey/Password.h"
#include "platform/ui/KeyFilter.h"
#include "shell/ErrorGeneral.h"
#include "shell/FiltrosTecla.h"
#include "shell/Permisos.h"
#include "shell/Restauracion.h"
#include "shell/Sesion.h"
#include "shell/ui/EtiquetaEnlace.h"
#include "shell/ui/FormHelpers.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace shell::ui {

namespace {
const QString kTitulo = QStringLiteral("TELORINA");
}

frmSplash::frmSplash(Contexto &ctx, QWidget *parent, Modo modo) : QDialog(parent), m_ctx(ctx), m_modo(modo)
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
    txtPassword->setMaxLength(companykey::kLargoPassword);
    txtPassword->setEchoMode(QLineEdit::Password);
    platform::ui::installKeyFilter(txtUserName, {&Mayusculas});
    platform::ui::installKeyFilter(txtPassword, {&Mayusculas});

    // Shown only when the password typed must be changed before the main window opens.
    lblCambio = new QLabel(this);
    lblCambio->setObjectName(QStringLiteral("lblCambio"));
    // Two lines of its own rather than word wrap: a wrapped label's height is not known when the
    // window grows to show it, and its second line came out cut.
    txtPasswordNuevo = new QLineEdit(this);
    txtPasswordNuevo->setObjectName(QStringLiteral("txtPasswordNuevo"));
    txtPasswordNuevo->setToolTip(QStringLiteral("Contraseña nueva"));
    txtPasswordConfirma = new QLineEdit(this);
    txtPasswordConfirma->setObjectName(QStringLiteral("txtPasswordConfirma"));
    txtPasswordConfirma->setToolTip(QStringLiteral("La contraseña nueva otra vez"));
    for (auto *caja : {txtPasswordNuevo, txtPasswordConfirma}) {
        caja->setMaxLength(companykey::kLargoPassword);
        caja->setEchoMode(QLineEdit::Password);
        platform::ui::installKeyFilter(caja, {&Mayusculas});
    }
    auto *lblNuevo = new QLabel(QStringLiteral("&Nueva:"), this);
    lblNuevo->setBuddy(txtPasswordNuevo);
    auto *lblConfirma = new QLabel(QStringLiteral("&Confirme:"), this);
    lblConfirma->setBuddy(txtPasswordConfirma);
    m_cambio = {lblCambio, lblNuevo, lblConfirma, txtPasswordNuevo, txtPasswordConfirma};
    for (auto *w : m_cambio)
        w->hide();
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
    rejilla->addWidget(lblCambio, 3, 0, 1, 2);
    rejilla->addWidget(lblNuevo, 4, 0);
    rejilla->addWidget(txtPasswordNuevo, 4, 1);
    rejilla->addWidget(lblConfirma, 5, 0);
    rejilla->addWidget(txtPasswordConfirma, 5, 1);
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
    if (m_modo == Modo::Administrador) {
        setWindowTitle(QStringLiteral("Inicio de sesión de un administrador"));
        edicion->setText(
            QStringLiteral("Un administrador trae a esta estación la llave de datos de la empresa"));
        edicion->setWordWrap(true);
        lblCancelar->setText(QStringLiteral("Cancelar"));
        lblCancelar->setToolTip(QStringLiteral("Volver sin iniciar sesión"));
    }
    setFixedWidth(360);
    // The first unknown login's comparison would otherwise make that hash too, and take longer.
    (void)QtConcurrent::run([] { (void)HashDeRelleno(); });
}

frmSplash::~frmSplash()
{
    // Closed while a check was under way: its answer is nobody's, and the worker holds nothing of
    // this form.
    if (m_enCurso)
        QGuiApplication::restoreOverrideCursor();
    else if (m_tecleado)
        companykey::BorraTexto(*m_tecleado);
}

bool frmSplash::ValidaUsuario()
{
    txtUserName->setText(txtUserName->text().trimmed());
    // Whatever happens below, no earlier operator's password is kept.
    m_solicitud.reset();
    lblLabels[3]->clear();
    if (!m_ctx.conectado())
        return true;
    // The wait at this workstation first (known by the identity its settings keep, made here the
    // first time); a login that must wait is not even looked up.
    auto solicitud = IniciaAcceso(m_ctx.db(), txtUserName->text(), AseguraIdentidadEstacion(m_ctx.settings));
    if (!solicitud) {
        MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Validate del Splash"), solicitud.error(),
                            m_ctx.ErrorInsercion);
        return true;
    }
    // An unknown or inactive login goes on to the password's check like any other, and is refused
    // in the same words as a wrong password: the answer tells no login apart.
    m_solicitud = std::move(*solicitud);
    return false;
}

void frmSplash::cmdAccept_Click()
{
    if (m_enCurso)
        return;
    if (m_cambiando) {
        cambiaPassword();
        return;
    }
    if (ValidaUsuario())
        return;
    // A login with too many wrong passwords in a row waits, whatever is typed now.
    if (m_solicitud->espera > 0) {
        txtPassword->clear();
        m_ctx.sink.show(
            {kTitulo, MensajeEspera(m_solicitud->espera), platform::Icon::None, platform::Buttons::Ok});
        return;
    }
    m_enCurso = true;
    txtUserName->setReadOnly(true);
    txtPassword->setReadOnly(true);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_tecleado = std::make_shared<QString>(companykey::CopiaPrivada(txtPassword->text()));
    txtPassword->clear();
    m_comprobacion.setFuture(QtConcurrent::run(
        [clave = m_tecleado, solicitud = *m_solicitud] { return ComparaPassword(solicitud, *clave); }));
    // While the worker hashes, this thread takes the company key's turn and reads what opening the
    // key needs. Nothing is written and nothing opened before the password is known good.
    if (m_ctx.secretos)
        m_turno.emplace(companykey::TomaTurnoLlaveEmpresa(m_ctx.db(), *m_ctx.secretos, txtUserName->text()));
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
    const QString login = txtUserName->text();
    // The count and the password's state, as every road that asks for a password answers them.
    const auto acceso = ConcluyeAcceso(m_ctx.db(), &m_ctx.settings, *m_solicitud, *m_tecleado, valido);
    if (!acceso || !acceso->valido) {
        terminaEspera();
        const bool vacio = m_tecleado->isEmpty();
        companykey::BorraTexto(*m_tecleado);
        QString texto = QStringLiteral("Escriba su contraseña: no puede quedar vacía.");
        if (!acceso)
            MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Validate del Splash"), acceso.error(),
                                m_ctx.ErrorInsercion);
        if (!vacio) {
            texto = QStringLiteral("¡Usuario o password inválido!\nInténtelo nuevamente");
            if (acceso && acceso->espera > 0)
                texto += QStringLiteral("\n\n") + MensajeEspera(acceso->espera);
        }
        m_ctx.sink.show({kTitulo, texto, platform::Icon::None, platform::Buttons::Ok});
        txtPassword->setFocus(Qt::OtherFocusReason);
        emit comprobacionTerminada();
        return;
    }
    lblLabels[3]->setText(acceso->operador->nombre);
    if (m_modo == Modo::Administrador) {
        Permisos permisos;
        if (auto s = CargaPermisos(m_ctx.db(), login, permisos); !s || permisos.valor(Permiso::p_todo) != 1) {
            terminaEspera();
            companykey::BorraTexto(*m_tecleado);
            m_ctx.sink.show({kTitulo,
                             QStringLiteral("Solo un administrador puede traer a esta estación la llave de "
                                            "datos de la empresa."),
                             platform::Icon::None, platform::Buttons::Ok});
            txtUserName->setFocus(Qt::OtherFocusReason);
            emit comprobacionTerminada();
            return;
        }
    }
    if (acceso->porCambiar) {
        // Nothing of the company key is touched with a password everybody knows.
        terminaEspera();
        pideCambio();
        emit comprobacionTerminada();
        return;
    }
    std::optional<platform::Result<companykey::LlaveAbierta>> llave;
    if (m_turno)
        llave.emplace(*m_turno
                          ? companykey::AbreLlaveEmpresa(std::move(**m_turno), m_ctx.db(), *m_ctx.secretos,
                                                         login, *m_tecleado, confirmaLlaveNueva())
                          : platform::Result<companykey::LlaveAbierta>(m_turno->error()));
    terminaEspera();
    entra(std::move(llave));
    emit comprobacionTerminada();
}

companykey::ConfirmaLlaveNueva frmSplash::confirmaLlaveNueva()
{
    // The administrator is told what was found and answers; the first key is made over values
    // already kept only on his yes.
    return [this](const QString &pregunta) {
        return m_ctx.sink.show({kTitulo, pregunta, platform::Icon::Warning, platform::Buttons::YesNo}) ==
               platform::Answer::Yes;
    };
}

void frmSplash::pideCambio()
{
    m_cambiando = true;
    txtUserName->setEnabled(false);
    txtPassword->setEnabled(false);
    lblCambio->setText(
        QStringLiteral("Debe elegir una contraseña nueva antes de continuar:\nescríbala dos veces."));
    for (auto *w : m_cambio)
        w->show();
    txtPasswordNuevo->setFocus(Qt::OtherFocusReason);
    m_ctx.sink.show(
        {kTitulo,
         QStringLiteral("Su contraseña es la inicial o está vacía.\nElija una nueva para continuar."),
         platform::Icon::Information, platform::Buttons::Ok});
}

void frmSplash::cambiaPassword()
{
    QString nuevo = companykey::CopiaPrivada(txtPasswordNuevo->text());
    QString confirma = companykey::CopiaPrivada(txtPasswordConfirma->text());
    txtPasswordNuevo->clear();
    txtPasswordConfirma->clear();
    QString problema;
    if (nuevo.isEmpty())
        problema = QStringLiteral("La contraseña nueva no puede quedar vacía.");
    else if (nuevo.compare(confirma, Qt::CaseInsensitive) != 0)
        problema = QStringLiteral("La confirmación no coincide con la contraseña nueva.");
    else if (PasswordPorCambiar(nuevo, m_ctx.settings))
        problema = QStringLiteral("Elija una contraseña distinta de la inicial.");
    companykey::BorraTexto(confirma);
    if (!problema.isEmpty()) {
        companykey::BorraTexto(nuevo);
        m_ctx.sink.show({kTitulo, problema, platform::Icon::None, platform::Buttons::Ok});
        txtPasswordNuevo->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString login = txtUserName->text();
    Permisos permisos;
    if (auto s = CargaPermisos(m_ctx.db(), login, permisos); !s) {
        companykey::BorraTexto(nuevo);
        MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Validate del Splash"), s.error(),
                            m_ctx.ErrorInsercion);
        return;
    }
    const bool administrador = permisos.valor(Permiso::p_todo) == 1;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // A key the database has already is opened first with the old password (from this
    // workstation's copy or the operator's wrapped row), so the change wraps it again instead of
    // losing it.
    if (m_ctx.secretos)
        if (const auto hay = companykey::HayLlaveEmpresa(m_ctx.db()); hay && *hay)
            (void)companykey::AbreLlaveEmpresa(m_ctx.db(), *m_ctx.secretos, login, *m_tecleado);
    const auto guardado = GuardaPassword(m_ctx.db(), m_ctx.secretos, login, nuevo, administrador);
    QGuiApplication::restoreOverrideCursor();
    if (!guardado) {
        companykey::BorraTexto(nuevo);
        MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Validate del Splash"), guardado.error(),
                            m_ctx.ErrorInsercion);
        return;
    }
    companykey::BorraTexto(*m_tecleado);
    *m_tecleado = std::move(nuevo);
    m_cambiando = false;
    for (auto *w : m_cambio)
        w->hide();
    txtUserName->setEnabled(true);
    txtPassword->setEnabled(true);
    std::optional<platform::Result<companykey::LlaveAbierta>> llave;
    if (m_ctx.secretos)
        llave.emplace(companykey::AbreLlaveEmpresa(m_ctx.db(), *m_ctx.secretos, login, *m_tecleado,
                                                   confirmaLlaveNueva()));
    entra(std::move(llave));
}

void frmSplash::entra(std::optional<platform::Result<companykey::LlaveAbierta>> llave)
{
    companykey::BorraTexto(*m_tecleado);
    if (m_modo == Modo::Administrador) {
        // Here for the key alone: without it the form stays, for another administrator or to leave.
        if (!llave || !*llave || !(*llave)->abierta) {
            const QString texto = !llave
                                      ? QStringLiteral("Esta estación de trabajo no puede guardar la llave "
                                                       "de datos de la empresa.")
                                  : !*llave ? llave->error().text()
                                            : (*llave)->aviso;
            m_ctx.sink.show({kTitulo, texto, platform::Icon::Critical, platform::Buttons::Ok});
            txtPassword->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!(*llave)->aviso.isEmpty())
            m_ctx.sink.show({kTitulo, (*llave)->aviso, platform::Icon::Information, platform::Buttons::Ok});
        m_solicitud.reset();
        accept();
        return;
    }
    if (llave && !*llave)
        m_ctx.sink.show({kTitulo, llave->error().text(), platform::Icon::Critical, platform::Buttons::Ok});
    else if (llave && !(*llave)->aviso.isEmpty())
        m_ctx.sink.show({kTitulo, (*llave)->aviso, platform::Icon::Information, platform::Buttons::Ok});
    m_ctx.UsuarioActual = txtUserName->text();
    if (m_ctx.conectado())
        NombraOperador(m_ctx.db(), m_ctx.UsuarioActual);
    m_solicitud.reset();
    if (alEntrar)
        alEntrar();
    accept();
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
