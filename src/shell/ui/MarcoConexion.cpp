/*
 * Builds the group of controls that edits one set of database connection settings and converts
 * between those settings and the widgets. setConexion() keeps the whole struct in m_base and fills
 * the fields. conexion() copies m_base and writes the fields over it, so a load followed by a read
 * returns the settings that have no control here as they came. Changes of engine or encryption go
 * through actualiza(), which greys out the part that does not apply but erases nothing.
 */
#include "shell/ui/MarcoConexion.h"

#include "platform/ui/InitialFolder.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace shell::ui {

namespace {
// Makes a line edit with its object name and tooltip set. The tooltip is read as UTF-8 because
// some help texts carry accents, while the names are plain ASCII.
QLineEdit *campo(QWidget *parent, const char *nombre, const char *ayuda)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setToolTip(QString::fromUtf8(ayuda));
    return e;
}
} // namespace

MarcoConexion::MarcoConexion(QWidget *parent) : QGroupBox(QStringLiteral("Coneccion a Base Datos"), parent)
{
    setObjectName(QStringLiteral("Frame1"));
    // Both radio buttons need the same parent: Qt makes sibling radio buttons exclusive, and
    // motor() relies on just one being checked.
    optSQLite = new QRadioButton(QStringLiteral("Base de datos local (un archivo en este equipo)"), this);
    optSQLite->setObjectName(QStringLiteral("optSQLite"));
    optPostgreSQL = new QRadioButton(QStringLiteral("Servidor PostgreSQL (compartida en red)"), this);
    optPostgreSQL->setObjectName(QStringLiteral("optPostgreSQL"));

    m_archivo = new QWidget(this);
    auto *filaArchivo = new QHBoxLayout(m_archivo);
    filaArchivo->setContentsMargins(0, 0, 0, 0);
    txtArchivo = campo(m_archivo, "txtArchivo", "Archivo de la base de datos");
    cmdArchivo = new QPushButton(QStringLiteral("..."), m_archivo);
    cmdArchivo->setObjectName(QStringLiteral("cmdArchivo"));
    cmdArchivo->setToolTip(QStringLiteral("Elegir el archivo de la base de datos"));
    // In a dialog a push button is auto-default, so Enter could open the file chooser instead of
    // accepting the dialog; this turns that off.
    cmdArchivo->setAutoDefault(false);
    filaArchivo->addWidget(new QLabel(QStringLiteral("&Archivo:"), m_archivo));
    filaArchivo->addWidget(txtArchivo, 1);
    filaArchivo->addWidget(cmdArchivo);
    // Item 0 is the label added first to the row. Making the edit its buddy sends Alt+A to
    // txtArchivo, which the rows of the form layout below get from addRow().
    qobject_cast<QLabel *>(filaArchivo->itemAt(0)->widget())->setBuddy(txtArchivo);

    m_servidor = new QWidget(this);
    auto *forma = new QFormLayout(m_servidor);
    forma->setContentsMargins(0, 0, 0, 0);
    txtServerName = campo(m_servidor, "txtServerName", "Nombre del servidor de base de datos");
    txtPuerto = new QSpinBox(m_servidor);
    txtPuerto->setObjectName(QStringLiteral("txtPuerto"));
    txtPuerto->setRange(1, 65535);
    txtPuerto->setValue(5432);
    txtPuerto->setToolTip(QStringLiteral("Puerto del servidor de base de datos"));
    txtUserName = campo(m_servidor, "txtUserName", "Usuario del servidor de base de datos");
    txtPassword = campo(m_servidor, "txtPassword", "Clave de acceso del usuario de la base de datos");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtDatabase = campo(m_servidor, "txtDatabase", "Nombre de la base de datos");
    forma->addRow(QStringLiteral("&Servidor:"), txtServerName);
    forma->addRow(QStringLiteral("Pue&rto:"), txtPuerto);
    forma->addRow(QStringLiteral("&Usuario:"), txtUserName);
    forma->addRow(QStringLiteral("&Contraseña:"), txtPassword);
    forma->addRow(QStringLiteral("&Base de Datos:"), txtDatabase);
    cboCifrado = new QComboBox(m_servidor);
    cboCifrado->setObjectName(QStringLiteral("cboCifrado"));
    cboCifrado->setToolTip(QStringLiteral("Cómo se protege la conexión con el servidor"));
    using platform::db::SslMode;
    // Each entry keeps its mode as item data, and the rest of the class looks modes up by that
    // data, so texts can be reworded or entries reordered without touching conexion().
    const std::pair<const char *, SslMode> modos[] = {
        {"Sin cifrado", SslMode::Disable},
        {"Cifrado si el servidor lo ofrece", SslMode::Prefer},
        {"Cifrado requerido", SslMode::Require},
        {"Cifrado y verificar el servidor (CA)", SslMode::VerifyFull},
    };
    for (const auto &[texto, modo] : modos)
        cboCifrado->addItem(QString::fromUtf8(texto), int(modo));
    // Selects by mode and not by position; with the present list this is index 1.
    cboCifrado->setCurrentIndex(cboCifrado->findData(int(SslMode::Prefer)));
    // The certificate row is a child of m_servidor, so disabling the server part also disables it
    // whatever its own state.
    m_ca = new QWidget(m_servidor);
    auto *filaCa = new QHBoxLayout(m_ca);
    filaCa->setContentsMargins(0, 0, 0, 0);
    txtCertificadoCA =
        campo(m_ca, "txtCertificadoCA", "Certificado de la autoridad (CA) que firmó el del servidor");
    cmdCertificadoCA = new QPushButton(QStringLiteral("..."), m_ca);
    cmdCertificadoCA->setObjectName(QStringLiteral("cmdCertificadoCA"));
    cmdCertificadoCA->setToolTip(QStringLiteral("Elegir el certificado CA"));
    cmdCertificadoCA->setAutoDefault(false);
    filaCa->addWidget(txtCertificadoCA, 1);
    filaCa->addWidget(cmdCertificadoCA);
    forma->addRow(QStringLiteral("Cif&rado:"), cboCifrado);
    forma->addRow(QStringLiteral("Certificado C&A:"), m_ca);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(optSQLite);
    layout->addWidget(m_archivo);
    layout->addWidget(optPostgreSQL);
    layout->addWidget(m_servidor);

    // One button is enough to watch: as the two are exclusive, choosing PostgreSQL also toggles
    // optSQLite.
    connect(optSQLite, &QRadioButton::toggled, this, [this] { actualiza(); });
    connect(cmdArchivo, &QPushButton::clicked, this, [this] {
        // A save dialog accepts a name that does not exist yet as well as an existing file. The
        // overwrite question is turned off because picking a database here only fills in the path.
        // Cancelling returns an empty string and keeps the current text.
        const QString archivo = QFileDialog::getSaveFileName(
            this, QStringLiteral("Archivo de la base de datos"),
            platform::ui::initialFolder(txtArchivo->text()), QStringLiteral("Base de datos (*.sqlite *.db)"),
            nullptr, QFileDialog::DontConfirmOverwrite);
        if (!archivo.isEmpty())
            txtArchivo->setText(archivo);
    });
    // Connected only after the list is filled and m_ca exists, because adding the first item
    // already changes the current index and actualiza() uses m_ca.
    connect(cboCifrado, &QComboBox::currentIndexChanged, this, [this] { actualiza(); });
    connect(cmdCertificadoCA, &QPushButton::clicked, this, [this] {
        const QString archivo = QFileDialog::getOpenFileName(
            this, QStringLiteral("Certificado CA"), platform::ui::initialFolder(txtCertificadoCA->text()),
            QStringLiteral("Certificados (*.crt *.pem *.cer);;Todos los archivos (*)"));
        if (!archivo.isEmpty())
            txtCertificadoCA->setText(archivo);
    });
    optSQLite->setChecked(true);
    actualiza();
    // By default Tab follows creation order, which would go from optSQLite to optPostgreSQL before
    // the file field. Linking each widget to the one before it replaces that; 12 widgets give 11
    // links, so the loop starts at 1.
    const QList<QWidget *> orden = ordenTabulacion();
    for (qsizetype i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);
}

