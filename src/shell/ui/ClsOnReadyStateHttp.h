#pragma once

#include "platform/net/Soap.h"
#include "shell/ui/FrmTimbrarStatus.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace shell::ui {

// Drives the wait window around one synchronous request: Caption, Init, Value = 1 (the window
// shows, centred and topmost, and is painted before the caller blocks), the request, Value = 0
// (the window closes), Terminar. Once the window is closed, by the program or the operator,
// further calls do nothing.
class ClsOnReadyStateHttp {
public:
    ClsOnReadyStateHttp();
    ~ClsOnReadyStateHttp();
    ClsOnReadyStateHttp(const ClsOnReadyStateHttp &) = delete;
    ClsOnReadyStateHttp &operator=(const ClsOnReadyStateHttp &) = delete;

    void Init(FrmTimbrarStatus *ventana);
    int Value() const { return m_value; }
    void setValue(int value);
    const QString &Caption() const { return m_Caption; }
    void setCaption(const QString &caption);
    void Terminar();

    FrmTimbrarStatus *ventana() const { return m_FrmTimbrarStatus; }

private:
    void PintaEstado();

    QPointer<FrmTimbrarStatus> m_FrmTimbrarStatus;
    QString m_Caption;
    int m_value = 0;
};

// The program's wait notice for web-service requests: a fresh wait window per request, modal to
// the whole program, whose button stops the wait.
class VentanaEspera : public platform::net::WaitNotice {
public:
    void started(const QString &caption) override;
    void finished() override;
    // Keeps the window painted and its button alive while the request blocks the program.
    void waiting() override;
    bool stopRequested() const override { return m_detenida; }

private:
    std::unique_ptr<ClsOnReadyStateHttp> m_estado;
    bool m_detenida = false;
};

} // namespace shell::ui
