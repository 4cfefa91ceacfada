#include "pac/ui/frmPacs.h"

#include "shell/Contexto.h"
#include "shell/ErrorGeneral.h"
#include "shell/ui/FormHelpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pac::ui {

namespace {

const QString kTitulo = QStringLiteral("TELORINA");

QLineEdit *caja(QWidget *padre, const char *nombre)
{
    auto *c = new QLineEdit(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMinimumWidth(420);
    return c;
}

QSpinBox *numero(QWidget *padre, const char *nombre)
{
    auto *n = new QSpinBox(padre);
    n->setObjectName(QString::fromLatin1(nombre));
    n->setRange(0, 999999999);
    n->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return n;
}

} // namespace

frmPacs::frmPacs(shell::Contexto &ctx, int accion, QWidget *parent)
    : QWidget(parent), Accion(accion), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmPacs"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TDBNID = numero(this, "TDBNID");
    TDBNPartida = numero(this, "TDBNPartida");
    TDBNPrincipal = numero(this, "TDBNPrincipal");
    cmbPac = new QComboBox(this);
    cmbPac->setObjectName(QStringLiteral("cmbPac"));
    cmbPac->setEditable(true);
    cmbPac->setEditText(QStringLiteral("Seleccione Pac"));
    txtURLSoap = caja(this, "txtURLSoap");
    txtUrlPost = caja(this, "txtUrlPost");
    txtUrlSoapCancelacion = caja(this, "txtUrlSoapCancelacion");
    txtUrlPostCancelacion = caja(this, "txtUrlPostCancelacion");
    txtUrlSoapRet = caja(this, "txtUrlSoapRet");
    txtUrlPostRet = caja(this, "txtUrlPostRet");
    txtUrlSoapRetCancelacion = caja(this, "txtUrlSoapRetCancelacion");
    txtUrlPostRetCancelacion = caja(this, "txtUrlPostRetCancelacion");
    cmdAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdCancelar = new QPushButton(QStringLiteral("Salir"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));

    auto *claves = new QHBoxLayout;
    for (const auto &[texto, control] :
         {std::pair{"ID", TDBNID}, {"Partida", TDBNPartida}, {"Principal", TDBNPrincipal}}) {
        auto *f = new QFormLayout;
        f->addRow(QString::fromLatin1(texto), control);
        claves->addLayout(f);
    }
    auto *nombre = new QFormLayout;
    nombre->addRow(QStringLiteral("Nombre Pac:"), cmbPac);
    auto *timbrado = new QGroupBox(QStringLiteral("Timbrado y Cancelación"), this);
    auto *ft = new QFormLayout(timbrado);
    ft->addRow(QStringLiteral("Url Soap:"), txtURLSoap);
    ft->addRow(QStringLiteral("Url Post:"), txtUrlPost);
    ft->addRow(QStringLiteral("Url Soap Cancelación:"), txtUrlSoapCancelacion);
    ft->addRow(QStringLiteral("Url Post Cancelación:"), txtUrlPostCancelacion);
    auto *retenciones = new QGroupBox(QStringLiteral("Timbrado y Cancelación de  Retenciones"), this);
    auto *fr = new QFormLayout(retenciones);
    fr->addRow(QStringLiteral("Url Soap Retenciones:"), txtUrlSoapRet);
    fr->addRow(QStringLiteral("Url Post Retenciones:"), txtUrlPostRet);
    fr->addRow(QStringLiteral("Url Soap Ret Cancelación:"), txtUrlSoapRetCancelacion);
    fr->addRow(QStringLiteral("Url Post Ret Cancelación:"), txtUrlPostRetCancelacion);
    // The addresses are named in messages as their labels name them.
    for (const QFormLayout *f : {ft, fr})
        for (int i = 0; i < f->rowCount(); ++i)
            if (auto *l = qobject_cast<QLabel *>(f->itemAt(i, QFormLayout::LabelRole)->widget()))
                f->itemAt(i, QFormLayout::FieldRole)->widget()->setAccessibleName(l->text().chopped(1));
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(claves);
    principal->addLayout(nombre);
    principal->addWidget(timbrado);
    principal->addWidget(retenciones);
    principal->addLayout(botones);

    const QList<QWidget *> orden{TDBNID,
                                 TDBNPartida,
                                 TDBNPrincipal,
                                 cmbPac,
                                 txtURLSoap,
                                 txtUrlPost,
                                 txtUrlSoapCancelacion,
                                 txtUrlPostCancelacion,
                                 txtUrlSoapRet,
                                 txtUrlPostRet,
                                 txtUrlSoapRetCancelacion,
                                 txtUrlPostRetCancelacion,
                                 cmdAceptar,
                                 cmdCancelar};
    for (int i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);

    if (Accion == kAgregar) {
        setWindowTitle(QStringLiteral("Agregando un Pac"));
        shell::ui::DeshabilitaControles(this, 0, 2);
        if (const auto nombres = LeeNombresPacs(ctx.db()))
            cmbPac->addItems(*nombres);
        cmbPac->setEditText(QStringLiteral("Seleccione Pac"));
    } else {
        setWindowTitle(QStringLiteral("Modificando un Pac"));
        shell::ui::DeshabilitaControles(this, 0, 3);
    }
    connect(cmdAceptar, &QPushButton::clicked, this, &frmPacs::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { cierraForma(this); });
}

