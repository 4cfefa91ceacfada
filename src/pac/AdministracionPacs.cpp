#include "pac/AdministracionPacs.h"

#include "pac/ActualizaPacs.h"

namespace pac {

QStringList ColumnasBusquedaPacs()
{
    return {QStringLiteral("PAC"), QStringLiteral("USUARIOPAC")};
}

QList<Campo> DireccionesRequeridas(const EndpointPac &p)
{
    return {{QStringLiteral("URLSoap"), p.urlSoap},
            {QStringLiteral("UrlPost"), p.urlPost},
            {QStringLiteral("UrlSoapCancelacion"), p.urlSoapCan},
            {QStringLiteral("UrlPostCancelacion"), p.urlPostCan}};
}

platform::Status GuardaCuentaPac(EntornoPac &e, const QString &pac, const QString &usuario,
                                 const std::optional<QString> &password, const QString &contrato)
{
    auto rfcs = LeeRfcsCuentaPac(e.db, pac);
    if (!rfcs)
        return rfcs.error();
    if (rfcs->isEmpty())
        rfcs->append(e.RFCContribuyente);
    if (password) {
        for (const QString &rfc : *rfcs)
            if (const auto s = GuardaPasswordCuentaPac(e, rfc, pac, *password); !s)
                return s;
    }
    platform::db::Transaction t(e.db);
    if (!t.begun())
        return t.begun();
    for (const QString &rfc : *rfcs)
        if (const auto s = EscribeCuentaPac(e.db, rfc, pac, usuario, contrato); !s)
            return s;
    return t.commit();
}

} // namespace pac
