#include "shell/ComprobacionAnticipada.h"

#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

using shell::ComprobacionAnticipada;

namespace {

using namespace std::chrono_literals;

// A check whose answer is "the typed text equals the stored one", and which, when held, waits
// until it is let go or stopped: a stopped check answers the opposite of the truth, so an answer
// of a stopped check given to anyone shows.
class Comprobador {
public:
    bool comprueba(const QString &tecleado, const QString &guardado, std::stop_token parar)
    {
        const std::stop_callback aviso(parar, [this] {
            const std::lock_guard c(m_mutex);
            m_cambio.notify_all();
        });
        std::unique_lock candado(m_mutex);
        m_pares.push_back(tecleado + u'|' + guardado);
        m_cambio.notify_all();
        m_cambio.wait_for(candado, 5s, [&] { return !m_retenido || parar.stop_requested(); });
        if (parar.stop_requested()) {
            ++m_parados;
            m_cambio.notify_all();
            return tecleado != guardado;
        }
        return tecleado == guardado;
    }
    ComprobacionAnticipada::Comprueba funcion()
    {
        return [this](const QString &t, const QString &g, std::stop_token p) { return comprueba(t, g, p); };
    }
    void retiene(bool si)
    {
        const std::lock_guard c(m_mutex);
        m_retenido = si;
        m_cambio.notify_all();
    }
    // Waits for the count of checks begun to reach n; false after 5 s.
    bool esperaComenzados(std::size_t n)
    {
        std::unique_lock c(m_mutex);
        return m_cambio.wait_for(c, 5s, [&] { return m_pares.size() >= n; });
    }
    bool esperaParados(int n)
    {
        std::unique_lock c(m_mutex);
        return m_cambio.wait_for(c, 5s, [&] { return m_parados >= n; });
    }
    std::vector<QString> pares()
    {
        const std::lock_guard c(m_mutex);
        return m_pares;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cambio;
    std::vector<QString> m_pares;
    int m_parados = 0;
    bool m_retenido = false;
};

const QString kBien = QStringLiteral("SECRETA");
const QString kHash = QStringLiteral("SECRETA");
const QString kOtroHash = QStringLiteral("OTRA");

// Without its thread nothing is checked ahead: Enter checks, each time, on its own thread.
TEST(ComprobacionAnticipada, withoutItsThreadEnterChecksEachTime)
{
    Comprobador c;
    ComprobacionAnticipada comprobacion(c.funcion());
    comprobacion.pide(kBien, kHash);
    EXPECT_TRUE(c.pares().empty());
    EXPECT_TRUE(comprobacion.resultado(kBien, kHash));
    EXPECT_FALSE(comprobacion.resultado(QStringLiteral("SECRETO"), kHash));
    EXPECT_TRUE(comprobacion.resultado(kBien, kHash));
    EXPECT_EQ(c.pares().size(), 3u);
}

// The check asked for while typing is the one Enter uses: no second check of the same pair.
TEST(ComprobacionAnticipada, theCheckAskedForAheadServesEnterOnce)
{
    Comprobador c;
    ComprobacionAnticipada comprobacion(c.funcion());
    comprobacion.inicia();
    comprobacion.pide(kBien, kHash);
    ASSERT_TRUE(c.esperaComenzados(1));
    comprobacion.pide(kBien, kHash);
    EXPECT_TRUE(comprobacion.resultado(kBien, kHash));
    EXPECT_TRUE(comprobacion.resultado(kBien, kHash));
    EXPECT_EQ(c.pares(), std::vector<QString>{kBien + u'|' + kHash});
}

// An answer is for exactly its pair: what is typed or the stored hash changed after the check,
// the answer at Enter is the new pair's, and the old check, still under way, is stopped.
TEST(ComprobacionAnticipada, anAnswerServesOnlyItsPairAndAnOldCheckIsStopped)
{
    struct Caso {
        const char *que;
        QString tecleado, guardado; // what is checked ahead
        QString alFinal, hashFinal; // what Enter asks about
    };
    const Caso casos[] = {
        {"right, then changed to wrong", kBien, kHash, QStringLiteral("SECRET"), kHash},
        {"wrong, then corrected", QStringLiteral("SECRET"), kHash, kBien, kHash},
        {"the stored hash changed after the look-up", kBien, kHash, kBien, kOtroHash},
        {"the stored hash changed to what is typed", QStringLiteral("OTRA"), kHash, QStringLiteral("OTRA"),
         kOtroHash},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.que);
        for (const bool retenido : {false, true}) {
            SCOPED_TRACE(retenido ? "old check still under way" : "old check done");
            Comprobador c;
            ComprobacionAnticipada comprobacion(c.funcion());
            comprobacion.inicia();
            c.retiene(retenido);
            comprobacion.pide(caso.tecleado, caso.guardado);
            ASSERT_TRUE(c.esperaComenzados(1));
            if (!retenido) { // its answer is in before the change
                EXPECT_EQ(comprobacion.resultado(caso.tecleado, caso.guardado),
                          caso.tecleado == caso.guardado);
            }
            comprobacion.pide(caso.alFinal, caso.hashFinal);
            if (retenido) {
                EXPECT_TRUE(c.esperaParados(1));
                c.retiene(false);
            }
            EXPECT_EQ(comprobacion.resultado(caso.alFinal, caso.hashFinal), caso.alFinal == caso.hashFinal);
            EXPECT_EQ(c.pares().back(), caso.alFinal + u'|' + caso.hashFinal);
        }
    }
}

// Forgetting stops the check under way, and the object goes while a check is held without
// waiting for it to end on its own.
TEST(ComprobacionAnticipada, forgettingAndGoingStopTheCheck)
{
    Comprobador c;
    {
        ComprobacionAnticipada comprobacion(c.funcion());
        comprobacion.inicia();
        c.retiene(true);
        comprobacion.pide(kBien, kHash);
        ASSERT_TRUE(c.esperaComenzados(1));
        comprobacion.olvida();
        EXPECT_TRUE(c.esperaParados(1));
        comprobacion.pide(kBien, kOtroHash);
        ASSERT_TRUE(c.esperaComenzados(2));
    } // the second check is still held here

    EXPECT_TRUE(c.esperaParados(2));
}

} // namespace