void frmPacs::EscribePac(const EndpointPac &p)
{
    TDBNID->setValue(int(p.id));
    TDBNPartida->setValue(int(p.partida));
    TDBNPrincipal->setValue(int(p.principal));
    cmbPac->setEditText(p.pac);
    txtURLSoap->setText(p.urlSoap);
    txtUrlPost->setText(p.urlPost);
    txtUrlSoapCancelacion->setText(p.urlSoapCan);
    txtUrlPostCancelacion->setText(p.urlPostCan);
    txtUrlSoapRet->setText(p.urlSoapRet);
    txtUrlPostRet->setText(p.urlPostRet);
    txtUrlSoapRetCancelacion->setText(p.urlSoapRetCan);
    txtUrlPostRetCancelacion->setText(p.urlPostRetCan);
}

EndpointPac frmPacs::leePac() const
{
    EndpointPac p;
    p.id = TDBNID->value();
    p.pac = cmbPac->currentText();
    p.urlSoap = txtURLSoap->text();
    p.urlPost = txtUrlPost->text();
    p.urlSoapCan = txtUrlSoapCancelacion->text();
    p.urlPostCan = txtUrlPostCancelacion->text();
    p.urlSoapRet = txtUrlSoapRet->text();
    p.urlPostRet = txtUrlPostRet->text();
    p.urlSoapRetCan = txtUrlSoapRetCancelacion->text();
    p.urlPostRetCan = txtUrlPostRetCancelacion->text();
    return p;
}

void frmPacs::cmdAceptar_Click()
{
    // Each required box is checked every time, so the operator hears of every empty one.
    bool falta = false;
    for (QLineEdit *c : {txtURLSoap, txtUrlPost, txtUrlSoapCancelacion, txtUrlPostCancelacion})
        falta = shell::ui::CampoRequerido(c, m_ctx.sink) || falta;
    if (falta)
        return;
    const EndpointPac p = leePac();
    if (Accion == kAgregar) {
        const auto id = AgregaEndpointPac(m_ctx.db(), p);
        if (!id) {
            m_ctx.sink.critical(kTitulo, id.error().message);
            return;
        }
        m_ctx.sink.info(kTitulo, shell::MensajeGuardado(shell::Guardado::Alta));
    } else {
        const auto r = ModificaEndpointPac(m_ctx.db(), p);
        if (!r) {
            m_ctx.sink.critical(kTitulo, r.error().message);
            return;
        }
        m_ctx.sink.info(kTitulo, shell::MensajeGuardado(shell::Guardado::Cambio));
    }
    cierraForma(this);
}

frmGridPacs::frmGridPacs(shell::Contexto &ctx, QWidget *parent)
    : GridPac(ctx,
              {QStringLiteral("ID"), QStringLiteral("Pac"), QStringLiteral("Partida"),
               QStringLiteral("Principal"), QStringLiteral("URLSoap"), QStringLiteral("URLPost"),
               QStringLiteral("URLSoapCan"), QStringLiteral("URLPostCan"), QStringLiteral("URLSoapRet"),
               QStringLiteral("URLPostRet"), QStringLiteral("URLSoapRetCan"), QStringLiteral("URLPostRetCan"),
               QStringLiteral("UsuarioPac"), QStringLiteral("PasswordPac")},
              parent)
{
    setObjectName(QStringLiteral("frmGridPacs"));
    setWindowTitle(QStringLiteral("Consulta Pacs"));
    cmdAgregar = new QPushButton(QStringLiteral("&Agregar"), this);
    cmdAgregar->setObjectName(QStringLiteral("cmdAgregar"));
    cmdModificar = new QPushButton(QStringLiteral("&Modificar"), this);
    cmdModificar->setObjectName(QStringLiteral("cmdModificar"));
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAgregar);
    botones->addWidget(cmdModificar);
    static_cast<QVBoxLayout *>(layout())->addLayout(botones);
    connect(cmdAgregar, &QPushButton::clicked, this, &frmGridPacs::cmdAgregar_Click);
    connect(cmdModificar, &QPushButton::clicked, this, &frmGridPacs::cmdModificar_Click);
    actualiza();
}

void frmGridPacs::actualiza()
{
    const auto filas = LeeEndpointsPac(m_ctx.db(), cmbBuscar->currentText(), Text1->text());
    if (!filas) {
        m_ctx.sink.critical(kTitulo, filas.error().message);
        return;
    }
    m_filas = *filas;
    QList<QStringList> vista;
    for (const auto &p : m_filas)
        vista << QStringList{QString::number(p.id),
                             p.pac,
                             QString::number(p.partida),
                             QString::number(p.principal),
                             p.urlSoap,
                             p.urlPost,
                             p.urlSoapCan,
                             p.urlPostCan,
                             p.urlSoapRet,
                             p.urlPostRet,
                             p.urlSoapRetCan,
                             p.urlPostRetCan,
                             p.usuario,
                             p.tienePassword ? kPasswordOculto : QString()};
    muestra(vista, {700, 1000, 700, 700, 0, 0, 0, 0, 1500, 1500, 1500, 1500, 1500, 1500});
}

void frmGridPacs::cmdAgregar_Click()
{
    abreEdicion(new frmPacs(m_ctx, frmPacs::kAgregar));
}

void frmGridPacs::cmdModificar_Click()
{
    const int fila = filaActual();
    if (fila < 0 || fila >= m_filas.size())
        return;
    auto *forma = new frmPacs(m_ctx, frmPacs::kModificar);
    forma->EscribePac(m_filas.at(fila));
    abreEdicion(forma);
}

} // namespace pac::ui
