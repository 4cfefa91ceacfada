/*
 * Edits one stored record of notary data that belongs to no particular document, so it loads in
 * the constructor and does not use m_enlace. Aceptar checks and saves the boxes, then announces
 * the saved values through guardado; Cancelar just closes.
 */
#include "complements/ui/frmDatosNotario.h"

#include "platform/ui/KeyFilter.h"
#include "shell/Contexto.h"
#include "shell/FiltrosTecla.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace complements::ui {

frmDatosNotario::frmDatosNotario(shell::Contexto &ctx, QWidget *parent)
    : FormaComplemento(ctx, QStringLiteral("Datos del Notario"), parent)
{
    setObjectName(QStringLiteral("frmDatosNotario"));
    auto *raiz = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    txtCURP = texto(f, "txtCURP", QStringLiteral("CURP:"), 50, true);
    txtNumNotaria = texto(f, "txtNumNotaria", QStringLiteral("Num. Notaria:"), 9);
    platform::ui::installKeyFilter(txtNumNotaria, {shell::SoloDigitos});
    QStringList entidades;
    // A failed catalogue read is reported and leaves the list of states empty, but the form still
    // opens.
    if (auto e = descripciones(ctx.db(), CatalogoNotarios::Entidades))
        entidades = *e;
    else
        avisa(e.error());
    txtEntidadFederativa =
        combo(f, "txtEntidadFederativa", QStringLiteral("Entidad Federativa:"), entidades, true);
    txtAdscripcion = texto(f, "txtAdscripcion", QStringLiteral("Adscripción:"), 300);
    raiz->addLayout(f);
    auto *botones = new QHBoxLayout;
    connect(boton(botones, "cmdAceptar", QStringLiteral("Aceptar")), &QPushButton::clicked, this,
            &frmDatosNotario::cmdAceptar_Click);
    connect(boton(botones, "cmdCancelar", QStringLiteral("Cancelar")), &QPushButton::clicked, this,
            &QWidget::close);
    raiz->addLayout(botones);

    // Runs after the combo has its list, since the stored state is selected in it by text.
    if (auto d = CargaNotarioDefault(ctx.db())) {
        txtCURP->setText(d->curp);
        txtNumNotaria->setText(d->numNotaria);
        txtEntidadFederativa->setCurrentText(d->entidadFederativa);
        txtAdscripcion->setText(d->adscripcion);
    } else {
        avisa(d.error());
    }
}

void frmDatosNotario::cmdAceptar_Click()
{
    tomaCajas();
    const DatosNotario d{txtCURP->text(), txtNumNotaria->text(), txtEntidadFederativa->currentText(),
                         txtAdscripcion->text()};
    // cajasConEntrada is consulted only when revisa has passed; a refusal from either one leaves
    // the form open with nothing saved.
    if (!revisa(revisaDatosNotario(m_ctx.db(), d)) || !cajasConEntrada())
        return;
    if (!informa(GuardaDatosNotario(m_ctx.db(), d)))
        return;
    // Emitted only after a successful save, so listeners receive the same values that were handed
    // to it.
    emit guardado(d);
    close();
}

} // namespace complements::ui
