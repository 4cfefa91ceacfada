/*
 * Shows a fixed set of inputs for the Liverpool addendum and stores what they hold. The
 * constructor creates and places the inputs, and datos() packs them into one DatosLiverpool.
 * CmdGuardar_Click() has that checked by RevisaLiverpool(), stores it through GuardaLiverpool(),
 * emits guardada and closes. Clave, FolioTemp and m_fuente are read only at that moment, so they
 * must be in place before the user saves.
 */
#include "addenda/ui/frmAddendaLiverpool.h"

#include "addenda/Texto.h"
#include "addenda/ui/ValidadorMascara.h"
#include "shell/Contexto.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace addenda::ui {

namespace {

// A list that cannot be typed into, so its text is one of the entries or, before a choice, empty.
QComboBox *lista(QWidget *padre, const char *nombre, const QStringList &entradas)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->addItems(entradas);
    // Adding entries selects the first one; undoing that keeps an untouched list from passing as a
    // choice.
    c->setCurrentIndex(-1);
    return c;
}

// A maximo of 0 leaves the line edit's own default limit in place.
QLineEdit *texto(QWidget *padre, const char *nombre, const QString &defecto = {}, int maximo = 0)
{
    auto *e = new QLineEdit(defecto, padre);
    e->setObjectName(QString::fromLatin1(nombre));
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}

