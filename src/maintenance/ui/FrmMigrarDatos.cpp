/*
 * Drives a dialog that copies catalogue data from another database into the running one. Control
 * runs in a fixed order: connect, list the databases found, pick one, load its four tables into
 * memory and grids, then copy the ticked ones. The flags m_conectado and m_cargada record how far
 * that has gone, and m_servidor is set for a server source and null for a folder of SQLite files.
 * The copy works from the rows held in m_fuente, not from a second read of the source. Progress
 * and errors are appended to one list at the bottom.
 */
#include "maintenance/ui/FrmMigrarDatos.h"

#include "setup/EmisorAnterior.h"
#include "shell/Permisos.h"
#include "shell/ui/MarcoConexion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace maintenance::ui {

namespace {

const QString kClase = QStringLiteral("FrmMigrarDatos");

// The issuer grid's headers as the earlier edition wrote them.
const QStringList &encabezadosContribuyente()
{
    // Built once, on first use, from the real column names with six captions replaced by position;
    // index 5, for example, reads "Delegacion". The list must therefore have at least 22 entries.
    // Only captions change: llena still looks values up by the names from columnasMigracion, so
    // both lists have to keep the same order.
    static const QStringList h = [] {
        QStringList out = columnasMigracion(TablaMigracion::Contribuyente);
        const std::pair<int, const char *> propios[] = {{5, "Delegacion"}, {6, "Estado"},  {14, "logotipo"},
                                                        {19, "servicio"},  {20, "pagare"}, {21, "garantia"}};
        for (const auto &[i, texto] : propios)
            out[i] = QString::fromLatin1(texto);
        return out;
    }();
    return h;
}

// Builds a read-only grid that starts with one blank row. The flag columnaFija decides whether the
// row header at the left is visible. The object name lets the widget be found by name.
QTableWidget *rejilla(QWidget *padre, const char *nombre, const QStringList &encabezados, bool columnaFija)
{
    auto *t = new QTableWidget(1, int(encabezados.size()), padre);
    t->setObjectName(QString::fromLatin1(nombre));
    t->setHorizontalHeaderLabels(encabezados);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setVisible(columnaFija);
    // A twip is 1/1440 inch, so 1000 twips at 96 dots per inch are 66.7 pixels, rounded to 67.
    t->horizontalHeader()->setDefaultSectionSize(67); // 1000 twips
    return t;
}

QLabel *cuenta(QWidget *padre, const char *nombre)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QCheckBox *copiar(QWidget *padre, const char *nombre, bool marcada)
{
    auto *c = new QCheckBox(QStringLiteral("Copiar"), padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setChecked(marcada);
    return c;
}

// Empties the cells but keeps the column headers, and goes back to the single blank row that
// rejilla starts with.
void limpia(QTableWidget *t)
{
    t->clearContents();
    t->setRowCount(1);
}

// Writes the rows as text, one grid column for each name in columnas. The mask for the mail
// password is applied to the cell text alone; the rows themselves are not altered, so m_fuente
// keeps the real value for the copy.
void llena(QTableWidget *t, const platform::db::Rows &filas, const QStringList &columnas)
{
    // The rows must exist before setItem is called, since QTableWidget does not grow by itself. An
    // empty result still leaves one blank row, and 12 rows give 12.
    t->setRowCount(qMax(1, int(filas.size())));
    for (int r = 0; r < filas.size(); ++r)
        for (int c = 0; c < columnas.size(); ++c) {
            QString texto = textoMigracion(filas.at(r), columnas.at(c));
            // A password is never shown; whether there is one is.
            if (columnas.at(c) == QLatin1String("PASSWORDCORREO") && !texto.isEmpty())
                texto = QStringLiteral("********");
            // The table takes ownership of the new item and deletes the one it replaces.
            t->setItem(r, c, new QTableWidgetItem(texto));
        }
}

} // namespace

FrmMigrarDatos::FrmMigrarDatos(shell::Contexto &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmMigrarDatos"));
    setWindowTitle(QStringLiteral("Migracion de Datos"));
    setModal(true);

    auto *lblInstancia = new QLabel(QStringLiteral("Seleccione su Sistema Anterior a Copiar:"), this);
    lblInstancia->setObjectName(QStringLiteral("LblInstanciaVARNEL"));
    FrameOrigen = new shell::ui::MarcoConexion(this);
    FrameOrigen->setObjectName(QStringLiteral("FrameOrigen"));
    // The source panel starts from the running connection's settings, so a source on the same
    // server or in the same folder needs little typing.
    if (ctx.conectado())
        FrameOrigen->setConexion(ctx.db().settings());
    // Shows the database name that origen falls back to when the field is left empty on a server
    // source.
    FrameOrigen->txtDatabase->setPlaceholderText(QStringLiteral("postgres"));
    CmdConectarVarnel =
        new QPushButton(style()->standardIcon(QStyle::SP_DriveNetIcon), QStringLiteral("Conectar"), this);
    CmdConectarVarnel->setObjectName(QStringLiteral("CmdConectarVarnel"));
    CmdDesconectarVarnel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                           QStringLiteral("Desconectar"), this);
    CmdDesconectarVarnel->setObjectName(QStringLiteral("CmdDesconectarVarnel"));
    auto *lblBd = new QLabel(QStringLiteral("Seleccione Base De Datos:"), this);
    lblBd->setObjectName(QStringLiteral("LblBdVarnel"));
    CmbBDVarnel = new QComboBox(this);
    CmbBDVarnel->setObjectName(QStringLiteral("CmbBDVarnel"));
    CmdCopiarCFDaCFDi =
        new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), QStringLiteral("Copiar a CFDi"), this);
    CmdCopiarCFDaCFDi->setObjectName(QStringLiteral("CmdCopiarCFDaCFDi"));
    LblRfcOrigen = new QLabel(this);
    LblRfcOrigen->setObjectName(QStringLiteral("LblRfcOrigen"));
    LblRfcDestino = new QLabel(this);
    LblRfcDestino->setObjectName(QStringLiteral("LblRfcDestino"));
    QFont negrita = LblRfcOrigen->font();
    negrita.setBold(true);
    LblRfcOrigen->setFont(negrita);
    LblRfcDestino->setFont(negrita);

    // Issuer and branches start unticked, customers and articles ticked; the copy reads these four
    // boxes at the moment it is confirmed.
    ChkContribuyente = copiar(this, "ChkContribuyente", false);
    ChkSucursales = copiar(this, "ChkSucursales", false);
    ChkClientes = copiar(this, "ChkClientes", true);
    ChkArticulos = copiar(this, "ChkArticulos", true);
    MSFGContribuyenteCFD = rejilla(this, "MSFGContribuyenteCFD", encabezadosContribuyente(), true);
    MSFGSucursalesCFD =
        rejilla(this, "MSFGSucursalesCFD", columnasMigracion(TablaMigracion::Sucursales), true);
    MSFGClientesCFD = rejilla(this, "MSFGClientesCFD", columnasMigracion(TablaMigracion::Clientes), false);
    MSFGArticulosCFD = rejilla(this, "MSFGArticulosCFD", columnasMigracion(TablaMigracion::Articulos), true);
    LblTotalRegistrosContribuyente = cuenta(this, "LblTotalRegistrosContribuyente");
    LblTotalRegistrosSucursales = cuenta(this, "LblTotalRegistrosSucursales");
    LblTotalRegistrosClientes = cuenta(this, "LblTotalRegistrosClientes");
    LblTotalRegistrosArticulos = cuenta(this, "LblTotalRegistrosArticulos");
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setMaximumHeight(160);

    auto *izquierda = new QVBoxLayout;
    izquierda->addWidget(lblInstancia);
    izquierda->addWidget(FrameOrigen);
    auto *conexion = new QHBoxLayout;
    conexion->addWidget(CmdConectarVarnel);
    conexion->addWidget(CmdDesconectarVarnel);
    izquierda->addLayout(conexion);
    izquierda->addWidget(lblBd);
    izquierda->addWidget(CmbBDVarnel);
    izquierda->addWidget(CmdCopiarCFDaCFDi);
    auto *rfcs = new QGridLayout;
    rfcs->addWidget(new QLabel(QStringLiteral("RFC Origen:"), this), 0, 0);
    rfcs->addWidget(LblRfcOrigen, 0, 1);
    rfcs->addWidget(new QLabel(QStringLiteral("RFC Destino:"), this), 1, 0);
    rfcs->addWidget(LblRfcDestino, 1, 1);
    izquierda->addLayout(rfcs);
    izquierda->addStretch();

    // Stacks one table's tick box and title, its grid and its row count. The layout returned has
    // no parent yet; adding it to rejillas hands over its ownership. The stretch of 1 gives spare
    // height to the grid.
    const auto bloque = [this](const char *titulo, QCheckBox *chk, QTableWidget *t, QLabel *total) {
        auto *v = new QVBoxLayout;
        auto *h = new QHBoxLayout;
        h->addWidget(chk);
        h->addWidget(new QLabel(QString::fromLatin1(titulo), this), 1);
        v->addLayout(h);
        v->addWidget(t, 1);
        v->addWidget(total);
        return v;
    };
    auto *rejillas = new QGridLayout;
    rejillas->addLayout(
        bloque("Datos Contribuyente", ChkContribuyente, MSFGContribuyenteCFD, LblTotalRegistrosContribuyente),
        0, 0);
    rejillas->addLayout(bloque("Sucursales", ChkSucursales, MSFGSucursalesCFD, LblTotalRegistrosSucursales),
                        0, 1);
    rejillas->addLayout(
        bloque("Catalogo de Cientes", ChkClientes, MSFGClientesCFD, LblTotalRegistrosClientes), 1, 0);
    rejillas->addLayout(
        bloque("Catalogo de Articulos", ChkArticulos, MSFGArticulosCFD, LblTotalRegistrosArticulos), 1, 1);

    auto *arriba = new QHBoxLayout;
    arriba->addLayout(izquierda);
    arriba->addLayout(rejillas, 1);
    // Constructing this layout on the dialog makes it the top one; the layouts added beneath it
    // then belong to it and go with the dialog.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(arriba, 1);
    layout->addWidget(List1);
    resize(1100, 640);

    connect(CmdConectarVarnel, &QPushButton::clicked, this, &FrmMigrarDatos::CmdConectarVarnel_Click);
    connect(CmdDesconectarVarnel, &QPushButton::clicked, this, &FrmMigrarDatos::CmdDesconectarVarnel_Click);
    // The activated signal comes from a choice by the user, not from code. Filling the list or
    // setting its index to -1 in LlenarComboBD therefore starts no load.
    connect(CmbBDVarnel, &QComboBox::activated, this, &FrmMigrarDatos::CmbBDVarnel_Click);
    connect(CmdCopiarCFDaCFDi, &QPushButton::clicked, this, &FrmMigrarDatos::CmdCopiarCFDaCFDi_Click);
}

