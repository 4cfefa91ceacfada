/*
 * Edits one operator in one of three modes: add, modify or delete. configura() sets the mode and
 * login, and Form_Load, run at the first show or by a later configura(), resets the boxes and
 * fills them from the database. The accept button reloads the operator's rights, gathers the boxes
 * into an Operador and hands it to guardaOperador with the session. The check boxes and the flags
 * share one index throughout, that of permisosUsuario(). Two further buttons renew the company key
 * and lift a login's wait, without saving the operator shown.
 */
#include "setup/ui/FrmUsuarios.h"

#include "companykey/LlaveEmpresa.h"
#include "companykey/Password.h"
#include "shell/ErrorGeneral.h"
#include "shell/Permisos.h"
#include "shell/Sesion.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace setup::ui {

namespace {

// What a renewal of the company key means for the other workstations.
const QString kLlaveRenovadaAqui =
    QStringLiteral("Se renovó la llave de datos de la empresa. Las demás estaciones de trabajo "
                   "necesitan que un administrador inicie sesión en ellas una vez.");

// Captions of the boxes outside the catalog grid, by flag index.
const char *leyenda(std::size_t i)
{
    // Flags 0 to 11 and 15 to 26 fall to the empty default because the row and column titles of
    // the catalog grid already name them. A new flag outside that grid needs a case here, or its
    // box appears without a caption.
    switch (i) {
    case 12: return "Genera Documentos";
    case 13: return "Visualizar Documentos";
    case 14: return "Regenerar Documentos";
    case 27: return "Visualizar PDF Documentos";
    case 28: return "Duplicado XML";
    case 29: return "Envíar Documentos";
    case 30: return "Cancelar Documentos";
    case 31: return "Consultas Status SAT";
    case 33: return "Importar Catalogos SAT";
    case 34: return "Respaldo";
    case 35: return "Generación de Reporte";
    case 36: return "Restaurar Base de Datos";
    default: return "";
    }
}

} // namespace

