#include "pac/Timbrado.h"

#include "cfdi/EsquemaSat.h"
#include "pac/ActualizaPacs.h"
#include "pac/Ateb.h"
#include "pac/Dfacture.h"
#include "pac/Intercambio.h"
#include "pac/Prodigia.h"
#include "platform/net/Soap.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPac)

namespace pac {

namespace {

constexpr int kIntentos = 4;
// The transport's number of a request that got no answer in time.
const QString kTiempoAgotado = QStringLiteral("12002");
const QString kSinRespuesta =
    QStringLiteral("El PAC no respondió y pudo haber timbrado el documento; no se intentó con otro PAC. ");

// The error text of an attempt as DATOS_RESPONSE keeps it.
// Only an excerpt of a failed answer is kept and carried to the next attempt.
QString textoIntento(EntornoPac &e)
{
    e.estado.MensajeErrorPAC = Extracto(e.estado.MensajeErrorPAC);
    QString error = e.estado.MensajeErrorPAC;
    error.replace(QLatin1Char('\''), QLatin1Char('"'));
    return error;
}
// Below this, another attempt could not even connect: the budget is spent.
constexpr qint64 kMinimoIntentoMs = 1000;
// What the providers' directory may take of the budget.
constexpr qint64 kPlazoDirectorioMs = 3000;

// The operator pressed the wait window's button: no further request goes out.
bool detenida(const EntornoPac &e)
{
    return e.espera && e.espera->stopRequested();
}

bool sinEsperar(EntornoPac &e, const QString &serie, int folio, const QString &pac)
{
    e.estado.EstatusHttpPAC.clear();
    e.estado.TimbradoExitoso = false;
    e.estado.MensajeErrorPAC =
        pac.isEmpty() ? QStringLiteral("Se dejó de esperar; no se pidió el timbre a ningún PAC")
                      : QStringLiteral("Se dejó de esperar la respuesta del PAC ") + pac +
                            QStringLiteral("; pudo haber timbrado el documento: solicite el timbre de nuevo "
                                           "y el PAC devolverá el mismo");
    if (pac.isEmpty())
        GuardaIntentoTimbrado(e.db, serie, folio, pac, e.estado.MensajeErrorPAC).ok();
    return false;
}

} // namespace

platform::Status ValidaArchivoPrevio(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("pac.previo"),
                               QStringLiteral("No se pudo leer el archivo %1").arg(ruta),
                               archivo.errorString()};
    return cfdi::ValidaEsquemaSat(archivo.readAll());
}

CausaFalla CausaSinTimbre(const EstadoPac &estado)
{
    const QString texto = estado.MensajeErrorPAC.trimmed();
    const QString &numero = estado.EstatusHttpPAC;
    // Nothing was sent: the text is already the program's own reason (an address refused, a
    // file the schemas refuse, a missing account).
    const auto frase = [](QString t) { return t.endsWith(QLatin1Char('.')) ? t : t + QLatin1Char('.'); };
    if (numero.isEmpty())
        return {
            frase(texto.isEmpty() ? QStringLiteral("ningún proveedor de certificación respondió") : texto),
            {}};
    QString causa;
    if (numero == u"12029")
        causa = QStringLiteral("no se pudo conectar con el proveedor de certificación");
    else if (numero == u"12007")
        causa = QStringLiteral("no se encontró el servidor del proveedor de certificación");
    else if (numero == kTiempoAgotado)
        causa = QStringLiteral("el proveedor de certificación no respondió a tiempo");
    else if (numero == u"12175")
        causa = QStringLiteral("el certificado de la conexión segura del proveedor de certificación no "
                               "se pudo verificar");
    else if (numero == u"12030")
        causa = QStringLiteral("falló la comunicación con el proveedor de certificación");
    else if (numero == u"200")
        causa = QStringLiteral("el proveedor de certificación rechazó el documento");
    else
        causa = QStringLiteral("el proveedor de certificación respondió con un error (HTTP %1)").arg(numero);
    return {frase(causa), texto};
}

