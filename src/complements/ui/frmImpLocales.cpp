/*
 * Captures the local taxes of a document, transferred and withheld, as one list staged under
 * m_enlace.clave. Each kind has its own frame of boxes, and agrega turns a frame into a row of
 * m_lista, either new or in place of the one marked by m_partidaModifica. muestraLista redraws the
 * grid and totals from that list after each change. Guardar checks and stages the list, then asks
 * the owner to recalculate its totals; Salir closes without staging.
 */
#include "complements/ui/frmImpLocales.h"
#include "complements/ui/Numeros.h"

#include "shell/Contexto.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace complements::ui {

namespace {

// For figures that are only shown, in the grid and totals; the editable amounts use #0.00, without
// the sign or thousands commas.
const QString kMascara = QStringLiteral("$###,###,##0.00");

} // namespace

frmImpLocales::frmImpLocales(shell::Contexto &ctx, QWidget *parent)
    : FormaComplemento(ctx, QStringLiteral("Impuestos Locales"), parent)
{
    setObjectName(QStringLiteral("frmImpLocales"));
    auto *raiz = new QVBoxLayout(this);
    auto *cabeza = new QFormLayout;
    txtVersion = texto(cabeza, "txtVersion", QStringLiteral("Versión:"));
    txtVersion->setText(QStringLiteral("1.0"));
    txtVersion->setToolTip(QStringLiteral("Dato fijo, debe ser el valor: 1"));
    raiz->addLayout(cabeza);

    auto *marcos = new QHBoxLayout;
    // Builds one frame and returns pointers to its three boxes, so both kinds share the same
    // layout and wiring and differ in names, title and the traslado flag.
    const auto marco = [&](const char *nombre, const QString &titulo, const char *desc, const char *tasa,
                           const char *importe, const char *agregar, bool traslado) {
        auto *g = new QGroupBox(titulo, this);
        g->setObjectName(QString::fromLatin1(nombre));
        auto *f = new QFormLayout(g);
        Marco m;
        m.descripcion = texto(f, desc, QStringLiteral("Descripción:"), 45);
        m.descripcion->setText(QStringLiteral("_"));
        m.tasa = texto(f, tasa, QStringLiteral("Tasa:"));
        m.importe = texto(f, importe, QStringLiteral("Importe:"));
        auto *b = boton(f, agregar, QStringLiteral("Agregar"));
        // m is captured by value because it is a local that is gone when the signal fires; the
        // copy still points at the same boxes.
        connect(m.tasa, &QLineEdit::editingFinished, this, [this, m] { tasaEditada(m); });
        connect(b, &QPushButton::clicked, this, [this, traslado] { agrega(traslado); });
        marcos->addWidget(g);
        return m;
    };
    m_traslados = marco("Frame1", QStringLiteral("Traslados"), "txtDescTraslados", "TDBNTasaTraslados",
                        "TDBNImporteTraslado", "cmdAgregarTraslados", true);
    m_retenciones = marco("Frame2", QStringLiteral("Retenciones"), "txtDescRetencion", "TDBNTasaRetencion",
                          "TDBNImporteRetencion", "cmdAgregarRetenciones", false);
    raiz->addLayout(marcos);

    auto *agregados = new QGroupBox(QStringLiteral("Agregados"), this);
    agregados->setObjectName(QStringLiteral("Frame3"));
    auto *v = new QVBoxLayout(agregados);
    MSFGImpLocales = new GridLista("MSFGImpLocales",
                                   {QStringLiteral("Tipo"), QStringLiteral("Descripcion"),
                                    QStringLiteral("Tasa"), QStringLiteral("Importe")},
                                   agregados);
    v->addWidget(MSFGImpLocales);
    auto *totales = new QFormLayout;
    TDBNTotalTraslados = texto(totales, "TDBNTotalTraslados", QStringLiteral("Total Trasladados:"));
    TDBNTotalRetencion = texto(totales, "TDBNTotalRetencion", QStringLiteral("Total Retenidos:"));
    TDBNTotalTraslados->setReadOnly(true);
    TDBNTotalRetencion->setReadOnly(true);
    v->addLayout(totales);
    raiz->addWidget(agregados);

    auto *botones = new QHBoxLayout;
    connect(boton(botones, "cmdModificarPartida", QStringLiteral("Modificar Partida")), &QPushButton::clicked,
            this, &frmImpLocales::cmdModificarPartida_Click);
    connect(boton(botones, "cmdEliminaParitda", QStringLiteral("Eliminar Partida")), &QPushButton::clicked,
            this, &frmImpLocales::cmdEliminaParitda_Click);
    connect(boton(botones, "cmdAlmacenar", QStringLiteral("Guardar")), &QPushButton::clicked, this,
            &frmImpLocales::cmdAlmacenar_Click);
    connect(boton(botones, "cmdSalir", QStringLiteral("&Salir")), &QPushButton::clicked, this,
            &QWidget::close);
    raiz->addLayout(botones);
    muestraLista();
}

