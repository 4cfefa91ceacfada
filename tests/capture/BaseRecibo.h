#pragma once

// What the tests that save, stamp and print lease receipts share on the CFDI 4.0 database: the tax
// names the capture writes, the receipt's header (support/ReciboPrueba.h), the issuer's logo and
// a provider row for those that print, and, for those that generate a receipt without the form,
// the capture, the session the form would hand the road (the company key in its store, the series
// registered under it), the printing environment and a provider double that stamps.

#include "capture/GeneraRecibo.h"
#include "cfdi/BaseCfdi40.h"
#include "cfdi/TimbradoPrueba.h"
#include "printing/ui/EntornoImpresion.h"
#include "support/LogoPrueba.h"
#include "support/ProveedorDoble.h"
#include "support/ReciboPrueba.h"
#include "support/SesionGeneracion.h"

#include <QDir>

#include <initializer_list>
#include <memory>

namespace pruebarecibo {

inline const cfdi::Sesion kSesion{QStringLiteral("CAJA1"), QStringLiteral("EQUIPO1")};

// The database with the catalog names of the taxes the capture writes in words ("ISR", "IVA").
class BaseRecibo : public pruebacfdi::BaseCfdi40 {
protected:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(QStringLiteral("UPDATE CAT_IMPUESTO SET DESCRIPCION = 'ISR' WHERE C_IMPUESTO = '001'"));
        ejecuta(QStringLiteral("UPDATE CAT_IMPUESTO SET DESCRIPCION = 'IVA' WHERE C_IMPUESTO = '002'"));
    }

    // The issuer's logo in the program's pictures folder, a second provider, and series A named as
    // the branch's lease series (its QR tells the document's kind by it), for the tests that stamp
    // and print.
    void paraImprimir()
    {
        ejecuta(QStringLiteral("UPDATE VARSIS SET LOGOTIPO = 'logo.png'"));
        ejecuta(QStringLiteral("UPDATE SUCURSALES SET SERIEFACTURA = 'A'"));
        ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (2, 'DFACTURE', 'urn:d', "
                               "'https://d.example/post')"));
        ASSERT_TRUE(testsupport::guardaLogoPrueba(carpeta.path()));
    }
};

// A receipt generated without the form: its capture, the session and the environments a capture form
// hands the road, and a provider that answers with `uuid`.
class BaseGeneracion : public BaseRecibo {
protected:
    void SetUp() override
    {
        BaseRecibo::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The cashier, as an administrator adds him: the road reads his right to generate.
        ASSERT_TRUE(
            testsupport::agregaOperador(db(), kSesion.usuario, {shell::Permiso::p_generar_documentos}));
        partidas = std::make_unique<capture::PartidasCaptura>(db(), kSesion.usuario);
        sesion = std::make_unique<testsupport::SesionGeneracion>(sink, scratch(), kSesion.usuario);
        sesion->ctx->NombreEquipo = kSesion.equipo;
        sesion->ctx->RFCContribuyente = QStringLiteral("EKU9003173C9");
        // As the capture form prints: on the session's connection, which also sees a preview's rows
        // before they are rolled back.
        impresion = std::make_unique<printing::ui::EntornoImpresion>(sesion->ctx->db(), sink);
        impresion->carpetaPrograma = carpeta.path();
        if (abreSesion()) {
            ASSERT_TRUE(sesion->abreYRegistraSeries());
        }
        if (imprime())
            paraImprimir();
    }

    // Whether the fixture's administrator signs in (making the company key) and registers the series;
    // a test of several workstations does both at the workstation it means.
    virtual bool abreSesion() const { return true; }
    // Whether the tests print: the fixture then readies what printing needs (paraImprimir).
    virtual bool imprime() const { return false; }

    // A provider that answers: it stores a stamp with `uuid` over the document's seal, as the
    // clients do.
    pac::ClienteTimbrado responde(const QString &uuid) { return testsupport::timbraSobreSello(db(), uuid); }

    // What the capture form hands the road, with `cliente` for every provider, or the program's own
    // clients when none is given: in the fixture's session, or in the context `ctx` of a
    // workstation of the test's own.
    capture::EntornoDeForma entorno(const std::optional<pac::ClienteTimbrado> &cliente)
    {
        return entorno(*sesion->ctx, cliente);
    }
    capture::EntornoDeForma entorno(shell::Contexto &ctx, const std::optional<pac::ClienteTimbrado> &cliente)
    {
        return capture::EntornoDeForma(
            ctx, config, *impresion,
            cliente ? std::optional(pac::ClientesTimbrado{*cliente, *cliente, *cliente}) : std::nullopt);
    }

    // The receipt of one line of rent (support/ReciboPrueba.h), captured by `usuario` on `base`.
    capture::DocumentoCaptura reciboRenta(platform::db::Db &base, const QString &usuario)
    {
        partidas = std::make_unique<capture::PartidasCaptura>(base, usuario);
        auto doc = testsupport::reciboRenta(*partidas);
        if (doc)
            return *doc;
        ADD_FAILURE() << "the line of rent was refused: " << doc.error().text().toStdString();
        return capture::DocumentoCaptura{testsupport::encabezadoRecibo(), partidas.get(), false, {}};
    }

    // "Generar Documento" of that receipt at the workstation whose context is `ctx`, as its capture
    // form generates it, stamped by a provider that answers with `uuid`.
    platform::Result<capture::ResultadoGeneracion> generaRenta(shell::Contexto &ctx, const QString &uuid)
    {
        auto g = entorno(ctx, responde(uuid));
        return capture::GeneraRecibo(g, reciboRenta(ctx.db(), ctx.UsuarioActual));
    }

    // The issuer's account at the providers, its password sealed as the issuer form keeps it.
    void cuentaPac(const QString &usuario, const QString &password)
    {
        platform::db::Transaction tx(db());
        const auto sellada = companykey::SellaSecretoEmpresa(
            db(), *sesion->secretos, password, companykey::LugarEmisor(QStringLiteral("PASSWORDPAC")));
        ASSERT_TRUE(sellada.ok()) << sellada.error().text().toStdString();
        ejecuta(QStringLiteral("UPDATE VARSIS SET USUARIOPAC = ?, PASSWORDPAC = ?"), {usuario, *sellada});
        ASSERT_TRUE(tx.commit());
    }

    // Every value of every row the queries read, bytes by their hex digits too: two readings are
    // equal when nothing changed in between.
    QString leido(std::initializer_list<const char *> consultas)
    {
        QString out;
        for (const char *sql : consultas) {
            auto filas = db().query(QString::fromLatin1(sql));
            EXPECT_TRUE(filas.ok()) << sql;
            if (!filas)
                continue;
            for (const auto &f : *filas)
                for (int i = 0; i < f.count(); ++i)
                    out += f.value(i).toString() + QString::fromLatin1(f.value(i).toByteArray().toHex()) +
                           QLatin1Char('|');
        }
        return out;
    }

    QString cadena(int folio)
    {
        return valor(
                   QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"),
                   {folio})
            .toString();
    }

    platform::RecordingSink sink;
    pac::ConfiguracionPac config;
    std::unique_ptr<capture::PartidasCaptura> partidas;
    std::unique_ptr<printing::ui::EntornoImpresion> impresion;
    std::unique_ptr<testsupport::SesionGeneracion> sesion;
};

} // namespace pruebarecibo
