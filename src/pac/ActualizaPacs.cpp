/*
 * Brings the local directory of PACs up to date from a remote service that answers in text
 * separated by bars. Each download follows the same path: request the answer, parse and check it,
 * then replace the stored records through the database functions. A record that fails a check
 * rejects its whole answer, so parsing always comes before writing. Account passwords take a
 * second path into the settings store, sealed, under a key built from the RFC and the PAC name;
 * saving, reading and cleaning up all depend on that same key. DescargaPacs runs the three
 * downloads in turn.
 */
#include "pac/ActualizaPacs.h"

#include "pac/Directorio.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "shell/TextoUtil.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPac, "telorina.pac")

namespace pac {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;

namespace {

// The operator's message is fixed; what was wrong, with the record number where there is one,
// travels separately as the detail.
Error respuestaMala(const QString &detalle)
{
    return Error{ErrorKind::Validation, QStringLiteral("directorio"),
                 QStringLiteral("La respuesta del directorio de PACs no es válida"), detalle};
}

Error sinRespuesta(const char *operacion)
{
    return Error{ErrorKind::Network, QStringLiteral("directorio"),
                 QStringLiteral("El directorio de PACs no respondió"), QString::fromLatin1(operacion)};
}

// Finds codes below 0x20, which include tabs and line breaks, and 0x7f. One such character in a
// checked field is enough to reject the answer.
bool tieneControl(const QString &texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// The records of an answer, each as its fields counted from the first one that is not empty;
// records without any such field are skipped.
QList<QStringList> registros(const QString &respuesta)
{
    // Traced on "||7|A|1||||8|B|0": the cut at four bars gives "||7|A|1" and "8|B|0". The first
    // splits into two empty fields and then 7, A, 1, so primero stops at 2 and the record starts
    // at 7. Three empty fields in a row would also make four bars and end a record early.
    QList<QStringList> out;
    for (const QString &registro : respuesta.split(QStringLiteral("||||"))) {
        const QStringList campos = registro.split(QLatin1Char('|'));
        qsizetype primero = 0;
        while (primero < campos.size() && campos.at(primero).isEmpty())
            ++primero;
        if (primero < campos.size())
            out.append(campos.mid(primero));
    }
    return out;
}

// A lone dash stands for zero. Other text must be a number that leeEntero accepts, or the result
// is empty and the caller rejects the record.
std::optional<int> enteroOGuion(const QString &texto)
{
    return texto == u"-" ? std::optional<int>(0) : shell::leeEntero(texto);
}

QString registroTexto(int n)
{
    return QStringLiteral("registro %1").arg(n);
}

// Upper case makes the key independent of how the names were typed. The bar keeps pairs apart: AB
// with C gives 41427c43, while A with BC gives 417c4243. Hexadecimal keeps bars, spaces and
// accents out of the settings key. Changing this form would leave the passwords already stored out
// of reach.
QString claveSecreto(const QString &rfc, const QString &pac)
{
    return QStringLiteral("PasswordPac_") +
           QString::fromLatin1((rfc.toUpper() + QLatin1Char('|') + pac.toUpper()).toUtf8().toHex());
}

} // namespace

Result<QList<RegistroMultipac>> LeeListaPacs(const QString &respuesta)
{
    QList<RegistroMultipac> out;
    int n = 0;
    for (const QStringList &f : registros(respuesta)) {
        ++n;
        // Seven fields are the minimum and later ones are ignored. The fifth and sixth are checked
        // for control characters but not kept.
        if (f.size() < 7)
            return respuestaMala(registroTexto(n) + QStringLiteral(": faltan campos"));
        for (int i = 0; i < 7; ++i) {
            if (tieneControl(f.at(i)))
                return respuestaMala(registroTexto(n) + QStringLiteral(": caracteres de control"));
        }
        const auto id = shell::leeEntero(f.at(0));
        const auto activo = enteroOGuion(f.at(2));
        const auto principal = enteroOGuion(f.at(3));
        const auto horas = shell::leeEntero(f.at(6));
        if (!id || !activo || !principal || !horas || *horas < 0)
            return respuestaMala(registroTexto(n) + QStringLiteral(": un número no es válido"));
        if (f.at(1).isEmpty() || f.at(1).size() > 200)
            return respuestaMala(registroTexto(n) + QStringLiteral(": nombre de PAC no válido"));
        out.append({*id, f.at(1), *activo, *principal, *horas});
    }
    // An answer without records is an error, so the stored list is never replaced by an empty one.
    if (out.isEmpty())
        return respuestaMala(QStringLiteral("sin registros"));
    return out;
}

Result<QList<RegistroUrlPac>> LeeUrlsPacs(const QString &respuesta, const ConfiguracionPac &config)
{
    // Field counter of the answer's wire form: the opening "||" of a record brings it to 2 (ID),
    // its fields follow up to 13, and its closing "||" brings it to 15, which completes it; the
    // next "|" starts over at 1.
    QList<RegistroUrlPac> out;
    // Sixteen places let the counter serve directly as the index; only places 2 to 13 are ever
    // filled. Counting single bars keeps empty addresses in their position, which a split at four
    // bars would not.
    QStringList valores(16);
    int contador = 0;
    const auto completa = [&]() -> std::optional<Error> {
        // A record joins out only after passing its checks, so the size plus one is the number of
        // the one being checked.
        const int n = int(out.size()) + 1;
        for (int i = 2; i <= 13; ++i) {
            if (tieneControl(valores.at(i)))
                return respuestaMala(registroTexto(n) + QStringLiteral(": caracteres de control"));
        }
        RegistroUrlPac r;
        bool ok = true;
        // An empty ID counts as 0. The digit test is needed as well because toLongLong accepts a
        // sign, so "+5" would otherwise pass; a number too large for 64 bits clears ok.
        r.id = valores.at(2).isEmpty() ? 0 : valores.at(2).toLongLong(&ok);
        const bool soloDigitos = std::all_of(valores.at(2).cbegin(), valores.at(2).cend(),
                                             [](QChar c) { return c >= u'0' && c <= u'9'; });
        const auto partida = shell::leeEntero(valores.at(4));
        const auto principal = shell::leeEntero(valores.at(5));
        if (!ok || !soloDigitos || !partida || !principal)
            return respuestaMala(registroTexto(n) + QStringLiteral(": un número no es válido"));
        if (valores.at(3).isEmpty() || valores.at(3).size() > 50)
            return respuestaMala(registroTexto(n) + QStringLiteral(": nombre de PAC no válido"));
        r.pac = valores.at(3);
        r.partida = *partida;
        r.principal = *principal;
        r.urlSoap = valores.at(6);
        r.urlPost = valores.at(7);
        r.urlSoapCan = valores.at(8);
        r.urlPostCan = valores.at(9);
        r.urlSoapRet = valores.at(10);
        r.urlPostRet = valores.at(11);
        r.urlSoapRetCan = valores.at(12);
        r.urlPostRetCan = valores.at(13);
        // Requests will go to these addresses, with documents and passwords.
        for (const QString *url : {&r.urlPost, &r.urlPostCan, &r.urlPostRet, &r.urlPostRetCan}) {
            if (url->isEmpty())
                continue;
            // An empty reason means the address is accepted. Empty addresses were skipped above
            // and are stored as they are.
            const QString motivo = RevisaDireccion(*url, config);
            if (!motivo.isEmpty())
                return respuestaMala(registroTexto(n) + QStringLiteral(": ") + motivo);
        }
        out.append(r);
        return std::nullopt;
    };
    for (const QChar c : respuesta) {
        if (c != u'|') {
            // Text outside the twelve fields is dropped, such as a line break between one record's
            // closing bars and the next one's opening bars.
            if (contador >= 2 && contador <= 13)
                valores[contador] += c;
            continue;
        }
        ++contador;
        // The bar after a completed record is the first of the next one. The values are emptied
        // here because characters are appended to them, and the old record's text would otherwise
        // run into the new one.
        if (contador > 15) {
            contador = 1;
            valores = QStringList(16);
        } else if (contador == 15) {
            if (auto error = completa())
                return *error;
        }
    }
    if (out.isEmpty())
        return respuestaMala(QStringLiteral("sin registros"));
    return out;
}

Result<QList<RegistroUsuarioPac>> LeeUsuariosPacs(const QString &respuesta)
{
    QList<RegistroUsuarioPac> out;
    int n = 0;
    for (const QStringList &f : registros(respuesta)) {
        ++n;
        if (f.size() < 5)
            return respuestaMala(registroTexto(n) + QStringLiteral(": faltan campos"));
        for (int i = 0; i < 5; ++i) {
            if (tieneControl(f.at(i)))
                return respuestaMala(registroTexto(n) + QStringLiteral(": caracteres de control"));
        }
        // The first field needs no test for being empty, since registros starts each record at a
        // field with text. The second is required, and the others may be empty.
        if (f.at(0).size() > 50 || f.at(1).isEmpty() || f.at(1).size() > 50 || f.at(2).size() > 50 ||
            f.at(4).size() > 8000)
            return respuestaMala(registroTexto(n) + QStringLiteral(": un campo es demasiado largo"));
        out.append({f.at(0), f.at(1), f.at(2), f.at(3), f.at(4)});
    }
    if (out.isEmpty())
        return respuestaMala(QStringLiteral("sin registros"));
    return out;
}

// The answer is parsed in full before the database is touched, so a bad one returns its error and
// leaves the stored list as it was.
Status GuardaListaPacs(platform::db::Db &db, const QString &respuesta)
{
    const auto registrosLeidos = LeeListaPacs(respuesta);
    if (!registrosLeidos)
        return registrosLeidos.error();
    return ReemplazaListaPacs(db, *registrosLeidos);
}

Status GuardaUrlsPacs(platform::db::Db &db, const ConfiguracionPac &config, const QString &respuesta)
{
    const auto registrosLeidos = LeeUrlsPacs(respuesta, config);
    if (!registrosLeidos)
        return registrosLeidos.error();
    return ReemplazaUrlsPacs(db, *registrosLeidos);
}

Status GuardaUsuariosPacs(EntornoPac &e, const QString &respuesta)
{
    const auto registrosLeidos = LeeUsuariosPacs(respuesta);
    if (!registrosLeidos)
        return registrosLeidos.error();
    // The accounts are replaced before any password is stored, so a later failure in the settings
    // store returns an error with the new accounts already in the database.
    const Status guardado = ReemplazaUsuariosPacs(e.db, *registrosLeidos);
    if (!guardado)
        return guardado;
    // The passwords go to the settings store, sealed; those of accounts no longer listed go away.
    if (!e.settings || !e.secretos)
        return {};
    QStringList vigentes;
    for (const auto &r : *registrosLeidos) {
        vigentes << claveSecreto(r.rfc, r.pac);
        // A password that cannot be stored ends the function before the cleanup below, so no old
        // password is removed in that case.
        const Status s = e.settings->setSecret(claveSecreto(r.rfc, r.pac), r.password, *e.secretos);
        if (!s)
            return s;
    }
    // Only keys with the password prefix are considered, which leaves other settings alone. A
    // password saved through GuardaPasswordCuentaPac is removed too when its account is not in
    // this answer.
    for (const QString &k : e.settings->keys()) {
        if (k.startsWith(u"PasswordPac_") && !vigentes.contains(k))
            e.settings->remove(k);
    }
    return e.settings->sync();
}

Status ActualizaListaPacs(EntornoPac &e)
{
    QString RespuestaMultipac;
    // A request that succeeds with an empty text is treated like one that failed: both give a
    // network error, and the stored records are not touched.
    if (!ArmaSolicitudConsultaMultipac(e.config, RespuestaMultipac) || RespuestaMultipac.isEmpty())
        return sinRespuesta("ConsultaMultipac");
    return GuardaListaPacs(e.db, RespuestaMultipac);
}

Status ActualizaUrlsPacs(EntornoPac &e)
{
    QString RespuestaURLMultipac;
    if (!ArmaSolicitudConsultaURLMultipac(e.config, RespuestaURLMultipac) || RespuestaURLMultipac.isEmpty())
        return sinRespuesta("ConsultaURLMultipac");
    return GuardaUrlsPacs(e.db, e.config, RespuestaURLMultipac);
}

Status ActualizaUsuariosPacs(EntornoPac &e)
{
    QString RespuestaUsuariosPacs;
    if (!ArmaSolicitudConsultaUsuariosPacs(e.config, e.RFCContribuyente, RespuestaUsuariosPacs) ||
        RespuestaUsuariosPacs.isEmpty())
        return sinRespuesta("ConsultaUsuariosPacs");
    return GuardaUsuariosPacs(e, RespuestaUsuariosPacs);
}

// Failures are logged and not returned, and none of them stops the next step. Accounts are
// requested only when TieneCuentaPac answers yes; if that check itself fails, its error is logged
// and the request is left out.
void DescargaPacs(EntornoPac &e)
{
    const auto registra = [](const char *paso, const Status &s) {
        if (!s)
            qCWarning(lcPac) << paso << s.error().text();
    };
    registra("ActualizaListaPacs", ActualizaListaPacs(e));
    registra("ActualizaUrlsPacs", ActualizaUrlsPacs(e));
    const auto cuenta = TieneCuentaPac(e.db, e.RFCContribuyente);
    if (!cuenta)
        registra("TieneCuentaPac", cuenta.error());
    else if (*cuenta)
        registra("ActualizaUsuariosPacs", ActualizaUsuariosPacs(e));
}

// Without a settings store or a means of sealing, reading gives an empty password and no error, so
// a caller cannot tell that case from an empty stored password.
Result<QString> PasswordCuentaPac(const EntornoPac &e, const QString &rfc, const QString &pac)
{
    if (!e.settings || !e.secretos)
        return QString();
    return e.settings->secret(claveSecreto(rfc, pac), *e.secretos);
}

// Unlike reading, saving without a store is an error, because the operator would otherwise believe
// the password was kept. The settings are synced only once the password has been stored.
Status GuardaPasswordCuentaPac(EntornoPac &e, const QString &rfc, const QString &pac, const QString &password)
{
    if (!e.settings || !e.secretos)
        return Error{ErrorKind::Crypto,
                     QStringLiteral("secretos"),
                     QStringLiteral("No se pueden guardar contraseñas en este equipo"),
                     {}};
    const Status s = e.settings->setSecret(claveSecreto(rfc, pac), password, *e.secretos);
    if (!s)
        return s;
    return e.settings->sync();
}

} // namespace pac
