/*
 * Edits the issuer's accounts at the PACs: a form for one account and a grid that lists them. The
 * grid reads the accounts with LeeCuentasPac and keeps them in m_filas, in the order it paints
 * them, so a selected row number finds its account again. Modifying creates the form, fills it
 * with EscribeCuenta and only then opens it. The form saves through GuardaCuentaPac, passing no
 * password at all when the box is empty, and closes only after a successful save.
 */
#include "pac/ui/frmUsuariosPacs.h"

#include "pac/ActualizaPacs.h"
#include "pac/Timbrado.h"
#include "shell/Contexto.h"
#include "shell/ErrorGeneral.h"
#include "shell/Permisos.h"
#include "shell/Titulos.h"
#include "shell/ui/FormHelpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pac::ui {

namespace {
using shell::kTituloTelorina;
}

frmUsuariosPacs::frmUsuariosPacs(shell::Contexto &ctx, int accion, QWidget *parent)
    : QWidget(parent), Accion(accion), m_ctx(ctx), m_entorno(ctx)
{
    setObjectName(QStringLiteral("frmUsuariosPacs"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    cmbPac = new QComboBox(this);
    cmbPac->setObjectName(QStringLiteral("cmbPac"));
    cmbPac->setEditable(true);
    cmbPac->addItems({kAteb, kDfacture, kProdigia});
    // The prompt is edit text, not an item, and needs the editable combo above. CmdGuardar_Click
    // recognises it in upper case, so both texts must change together. The current index does not
    // follow it: read the choice from currentText.
    cmbPac->setEditText(QStringLiteral("Seleccione Pac"));
    txtUserPac = new QLineEdit(this);
    txtUserPac->setObjectName(QStringLiteral("txtUserPac"));
    txtUserPac->setMaxLength(50);
    txtPasswordPac = new QLineEdit(this);
    txtPasswordPac->setObjectName(QStringLiteral("txtPasswordPac"));
    txtPasswordPac->setMaxLength(99);
    txtPasswordPac->setEchoMode(QLineEdit::Password);
    txtContrato = new QLineEdit(this);
    txtContrato->setObjectName(QStringLiteral("txtContrato"));
    txtContrato->setMaxLength(99);
    CmdGuardar = new QPushButton(QStringLiteral("&Guardar"), this);
    CmdGuardar->setObjectName(QStringLiteral("CmdGuardar"));
    cmdCancelar = new QPushButton(QStringLiteral("Salir"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Nombre Pac:"), cmbPac);
    campos->addRow(QStringLiteral("Usuario:"), txtUserPac);
    campos->addRow(QStringLiteral("Contraseña:"), txtPasswordPac);
    campos->addRow(QStringLiteral("Contrato:"), txtContrato);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdGuardar);
    botones->addWidget(cmdCancelar);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(campos);
    principal->addLayout(botones);
    setTabOrder(cmbPac, txtUserPac);
    setTabOrder(txtUserPac, txtPasswordPac);
    setTabOrder(txtPasswordPac, txtContrato);
    setTabOrder(txtContrato, CmdGuardar);
    setTabOrder(CmdGuardar, cmdCancelar);

    if (Accion == kModificar) {
        setWindowTitle(QStringLiteral("Modificando un Pac"));
        txtPasswordPac->setPlaceholderText(QStringLiteral("(sin cambio)"));
        // The PAC and the user come first in the tab order set above; in a change they stay as the
        // grid gave them.
        shell::ui::DeshabilitaControles(this, 0, 1);
    } else {
        setWindowTitle(QStringLiteral("Agregando un Pac"));
    }
    connect(CmdGuardar, &QPushButton::clicked, this, &frmUsuariosPacs::CmdGuardar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { cierraForma(this); });
}

// Leaves the password box empty on purpose: an empty box is what tells the save to keep the stored
// password.
void frmUsuariosPacs::EscribeCuenta(const CuentaPac &c)
{
    cmbPac->setEditText(c.pac);
    txtUserPac->setText(c.usuario);
    txtContrato->setText(c.contrato);
}

void frmUsuariosPacs::CmdGuardar_Click()
{
    // Trimmed and upper-cased before both the check and the save: "Seleccione Pac" becomes
    // "SELECCIONE PAC" for the comparison below.
    const QString pac = cmbPac->currentText().trimmed().toUpper();
    if (Accion == kAgregar && (pac.isEmpty() || pac == u"SELECCIONE PAC")) {
        m_ctx.sink.warning(QStringLiteral("VARNEL (Validando  el campo Pac)"),
                           QStringLiteral("El campo Pac es requerido"));
        cmbPac->setFocus();
        return;
    }
    // Not trimmed, unlike the PAC: spaces may belong to the password.
    const QString password = txtPasswordPac->text();
    auto e = m_entorno.entorno();
    // Only an administrator keeps the providers' accounts: the save reads his standing where it
    // writes, not at the window's opening.
    const auto s = GuardaCuentaPac(e, m_ctx.UsuarioActual, pac, txtUserPac->text(),
                                   password.isEmpty() ? std::nullopt : std::optional<QString>(password),
                                   txtContrato->text());
    // Cleared before the result is looked at, so it leaves the box on failure as well as on
    // success. After an error the other fields stay as typed, but a new password has to be typed
    // again.
    txtPasswordPac->clear();
    if (!s) {
        // A rejected value is shown as information; another kind of error, as critical. The window
        // stays open in both cases.
        if (s.error().kind == platform::ErrorKind::Validation)
            m_ctx.sink.info(kTituloTelorina, s.error().message);
        else
            m_ctx.sink.critical(kTituloTelorina, s.error().message);
        return;
    }
    m_ctx.sink.info(kTituloTelorina, shell::MensajeGuardado(Accion == kModificar ? shell::Guardado::Cambio
                                                                                 : shell::Guardado::Alta));
    cierraForma(this);
}

// The five headings set the column order that the rows and the widths in actualiza must follow.
frmGridUsuariosPac::frmGridUsuariosPac(shell::Contexto &ctx, QWidget *parent)
    : GridPac(ctx,
              {QStringLiteral("RFC"), QStringLiteral("Pac"), QStringLiteral("UsuarioPac"),
               QStringLiteral("PasswordPac"), QStringLiteral("Contrato")},
              parent),
      m_entorno(ctx)
{
    setObjectName(QStringLiteral("frmGridUsuariosPac"));
    setWindowTitle(QStringLiteral("Consulta Usuarios PAC"));
    cmdAgregar = new QPushButton(QStringLiteral("&Agregar"), this);
    cmdAgregar->setObjectName(QStringLiteral("cmdAgregar"));
    cmdModificar = new QPushButton(QStringLiteral("&Modificar"), this);
    cmdModificar->setObjectName(QStringLiteral("cmdModificar"));
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAgregar);
    botones->addWidget(cmdModificar);
    // Relies on GridPac's layout being a QVBoxLayout: static_cast does not check it.
    static_cast<QVBoxLayout *>(layout())->addLayout(botones);
    connect(cmdAgregar, &QPushButton::clicked, this, &frmGridUsuariosPac::cmdAgregar_Click);
    connect(cmdModificar, &QPushButton::clicked, this, &frmGridUsuariosPac::cmdModificar_Click);
    // Comes last because it reads the search controls of the base. Called from a constructor, it
    // runs this class's version, even for a derived class.
    actualiza();
}

// A failed read returns before touching m_filas or the view, so the two still match each other.
void frmGridUsuariosPac::actualiza()
{
    const auto filas = LeeCuentasPac(m_ctx.db(), cmbBuscar->currentText(), Text1->text());
    if (!filas) {
        m_ctx.sink.critical(QStringLiteral("TELORINA"), filas.error().message);
        return;
    }
    m_filas = *filas;
    auto e = m_entorno.entorno();
    QList<QStringList> vista;
    for (const auto &c : m_filas) {
        // Looked up only to know whether a password exists. A failed lookup paints an empty cell,
        // the same as having none, and does not stop the list.
        const auto password = PasswordCuentaPac(e, c.rfc, c.pac);
        vista << QStringList{c.rfc, c.pac, c.usuario,
                             password && !password->isEmpty() ? kPasswordOculto : QString(), c.contrato};
    }
    muestra(vista, {1500, 1500, 1500, 1800, 2200});
}

void frmGridUsuariosPac::cmdAgregar_Click()
{
    abreEdicion(new frmUsuariosPacs(m_ctx, frmUsuariosPacs::kAgregar));
}

void frmGridUsuariosPac::cmdModificar_Click()
{
    // The grid's row is used as an index into m_filas; outside its range there is nothing to
    // modify and no form is created.
    const int fila = filaActual();
    if (fila < 0 || fila >= m_filas.size())
        return;
    auto *forma = new frmUsuariosPacs(m_ctx, frmUsuariosPacs::kModificar);
    forma->EscribeCuenta(m_filas.at(fila));
    abreEdicion(forma);
}

} // namespace pac::ui
