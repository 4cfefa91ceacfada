#pragma once

// A provider that answers: each request gets a stamp with `uuid` over the seal the database kept
// for that receipt, stored as the program's clients store a provider's answer. `antes` sees each
// request first (to count it, or to keep the file sent). Header-only, for the binaries that link
// pac.

#include "cfdi/TimbradoPrueba.h"
#include "pac/Timbrado.h"
#include "pac/TimbreFiscal.h"
#include "platform/db/Db.h"

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

inline pac::ClienteTimbrado timbraSobreSello(platform::db::Db &db, const QString &uuid,
                                             std::function<void(const pac::SolicitudTimbrado &)> antes = {})
{
    return [&db, uuid, antes = std::move(antes)](pac::EntornoPac &e, const pac::SolicitudTimbrado &s) {
        if (antes)
            antes(s);
        const auto sello =
            db.scalar(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                      {s.serie, s.folio});
        EXPECT_TRUE(sello.ok()) << (sello ? "" : sello.error().text().toStdString());
        const QString timbre = pruebacfdi::timbreFiscal(uuid, sello ? sello->toString() : QString());
        e.estado.EstatusHttpPAC = QStringLiteral("200");
        return pac::GuardaTimbre(e, s.serie, s.folio, s.ruta, timbre, pac::LeeTimbre(timbre), false);
    };
}

} // namespace testsupport