FrmUsuarios::FrmUsuarios(shell::Contexto &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmUsuarios"));
    setWindowTitle(QStringLiteral("Usuarios"));

    TxtLogin = new QLineEdit(this);
    TxtLogin->setObjectName(QStringLiteral("TxtLogin"));
    TxtLogin->setMaxLength(20);
    TxtContra = new QLineEdit(this);
    TxtContra->setObjectName(QStringLiteral("TxtContra"));
    TxtContra->setEchoMode(QLineEdit::Password);
    // The same limit that the companykey library defines for a password, so a longer one cannot be
    // typed here and then be cut or refused further on.
    TxtContra->setMaxLength(companykey::kLargoPassword);
    TxtNombre = new QLineEdit(this);
    TxtNombre->setObjectName(QStringLiteral("TxtNombre"));
    TxtNombre->setMaxLength(200);
    chkPactivado = new QCheckBox(QStringLiteral("Activado?"), this);
    chkPactivado->setObjectName(QStringLiteral("chkPactivado"));
    chkPTodos = new QCheckBox(QStringLiteral("Todos los permisos"), this);
    chkPTodos->setObjectName(QStringLiteral("chkPTodos"));

    // The list decides which boxes exist. An entry without a control name leaves a null pointer at
    // its index, so loops over `permisos` must test each pointer, while the layout code below may
    // use only indexes that do have a control.
    const auto &lista = permisosUsuario();
    for (std::size_t i = 0; i < lista.size(); ++i) {
        if (!lista[i].control)
            continue;
        permisos[i] = new QCheckBox(QString::fromUtf8(leyenda(i)), this);
        permisos[i]->setObjectName(QString::fromLatin1(lista[i].control));
    }

    auto *datos = new QGridLayout;
    datos->addWidget(new QLabel(QStringLiteral("Login:"), this), 0, 0);
    datos->addWidget(TxtLogin, 0, 1);
    datos->addWidget(new QLabel(QStringLiteral("Contraseña:"), this), 1, 0);
    datos->addWidget(TxtContra, 1, 1);
    datos->addWidget(new QLabel(QStringLiteral("Nombre:"), this), 2, 0);
    datos->addWidget(TxtNombre, 2, 1);
    datos->addWidget(chkPactivado, 2, 2);

    auto *catalogos = new QGridLayout;
    catalogos->addWidget(new QLabel(QStringLiteral("C A T A L O G O S"), this), 0, 0, 1, 5);
    const char *columnas[] = {"Agregar", "Modificar", "Eliminar", "Visualizar"};
    for (int c = 0; c < 4; ++c)
        catalogos->addWidget(new QLabel(QString::fromLatin1(columnas[c]), this), 1, c + 1);
    // Each row gives the index of its first flag; the next three follow in the order of the
    // columns. For "Clientes", which starts at 15, the column "Eliminar" (c = 2) takes flag 17 and
    // is placed in grid column 3. Reordering the flags or the column titles would put boxes under
    // the wrong caption.
    const std::pair<const char *, std::size_t> filas[] = {{"Contribuyente", 0},    {"Sucursales", 4},
                                                          {"CSD Certificados", 8}, {"Clientes", 15},
                                                          {"Articulos", 19},       {"Usuarios", 23}};
    int fila = 2;
    for (const auto &[titulo, primero] : filas) {
        catalogos->addWidget(new QLabel(QString::fromLatin1(titulo), this), fila, 0);
        for (std::size_t c = 0; c < 4; ++c)
            catalogos->addWidget(permisos[primero + c], fila, int(c) + 1);
        ++fila;
    }

    auto *documentos = new QGridLayout;
    documentos->addWidget(new QLabel(QStringLiteral("D O C U M E N T O S"), this), 0, 0, 1, 2);
    // Flag indexes in the order they appear from top to bottom, starting at grid row 1: flag 29,
    // at position 2 on the left, lands in row 3. The loop bounds 5 and 3 must match the lengths of
    // the arrays.
    const std::size_t izquierda[] = {27, 28, 29, 30, 31};
    const std::size_t derecha[] = {12, 13, 14};
    for (int i = 0; i < 5; ++i)
        documentos->addWidget(permisos[izquierda[i]], i + 1, 0);
    for (int i = 0; i < 3; ++i)
        documentos->addWidget(permisos[derecha[i]], i + 1, 1);
    documentos->addWidget(permisos[33], 6, 0);
    documentos->addWidget(permisos[35], 6, 1);
    documentos->addWidget(chkPTodos, 6, 2);
    documentos->addWidget(permisos[34], 7, 0);
    documentos->addWidget(permisos[36], 7, 1);

    auto *marco = new QGroupBox(QStringLiteral("Permisos:"), this);
    auto *marcoLayout = new QVBoxLayout(marco);
    marcoLayout->addLayout(catalogos);
    marcoLayout->addLayout(documentos);

    // The password of the administrator at the keyboard: the company key is renewed with it when
    // an administrator is removed or demoted, or on request.
    TxtContraAdministrador = new QLineEdit(this);
    TxtContraAdministrador->setObjectName(QStringLiteral("TxtContraAdministrador"));
    TxtContraAdministrador->setEchoMode(QLineEdit::Password);
    cmdRenovarLlave = new QPushButton(QStringLiteral("&Renovar llave de la empresa"), this);
    cmdRenovarLlave->setObjectName(QStringLiteral("cmdRenovarLlave"));
    cmdQuitarEspera = new QPushButton(QStringLiteral("Quitar &espera de acceso"), this);
    cmdQuitarEspera->setObjectName(QStringLiteral("cmdQuitarEspera"));
    cmdQuitarEspera->setToolTip(
        QStringLiteral("Permite al usuario volver a intentar su contraseña sin esperar"));
    auto *llave = new QHBoxLayout;
    llave->addWidget(new QLabel(QStringLiteral("Su contraseña de administrador:"), this));
    llave->addWidget(TxtContraAdministrador);
    llave->addWidget(cmdRenovarLlave);

    cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdSalir = new QPushButton(QStringLiteral("&Salir"), this);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    auto *botones = new QHBoxLayout;
    botones->addWidget(cmdQuitarEspera);
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdSalir);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(datos);
    layout->addWidget(marco);
    layout->addLayout(llave);
    layout->addLayout(botones);

    connect(cmdAceptar, &QPushButton::clicked, this, &FrmUsuarios::cmdAceptar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &FrmUsuarios::cmdSalir_Click);
    connect(cmdRenovarLlave, &QPushButton::clicked, this, &FrmUsuarios::cmdRenovarLlave_Click);
    connect(cmdQuitarEspera, &QPushButton::clicked, this, &FrmUsuarios::cmdQuitarEspera_Click);
}

