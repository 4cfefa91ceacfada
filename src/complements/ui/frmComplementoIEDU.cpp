/*
 * Lets the user capture the education data of a document and keeps it staged under the key
 * m_enlace.clave. carga fills the boxes from what is staged; Aceptar gathers them through datos,
 * checks them and stages them again, closing only when both steps succeed. Cancelar empties the
 * staged rows and then has the owner drop the complement.
 */
#include "complements/ui/frmComplementoIEDU.h"

#include "shell/Contexto.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace complements::ui {

frmComplementoIEDU::frmComplementoIEDU(shell::Contexto &ctx, QWidget *parent)
    : FormaComplemento(ctx, QStringLiteral("Complemento Instituciones Educativas"), parent)
{
    setObjectName(QStringLiteral("frmComplementoIEDU"));
    auto *raiz = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    txtVersion = texto(f, "txtVersion", QStringLiteral("Versión:"));
    txtVersion->setText(QStringLiteral("1.0"));
    txtVersion->setReadOnly(true);
    txtNombreAlumno = texto(f, "txtNombreAlumno", QStringLiteral("Nombre del Alumno:"), 500, true);
    txtCURP = texto(f, "txtCURP", QStringLiteral("CURP:"), 18, true);
    cmbNivelEducativo =
        combo(f, "cmbNivelEducativo", QStringLiteral("Nivel Educativo:"), nivelesEducativos());
    txtAutRVOE = texto(f, "txtAutRVOE", QStringLiteral("Autorización RVOE:"), 100);
    txtRFCPago = texto(f, "txtRFCPago", QStringLiteral("RFC de Pago:"), 13, true);
    raiz->addLayout(f);
    auto *botones = new QHBoxLayout;
    connect(boton(botones, "cmdAceptar", QStringLiteral("Aceptar")), &QPushButton::clicked, this,
            &frmComplementoIEDU::cmdAceptar_Click);
    connect(boton(botones, "cmdCancelar", QStringLiteral("Cancelar")), &QPushButton::clicked, this,
            &frmComplementoIEDU::cmdCancelar_Click);
    raiz->addLayout(botones);
}

DatosIEDU frmComplementoIEDU::datos() const
{
    // Values are matched to the fields of DatosIEDU by position, so a new box has to go in at its
    // field's place.
    return {txtVersion->text(), txtNombreAlumno->text(), txtCURP->text(), cmbNivelEducativo->currentText(),
            txtAutRVOE->text(), txtRFCPago->text()};
}

void frmComplementoIEDU::carga()
{
    auto d = CargaTempIEDU(m_ctx.db(), m_enlace.clave);
    if (!d) {
        avisa(d.error());
        return;
    }
    // The read worked but nothing is staged for this key: the form stays as the constructor left
    // it.
    if (!*d)
        return;
    // The version is not restored, because its box is read-only and keeps the constructor's 1.0.
    txtNombreAlumno->setText((*d)->nombreAlumno);
    txtCURP->setText((*d)->curp);
    cmbNivelEducativo->setCurrentText((*d)->nivelEducativo);
    txtAutRVOE->setText((*d)->autRVOE);
    txtRFCPago->setText((*d)->rfcPago);
}

void frmComplementoIEDU::cmdAceptar_Click()
{
    const DatosIEDU d = datos();
    // Checked before saving, so rejected data is never staged and the form stays open for
    // correction.
    if (!revisa(revisaIEDU(m_ctx.db(), d)))
        return;
    if (informa(GuardaTempIEDU(m_ctx.db(), m_enlace.clave, d)))
        close();
}

void frmComplementoIEDU::cmdCancelar_Click()
{
    // A cancelled complement is not the document's: what it staged goes too.
    if (m_enlace.clave.valida() &&
        !informa(staging::reemplaza(m_ctx.db(), QStringLiteral("TEMP_REGIEDU"), m_enlace.clave, {})))
        return;
    // Optional callback, reached only once the staged rows are gone; a failed delete returns above
    // with the form still open.
    if (m_enlace.quitaComplemento)
        m_enlace.quitaComplemento();
    close();
}

} // namespace complements::ui