FrmMigrarDatos::~FrmMigrarDatos() = default;

void FrmMigrarDatos::MuestraAvance(const QString &texto)
{
    List1->addItem(texto);
    // Making the newest line current scrolls the list down to it, so the latest progress stays in
    // view.
    List1->setCurrentRow(List1->count() - 1);
}

void FrmMigrarDatos::MuestraError(const QString &clase, const QString &funcion, const platform::Error &e)
{
    MuestraAvance(lineaErrorMigracion(clase, funcion, e));
}

// Derives the source's settings from the panel, in two forms. With an empty name they point to the
// place where databases are listed; with a name, to that database. For SQLite, a panel path of
// /datos/a.db gives the folder /datos when the name is empty and /datos/b.db for "b.db". For a
// server, an empty name keeps the database typed in the panel, or "postgres" if none was.
platform::db::ConnSettings FrmMigrarDatos::origen(const QString &baseDatos) const
{
    auto c = FrameOrigen->conexion();
    // The panel may hold the running connection's schema, put there by the constructor, which must
    // not be applied to the source.
    c.schema.clear();
    if (c.engine == platform::db::Engine::SQLite) {
        const QFileInfo fi(c.path);
        const QDir carpeta = fi.isDir() ? QDir(fi.absoluteFilePath()) : fi.absoluteDir();
        c.path = baseDatos.isEmpty() ? carpeta.absolutePath() : carpeta.filePath(baseDatos);
    } else {
        c.database = baseDatos.isEmpty() ? (c.database.isEmpty() ? QStringLiteral("postgres") : c.database)
                                         : baseDatos;
    }
    return c;
}

