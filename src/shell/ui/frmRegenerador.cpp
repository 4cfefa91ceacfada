/*
 * Lays out two windows whose only working button is the one that closes them. Each constructor
 * builds its controls in place and takes its bottom buttons from two local helpers, salir for the
 * one that closes and inerte for those that stay disabled. The boxes and lists are kept in no
 * member and connected to nothing, so what is typed or ticked goes nowhere; the parent widget owns
 * and deletes them.
 */
#include "shell/ui/frmRegenerador.h"

#include "shell/ui/FormHelpers.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell::ui {

namespace {

// Qt shows tooltips on disabled buttons too, so the operator can read this by pointing at one.
const QString kSinFuncion = QStringLiteral("Esta función no está disponible en esta edición");

// The window is both the button's parent and the connection's context, so the lambda cannot run
// after the w it captured is gone.
QPushButton *salir(QWidget *w, const QString &texto)
{
    auto *b = new QPushButton(texto, w);
    b->setObjectName(QStringLiteral("cmdSalir"));
    QObject::connect(b, &QPushButton::clicked, w, [w] { cierraForma(w); });
    return b;
}

// Needs a plain ASCII nombre, since it is read as Latin-1; texto arrives as a QString and may
// carry accents.
QPushButton *inerte(QWidget *w, const char *nombre, const QString &texto)
{
    auto *b = new QPushButton(texto, w);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setEnabled(false);
    b->setToolTip(kSinFuncion);
    return b;
}

} // namespace

frmRegenerador::frmRegenerador(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRegenerador"));
    setWindowTitle(QStringLiteral("Regenerador de Documentos"));
    // Created without a parent: addLayout hands it to the window's main layout further down, which
    // then owns it.
    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("Sucursal:"), new QComboBox(this));
    forma->addRow(QStringLiteral("Serie:"), new QLineEdit(this));
    forma->addRow(QStringLiteral("Folio inicial:"), new QLineEdit(this));
    forma->addRow(QStringLiteral("Folio final:"), new QLineEdit(this));
    auto *carpeta = new QLineEdit(this);
    // The operator cannot type a folder here, and no code fills the box.
    carpeta->setReadOnly(true);
    forma->addRow(QStringLiteral("Carpeta:"), carpeta);
    auto *desglose = new QCheckBox(QStringLiteral("Desglose de iva para contribuyentes genéricos"), this);
    desglose->setChecked(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(forma);
    layout->addWidget(desglose);
    layout->addWidget(new QCheckBox(QStringLiteral("Impuesto por partida?"), this));
    layout->addWidget(new QCheckBox(QStringLiteral("Regenera Sello, Cadena, XML y PDF"), this));
    layout->addWidget(new QCheckBox(QStringLiteral("Exportar XML y PDF (Crea Img CBB)"), this));
    layout->addWidget(new QListWidget(this));
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(inerte(this, "cmdRegenerar", QStringLiteral("Regenerar")));
    botones->addWidget(salir(this, QStringLiteral("Salir")));
    layout->addLayout(botones);
}

frmImportacionDatos::frmImportacionDatos(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmImportacionDatos"));
    setWindowTitle(QStringLiteral("Importación de Datos "));
    auto *archivo = new QHBoxLayout;
    archivo->addWidget(new QLineEdit(this), 1);
    archivo->addWidget(inerte(this, "cmdBuscar", QStringLiteral("Buscar")));
    auto *tipo = new QComboBox(this);
    // These two are the only entries given to a combo in either window; both Sucursal lists are
    // left empty.
    tipo->addItems({QStringLiteral("ARRENDAMIENTO"), QStringLiteral("PAGO")});
    auto *forma = new QFormLayout;
    forma->addRow(QStringLiteral("Archivo Excel:"), archivo);
    forma->addRow(QStringLiteral("Tipo de documento:"), tipo);
    forma->addRow(QStringLiteral("Sucursal:"), new QComboBox(this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(forma);
    // The accented captions are UTF-8 bytes and must go through fromUtf8: read as Latin-1, the two
    // bytes of the é in "Pagaré" would show as two characters. The boxes appear in the order of
    // this list, all unticked, unlike the other window, where the "Desglose de iva" box starts
    // ticked.
    for (const char *opcion :
         {"Pagaré", "Garantía", "Promoción", "Servicio", "Cupón", "Desglose de impuesto por articulo",
          "Desglose de iva para contribuyentes genéricos", " Incluir Detalles en PDF"})
        layout->addWidget(new QCheckBox(QString::fromUtf8(opcion), this));
    layout->addWidget(new QListWidget(this));
    auto *botones = new QHBoxLayout;
    // The stretch comes before the buttons and takes the spare width, which keeps them at the
    // right edge.
    botones->addStretch();
    botones->addWidget(inerte(this, "cmdGenerar", QStringLiteral("Generar")));
    botones->addWidget(salir(this, QStringLiteral("&Salir")));
    layout->addLayout(botones);
}

} // namespace shell::ui
