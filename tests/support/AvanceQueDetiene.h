#pragma once

// Long work's progress as a test sees it: every report kept, and a stop asked at a chosen one, as
// the operator's "Detener" would. Header-only, for the binaries that link the platform's forms.

#include "platform/Progress.h"
#include "platform/ui/ProgressWindow.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testsupport {

class AvanceQueDetiene {
public:
    // detenerEn: the report (1-based) at which the stop is asked, and every one after it; 0 never.
    explicit AvanceQueDetiene(int detenerEn = 0) : m_detenerEn(detenerEn) {}

    struct Paso {
        qint64 hecho = 0;
        qint64 total = 0;
        QString que;
    };
    QList<Paso> pasos;
    QStringList titulos;       // of each progress the form asked for
    qsizetype sinDetener = -1; // reports before the work said it could no longer stop
    bool detuvo = false;       // a stop was asked (and answered false)
    // Asks the stop at the first report it accepts, and at every one after it.
    std::function<bool(const Paso &)> detenerSi;
    // How many messages the operator had been shown when each progress closed: a window left
    // open would stand over the work's closing message.
    std::function<qsizetype()> mensajes;
    QList<qsizetype> mensajesAlCerrar;

    // What a form takes in place of its progress windows.
    platform::ui::ProgressFactory fabrica()
    {
        return [this](QWidget *, const QString &titulo) -> std::unique_ptr<platform::Progress> {
            titulos << titulo;
            return std::make_unique<Reenvio>(*this);
        };
    }
    platform::Progress &progreso()
    {
        if (!m_propio)
            m_propio = std::make_unique<Reenvio>(*this);
        return *m_propio;
    }

    // Counts that only grew, the last of a known total, and each within it.
    void esperaCuentaHasta(qint64 ultimo, qint64 total, const char *que) const
    {
        ASSERT_FALSE(pasos.isEmpty()) << que << ": no progress reported";
        for (qsizetype i = 0; i < pasos.size(); ++i) {
            if (i > 0) {
                EXPECT_GE(pasos[i].hecho, pasos[i - 1].hecho) << que << " step " << i;
            }
            if (pasos[i].total > 0) {
                EXPECT_LE(pasos[i].hecho, pasos[i].total) << que << " step " << i;
            }
        }
        EXPECT_EQ(pasos.last().hecho, ultimo) << que;
        EXPECT_EQ(pasos.last().total, total) << que;
    }

    // Counts that only grew, each within a total that stayed the same, the last one past zero;
    // `entero`: the last is the total. Reports `desde` to `hasta` (excluded; -1 the end), a
    // stage of longer work.
    void esperaCreciente(const char *que, bool entero, qsizetype desde = 0, qsizetype hasta = -1) const
    {
        if (hasta < 0)
            hasta = pasos.size();
        ASSERT_GE(desde, 0) << que;
        ASSERT_LT(desde, hasta) << que << ": no progress reported";
        ASSERT_LE(hasta, pasos.size()) << que;
        for (qsizetype i = desde; i < hasta; ++i) {
            EXPECT_GT(pasos[i].total, 0) << que << " step " << i;
            EXPECT_EQ(pasos[i].total, pasos[desde].total) << que << " step " << i;
            EXPECT_LE(pasos[i].hecho, pasos[i].total) << que << " step " << i;
            if (i > desde) {
                EXPECT_GE(pasos[i].hecho, pasos[i - 1].hecho) << que << " step " << i;
            }
        }
        const Paso &ultimo = pasos[hasta - 1];
        EXPECT_GT(ultimo.hecho, 0) << que;
        if (entero) {
            EXPECT_EQ(ultimo.hecho, ultimo.total) << que;
        } else {
            EXPECT_LT(ultimo.hecho, ultimo.total) << que << ": stopped before the end";
        }
    }
    // The first report after the last one that named its work `que`; -1 when none did.
    qsizetype tras(const QString &que) const
    {
        for (qsizetype i = pasos.size() - 1; i >= 0; --i)
            if (pasos[i].que == que)
                return i + 1;
        return -1;
    }

private:
    class Reenvio : public platform::Progress {
    public:
        explicit Reenvio(AvanceQueDetiene &a) : m_a(a) {}
        ~Reenvio() override { m_a.mensajesAlCerrar << (m_a.mensajes ? m_a.mensajes() : -1); }
        Reenvio(const Reenvio &) = delete;
        Reenvio &operator=(const Reenvio &) = delete;
        bool advance(qint64 done, qint64 total, const QString &what) override
        {
            m_a.pasos.append({done, total, what});
            if (m_a.sinDetener >= 0)
                return true;
            const bool aqui = (m_a.m_detenerEn > 0 && m_a.pasos.size() >= m_a.m_detenerEn) ||
                              (m_a.detenerSi && m_a.detenerSi(m_a.pasos.last()));
            if (!aqui && !m_a.detuvo)
                return true;
            m_a.detuvo = true;
            return false;
        }
        void beyondStopping() override
        {
            if (m_a.sinDetener < 0)
                m_a.sinDetener = m_a.pasos.size();
        }

    private:
        AvanceQueDetiene &m_a;
    };

    int m_detenerEn;
    std::unique_ptr<Reenvio> m_propio;
};

} // namespace testsupport
