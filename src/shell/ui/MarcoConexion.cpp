#include "shell/ui/MarcoConexion.h"

#include "platform/ui/InitialFolder.h"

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
    cmdArchivo->setAutoDefault(false);
    filaArchivo->addWidget(new QLabel(QStringLiteral("&Archivo:"), m_archivo));
    filaArchivo->addWidget(txtArchivo, 1);
    filaArchivo->addWidget(cmdArchivo);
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

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(optSQLite);
    layout->addWidget(m_archivo);
    layout->addWidget(optPostgreSQL);
    layout->addWidget(m_servidor);

    connect(optSQLite, &QRadioButton::toggled, this, [this] { actualiza(); });
    connect(cmdArchivo, &QPushButton::clicked, this, [this] {
        const QString archivo = QFileDialog::getSaveFileName(
            this, QStringLiteral("Archivo de la base de datos"),
            platform::ui::initialFolder(txtArchivo->text()), QStringLiteral("Base de datos (*.sqlite *.db)"),
            nullptr, QFileDialog::DontConfirmOverwrite);
        if (!archivo.isEmpty())
            txtArchivo->setText(archivo);
    });
    optSQLite->setChecked(true);
    actualiza();
    const QList<QWidget *> orden = ordenTabulacion();
    for (qsizetype i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);
}

QList<QWidget *> MarcoConexion::ordenTabulacion() const
{
    return {optSQLite, txtArchivo,  cmdArchivo,  optPostgreSQL, txtServerName,
            txtPuerto, txtUserName, txtPassword, txtDatabase};
}

platform::db::Engine MarcoConexion::motor() const
{
    return optPostgreSQL->isChecked() ? platform::db::Engine::PostgreSQL : platform::db::Engine::SQLite;
}

void MarcoConexion::setMotor(platform::db::Engine motor)
{
    (motor == platform::db::Engine::PostgreSQL ? optPostgreSQL : optSQLite)->setChecked(true);
    actualiza();
}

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
    return c;
}

void MarcoConexion::setConexion(const platform::db::ConnSettings &c)
{
    m_base = c;
    setMotor(c.engine);
    txtArchivo->setText(c.path);
    txtServerName->setText(c.host);
    txtPuerto->setValue(c.port > 0 ? c.port : 5432);
    txtUserName->setText(c.user);
    txtPassword->setText(c.password);
    txtDatabase->setText(c.database);
}

void MarcoConexion::actualiza()
{
    const bool local = optSQLite->isChecked();
    m_archivo->setEnabled(local);
    m_servidor->setEnabled(!local);
}

} // namespace shell::ui