// A number box of two decimals in the general range.
QLineEdit *numero(QWidget *padre, const char *nombre)
{
    auto *e = texto(padre, nombre);
    // Works on a copy, so the change to two decimals does not reach the shared general range.
    Rango rango = kRangoGeneral;
    rango.decimales = 2;
    // The mask is empty, so the range alone governs what can be typed, and nothing here reformats
    // the text afterwards.
    e->setValidator(new ValidadorMascara({}, rango, e));
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Starts at today and cannot be blank, so datos() passes on a date even if the user never touched
// the box.
QDateEdit *fecha(QWidget *padre, const char *nombre)
{
    auto *d = new QDateEdit(QDate::currentDate(), padre);
    d->setObjectName(QString::fromLatin1(nombre));
    d->setDisplayFormat(s("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// A text that does not parse, such as that of an empty box, gives a default Decimal instead of an
// error, so the caller cannot tell the two apart.
platform::Decimal valor(const QLineEdit *e)
{
    const auto d = platform::Decimal::parse(e->text());
    return d ? *d : platform::Decimal{};
}

} // namespace

frmAddendaLiverpool::frmAddendaLiverpool(shell::Contexto &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(s("frmAddendaLiverpool"));
    setWindowTitle(s("Addenda Liverpol"));
    // Closing destroys the window, so it has to be created with new and its pointer dropped after
    // a close.
    setAttribute(Qt::WA_DeleteOnClose);

    cmbfac = lista(this, "cmbfac", {s("ORIGINAL"), s("COPY"), s("REEMPLAZA"), s("DELETE")});
    TxtOrden = texto(this, "TxtOrden", {}, 35);
    DTFecRef = fecha(this, "DTFecRef");
    // Says what kind of number is typed in TXTTOKEN. The entries are data as well as captions:
    // datos() passes on the whole text, code, spaces and description, so rewording one changes
    // what is handed over.
    CMBTOKEN = lista(this, "CMBTOKEN",
                     {s("CK  = NUMERO DE CHEQUE"), s("ACE = NUMERO DE DOCUMENTO O REMISION"),
                      s("ATZ = NUMERO DE APROBACION"), s("AWR = NUMERO DE DOCUMENTO QUE SE REEMPLAZA"),
                      s("ON  = NUMERO DE PEDIDO COMPRADOR"), s("DQ  = NUMERO DE RECIBO DE MERCANCIAS "),
                      s("IV  = NUMERO DE FACTURA")});
    TXTTOKEN = texto(this, "TXTTOKEN");
    TxtContraRecibo = texto(this, "TxtContraRecibo");
    DTPCRecibo = fecha(this, "DTPCRecibo");
    // The default fills the 13 characters allowed exactly. The limit is on length only; letters
    // are accepted too.
    Txtglnbuyer = texto(this, "Txtglnbuyer", s("7504000107903"), 13);
    TxtCtoCompras = texto(this, "TxtCtoCompras", {}, 35);
    TxtglnVendedor = texto(this, "TxtglnVendedor", {}, 13);
    Text1 = texto(this, "Text1");

    // The inputs of this group are children of the group box and have a form layout of their own,
    // apart from the main one below.
    auto *cargos = new QGroupBox(s("Cargos y Descuentos Globales"), this);
    cargos->setObjectName(s("Frame2"));
    // The default is only a starting text; the user can overwrite it.
    Txtcargo = texto(cargos, "Txtcargo", s("ALLOWANCE_GLOBAL"));
    cmbgenerado =
        lista(cargos, "cmbgenerado", {s("BILL_BACK =  Reclamacion"), s("OFF_INVOICE = Fuera de Factura")});
    CmbTDes =
        lista(cargos, "CmbTDes",
              {s("AJ = Ajustes"), s("CAC = Descuento en efectivo"), s("COD = Efectivo a la entrega"),
               s("EAB = Descuento por pronto pago"), s("FC = Costes del Flete"), s("FI = Costes financieros"),
               s("HD = Manipulado"), s("QD = Descuento por Cantidad"), s("AA = Abono por Publicidad"),
               s("ADS = Pedido de un pallet completo"), s("ADT = Recogida")});
    TDBNdesc = numero(cargos, "TDBNdesc");
    auto *formaCargos = new QFormLayout(cargos);
    formaCargos->addRow(s("Indicador de Cargo:"), Txtcargo);
    formaCargos->addRow(s("Generado por:"), cmbgenerado);
    formaCargos->addRow(s("Tipo de Descuento:"), CmbTDes);
    formaCargos->addRow(s("Pordentaje de Descuento:"), TDBNdesc);

    // Some codes appear more than once (EAA, QD, TX), so the code alone does not tell which entry
    // was picked. The spacing around the "=" varies as well, so the codes cannot be cut out by a
    // fixed width.
    CmbDescCGlobal = lista(this, "CmbDescCGlobal",
                           {s("AA  = Abono por Publicidad"),
                            s("ABZ = Rebaja o descuento"),
                            s("ADS = Pedido de un palet completo"),
                            s("ADT = Recoleccion"),
                            s("ADO = Descuento Logistico"),
                            s("AJ    = Ajustes"),
                            s("CAC = Descuento/efectivo"),
                            s("COD = Pago contra entrega"),
                            s("DA   = Descuento defectuoso"),
                            s("DI    = Descuento"),
                            s("EAA = Descuento por pronta compra de los clietnes"),
                            s("EAA = Desucento por pronto pago"),
                            s("FA   = Descuento por flete"),
                            s("FC  = Cargo por flete"),
                            s("FG  = Desuento por Mercancias gratuitas"),
                            s("FI   = Cargo Financiero"),
                            s("HD  = CArgo por manejo de mercancia"),
                            s("QD  =Cantidad de descuento"),
                            s("PAD = Descuento promocional"),
                            s("PI   = Desucento por recoleccion"),
                            s("QD  = Cantidad descontada"),
                            s("RAA =Rebaja"),
                            s("SAB  = Descuentos Especiales"),
                            s("TAE = Descuento por Camioneta"),
                            s("TD   = Descuento comercial"),
                            s("TS   = Impuesto Estatal"),
                            s("TX   = Impuestos"),
                            s("TX   = Descuento Temporal"),
                            s("UM  = descuento de mercancia invendible"),
                            s("VAB = Descuento por volumen"),
                            s("ZZZ = Mutuamente definido")});
    // Labelled as an amount, while TDBNdesc in the group above is labelled as a percentage; both
    // accept the same range and two decimals.
    TDBNdescglobal = numero(this, "TDBNdescglobal");

    // The rows follow the order in which the inputs were created, which is Qt's default tab order.
    // Moving a row without moving its creation would make Tab jump about the form.
    auto *forma = new QFormLayout;
    forma->addRow(s("Tipo de Documento:"), cmbfac);
    forma->addRow(s("Numero de Orden de Compra o Pedido:"), TxtOrden);
    forma->addRow(s("Fecha de la Orden o Pedido"), DTFecRef);
    forma->addRow(s("Tipo:"), CMBTOKEN);
    forma->addRow(s("Folio:"), TXTTOKEN);
    forma->addRow(s("Folio ContraRecibo"), TxtContraRecibo);
    forma->addRow(s("Fecha ContraRecibo"), DTPCRecibo);
    forma->addRow(s("GLN Liverpool: 2"), Txtglnbuyer);
    forma->addRow(s("Numero Contacto Compras:4"), TxtCtoCompras);
    forma->addRow(s("GLN Vendedor:3"), TxtglnVendedor);
    forma->addRow(s("1"), Text1);
    // Given without a label, the group spans both columns of the form.
    forma->addRow(cargos);
    forma->addRow(s("Tipo de Descuento o Cargo Global:"), CmbDescCGlobal);
    forma->addRow(s("Importe Descuento Global:"), TDBNdescglobal);

    auto *guardar = new QPushButton(s("Guardar"), this);
    guardar->setObjectName(s("cmdGuardar"));
    auto *salir = new QPushButton(s("Salir"), this);
    salir->setObjectName(s("cmdCancelar"));
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(guardar);
    botones->addWidget(salir);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(forma);
    todo->addLayout(botones);

    connect(guardar, &QPushButton::clicked, this, &frmAddendaLiverpool::CmdGuardar_Click);
    // Leaving this way stores nothing and emits no guardada.
    connect(salir, &QPushButton::clicked, this, &QWidget::close);
}

DatosLiverpool frmAddendaLiverpool::datos() const
{
    // The values are matched to the members by position. Many neighbours are strings, so two
    // swapped lines would still compile and put each text in the wrong member.
    return DatosLiverpool{cmbfac->currentText(),
                          TxtOrden->text(),
                          DTFecRef->date(),
                          CMBTOKEN->currentText(),
                          TXTTOKEN->text(),
                          TxtContraRecibo->text(),
                          DTPCRecibo->date(),
                          Txtglnbuyer->text(),
                          TxtCtoCompras->text(),
                          TxtglnVendedor->text(),
                          Text1->text(),
                          Txtcargo->text(),
                          cmbgenerado->currentText(),
                          CmbTDes->currentText(),
                          valor(TDBNdesc),
                          CmbDescCGlobal->currentText(),
                          valor(TDBNdescglobal)};
}

// Shown for failures other than validation, whose own message the operator sees instead.
const QString frmAddendaLiverpool::kNoGuardada =
    QStringLiteral("No se pudo guardar la Addenda Liverpool. Intente de nuevo; si el problema persiste, "
                   "consulte al administrador del sistema.");

// Checks, stores, announces and closes, in that order. A failure at either of the first two steps
// leaves the window open with everything typed still there.
void frmAddendaLiverpool::CmdGuardar_Click()
{
    if (const auto falta = RevisaLiverpool(datos())) {
        m_ctx.sink.warning(windowTitle(), *falta);
        return;
    }
    // m_fuente is called at the moment of saving, so it supplies the document as it stands then;
    // without one, an empty DocumentoLiverpool is passed.
    auto entrega =
        GuardaLiverpool(m_ctx.db(), Clave, FolioTemp, datos(), m_fuente ? m_fuente() : DocumentoLiverpool{});
    if (!entrega) {
        // The operator reads what to do; what failed underneath (statements, driver text) is for
        // the log.
        const platform::Error &e = entrega.error();
        // The full error text goes to the log in both cases, even when the operator is shown only
        // the general message.
        qWarning("%s: %s", qUtf8Printable(windowTitle()), qUtf8Printable(e.text()));
        m_ctx.sink.critical(windowTitle(),
                            e.kind == platform::ErrorKind::Validation ? e.message : kNoGuardada);
        return;
    }
    // Kept before the signal, so a receiver that looks at the form already finds the new value.
    FolioTemp = entrega->folioTemp;
    // Emitted before close(), while the window is still open, because closing sets off its
    // destruction.
    emit guardada(*entrega);
    close();
}

} // namespace addenda::ui
