/*
 * Builds a window of fixed texts and two sample frames that tell the user which picture formats
 * and sizes to use. The constructor does all the layout, and nothing is read from outside. Callers
 * go through muestra(), which reuses the visible guide or creates one and records it in the
 * pointer held by unica(). Closing the window deletes it, which empties that pointer, so the next
 * call starts afresh.
 */
#include "setup/ui/frmFormatoImagenes.h"

#include "shell/ui/FormHelpers.h"
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace setup::ui {

namespace {

// Holds the one shared reference to the guide. QPointer turns null by itself when the widget is
// deleted, so no code has to reset it on closing.
QPointer<frmFormatoImagenes> &unica()
{
    static QPointer<frmFormatoImagenes> guia;
    return guia;
}

// Makes a label from UTF-8 text, bold only when negrita is true. font() gives no way to edit the
// label's font in place, so a copy is changed and set back.
QLabel *etiquetaNegrita(QWidget *padre, const char *texto, bool negrita = false)
{
    auto *l = new QLabel(QString::fromUtf8(texto), padre);
    if (negrita) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

frmFormatoImagenes::frmFormatoImagenes(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFormatoImagenes"));
    setWindowTitle(QStringLiteral("Guía de Imagenes"));

    auto *logo = new QVBoxLayout;
    logo->addWidget(etiquetaNegrita(this, "Dimensiones para la Imagen de Logotipo:", true));
    auto *marcoLogo = etiquetaNegrita(this, "Logotipo\n115 x 72 pixeles");
    marcoLogo->setObjectName(QStringLiteral("imgLogotipo"));
    marcoLogo->setFrameShape(QFrame::Box);
    marcoLogo->setAlignment(Qt::AlignCenter);
    marcoLogo->setFixedSize(115, 72);
    logo->addWidget(marcoLogo);

    auto *datos = new QGridLayout;
    int fila = 0;
    datos->addWidget(etiquetaNegrita(this, "Los Formatos de Imagenes aceptadas son:", true), fila++, 0, 1, 2);
    datos->addWidget(etiquetaNegrita(this, "JPG y Gif"), fila++, 0, 1, 2);
    datos->addWidget(etiquetaNegrita(this, "Las Dimensiones para el Logotipo son:", true), fila++, 0, 1, 2);
    const char *logoPares[][2] = {{"Ancho:", "115 Pixeles (4.06cm)"},
                                  {"Alto:", "72 Pixeles (2.54cm)"},
                                  {"Resolución:", "72 Pixeles/Pulgada"},
                                  {"Tamaño Maximo:", "50 Kbytes"}};
    // Both labels of a pair share a row, so only the second one advances fila. The three headings
    // above took rows 0 to 2, which puts these four pairs on rows 3 to 6.
    for (const auto &p : logoPares) {
        datos->addWidget(etiquetaNegrita(this, p[0]), fila, 0);
        datos->addWidget(etiquetaNegrita(this, p[1]), fila++, 1);
    }
    datos->addWidget(
        etiquetaNegrita(this, "Las Dimensiones para las imagenes de Promomociones y Cupones son:", true),
        fila++, 0, 1, 2);
    const char *promoPares[][2] = {{"Ancho:", "576 Pixeles (20.32cm)"},
                                   {"Alto:", "72 Pixeles (2.54cm)"},
                                   {"Resolución:", "72 Pixeles/Pulgada"},
                                   {"Tamaño Maximo:", "100 Kbytes"}};
    for (const auto &p : promoPares) {
        datos->addWidget(etiquetaNegrita(this, p[0]), fila, 0);
        datos->addWidget(etiquetaNegrita(this, p[1]), fila++, 1);
    }

    auto *arriba = new QHBoxLayout;
    arriba->addLayout(logo);
    arriba->addLayout(datos);

    auto *promocion = etiquetaNegrita(this, "Promoción / Cupón\n576 x 72 pixeles");
    promocion->setObjectName(QStringLiteral("imgPromocion"));
    promocion->setFrameShape(QFrame::Box);
    promocion->setAlignment(Qt::AlignCenter);
    // Only the height is fixed at the real 72 pixels; the width follows the window, unlike the
    // logo frame, which has its full 115 x 72.
    promocion->setFixedHeight(72);

    cmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(arriba);
    layout->addWidget(
        etiquetaNegrita(this, "Dimensiones para la Imagen de Promoción y para la imagen de  Cupones:", true));
    layout->addWidget(promocion);
    layout->addWidget(cmdCerrar, 0, Qt::AlignRight);

    connect(cmdCerrar, &QPushButton::clicked, this, &frmFormatoImagenes::cmdCerrar_Click);
}

// A guide that still exists but is hidden does not count as open, so muestra() would create a new
// one.
frmFormatoImagenes *frmFormatoImagenes::abierta()
{
    auto &g = unica();
    return g && g->isVisible() ? g.data() : nullptr;
}

frmFormatoImagenes *frmFormatoImagenes::muestra(const std::function<void(QWidget *)> &muestraVentana)
{
    if (auto *g = abierta()) {
        g->raise();
        g->activateWindow();
        return g;
    }
    auto *g = new frmFormatoImagenes;
    // The guide has no parent here, so closing is what frees it. The pointer that muestra()
    // returns is therefore good only while the window stays open.
    g->setAttribute(Qt::WA_DeleteOnClose);
    unica() = g;
    if (muestraVentana)
        muestraVentana(g);
    else
        g->show();
    return g;
}

// The button and the loss of focus both come through here, so they close the window in the same
// way.
void frmFormatoImagenes::cmdCerrar_Click()
{
    shell::ui::cierraForma(this);
}

void frmFormatoImagenes::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    // The form's own focus, not that of its button: the window system sends it only while none of
    // its controls holds the focus.
    cmdCerrar_Click();
}

} // namespace setup::ui