// Before the first show this only stores the two values, and showEvent loads the form later. Once
// loaded, the form is set up again at once, and anything typed but not saved is dropped.
void FrmUsuarios::configura(int accion, const QString &usuario)
{
    Accion = accion;
    USUARIO = usuario;
    if (m_cargado)
        Form_Load();
}

void FrmUsuarios::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Show events can come again, for instance after the form was hidden. Only the first one
    // loads, so text already typed survives the later ones.
    if (!m_cargado)
        Form_Load();
}

void FrmUsuarios::cierra()
{
    shell::ui::cierraForma(this);
}

void FrmUsuarios::recargaPermisos()
{
    // When the operator's own row is gone the flags read as none; the form goes on.
    (void)shell::CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario);
}

void FrmUsuarios::Form_Load()
{
    // Set before anything is read, so a load that fails still counts as done and is not repeated
    // by the next show event. From now on configura() is what loads the form again.
    m_cargado = true;
    recargaPermisos();
    // A form set up again starts from its initial state.
    limpiarcampo();
    // Cleared even when MostrarDatos follows, because that method returns early on a failed read
    // or a missing login. Without the reset, the boxes would still show the flags of the operator
    // edited before.
    chkPactivado->setChecked(false);
    chkPTodos->setChecked(false);
    for (auto *c : permisos)
        if (c)
            c->setChecked(false);
    // Undoes the lock of mode 2, as the same form may go from modifying one operator to adding
    // another.
    TxtLogin->setEnabled(true);
    switch (Accion) {
    case 1: setWindowTitle(QStringLiteral("Agregando Usuario")); break;
    case 2:
        // The login identifies the row being changed, so it cannot be edited in this mode. It is
        // still read back from the box when saving, as a disabled box keeps its text.
        TxtLogin->setEnabled(false);
        MostrarDatos();
        setWindowTitle(QStringLiteral("Modificando Usuario"));
        break;
    case 3:
        MostrarDatos();
        setWindowTitle(QStringLiteral("Eliminando Usuario"));
        break;
    default: break;
    }
}

void FrmUsuarios::limpiarcampo()
{
    TxtLogin->clear();
    TxtContra->clear();
    TxtNombre->clear();
}

void FrmUsuarios::MostrarDatos()
{
    // The result has two layers: an error means that the read failed, an empty optional that no
    // operator has this login. Both must be ruled out before the double dereference below.
    const auto leido = leeOperador(m_ctx.db(), USUARIO);
    if (!leido) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("MostrarDatos"), leido.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    if (!leido->has_value()) {
        m_ctx.sink.warning(QStringLiteral("TELORIN"), QStringLiteral("No existe el Usuario ") + USUARIO);
        return;
    }
    const Operador &o = **leido;
    TxtLogin->setText(o.login);
    TxtNombre->setText(o.nombre);
    // The stored password is a hash and is never shown: an empty box keeps it.
    TxtContra->clear();
    chkPactivado->setChecked(o.activado);
    chkPTodos->setChecked(o.todo);
    for (std::size_t i = 0; i < permisos.size(); ++i)
        if (permisos[i])
            permisos[i]->setChecked(o.permisos[i]);
}

