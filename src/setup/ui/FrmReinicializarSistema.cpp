/*
 * Lets an administrator correct the issuer's name and RFC. abreCorreccionEmisor checks the rights
 * and builds the window, whose constructor notes the restore mark and fills the boxes from the
 * proposal or from the database. The update button then validates, asks, stores through
 * CorrigeRazonSocial, copies the stored values into the shared context, emits `corregida` and
 * closes the window. On any refusal or failure the window stays open with what was typed, and the
 * context keeps its old values.
 */
#include "setup/ui/FrmReinicializarSistema.h"

#include "platform/ui/KeyFilter.h"
#include "shell/ErrorGeneral.h"
#include "shell/FiltrosTecla.h"
#include "shell/Permisos.h"
#include "shell/Restauracion.h"
#include "shell/ui/FormHelpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace setup::ui {

namespace {

const QString kTituloReinicializar = QStringLiteral("Reinicilizar Sistema...");

QLabel *pista(QWidget *padre, const char *nombre)
{
    auto *l = new QLabel(QStringLiteral("escriba los datos como aparece en su Certificado de Sello Digital"),
                         padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setWordWrap(true);
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
}

} // namespace

// The mark is read in the initializer list, before LeeRazonSocial fills the boxes below. A restore
// that falls between the two reads thus leaves the window with the older mark, never with a mark
// newer than its data.
FrmReinicializarSistema::FrmReinicializarSistema(shell::Contexto &ctx, std::optional<RazonSocial> propuesta,
                                                 QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_marca(shell::MarcaLectura(ctx.db()))
{
    setObjectName(QStringLiteral("FrmReinicializarSistema"));
    setWindowTitle(QStringLiteral(" Reinicializar Sistema"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    auto *Frame3 = new QGroupBox(QStringLiteral("..."), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto *CmdReinicializar = new QPushButton(
        QStringLiteral("Modifique los Datos de Registro de su Sistema y Base de Datos"), Frame3);
    CmdReinicializar->setObjectName(QStringLiteral("CmdReinicializar"));
    QFont negrita = CmdReinicializar->font();
    negrita.setBold(true);
    CmdReinicializar->setFont(negrita);
    CmdReinicializar->setFocusPolicy(Qt::NoFocus);
    (new QVBoxLayout(Frame3))->addWidget(CmdReinicializar);

    auto *Frame1 = new QGroupBox(QStringLiteral("Modificar Datos de Razon Social Principal"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(negrita);
    txtContribuyente = new QLineEdit(Frame1);
    txtContribuyente->setObjectName(QStringLiteral("txtContribuyente"));
    // Room for about 32 wide capitals, measured in the form's own font, so the width follows the
    // font in use.
    txtContribuyente->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 32);
    txtRFC = new QLineEdit(Frame1);
    txtRFC->setObjectName(QStringLiteral("txtRFC"));
    // An RFC has 13 characters for a natural person and 12 for a company, so 13 takes both.
    // Whether the text is a valid one is left to ValidaRazonSocial.
    txtRFC->setMaxLength(13);
    CmdActualizarContribuyente = new QPushButton(QStringLiteral("Actualizar"), Frame1);
    CmdActualizarContribuyente->setObjectName(QStringLiteral("CmdActualizarContribuyente"));
    CmdActualizarContribuyente->setToolTip(QStringLiteral("Actualiza los Datos de Razon Social"));
    auto *lblContribuyente = new QLabel(QStringLiteral("*Contribuyente:"), Frame1);
    lblContribuyente->setObjectName(QStringLiteral("lblContribuyente"));
    auto *lblRfc = new QLabel(QStringLiteral("*RFC:"), Frame1);
    lblRfc->setObjectName(QStringLiteral("lblRfc"));
    auto *Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    // The group's caption and the fields' captions are bold, as the issuer's name and RFC captions
    // of the first-run dialog; the boxes and the button keep the normal weight.
    for (QWidget *w : std::initializer_list<QWidget *>{txtContribuyente, txtRFC, CmdActualizarContribuyente})
        w->setFont(font());
    auto *Label1 = pista(Frame1, "Label1");
    Label1->setFont(font());
    auto *g = new QGridLayout(Frame1);
    g->addWidget(lblContribuyente, 0, 0);
    g->addWidget(txtContribuyente, 0, 1, 1, 3);
    auto *hint = new QHBoxLayout;
    hint->addWidget(Image1);
    hint->addWidget(Label1, 1);
    g->addLayout(hint, 1, 1, 1, 3);
    g->addWidget(lblRfc, 2, 0);
    g->addWidget(txtRFC, 2, 1);
    g->addWidget(CmdActualizarContribuyente, 2, 3);
    g->setColumnStretch(2, 1);

    cmdSalir = new QPushButton(QStringLiteral("&Salir"), this);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    auto *pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(cmdSalir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame3);
    layout->addWidget(Frame1);
    layout->addLayout(pie);
    layout->addStretch();

    platform::ui::installKeyFilter(txtContribuyente, {shell::Mayusculas, shell::CaracteresValidos});
    platform::ui::installKeyFilter(txtRFC, {shell::Mayusculas});
    connect(CmdActualizarContribuyente, &QPushButton::clicked, this,
            &FrmReinicializarSistema::CmdActualizarContribuyente_Click);
    connect(cmdSalir, &QPushButton::clicked, this, [this] { shell::ui::cierraForma(this); });

    // A proposal only fills the boxes: the stored values are not read, and nothing is written
    // until the button is pressed and the question answered with Yes.
    if (propuesta) {
        txtContribuyente->setText(propuesta->contribuyente);
        txtRFC->setText(propuesta->rfc);
        return;
    }
    const auto actual = LeeRazonSocial(ctx.db());
    // A failed read is reported, but the window stays usable with empty boxes; the operator can
    // type both values by hand.
    if (!actual) {
        ctx.sink.info(kTituloReinicializar, QStringLiteral("Ocurrio un error: ") + actual.error().text() +
                                                QStringLiteral(", intentelo nuevamente"));
        return;
    }
    txtContribuyente->setText(actual->contribuyente);
    txtRFC->setText(actual->rfc);
}

void FrmReinicializarSistema::CmdActualizarContribuyente_Click()
{
    // The values are taken once, so what is validated here is exactly what is stored below, even
    // though a question is shown in between.
    const RazonSocial valores{txtContribuyente->text(), txtRFC->text()};
    if (shell::ui::muestraAviso(this, ValidaRazonSocial(valores), m_ctx.sink))
        return;
    // Only Yes goes on. Any other answer returns before the database, the settings or the context
    // is touched.
    if (m_ctx.sink.show(
            {kTituloReinicializar,
             QStringLiteral("¡ADVERTENCIA!: A elegido Actualizar los Datos de Razon Social Principal en "
                            "su base de datos ¿Desea continuar?"),
             platform::Icon::None, platform::Buttons::YesNo}) != platform::Answer::Yes)
        return;
    // The save gets the mark from the opening of the window, not a fresh one. A mark read now
    // would describe the database as it is at this moment and would hide a restore made while the
    // window was open.
    const auto hecha = CorrigeRazonSocial(m_ctx.db(), shell::Guardante{m_ctx.UsuarioActual, m_marca},
                                          m_ctx.settings, valores);
    // A denied permission also arrives as an error, so it has to be picked out before the general
    // branch. There it would be shown as a technical failure, with the advice to try again.
    if (!hecha && shell::EsNegativaPermiso(hecha.error())) {
        m_ctx.sink.show({kTituloReinicializar, hecha.error().message, platform::Icon::Information,
                         platform::Buttons::Ok});
        return;
    }
    if (!hecha) {
        m_ctx.sink.info(kTituloReinicializar, QStringLiteral("ActualizaBD: Ocurrio un error: ") +
                                                  hecha.error().text() +
                                                  QStringLiteral(", intentelo nuevamente"));
        return;
    }
    // From here on the values returned by the correction are used, not the typed ones, so the
    // context, the boxes and the signal all agree with what was stored.
    m_ctx.NombreContribuyente = hecha->contribuyente;
    m_ctx.RFCContribuyente = hecha->rfc;
    txtContribuyente->setText(hecha->contribuyente);
    txtRFC->setText(hecha->rfc);
    m_ctx.sink.show(
        {QStringLiteral("TELORINA"),
         QStringLiteral("Los Datos de Razon Social se actualizaron; el sistema ya trabaja con ellos."),
         platform::Icon::Information, platform::Buttons::Ok});
    // Emitted before the form is closed, so that receivers run while it still exists. The argument
    // refers to a local value: a receiver that needs it later must copy it.
    emit corregida(*hecha);
    shell::ui::cierraForma(this);
}

FrmReinicializarSistema *abreCorreccionEmisor(shell::Contexto &ctx,
                                              const std::function<void(QWidget *)> &muestra,
                                              std::optional<RazonSocial> propuesta)
{
    // The flags are loaded again, so a right withdrawn since the sign-in counts at once. The order
    // matters: Permitido looks at the flags that CargaPermisos has just filled, and a failed load
    // refuses as well, with the same message as a missing right.
    if (!shell::CargaPermisos(ctx.db(), ctx.UsuarioActual, ctx.PermisosUsuario) ||
        !shell::Permitido(ctx.PermisosUsuario, std::nullopt)) {
        ctx.sink.show({kTituloReinicializar, shell::MensajeSinPermiso(ctx.UsuarioActual),
                       platform::Icon::Information, platform::Buttons::Ok});
        return nullptr;
    }
    // The form gets no parent here; `muestra` may place it in a window of its own. Without
    // `muestra` it becomes a top-level window, and show() returns at once, so the caller receives
    // the form while it is still open.
    auto *forma = new FrmReinicializarSistema(ctx, std::move(propuesta));
    if (muestra)
        muestra(forma);
    else
        forma->show();
    return forma;
}

} // namespace setup::ui
