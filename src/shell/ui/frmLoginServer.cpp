/*
 * Collects the server connection, a name and an RFC, then tries to connect with them. Buttons and
 * link labels share the same two handlers: cmdOK_Click checks the RFC, fills the context and calls
 * ConectaBDContribuyente, while cmdCancel_Click gives up. Both end by hiding the dialog without
 * setting a QDialog result, so a caller has to read OK, not the value exec() returns.
 */
#include "shell/ui/frmLoginServer.h"

#include "platform/ui/KeyFilter.h"
#include "shell/Conexion.h"
#include "shell/FiltrosTecla.h"
#include "shell/TextoUtil.h"
#include "shell/ui/EtiquetaEnlace.h"
#include "shell/ui/MarcoConexion.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell::ui {

frmLoginServer::frmLoginServer(Contexto &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmLoginServer"));
    setWindowTitle(QStringLiteral("Configuración del Servidor"));
    marco = new MarcoConexion(this);
    marco->setTitle(QString());
    marco->txtDatabase->setText(QStringLiteral("VEDUDADIR"));
    txtanombrede = new QLineEdit(this);
    txtanombrede->setObjectName(QStringLiteral("txtanombrede"));
    txtRFC = new QLineEdit(this);
    txtRFC->setObjectName(QStringLiteral("txtRFC"));
    // A person's RFC has 13 characters and a company's 12, so this limit admits both.
    txtRFC->setMaxLength(13);
    for (QLineEdit *e : {txtanombrede, txtRFC, marco->txtServerName})
        platform::ui::installKeyFilter(e, {&Mayusculas});

    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("Registrado a nombre de:"), txtanombrede);
    forma->addRow(QStringLiteral("RFC:"), txtRFC);

    cmdOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(QStringLiteral("Aceptar los datos"));
    // Enter accepts from the text boxes. As cmdCancel is not autoDefault, Enter accepts even while
    // the focus is on that button; Space still presses it.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Salir"));
    cmdCancel->setAutoDefault(false);
    lblAceptar = new EtiquetaEnlace(QStringLiteral("Aceptar"), this);
    lblAceptar->setObjectName(QStringLiteral("lblAceptar"));
    lblCancelar = new EtiquetaEnlace(QStringLiteral("Cancelar"), this);
    lblCancelar->setObjectName(QStringLiteral("lblCancelar"));
    auto *botones = new QHBoxLayout;
    botones->addWidget(lblAceptar);
    botones->addWidget(lblCancelar);
    botones->addStretch();
    botones->addWidget(cmdOK);
    botones->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(marco);
    layout->addLayout(forma);
    layout->addLayout(botones);

    connect(cmdOK, &QPushButton::clicked, this, &frmLoginServer::cmdOK_Click);
    connect(lblAceptar, &EtiquetaEnlace::clicked, this, &frmLoginServer::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLoginServer::cmdCancel_Click);
    connect(lblCancelar, &EtiquetaEnlace::clicked, this, &frmLoginServer::cmdCancel_Click);
}

void frmLoginServer::showEvent(QShowEvent *event)
{
    // The connection frame is created first and so comes first in the tab order; the focus is
    // moved to the name each time the dialog is shown.
    QDialog::showEvent(event);
    txtanombrede->setFocus(Qt::OtherFocusReason);
}

void frmLoginServer::cmdOK_Click()
{
    // ValidaRFC answers true when the RFC must be refused. The dialog then stays open with what
    // was typed, and neither the context nor OK is touched.
    if (ValidaRFC(txtRFC->text())) {
        m_ctx.sink.show({QStringLiteral("VARNEL"), QStringLiteral("Su RFC no tiene una configuración valida"),
                         platform::Icon::Information, platform::Buttons::Ok});
        return;
    }
    auto conexion = marco->conexion();
    if (conexion.database.isEmpty()) {
        // Without a database the server's own maintenance database is reached, as before.
        conexion.database = QStringLiteral("postgres");
    } else {
        // The name and RFC go into the context only when a database was named; with the box empty,
        // the context keeps the values it had. They are set before the connection is tried, and a
        // failure does not put the old ones back here.
        m_ctx.NombreContribuyente = txtanombrede->text().toUpper().trimmed();
        m_ctx.RFCContribuyente = txtRFC->text().toUpper().trimmed();
    }
    // A failed connection is only logged here and the dialog still closes; the caller learns of it
    // through OK being false.
    const auto r = ConectaBDContribuyente(m_ctx, conexion);
    if (!r)
        qWarning("Configuración del Servidor: %s", qUtf8Printable(r.error().text()));
    OK = r.ok();
    hide();
}

void frmLoginServer::cmdCancel_Click()
{
    OK = false;
    hide();
}

void frmLoginServer::reject()
{
    // Esc and the window's close button reach QDialog through reject(), so sending it here makes
    // them clear OK just as Cancelar does.
    cmdCancel_Click();
}

} // namespace shell::ui
