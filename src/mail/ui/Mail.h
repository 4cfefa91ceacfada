#pragma once

#include "mail/CorreoDirecto.h"
#include "mail/EnvioCorreo.h"
#include "platform/MessageSink.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mail::ui {

// "Enviar Mails": mails a document's PDF and XML to one address over port 25 without an account,
// as soon as it is shown. The opener sets the members, then shows it. On success the window
// closes; on a failure it says why and stays open.
class Mail : public QWidget {
    Q_OBJECT
public:
    explicit Mail(platform::MessageSink &sink, QWidget *parent = nullptr,
                  Enviador enviador = platform::mail::send);

    QString VServer;
    QString VFrom;
    QString VAddress;
    QString VSubject;
    QString VMensaje;
    QString VArchivoPDF;
    QString VArchivoXML;

    // Load: the members into the boxes, the attachment indicator emptied.
    void Form_Load();
    // The sending; true when the message went out.
    bool Enviar_Click();
    bool enviado() const { return m_enviado; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Eliminar_Click();
    DatosMail datos() const;

    platform::MessageSink &m_sink;
    Enviador m_enviador;
    bool m_cargada = false;
    bool m_enviado = false;
    QLineEdit *Servidor;
    QLineEdit *Nombre;
    QLineEdit *MiMail;
    QLineEdit *ParaMail;
    QLineEdit *CCMail;
    QLineEdit *Titulo;
    QLineEdit *Archivo;
    QPlainTextEdit *Mensaje;
    QPlainTextEdit *Recibidos;
    QLabel *Estado;
    QPushButton *Enviar;
    QPushButton *Cerrar;
    QPushButton *Eliminar;
    QPushButton *Agregar;
};

} // namespace mail::ui
