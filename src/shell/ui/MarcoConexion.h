#pragma once

#include "platform/db/Db.h"

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace shell::ui {

// The connection fields of the set-up and server dialogs: the embedded database (one file) or
// a PostgreSQL server. Control names: optSQLite, optPostgreSQL, txtArchivo, cmdArchivo,
// txtServerName, txtPuerto, txtUserName, txtPassword, txtDatabase, cboCifrado (the server
// connection's TLS mode), txtCertificadoCA and cmdCertificadoCA (the CA file, for verify-full).
class MarcoConexion : public QGroupBox {
    Q_OBJECT
public:
    explicit MarcoConexion(QWidget *parent = nullptr);

    platform::db::Engine motor() const;
    void setMotor(platform::db::Engine motor);
    // The fields as connection settings, the database name trimmed; what the frame does not
    // show (a schema, the time-out) stays as setConexion() gave it.
    platform::db::ConnSettings conexion() const;
    void setConexion(const platform::db::ConnSettings &c);
    // Its fields in the order they read, top to bottom: the order Tab follows within the frame.
    QList<QWidget *> ordenTabulacion() const;

    QLineEdit *txtArchivo;
    QPushButton *cmdArchivo;
    QLineEdit *txtServerName;
    QSpinBox *txtPuerto;
    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QLineEdit *txtDatabase;
    QComboBox *cboCifrado;
    QLineEdit *txtCertificadoCA;
    QPushButton *cmdCertificadoCA;
    QRadioButton *optSQLite;
    QRadioButton *optPostgreSQL;

private:
    void actualiza();
    platform::db::ConnSettings m_base;
    QWidget *m_servidor;
    QWidget *m_archivo;
    QWidget *m_ca;
};

} // namespace shell::ui
