/*
 * Captures the electoral data of a document: a few single values plus a list of entities, staged
 * together under m_enlace.clave. The list lives in m_entidades, and the grid is only a picture of
 * it that muestra redraws after each change. Aceptar checks and stages everything at once, while
 * Cancelar clears the staged rows and has the owner drop the complement.
 */
#include "complements/ui/frmComplementoINE.h"

#include "platform/ui/KeyFilter.h"
#include "shell/Contexto.h"
#include "shell/FiltrosTecla.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace complements::ui {

frmComplementoINE::frmComplementoINE(shell::Contexto &ctx, QWidget *parent)
    : FormaComplemento(ctx, QStringLiteral("Complemento INE"), parent)
{
    setObjectName(QStringLiteral("frmComplementoINE"));
    setMinimumWidth(560);
    auto *raiz = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    cmbTipoProceso = combo(f, "cmbTipoProceso", QStringLiteral("Tipo de Proceso:"), tiposProcesoINE());
    cmbTipoComite = combo(f, "cmbTipoComite", QStringLiteral("Tipo de Comité:"), tiposComiteINE());
    txtIdContabilidad = texto(f, "txtIdContabilidad", QStringLiteral("Id Contabilidad:"), 6);
    raiz->addLayout(f);

    auto *entidad = new QGroupBox(QStringLiteral("Entidades"), this);
    auto *e = new QFormLayout(entidad);
    cmbClaveEntidad = combo(e, "cmbClaveEntidad", QStringLiteral("Clave Entidad:"), entidadesINE());
    cmbAmbito = combo(e, "cmbAmbito", QStringLiteral("Ámbito:"), ambitosINE());
    txtIdContabilidadEntidad = texto(e, "txtIdContabilidadEntidad", QStringLiteral("Id Contabilidad:"), 6);
    // Both ids take the same digits-only key filter; they are still kept as text, so leading zeros
    // survive.
    for (QLineEdit *x : {txtIdContabilidad, txtIdContabilidadEntidad})
        platform::ui::installKeyFilter(x, {shell::SoloDigitos});
    auto *b = new QHBoxLayout;
    connect(boton(b, "cmdAgregar", QStringLiteral("Agregar")), &QPushButton::clicked, this,
            &frmComplementoINE::cmdAgregar_Click);
    connect(boton(b, "cmdEliminar", QStringLiteral("Eliminar")), &QPushButton::clicked, this,
            &frmComplementoINE::cmdEliminar_Click);
    e->addRow(b);
    grdEntidades = new GridLista(
        "grdEntidades",
        {QStringLiteral("Entidad"), QStringLiteral("Ámbito"), QStringLiteral("Id Contabilidad")}, entidad);
    e->addRow(grdEntidades);
    raiz->addWidget(entidad);

    auto *botones = new QHBoxLayout;
    connect(boton(botones, "cmdAceptar", QStringLiteral("Aceptar")), &QPushButton::clicked, this,
            &frmComplementoINE::cmdAceptar_Click);
    connect(boton(botones, "cmdCancelar", QStringLiteral("Cancelar")), &QPushButton::clicked, this,
            &frmComplementoINE::cmdCancelar_Click);
    raiz->addLayout(botones);
}

// The single values come from the boxes but the entities come from m_entidades, so an entity that
// was typed and not yet added with Agregar is left out of the result.
DatosINE frmComplementoINE::datos() const
{
    return {cmbTipoProceso->currentText(), cmbTipoComite->currentText(), txtIdContabilidad->text().trimmed(),
            m_entidades};
}

void frmComplementoINE::carga()
{
    auto d = CargaTempINE(m_ctx.db(), m_enlace.clave);
    if (!d) {
        avisa(d.error());
        return;
    }
    if (!*d)
        return;
    cmbTipoProceso->setCurrentText((*d)->tipoProceso);
    cmbTipoComite->setCurrentText((*d)->tipoComite);
    txtIdContabilidad->setText((*d)->idContabilidad);
    // Replaces the list instead of extending it, so loading again does not duplicate entities.
    m_entidades = (*d)->entidades;
    muestra();
}

void frmComplementoINE::cmdAgregar_Click()
{
    // Nothing is judged here; revisaINE receives the whole list on Aceptar.
    m_entidades.append({cmbClaveEntidad->currentText(), cmbAmbito->currentText(),
                        txtIdContabilidadEntidad->text().trimmed()});
    // Only the id is cleared: the entity and scope stay chosen for the next addition.
    txtIdContabilidadEntidad->clear();
    muestra();
}

void frmComplementoINE::cmdEliminar_Click()
{
    const int r = grdEntidades->seleccionado();
    // The grid row serves as the list index because muestra adds rows in list order. With three
    // entities, rows 0 to 2 are removed, while -1 or 3 leaves the list alone.
    if (r >= 0 && r < m_entidades.size())
        m_entidades.removeAt(r);
    muestra();
}

void frmComplementoINE::cmdAceptar_Click()
{
    const DatosINE d = datos();
    if (!revisa(revisaINE(d)))
        return;
    if (informa(GuardaTempINE(m_ctx.db(), m_enlace.clave, d)))
        close();
}

void frmComplementoINE::cmdCancelar_Click()
{
    // A cancelled complement is not the document's: what it staged goes too.
    if (m_enlace.clave.valida() &&
        !informa(staging::reemplaza(m_ctx.db(), QStringLiteral("TEMP_REGINE"), m_enlace.clave, {})))
        return;
    // Comes after the delete, so the owner is not told to drop a complement whose rows are still
    // staged.
    if (m_enlace.quitaComplemento)
        m_enlace.quitaComplemento();
    close();
}

void frmComplementoINE::muestra()
{
    // Rebuilt whole rather than patched, which keeps rows and list indexes aligned for
    // cmdEliminar_Click.
    grdEntidades->vacia();
    for (const EntidadINE &e : m_entidades)
        grdEntidades->pon(-1, {e.claveEntidad, e.ambito, e.idContabilidad});
}

} // namespace complements::ui
