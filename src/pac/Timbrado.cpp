#include "pac/Timbrado.h"

#include "pac/ActualizaPacs.h"
#include "pac/Ateb.h"
#include "pac/Dfacture.h"
#include "pac/Intercambio.h"
#include "pac/Prodigia.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPac)

namespace pac {

namespace {

constexpr int kIntentos = 4;
// Below this, another attempt could not even connect: the budget is spent.
constexpr qint64 kMinimoIntentoMs = 1000;

} // namespace

OrdenPacs CargaOrdenPacs(platform::db::Db &db)
{
    OrdenPacs orden;
    const auto activos = LeeMultipacActivos(db);
    if (activos) {
        for (const auto &fila : *activos) {
            const QString nombre = fila.first.toUpper();
            if (nombre == kAteb || nombre == kDfacture || nombre == kProdigia)
                orden.pacs.append(nombre);
        }
    }
    if (orden.pacs.isEmpty())
        orden.pacs.append(kDfacture);
    return orden;
}

ClientesTimbrado ClientesPrograma()
{
    ClientesTimbrado c;
    c.ateb = &TimbraAteb;
    c.dfacture = &TimbraDfacture;
    c.prodigia = [](EntornoPac &e, const SolicitudTimbrado &s) { return TimbraProdigia(e, s); };
    return c;
}

bool TimbraDocumento(EntornoPac &e, const QString &ruta, const QString &serie, int folio)
{
    return TimbraDocumento(e, ruta, serie, folio, ClientesPrograma());
}

bool TimbraDocumento(EntornoPac &e, const QString &ruta, const QString &serie, int folio,
                     const ClientesTimbrado &clientes)
{
    // One budget bounds the whole stamping: each exchange gets what is left of it, never more
    // than its configured time-outs.
    const QDeadlineTimer plazo(e.config.presupuestoTimbradoMs);
    const auto acotada = [&plazo, &e] {
        ConfiguracionPac c = e.config;
        c.soap.timeoutMs = int(qMin<qint64>(c.soap.timeoutMs, qMax<qint64>(plazo.remainingTime(), 1)));
        c.soap.connectTimeoutMs = qMin(c.soap.connectTimeoutMs, c.soap.timeoutMs);
        return c;
    };
    const auto entorno = [&e](const ConfiguracionPac &c) {
        return EntornoPac{e.db, e.sink, c, e.estado, e.RFCContribuyente, e.secretos, e.settings, e.espera};
    };

    // A stale list is refreshed first; a refresh that fails leaves the stored tables in force.
    const auto ahora = e.db.now();
    const auto vencida = ahora ? ListaPacsVencida(e.db, *ahora) : platform::Result<bool>(true);
    if (!vencida || *vencida) {
        const ConfiguracionPac lista = acotada();
        auto el = entorno(lista);
        if (const auto s = ActualizaListaPacs(el); !s)
            qCInfo(lcPac) << "ActualizaListaPacs:" << s.error().text();
        const ConfiguracionPac urls = acotada();
        auto eu = entorno(urls);
        if (const auto s = ActualizaUrlsPacs(eu); !s)
            qCInfo(lcPac) << "ActualizaUrlsPacs:" << s.error().text();
    }

    const OrdenPacs orden = CargaOrdenPacs(e.db);
    bool resultado = false;
    for (int intento = 0; intento < kIntentos; ++intento) {
        if (intento > 0 && plazo.remainingTime() < kMinimoIntentoMs)
            break;
        const ConfiguracionPac config = acotada();
        auto ei = entorno(config);
        const QString pac = orden.pacs.at(intento % orden.NumeroPacs());
        const auto servicio = LeeServicioPac(e.db, pac);
        if (!servicio)
            return false;
        // Each PAC gets its own addresses; a PAC without a row gets none, and its client
        // reports that it has nowhere to send.
        SolicitudTimbrado s{ruta, serie, folio, {}, {}};
        if (servicio->has_value()) {
            s.soapAction = (*servicio)->soapAction;
            s.direccion = (*servicio)->direccion;
        }

        e.estado.EstatusHttpPAC.clear();
        e.estado.TimbradoExitoso = false;
        const ClienteTimbrado &cliente = pac == kAteb       ? clientes.ateb
                                         : pac == kDfacture ? clientes.dfacture
                                                            : clientes.prodigia;
        if (cliente) {
            resultado = cliente(ei, s);
        } else {
            resultado = false;
            e.estado.MensajeErrorPAC = QStringLiteral("El programa no tiene cliente para el PAC ") + pac;
        }

        // Only an excerpt of a failed answer is kept and carried to the next attempt.
        e.estado.MensajeErrorPAC = Extracto(e.estado.MensajeErrorPAC);
        QString error = e.estado.MensajeErrorPAC;
        error.replace(QLatin1Char('\''), QLatin1Char('"'));
        if (const auto r = GuardaIntentoTimbrado(e.db, serie, folio, pac, error); !r)
            return false;
        if (e.estado.EstatusHttpPAC == u"200" || resultado || e.estado.TimbradoExitoso)
            break;
    }
    return resultado || e.estado.TimbradoExitoso;
}

} // namespace pac