Operador FrmUsuarios::leeCampos() const
{
    Operador o;
    o.login = TxtLogin->text();
    // The password leaves the box as a copy of its own, which cmdAceptar_Click wipes once the save
    // has returned.
    o.password = companykey::CopiaPrivada(TxtContra->text());
    o.nombre = TxtNombre->text();
    o.activado = chkPactivado->isChecked();
    o.todo = chkPTodos->isChecked();
    // A flag without a box has nothing to read and goes out as false. The pointer test comes first
    // and keeps the null entry from being dereferenced.
    for (std::size_t i = 0; i < permisos.size(); ++i)
        o.permisos[i] = permisos[i] && permisos[i]->isChecked();
    return o;
}

void FrmUsuarios::cmdAceptar_Click()
{
    // `Accion` is a public field and can hold any number. Outside 1 to 3 nothing is done, which
    // also keeps the cast to AccionUsuario below within the three modes handled here.
    if (Accion < 1 || Accion > 3)
        return;
    // The flags of the moment decide, not those of the opening; a removed or deactivated operator
    // is told so (a missing flag, by the save itself).
    recargaPermisos();
    const auto flag = Accion == 1   ? shell::Permiso::p_agregar_usuarios
                      : Accion == 2 ? shell::Permiso::p_modificar_usuarios
                                    : shell::Permiso::p_eliminar_usuarios;
    if (const auto v = shell::CompruebaPermiso(m_ctx.db(), m_ctx.UsuarioActual, flag);
        !v && v.error().code != QLatin1String(shell::kSinPermiso)) {
        m_ctx.sink.info(QStringLiteral("TELORINA"), v.error().message);
        return;
    }
    // The session holds the flags by value, so it has to be built after recargaPermisos(); one
    // made earlier would carry the old rights into the save.
    const SesionUsuario sesion{m_ctx.UsuarioActual, m_ctx.NombreEquipo, m_ctx.PermisosUsuario, m_ctx.secretos,
                               &m_ctx.settings};
    // The box is emptied before the save, whatever its outcome, so the administrator's password
    // has to be typed again for another attempt.
    QString confirmacion = companykey::CopiaPrivada(TxtContraAdministrador->text());
    TxtContraAdministrador->clear();
    Operador campos = leeCampos();
    // Removing or demoting an administrator renews the key: told as the renewal's button tells it.
    const auto llaveAntes = companykey::IdentificadorLlaveEmpresa(m_ctx.db());
    const auto hecho =
        guardaOperador(m_ctx.db(), m_ctx.sink, sesion, AccionUsuario(Accion), campos, confirmacion);
    // Both passwords are wiped before the result is looked at, so the error, the declined save and
    // the success all pass through here. Nothing after this point may use them.
    companykey::BorraTexto(confirmacion);
    companykey::BorraTexto(campos.password);
    if (!hecho) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("cmdAceptar"), hecho.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    // False without an error means that the save did not take place. The form stays open with its
    // contents, and no message is added here.
    if (!*hecho)
        return;
    // The operator may have just changed their own row, so the shared flags are brought up to date
    // before the form closes.
    recargaPermisos();
    const auto llaveDespues = companykey::IdentificadorLlaveEmpresa(m_ctx.db());
    // A renewal is reported only when both identifiers could be read and the earlier one was not
    // empty. Going from "A" to "B" counts; going from empty to "A" is a first key, which replaces
    // none, and does not.
    const bool renovada =
        llaveAntes && llaveDespues && !llaveAntes->isEmpty() && *llaveAntes != *llaveDespues;
    m_ctx.sink.info(QStringLiteral("TELORIN"),
                    QStringLiteral(" Se han realizado los cambios en la base de datos") +
                        (renovada ? QStringLiteral(".\n") + kLlaveRenovadaAqui : QString()));
    cierra();
}