void frmImpLocales::carga()
{
    auto lista = CargaTempImpLocales(m_ctx.db(), m_enlace.clave);
    if (!lista) {
        avisa(lista.error());
        return;
    }
    m_lista = *lista;
    // An index into the previous list means nothing in the new one, so a pending change is
    // dropped.
    m_partidaModifica = -1;
    muestraLista();
}

// Derives the amount from the rate and the owner's current subtotal, overwriting whatever the
// amount box held. An amount typed by hand therefore has to come after the rate.
void frmImpLocales::tasaEditada(const Marco &m)
{
    const Decimal subtotal = m_enlace.subtotal ? m_enlace.subtotal() : Decimal();
    m.importe->setText(importeDeTasa(leeNumero(m.tasa), subtotal).format(QStringLiteral("#0.00")));
}

void frmImpLocales::agrega(bool traslado)
{
    const Marco &m = traslado ? m_traslados : m_retenciones;
    // The amount is rounded before it is stored, so the totals add the same cents the grid shows:
    // 12.347 is kept as 12.35. The rate is kept as read.
    ImpLocal i{traslado, m.descripcion->text(), leeNumero(m.tasa), leeNumero(m.importe).round(2)};
    // With three rows and index 1 pending, row 1 is overwritten and the list stays at three; with
    // -1 a fourth row is appended.
    if (m_partidaModifica >= 0 && m_partidaModifica < m_lista.size()) {
        // The row keeps its kind whichever frame completes the change.
        i.traslado = m_lista[m_partidaModifica].traslado;
        m_lista[m_partidaModifica] = i;
        m_partidaModifica = -1;
    } else {
        m_lista.append(i);
    }
    m.descripcion->clear();
    m.tasa->setText(QStringLiteral("0"));
    m.importe->setText(QStringLiteral("0"));
    muestraLista();
}

void frmImpLocales::cmdModificarPartida_Click()
{
    const int r = MSFGImpLocales->seleccionado();
    if (r < 0 || r >= m_lista.size())
        return;
    // Only marks the row and copies it into the frame of its kind. The list stays unchanged until
    // agrega runs, and deleting and saving are refused while the mark is set.
    m_partidaModifica = r;
    const ImpLocal &i = m_lista.at(r);
    const Marco &m = i.traslado ? m_traslados : m_retenciones;
    m.descripcion->setText(i.descripcion);
    m.tasa->setText(i.tasa.toString());
    m.importe->setText(i.importe.format(QStringLiteral("#0.00")));
}

void frmImpLocales::cmdEliminaParitda_Click()
{
    // A deletion would shift the rows under the pending index: with row 2 pending, removing row 0
    // would make index 2 mean the former row 3.
    if (m_partidaModifica >= 0) {
        m_ctx.sink.warning(QStringLiteral("TELORINA"),
                           QStringLiteral("Está modificando una partida, asegurese de "
                                          "guardar la partida y vuelva a intentarlo"));
        return;
    }
    const int r = MSFGImpLocales->seleccionado();
    if (r >= 0 && r < m_lista.size())
        m_lista.removeAt(r);
    muestraLista();
    // Also reached when no row was selected, so pressing the button on an empty list still gives
    // this message.
    if (m_lista.isEmpty())
        m_ctx.sink.info(QStringLiteral("VARNEL (validando partidas)"),
                        QStringLiteral("No existen partidas de Impuestos Locales"));
}

void frmImpLocales::cmdAlmacenar_Click()
{
    // Saving now would stage the row's old values, since the edited ones are still only in the
    // boxes.
    if (m_partidaModifica >= 0) {
        m_ctx.sink.warning(QStringLiteral("TELORINA"),
                           QStringLiteral("Está modificando una partida, asegurese de "
                                          "guardar la partida y vuelva a intentarlo"));
        return;
    }
    if (!revisa(revisaImpLocales(m_ctx.db(), txtVersion->text(), m_lista)))
        return;
    if (!informa(GuardaTempImpLocales(m_ctx.db(), m_enlace.clave, txtVersion->text(), m_lista)))
        return;
    // Called after the save, so the owner recalculates with the new taxes already staged.
    if (m_enlace.recalculaTotales)
        m_enlace.recalculaTotales();
    m_ctx.sink.info(QStringLiteral("TELORINA"),
                    QStringLiteral("Información de Impuestos Locales Almacenada."));
    close();
}

// Grid rows follow the order of m_lista, which lets the modify and delete handlers use the
// selected row as an index. Totals are worked out from the whole list each time, so replacing or
// removing a row needs no adjustment.
void frmImpLocales::muestraLista()
{
    MSFGImpLocales->vacia();
    for (const ImpLocal &i : m_lista)
        MSFGImpLocales->pon(-1, {i.tipo(), i.descripcion, i.tasa.toString(), i.importe.format(kMascara)});
    const TotalesLocales t = totalesLocales(m_lista);
    TDBNTotalTraslados->setText(t.trasladados.format(kMascara));
    TDBNTotalRetencion->setText(t.retenidos.format(kMascara));
}

} // namespace complements::ui
