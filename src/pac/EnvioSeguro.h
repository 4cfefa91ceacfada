#pragma once

#include "pac/Intercambio.h"

namespace pac {

// A request that carries a private key or its password goes only to an https address, whatever
// the configuration allows for the other requests. Empty when `url` may receive such a request,
// else the reason for the operator.
QString RevisaDireccionConLlave(const QString &url, const ConfiguracionPac &config);

// EnviaSoap for such requests: a refused address makes no request, with an empty error number.
std::optional<RespuestaHttp> EnviaSoapConLlave(const ConfiguracionPac &config, const QString &url,
                                               const QByteArray &envelope, const QString &soapAction,
                                               FallaIntercambio &falla,
                                               platform::net::WaitNotice *espera = nullptr,
                                               const QString &caption = {});

} // namespace pac