void FrmMigrarDatos::CmdConectarVarnel_Click()
{
    MuestraAvance(QStringLiteral("Conectando.."));
    // The earlier state is dropped before the attempt, so a connection that fails leaves the
    // dialog disconnected and the copy button without effect.
    m_servidor.reset();
    m_conectado = false;
    m_cargada = false;
    const auto c = origen({});
    MuestraAvance(QStringLiteral("Abriendo Coneccion a BD en: ") + c.describe());
    if (c.engine == platform::db::Engine::SQLite) {
        // SQLite has no server to open, so an existing folder is the whole test. m_servidor stays
        // null on this road, and LlenarComboBD and the copy use that to tell the two kinds of
        // source apart.
        if (!QFileInfo(c.path).isDir()) {
            MuestraError(QStringLiteral("ModMigrarDatos"), QStringLiteral("AbreConexionCFD"),
                         {platform::ErrorKind::Io, QStringLiteral("carpeta"),
                          QStringLiteral("No existe la carpeta"), c.path});
            MuestraAvance(QStringLiteral("No se Encontraron Base de Datos para VARNEL"));
            return;
        }
    } else {
        auto db = platform::db::Db::open(c);
        if (!db) {
            MuestraError(QStringLiteral("ModMigrarDatos"), QStringLiteral("AbreConexionCFD"), db.error());
            MuestraAvance(QStringLiteral("No se Encontraron Base de Datos para VARNEL"));
            return;
        }
        m_servidor = std::move(*db);
    }
    m_conectado = true;
    LlenarComboBD();
    MuestraAvance(QStringLiteral("Coneccion a BD Exitosa"));
}

