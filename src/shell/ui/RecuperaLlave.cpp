#include "shell/ui/RecuperaLlave.h"

#include "companykey/LlaveEmpresa.h"
#include "shell/Contexto.h"
#include "shell/Restauracion.h"
#include "shell/ui/frmSplash.h"

#include <QApplication>
#include <QTimer>

#include <optional>

namespace shell::ui {

const QString kOfertaAdministrador =
    QStringLiteral("¿Desea que un administrador inicie sesión ahora en esta estación? Lo capturado en las "
                   "ventanas abiertas se conserva.");

platform::Answer RecuperaLlave::show(const platform::Message &m)
{
    if (!m_ctx || !m_ctx->secretos || m_enCurso || m.buttons != platform::Buttons::Ok ||
        !(m.text.contains(companykey::kLlaveRenovada) || m.text.contains(kRestauradaEnOtra)))
        return m_destino.show(m);
    m_trasRestaurar = m_trasRestaurar || m.text.contains(kRestauradaEnOtra);
    platform::Message oferta = m;
    oferta.text += QStringLiteral("\n\n") + kOfertaAdministrador;
    oferta.buttons = platform::Buttons::YesNo;
    if (m_destino.show(oferta) == platform::Answer::Yes && !m_pendiente) {
        // Not here: the message may come from inside the refused action's transaction, which the
        // sign-in's writes must not join.
        m_pendiente = true;
        QTimer::singleShot(0, &m_guarda, [this] { iniciaAdministrador(); });
    }
    return platform::Answer::Ok;
}

void RecuperaLlave::iniciaAdministrador()
{
    m_enCurso = true;
    {
        // After a restore elsewhere the sign-in's own writes must pass; they are the workstation's
        // way back, and what was restored stays refused if nobody signs in.
        std::optional<AdoptaRestauracion> restaurada;
        if (m_trasRestaurar)
            restaurada.emplace(m_ctx->db());
        frmSplash inicio(*m_ctx, QApplication::activeWindow(), frmSplash::Modo::Administrador);
        if (inicio.exec() == QDialog::Accepted && restaurada) {
            restaurada->confirma();
            m_trasRestaurar = false;
        }
    }
    m_enCurso = false;
    m_pendiente = false;
}

} // namespace shell::ui