void FrmUsuarios::cmdRenovarLlave_Click()
{
    recargaPermisos();
    QString confirmacion = companykey::CopiaPrivada(TxtContraAdministrador->text());
    TxtContraAdministrador->clear();
    // Unlike the save, which asks for the flag of its mode, the renewal asks for p_todo. It is
    // checked on the flags just reloaded, before the password is tried.
    if (!shell::Permitido(m_ctx.PermisosUsuario, shell::Permiso::p_todo)) {
        m_ctx.sink.info(QStringLiteral("TELORINA"), shell::MensajeSinPermiso(m_ctx.UsuarioActual));
        return;
    }
    // The renewal needs both the typed password and the workstation's store. A missing store ends
    // here with the same request for the password, and the dereference of `secretos` below relies
    // on this test.
    if (confirmacion.isEmpty() || m_ctx.secretos == nullptr) {
        m_ctx.sink.info(
            QStringLiteral("TELORINA"),
            QStringLiteral("Escriba su contraseña de administrador para renovar la llave de datos "
                           "de la empresa."));
        return;
    }
    // Checked as every road checks a password, before the renewal checks it against its own row.
    if (auto autorizado = shell::AutorizaAdministrador(
            m_ctx.db(), &m_ctx.settings, m_ctx.NombreEquipo, m_ctx.UsuarioActual, confirmacion,
            QStringLiteral("La contraseña del administrador no es correcta; no se renovó la llave de datos "
                           "de la empresa."));
        !autorizado) {
        companykey::BorraTexto(confirmacion);
        // A Validation error, such as a wrong password, is shown as a plain warning with its own
        // text. Other kinds, such as a database failure, go to the general error report with the
        // name of this action.
        if (autorizado.error().kind == platform::ErrorKind::Validation)
            m_ctx.sink.warning(QStringLiteral("TELORINA"), autorizado.error().message);
        else
            shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("cmdRenovarLlave"), autorizado.error(),
                                       m_ctx.ErrorInsercion);
        return;
    }
    // The turn has to exist before the renewal, which takes it as an argument. Being a named
    // local, it lasts until the method returns; a temporary would end with its own statement.
    const companykey::TurnoRenovacion turno(m_ctx.db());
    const auto s = companykey::RenuevaLlaveEmpresa(turno, m_ctx.db(), *m_ctx.secretos, m_ctx.UsuarioActual,
                                                   confirmacion);
    companykey::BorraTexto(confirmacion);
    if (!s) {
        m_ctx.sink.warning(QStringLiteral("TELORINA"), s.error().message);
        return;
    }
    m_ctx.sink.info(QStringLiteral("TELORINA"), kLlaveRenovadaAqui);
}

void FrmUsuarios::cmdQuitarEspera_Click()
{
    recargaPermisos();
    const SesionUsuario sesion{m_ctx.UsuarioActual, m_ctx.NombreEquipo, m_ctx.PermisosUsuario, m_ctx.secretos,
                               &m_ctx.settings};
    // The login is taken from the box and not from `USUARIO`, so in add mode the wait of any login
    // typed there can be lifted.
    const auto hecho = quitaEsperaAcceso(m_ctx.db(), m_ctx.sink, sesion, TxtLogin->text());
    if (!hecho) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("cmdQuitarEspera"), hecho.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    // Three outcomes are told apart: an error was reported above, false ends without a message
    // from here, and true confirms the change. The login is trimmed only for the message;
    // quitaEsperaAcceso gets it as typed.
    if (*hecho)
        m_ctx.sink.info(QStringLiteral("TELORIN"),
                        QStringLiteral("El usuario ") + TxtLogin->text().trimmed() +
                            QStringLiteral(" puede volver a intentar su contraseña."));
}

void FrmUsuarios::cmdSalir_Click()
{
    // Leaving without saving also refreshes the shared flags, so the rest of the program sees
    // rights that changed while the form was open.
    recargaPermisos();
    cierra();
}

} // namespace setup::ui