void FrmMigrarDatos::LlenarComboBD()
{
    QStringList bases;
    if (m_servidor) {
        auto r = setup::ListaBasesPostgres(*m_servidor);
        if (!r) {
            MuestraError(kClase, QStringLiteral("LlenarComboBD"), r.error());
            return;
        }
        bases = *r;
    } else {
        bases = setup::ListaBasesSqlite(origen({}).path);
    }
    if (bases.isEmpty()) {
        MuestraAvance(QStringLiteral("No hay Base de Datos en DB master"));
        return;
    }
    // On a second connection this also empties the message list, so the lines written before it
    // disappear and the list starts again with the next message.
    if (CmbBDVarnel->count() > 0)
        LimpiarCmbBDVarnel();
    MuestraAvance(QStringLiteral("Cargando Base de Datos Instaladas.."));
    CmbBDVarnel->addItems(bases);
    // Leaves nothing chosen, since addItems on an empty combo selects its first entry. An index
    // below 0 is what makes the copy button do nothing until a database is picked.
    CmbBDVarnel->setCurrentIndex(-1);
}

void FrmMigrarDatos::CmbBDVarnel_Click()
{
    LimpiarMSFG();
    if (CmbBDVarnel->currentIndex() >= 0)
        LLenarMSFG(CmbBDVarnel->currentText());
}

// Opens the chosen database and reads its four tables in turn. The first read that fails is
// reported and ends the loop, so the tables after it are not read.
void FrmMigrarDatos::LLenarMSFG(const QString &baseDatos)
{
    m_cargada = false;
    // Rows of the database chosen before must not stay: an empty table is skipped below without
    // assigning its destination.
    m_fuente = {};
    for (auto *l : {LblTotalRegistrosContribuyente, LblTotalRegistrosSucursales, LblTotalRegistrosClientes,
                    LblTotalRegistrosArticulos})
        l->clear();
    if (!m_conectado) {
        MuestraError(kClase, QStringLiteral("LLenarMSFG"),
                     {platform::ErrorKind::Connection,
                      QStringLiteral("conexion"),
                      QStringLiteral("No hay conexión con el sistema anterior"),
                      {}});
        return;
    }
    // This is a separate connection to the chosen database, held until the method returns;
    // m_servidor stays on the one used for listing.
    auto db = platform::db::Db::open(origen(baseDatos));
    if (!db) {
        MuestraError(kClase, QStringLiteral("LLenarMSFG"), db.error());
        return;
    }
    struct Paso {
        TablaMigracion tabla;
        platform::db::Rows *destino;
        QTableWidget *rejilla;
        QLabel *total;
        const char *vacia;
        const char *cargando;
    };
    // One entry per table ties together where its rows are kept, where they are shown and what is
    // said. The issuer table comes first because reading it is what sets m_cargada.
    const Paso pasos[] = {
        {TablaMigracion::Contribuyente, &m_fuente.contribuyente, MSFGContribuyenteCFD,
         LblTotalRegistrosContribuyente, "No hay Registros de Contribuyente ...",
         "Cargando Datos Contribuyente de la BD..."},
        {TablaMigracion::Sucursales, &m_fuente.sucursales, MSFGSucursalesCFD, LblTotalRegistrosSucursales,
         "No hay Registros de Sucursales ...", "Cargando Datos Sucursales de la BD..."},
        {TablaMigracion::Clientes, &m_fuente.clientes, MSFGClientesCFD, LblTotalRegistrosClientes,
         "No hay Registros de Clientes ...", "Cargando Clientes de la BD Seleccionada..."},
        {TablaMigracion::Articulos, &m_fuente.articulos, MSFGArticulosCFD, LblTotalRegistrosArticulos,
         "No hay Registros de Articulos ...", "Cargando Articulos de la BD Seleccionada..."},
    };
    for (const auto &p : pasos) {
        auto filas = LeeTablaMigracion(**db, p.tabla);
        if (!filas) {
            MuestraError(kClase, QStringLiteral("LLenarMSFG"), filas.error());
            return;
        }
        // Set on a successful read even if the table has no rows, because the check for an empty
        // one comes later.
        if (p.tabla == TablaMigracion::Contribuyente)
            m_cargada = true;
        if (filas->isEmpty()) {
            MuestraAvance(QString::fromLatin1(p.vacia));
            continue;
        }
        MuestraAvance(QString::fromLatin1(p.cargando));
        if (p.tabla == TablaMigracion::Contribuyente) {
            // The two tax identifiers are shown side by side so the user can compare source and
            // destination before copying.
            LblRfcOrigen->setText(filas->first().text(QStringLiteral("RFC")));
            LblRfcDestino->setText(m_ctx.RFCContribuyente);
        }
        *p.destino = *filas;
        llena(p.rejilla, *filas, columnasMigracion(p.tabla));
        p.total->setText(QString::number(filas->size()) + QStringLiteral(" Registros"));
    }
}

