#pragma once

// The session a document is generated in, made as the program makes it: the form's context on the
// test's database (support/ContextoForma.h); an administrator's sign-in, which makes the company
// key and keeps it in the session's store; and the database's series saved again by the series
// editor's save, so that each key password is sealed under that key as on a fresh installation,
// and none is left as an earlier edition kept it. Header-only, for the binaries that link setup.

#include "companykey/LlaveEmpresa.h"
#include "setup/Operador.h"
#include "setup/Serie.h"
#include "support/BaseEsquema.h"
#include "support/CertificadosPrueba.h"
#include "support/ContextoForma.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace testsupport {

inline const QString kAdministradorSesion = QStringLiteral("ADMIN");
inline const QString kPasswordSesion = QStringLiteral("Arrenda-2024");

// Series A of the lease receipts at MATRIZ, written into `ruta`, with the tax authority's test
// certificate and key chosen from where they are kept.
inline setup::EntradaSerie serieRecibos(const QString &ruta)
{
    setup::EntradaSerie s;
    s.sucursal = QStringLiteral("MATRIZ");
    s.tipoDocumento = setup::kArrendamientos;
    s.serie = QStringLiteral("A");
    s.ruta = ruta;
    s.rutaLlave = pruebapki::keyEku();
    s.rutaCertificado = pruebapki::cerEku();
    s.archivoLlave = QFileInfo(s.rutaLlave).fileName();
    s.archivoCertificado = QFileInfo(s.rutaCertificado).fileName();
    s.contrasena = QString::fromLatin1(pruebapki::kPasswordEku);
    return s;
}

// The operator `login` as an administrator adds him in the operators' editor: active, with the
// rights `derechos` (p_todo among them makes him an administrator). The roads that act read them
// from the database.
inline ::testing::AssertionResult agregaOperador(platform::db::Db &db, const QString &login,
                                                 std::initializer_list<shell::Permiso> derechos)
{
    setup::Operador o;
    o.login = login;
    o.password = QStringLiteral("Clave-") + login + QStringLiteral("-1");
    o.nombre = login;
    o.activado = true;
    const auto &lista = setup::permisosUsuario();
    for (const shell::Permiso d : derechos) {
        o.todo = o.todo || d == shell::Permiso::p_todo;
        for (std::size_t i = 0; i < lista.size(); ++i)
            if (qstricmp(lista[i].columna, shell::columnaPermiso(d)) == 0)
                o.permisos[i] = true;
    }
    platform::RecordingSink suyo;
    shell::Permisos todo;
    todo.asigna(shell::Permiso::p_todo, 1);
    const setup::SesionUsuario admin{kAdministradorSesion, QStringLiteral("EQUIPO-ADMIN"), todo};
    const auto r = setup::guardaOperador(db, suyo, admin, setup::AccionUsuario::Agregar, o);
    if (!r)
        return ::testing::AssertionFailure() << r.error().text().toStdString();
    if (!*r)
        return ::testing::AssertionFailure() << mensajes(suyo);
    return ::testing::AssertionSuccess();
}

class SesionGeneracion : public ContextoForma {
public:
    SesionGeneracion(platform::RecordingSink &sink, const ScratchDb &base, const QString &usuario)
        : ContextoForma(sink, base, usuario), m_sink(sink)
    {
    }

    // The administrator signs in here (the company key is made and kept in this session's store),
    // then every series of the database is saved again through the series editor's save, with the
    // tax authority's test CSD chosen from where it is kept.
    ::testing::AssertionResult abreYRegistraSeries()
    {
        if (!secretos)
            return ::testing::AssertionFailure() << "no secret store";
        platform::db::Db &db = ctx->db();
        auto filas = db.query(QStringLiteral("SELECT SUCURSAL, TIPO_DOCUMENTO, SERIE, RUTA FROM CLAFIEL"));
        if (!filas)
            return ::testing::AssertionFailure() << filas.error().text().toStdString();
        if (auto borradas = db.exec(QStringLiteral("DELETE FROM CLAFIEL")); !borradas)
            return ::testing::AssertionFailure() << borradas.error().text().toStdString();
        auto llave = companykey::AbreLlaveEmpresa(db, *secretos, kAdministradorSesion, kPasswordSesion);
        if (!llave || !llave->abierta)
            return ::testing::AssertionFailure()
                   << "the company key did not open: "
                   << (llave ? llave->aviso.toStdString() : llave.error().text().toStdString());
        shell::Permisos todo;
        todo.asigna(shell::Permiso::p_todo, 1);
        const setup::SesionUsuario admin{kAdministradorSesion, ctx->NombreEquipo, todo, ctx->secretos};
        setup::OpcionesSerie opciones;
        opciones.secretos = ctx->secretos;
        for (const auto &f : *filas) {
            setup::EntradaSerie s = serieRecibos(f.text(QStringLiteral("RUTA")));
            s.sucursal = f.text(QStringLiteral("SUCURSAL"));
            s.tipoDocumento = f.text(QStringLiteral("TIPO_DOCUMENTO"));
            s.serie = f.text(QStringLiteral("SERIE"));
            const auto r = setup::guardaSerie(db, m_sink, admin, setup::AccionSerie::Agregar, s, opciones);
            if (!r)
                return ::testing::AssertionFailure() << r.error().text().toStdString();
            if (!*r)
                return ::testing::AssertionFailure() << mensajes(m_sink);
        }
        return ::testing::AssertionSuccess();
    }

private:
    platform::RecordingSink &m_sink;
};

} // namespace testsupport