QList<QWidget *> MarcoConexion::ordenTabulacion() const
{
    return {optSQLite,   txtArchivo,  cmdArchivo,  optPostgreSQL, txtServerName,    txtPuerto,
            txtUserName, txtPassword, txtDatabase, cboCifrado,    txtCertificadoCA, cmdCertificadoCA};
}

platform::db::Engine MarcoConexion::motor() const
{
    return optPostgreSQL->isChecked() ? platform::db::Engine::PostgreSQL : platform::db::Engine::SQLite;
}

// Checking one button unchecks the other. The direct call to actualiza() covers the button that
// was already checked, for which Qt emits no toggled signal.
void MarcoConexion::setMotor(platform::db::Engine motor)
{
    (motor == platform::db::Engine::PostgreSQL ? optPostgreSQL : optSQLite)->setChecked(true);
    actualiza();
}

// Fields of both engines are returned whichever is chosen, so the disabled part keeps its values
// too. Path, database and certificate are trimmed; host, user and password go out exactly as
// typed.
platform::db::ConnSettings MarcoConexion::conexion() const
{
    platform::db::ConnSettings c = m_base;
    c.engine = motor();
    c.path = txtArchivo->text().trimmed();
    c.host = txtServerName->text();
    c.port = txtPuerto->value();
    c.user = txtUserName->text();
    c.password = txtPassword->text();
    c.database = txtDatabase->text().trimmed();
    c.sslMode = platform::db::SslMode(cboCifrado->currentData().toInt());
    c.sslRootCert = txtCertificadoCA->text().trimmed();
    return c;
}

void MarcoConexion::setConexion(const platform::db::ConnSettings &c)
{
    m_base = c;
    setMotor(c.engine);
    txtArchivo->setText(c.path);
    txtServerName->setText(c.host);
    // A port of 0 or less counts as not set and shows 5432, PostgreSQL's usual port. The spin box
    // holds higher values to its range, so 70000 would show as 65535.
    txtPuerto->setValue(c.port > 0 ? c.port : 5432);
    txtUserName->setText(c.user);
    txtPassword->setText(c.password);
    txtDatabase->setText(c.database);
    // The mode must be one of those listed in the constructor, since findData() gives -1 for
    // another and the combo is left with no selection.
    cboCifrado->setCurrentIndex(cboCifrado->findData(int(c.sslMode)));
    txtCertificadoCA->setText(c.sslRootCert);
    actualiza();
}

void MarcoConexion::actualiza()
{
    const bool local = optSQLite->isChecked();
    m_archivo->setEnabled(local);
    m_servidor->setEnabled(!local);
    // Only VerifyFull enables the certificate row. With SQLite chosen it stays grey even in that
    // mode, because its parent is disabled, and it comes back when the server part does.
    m_ca->setEnabled(cboCifrado->currentData().toInt() == int(platform::db::SslMode::VerifyFull));
}

} // namespace shell::ui
