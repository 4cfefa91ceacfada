/*
 * Captures the permit and the property's address in a single page and stages them under the form's
 * key. The constructor builds the boxes, carga fills them from an earlier staged capture, and
 * datos reads them back into one value. Guardar checks that value, stages it and closes only if
 * that worked. There is no list or other state besides the boxes themselves.
 */
#include "complements/ui/frmServParConstruccion.h"

#include "complements/Notarios.h"
#include "shell/Contexto.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace complements::ui {

frmServParConstruccion::frmServParConstruccion(shell::Contexto &ctx, QWidget *parent)
    : FormaComplemento(ctx, QStringLiteral("Servicios Parciales de Construcción"), parent)
{
    setObjectName(QStringLiteral("frmServParConstruccion"));
    auto *raiz = new QVBoxLayout(this);
    auto *generales = new QGroupBox(QStringLiteral("Datos Generales"), this);
    auto *g = new QFormLayout(generales);
    txtVersion = texto(g, "txtVersion", QStringLiteral("Versión:"));
    txtVersion->setText(QStringLiteral("1.0"));
    txtNumPerLicoAut =
        texto(g, "txtNumPerLicoAut", QStringLiteral("Num. de Permiso, Licencia o Autorización:"), 40);
    raiz->addWidget(generales);

    auto *inmueble = new QGroupBox(QStringLiteral("Datos del Inmueble"), this);
    auto *f = new QFormLayout(inmueble);
    txtImbDireccion = texto(f, "txtImbDireccion", QStringLiteral("Dirección:"), 150, true);
    TxtImbNumExt = texto(f, "TxtImbNumExt", QStringLiteral("Num. Ext.:"), 5, true);
    TxtImbNumInt = texto(f, "TxtImbNumInt", QStringLiteral("Num. Int.:"), 5, true);
    txtImbColonia = texto(f, "txtImbColonia", QStringLiteral("Colonia:"), 100, true);
    TxtImbLocalidad = texto(f, "TxtImbLocalidad", QStringLiteral("Localidad:"), 100, true);
    TxtImbRef = texto(f, "TxtImbRef", QStringLiteral("Refencia:"), 25, true);
    TxtImbMunicipio = texto(f, "TxtImbMunicipio", QStringLiteral("Municipio:"), 100, true);
    // Stays empty if the catalog cannot be read: the error is shown and the form is still built,
    // with no states to pick from.
    QStringList estados;
    if (auto e = descripciones(ctx.db(), CatalogoNotarios::Entidades))
        estados = *e;
    else
        avisa(e.error());
    TxtImbEstado = combo(f, "TxtImbEstado", QStringLiteral("Estado:"), estados, true);
    // No state is preselected, so the first entry of the catalog is not taken by accident.
    TxtImbEstado->setCurrentIndex(-1);
    TxtImbCodigoPostal = texto(f, "TxtImbCodigoPostal", QStringLiteral("Código Postal:"), 5);
    for (QLineEdit *e : {TxtImbNumExt, TxtImbNumInt, TxtImbCodigoPostal})
        e->setAlignment(Qt::AlignRight);
    TxtImbRef->setToolTip(QStringLiteral("CURP de Contribuyente"));
    raiz->addWidget(inmueble);

    auto *botones = new QHBoxLayout;
    connect(boton(botones, "cmdAlmacenar", QStringLiteral("Guardar")), &QPushButton::clicked, this,
            &frmServParConstruccion::cmdAlmacenar_Click);
    // Salir only closes; what is in the boxes is not staged.
    connect(boton(botones, "cmdSalir", QStringLiteral("&Salir")), &QPushButton::clicked, this,
            &QWidget::close);
    raiz->addLayout(botones);
}

// Fills DatosSPConstruccion by position, so the eleven values must keep the order of its fields:
// swapping two text boxes would still compile and would store one value as the other. The text is
// passed on untrimmed.
DatosSPConstruccion frmServParConstruccion::datos() const
{
    return {txtVersion->text(),          txtNumPerLicoAut->text(),  txtImbDireccion->text(),
            TxtImbNumExt->text(),        TxtImbNumInt->text(),      txtImbColonia->text(),
            TxtImbLocalidad->text(),     TxtImbRef->text(),         TxtImbMunicipio->text(),
            TxtImbEstado->currentText(), TxtImbCodigoPostal->text()};
}

// Reports a failed read, and leaves the form as the constructor built it when nothing is staged
// for m_enlace.clave. Otherwise each box, the version included, takes the staged value.
void frmServParConstruccion::carga()
{
    auto d = CargaTempSPConstruccion(m_ctx.db(), m_enlace.clave);
    if (!d) {
        avisa(d.error());
        return;
    }
    // Here the read succeeded but found nothing, which is normal for a first capture and gets no
    // message.
    if (!*d)
        return;
    txtVersion->setText((*d)->version);
    txtNumPerLicoAut->setText((*d)->numPerLicoAut);
    txtImbDireccion->setText((*d)->calle);
    TxtImbNumExt->setText((*d)->numExterior);
    TxtImbNumInt->setText((*d)->numInterior);
    txtImbColonia->setText((*d)->colonia);
    TxtImbLocalidad->setText((*d)->localidad);
    TxtImbRef->setText((*d)->referencia);
    TxtImbMunicipio->setText((*d)->municipio);
    TxtImbEstado->setCurrentText((*d)->estado);
    TxtImbCodigoPostal->setText((*d)->codigoPostal);
}

void frmServParConstruccion::cmdAlmacenar_Click()
{
    tomaCajas();
    const DatosSPConstruccion d = datos();
    // The stored value is the one just checked. cajasConEntrada is consulted only after
    // revisaSPConstruccion has raised no objection.
    if (!revisa(revisaSPConstruccion(m_ctx.db(), d)) || !cajasConEntrada())
        return;
    // The form closes only when informa returns true; otherwise it stays open with the data, ready
    // for another try.
    if (informa(GuardaTempSPConstruccion(m_ctx.db(), m_enlace.clave, d)))
        close();
}

} // namespace complements::ui