QString ConDetalle(const QString &texto, const QString &detalle)
{
    return detalle.isEmpty() ? texto : texto + QStringLiteral("\n\nDetalle: ") + detalle;
}

OrdenPacs CargaOrdenPacs(platform::db::Db &db)
{
    OrdenPacs orden;
    const auto agrega = [&orden](const QString &pac) {
        const QString nombre = pac.trimmed().toUpper();
        if (PacsConocidos().contains(nombre) && !orden.pacs.contains(nombre))
            orden.pacs.append(nombre);
    };
    // Once the directory has answered, its list rules, also when it enables nobody: a provider
    // it disabled is not brought back by the row it left in PACS.
    const auto lista = HayListaDirectorio(db);
    if (const auto activos = LeeMultipacActivos(db))
        for (const auto &fila : *activos)
            agrega(fila.first);
    if (lista && !*lista)
        if (const auto programa = LeePacsPrograma(db))
            for (const QString &pac : *programa)
                agrega(pac);
    if (orden.pacs.isEmpty())
        orden.pacs.append(kDfacture);
    return orden;
}

ConfiguracionPac ConfiguracionConServicio(const ConfiguracionPac &config, const QString &pac,
                                          const std::optional<ServicioPac> &servicio)
{
    ConfiguracionPac c = config;
    if (!servicio)
        return c;
    if (c.soap.caFile.isEmpty())
        c.soap.caPem = servicio->certificadoCA;
    if (pac == kDfacture && c.direccionDfacture.isEmpty())
        c.direccionDfacture = servicio->servicio.trimmed();
    return c;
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

namespace {

// The configuration bounded by what is left of the stamping's budget: each exchange gets what is
// left of it, never more than its configured time-outs.
ConfiguracionPac acotada(const EntornoPac &e, const QDeadlineTimer &plazo)
{
    ConfiguracionPac c = e.config;
    c.plazo = plazo;
    c.soap.timeoutMs = int(qMin<qint64>(c.soap.timeoutMs, qMax<qint64>(plazo.remainingTime(), 1)));
    c.soap.connectTimeoutMs = qMin(c.soap.connectTimeoutMs, c.soap.timeoutMs);
    return c;
}

EntornoPac conConfiguracion(EntornoPac &e, const ConfiguracionPac &c)
{
    return EntornoPac{e.db, e.sink, c, e.estado, e.RFCContribuyente, e.secretos, e.settings, e.espera};
}

// A stale list is refreshed first; a refresh that fails leaves the stored tables in force. The
// directory only refreshes the list: it gets a few seconds of the budget, and the stored list
// serves when it does not answer in them.
void refrescaListaPacs(EntornoPac &e, const QDeadlineTimer &plazo)
{
    ConfiguracionPac directorio = acotada(e, plazo);
    if (plazo.remainingTime() > kPlazoDirectorioMs)
        directorio.plazo = QDeadlineTimer(kPlazoDirectorioMs);
    auto ed = conConfiguracion(e, directorio);
    if (e.espera)
        e.espera->started(QStringLiteral(" Consultando el directorio de PACs... "));
    if (const auto s = ActualizaListaPacs(ed); !s)
        qCInfo(lcPac) << "ActualizaListaPacs:" << s.error().text();
    if (!detenida(e))
        if (const auto s = ActualizaUrlsPacs(ed); !s)
            qCInfo(lcPac) << "ActualizaUrlsPacs:" << s.error().text();
    if (e.espera)
        e.espera->finished();
}

// One request to a PAC through its client; a PAC the program has no client for, or one without
// addresses, fails with the reason the operator needs.
bool pideTimbre(EntornoPac &e, EntornoPac &ei, const ClienteTimbrado &cliente, const QString &pac,
                const SolicitudTimbrado &s, bool conServicio)
{
    if (!cliente) {
        e.estado.MensajeErrorPAC = QStringLiteral("El programa no tiene cliente para el PAC ") + pac;
        return false;
    }
    const bool resultado = cliente(ei, s);
    // A provider without a row had nowhere to send: the operator is told where to add it.
    if (!resultado && !e.estado.TimbradoExitoso && e.estado.EstatusHttpPAC.isEmpty() && !conServicio &&
        (pac != kDfacture || ei.config.direccionDfacture.isEmpty()))
        e.estado.MensajeErrorPAC = QStringLiteral("No hay direcciones configuradas para el proveedor de "
                                                  "certificación ") +
                                   pac + QStringLiteral(": agréguelas en Consulta Pacs");
    return resultado;
}

} // namespace

bool TimbraDocumento(EntornoPac &e, const QString &ruta, const QString &serie, int folio,
                     const ClientesTimbrado &clientes)
{
    // A file the tax authority's schema refuses would be refused by every PAC: no request goes
    // out, and the operator learns which element and attribute to mend.
    if (const auto valido = ValidaArchivoPrevio(ruta); !valido) {
        e.estado.EstatusHttpPAC.clear();
        e.estado.TimbradoExitoso = false;
        e.estado.MensajeErrorPAC = valido.error().message;
        GuardaIntentoTimbrado(e.db, serie, folio, QString(), valido.error().message).ok();
        return false;
    }

    // One budget bounds the whole stamping, and every request of a client ends by its deadline.
    const QDeadlineTimer plazo(e.config.presupuestoTimbradoMs);
    const auto ahora = e.db.now();
    const auto vencida = ahora ? ListaPacsVencida(e.db, *ahora) : platform::Result<bool>(true);
    if (!vencida || *vencida) {
        refrescaListaPacs(e, plazo);
        if (detenida(e))
            return sinEsperar(e, serie, folio, QString());
    }

    const OrdenPacs orden = CargaOrdenPacs(e.db);
    bool resultado = false;
    for (int intento = 0; intento < kIntentos; ++intento) {
        if (intento > 0 && plazo.remainingTime() < kMinimoIntentoMs)
            break;
        const QString pac = orden.pacs.at(intento % orden.NumeroPacs());
        const auto servicio = LeeServicioPac(e.db, pac);
        if (!servicio)
            return false;
        // EntornoPac holds its configuration by reference: each one is kept in a named local.
        const ConfiguracionPac config = ConfiguracionConServicio(acotada(e, plazo), pac, *servicio);
        auto ei = conConfiguracion(e, config);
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
        resultado = pideTimbre(e, ei, cliente, pac, s, servicio->has_value());

        // A PAC that timed out may have stamped the document all the same: it is asked again
        // (each client's repeated request brings back a stamp made earlier) and no other PAC is
        // tried after it, so that a document never gets two UUIDs.
        const bool sinRespuesta =
            e.estado.EstatusHttpPAC == kTiempoAgotado && !resultado && !e.estado.TimbradoExitoso;
        if (!resultado && !e.estado.TimbradoExitoso && detenida(e)) {
            GuardaIntentoTimbrado(e.db, serie, folio, pac, textoIntento(e)).ok();
            return sinEsperar(e, serie, folio, pac);
        }
        if (sinRespuesta && intento + 1 < kIntentos) {
            ++intento;
            if (const auto r = GuardaIntentoTimbrado(e.db, serie, folio, pac, textoIntento(e)); !r)
                return false;
            e.estado.EstatusHttpPAC.clear();
            const ConfiguracionPac repetida = ConfiguracionConServicio(acotada(e, plazo), pac, *servicio);
            auto er = conConfiguracion(e, repetida);
            resultado = cliente(er, s);
            if (!resultado && !e.estado.TimbradoExitoso && e.estado.EstatusHttpPAC != u"200")
                e.estado.MensajeErrorPAC = kSinRespuesta + e.estado.MensajeErrorPAC;
        }

        if (const auto r = GuardaIntentoTimbrado(e.db, serie, folio, pac, textoIntento(e)); !r)
            return false;
        if (sinRespuesta || e.estado.EstatusHttpPAC == u"200" || resultado || e.estado.TimbradoExitoso)
            break;
    }
    return resultado || e.estado.TimbradoExitoso;
}

} // namespace pac