// Clears what is shown, not what is held: m_fuente keeps its rows until a new load or a
// disconnection.
void FrmMigrarDatos::LimpiarMSFG()
{
    for (auto *t : {MSFGContribuyenteCFD, MSFGSucursalesCFD, MSFGClientesCFD, MSFGArticulosCFD})
        limpia(t);
}

// Also clears the totals, both identifiers and the message list, so messages meant to survive it
// must be added after the call.
void FrmMigrarDatos::LimpiarCmbBDVarnel()
{
    CmbBDVarnel->clear();
    for (auto *l : {LblRfcOrigen, LblRfcDestino, LblTotalRegistrosContribuyente, LblTotalRegistrosSucursales,
                    LblTotalRegistrosClientes, LblTotalRegistrosArticulos})
        l->clear();
    List1->clear();
}

void FrmMigrarDatos::CmdDesconectarVarnel_Click()
{
    LimpiarCmbBDVarnel();
    m_servidor.reset();
    m_conectado = false;
    m_cargada = false;
    m_fuente = {};
    LimpiarMSFG();
}

void FrmMigrarDatos::CmdCopiarCFDaCFDi_Click()
{
    // Does nothing unless a database is chosen, its issuer table was read and the running program
    // has a connection to write to.
    if (CmbBDVarnel->currentIndex() < 0 || !m_cargada || !m_ctx.conectado())
        return;
    if (m_ctx.sink.show(
            {QStringLiteral("TELORINA"),
             QStringLiteral(" ¿Esta Seguro de Actualizar los Datos a la BD Actual? Presione Si para "
                            "Actualizar y Presione No para cancelar.."),
             platform::Icon::Warning, platform::Buttons::YesNo}) != platform::Answer::Yes)
        return;
    OpcionesCopia o;
    o.contribuyente = ChkContribuyente->isChecked();
    o.sucursales = ChkSucursales->isChecked();
    o.clientes = ChkClientes->isChecked();
    o.articulos = ChkArticulos->isChecked();
    // A server database is named as listed. A file loses its last suffix: "tienda.2020.db" becomes
    // "tienda.2020".
    o.nombreBD =
        m_servidor ? CmbBDVarnel->currentText() : QFileInfo(CmbBDVarnel->currentText()).completeBaseName();
    const auto r = CopiarACFDi(m_ctx.db(), m_ctx.UsuarioActual, m_fuente, o, m_ctx.sink,
                               [this](const QString &l) { MuestraAvance(l); });
    // A refused permission is told in a message box, and the loaded data stays on screen.
    if (r.error && shell::EsNegativaPermiso(*r.error)) {
        m_ctx.sink.show({QStringLiteral("TELORINA"), r.error->message, platform::Icon::Information,
                         platform::Buttons::Ok});
        return;
    }
    // Without this mark there is no closing message, and the grids and progress lines are kept for
    // reading.
    if (!r.avisoCopiados)
        return;
    m_ctx.sink.show({QStringLiteral("TELORINA"),
                     QStringLiteral("Se copiaron los registros por favor revise sus datos"),
                     platform::Icon::None, platform::Buttons::Ok});
    // Ends the session after a copy, which also clears the list; copying again means connecting
    // and loading afresh.
    CmdDesconectarVarnel_Click();
}

} // namespace maintenance::ui
