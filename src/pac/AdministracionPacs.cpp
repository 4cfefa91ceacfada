#include "pac/AdministracionPacs.h"

#include "companykey/LlaveEmpresa.h"
#include "pac/ActualizaPacs.h"
#include "platform/pki/Certificate.h"
#include "shell/Permisos.h"

#include <QFile>

namespace pac {

QStringList ColumnasBusquedaPacs()
{
    return {QStringLiteral("PAC"), QStringLiteral("USUARIOPAC")};
}

QList<Campo> DireccionesRequeridas(const EndpointPac &p)
{
    return {{QStringLiteral("Url Soap"), p.urlSoap},
            {QStringLiteral("Url Post"), p.urlPost},
            {QStringLiteral("Url Soap Cancelación"), p.urlSoapCan},
            {QStringLiteral("Url Post Cancelación"), p.urlPostCan}};
}

std::optional<Campo> DireccionInvalida(const EndpointPac &p)
{
    // Whether plain http may be used is each workstation's setting, checked when sending.
    ConfiguracionPac cualquiera;
    cualquiera.permiteHttp = true;
    const QList<Campo> direcciones{{QStringLiteral("Url Post"), p.urlPost},
                                   {QStringLiteral("Url Post Cancelación"), p.urlPostCan},
                                   {QStringLiteral("Url Post Retenciones"), p.urlPostRet},
                                   {QStringLiteral("Url Post Ret Cancelación"), p.urlPostRetCan},
                                   {QStringLiteral("Url Servicio (acuses)"), p.urlServicio},
                                   {QStringLiteral("Url Consulta Estatus SAT"), p.urlConsulta}};
    for (const Campo &c : direcciones)
        if (!c.valor.trimmed().isEmpty() && !RevisaDireccion(c.valor.trimmed(), cualquiera).isEmpty())
            return c;
    return std::nullopt;
}

platform::Result<QByteArray> LeeCertificadoCA(const QString &ruta)
{
    // A bundle of a few authorities' certificates is a few kilobytes.
    constexpr qint64 kMaximo = 1024 * 1024;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("pac.ca"),
                               QStringLiteral("No se pudo leer el archivo ") + ruta, archivo.errorString()};
    if (archivo.size() > kMaximo)
        return platform::Error{platform::ErrorKind::Validation,
                               QStringLiteral("pac.ca"),
                               QStringLiteral("El archivo ") + ruta +
                                   QStringLiteral(" es demasiado grande para ser un certificado"),
                               {}};
    const auto datos = std::optional<QByteArray>(archivo.readAll());
    // Only PEM: it is what every workstation hands its TLS library, several certificates in one.
    const platform::Error noEs{platform::ErrorKind::Validation,
                               QStringLiteral("pac.ca"),
                               QStringLiteral("El archivo ") + ruta +
                                   QStringLiteral(" no contiene certificados en formato PEM"),
                               {}};
    if (!datos->contains("-----BEGIN CERTIFICATE-----"))
        return noEs;
    const auto cer = platform::pki::Certificate::fromData(*datos);
    if (!cer)
        return platform::Error{noEs.kind, noEs.code, noEs.message, cer.error().message};
    return *datos;
}

QString DescribeCertificadoCA(const QByteArray &pem)
{
    if (pem.isEmpty())
        return {};
    const auto cer = platform::pki::Certificate::fromData(pem);
    if (!cer)
        return QStringLiteral("El certificado guardado no se puede leer");
    QString nombre;
    for (const auto &n : cer->subject())
        if (n.type == u"CN")
            nombre = n.value;
    if (nombre.isEmpty())
        nombre = platform::pki::joinName(cer->subject(), QStringLiteral(", "));
    return QStringLiteral("Emitido para ") + nombre + QStringLiteral(", vence ") +
           cer->notAfter().date().toString(QStringLiteral("dd/MM/yyyy"));
}

platform::Status GuardaCuentaPac(EntornoPac &e, const QString &operador, const QString &pac,
                                 const QString &usuario, const std::optional<QString> &password,
                                 const QString &contrato)
{
    platform::db::Transaction t(e.db);
    if (!t.begun())
        return t.begun();
    // The account's stored password is cleared: a renewal must not write it back. The key's record
    // is locked first, as every writer locks it.
    if (const auto s = companykey::ApartaLlaveEmpresa(e.db); !s)
        return s;
    // Only an administrator keeps the providers' accounts, as the database holds him now: he may
    // have been changed at another workstation since the window opened.
    if (const auto v = shell::CompruebaPermiso(e.db, operador, std::nullopt); !v)
        return v;
    auto rfcs = LeeRfcsCuentaPac(e.db, pac);
    if (!rfcs)
        return rfcs.error();
    if (rfcs->isEmpty())
        rfcs->append(e.RFCContribuyente);
    // Sealed here, once the save is allowed; a refused password writes no row.
    if (password) {
        for (const QString &rfc : *rfcs)
            if (const auto s = GuardaPasswordCuentaPac(e, rfc, pac, *password); !s)
                return s;
    }
    for (const QString &rfc : *rfcs)
        if (const auto s = EscribeCuentaPac(e.db, rfc, pac, usuario, contrato); !s)
            return s;
    return t.commit();
}

} // namespace pac
