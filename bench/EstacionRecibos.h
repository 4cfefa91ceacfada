#pragma once
// A workstation that generates lease receipts and payment receipts as the program does, for the
// benchmarks of Generar and of the PDFs: the database, the issuer and the administrator made as a
// first start makes them (Estacion.h); the administrator signs in (the company key is made), saves
// the issuer and its branch with its series of receipts and of payments in the issuer form, the
// two series in the series editor and a cashier in the operators' editor; then the cashier signs
// in and generates with capture::GeneraRecibo and payments::GeneraReciboPago, stamped by an
// in-process provider that stores its stamp at once.

#include "Estacion.h"
#include "ReciboBench.h"
#include "capture/GeneraRecibo.h"
#include "capture/Sucursales.h"
#include "companykey/LlaveEmpresa.h"
#include "pac/Timbrado.h"
#include "pac/TimbreFiscal.h"
#include "payments/GeneraReciboPago.h"
#include "payments/ReciboPago.h"
#include "printing/ui/EntornoImpresion.h"
#include "setup/Emisor.h"
#include "setup/Operador.h"
#include "setup/Serie.h"
#include "shell/Sesion.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace recibobench {

inline const QString kCajero = QStringLiteral("CAJA1");
// The password the administrator gives the cashier, and the one the cashier chooses at the first
// sign-in when asked to.
inline const QString kPasswordCajero = QStringLiteral("Caja-2024");
inline const QString kPasswordPropioCajero = QStringLiteral("Caja-Propia-2024");
inline const QString kSeriePagos = QStringLiteral("P");

// What a reader of a PDF sees: its text (poppler's pdftotext) and what the QR codes on its pages
// say, one a line (the pages rendered by pdftoppm, read by zbarimg). `falta` names a missing tool.
struct LecturaPdf {
    QString texto, qr, falta;
};

inline QString herramientaPdf(const char *nombre)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(nombre));
}

inline QString salidaDe(const char *programa, const QStringList &args)
{
    QProcess p;
    p.start(herramientaPdf(programa), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What zbarimg reads in the picture file `png`.
inline QString leeQR(const QString &png)
{
    return salidaDe("zbarimg", {QStringLiteral("-q"), QStringLiteral("--raw"), png}).trimmed();
}

inline LecturaPdf leePdf(const QString &pdf)
{
    LecturaPdf l;
    for (const char *h : {"pdftotext", "pdftoppm", "zbarimg"})
        if (herramientaPdf(h).isEmpty())
            l.falta = QString::fromLatin1(h);
    if (!l.falta.isEmpty())
        return l;
    l.texto = salidaDe("pdftotext", {pdf, QStringLiteral("-")});
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("pagina"));
    salidaDe("pdftoppm", {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), pdf, base});
    QStringList paginas;
    for (const QFileInfo &f :
         QDir(dir.path()).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        paginas << f.absoluteFilePath();
    l.qr = paginas.isEmpty()
               ? QString()
               : salidaDe("zbarimg", QStringList{QStringLiteral("-q"), QStringLiteral("--raw")} + paginas)
                     .trimmed();
    return l;
}

// "" when the PDF prints `uuid` and `folio` and its QR code says `textoQR`; else what is wrong.
inline QString revisaPdf(const LecturaPdf &l, const QString &pdf, const QString &uuid, int folio,
                         const QString &textoQR)
{
    if (!l.texto.contains(uuid))
        return QStringLiteral("the PDF %1 does not print the UUID %2").arg(pdf, uuid);
    if (!l.texto.contains(QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(folio))))
        return QStringLiteral("the PDF %1 does not print the folio %2").arg(pdf).arg(folio);
    if (l.qr != textoQR)
        return QStringLiteral("the QR code of %1 says \"%2\", not \"%3\"").arg(pdf, l.qr, textoQR);
    return {};
}

class EstacionRecibos {
public:
    EstacionRecibos() { m_fallo = prepara(); }

    // False, the benchmark skipped naming the step that failed, when the workstation is not ready.
    bool lista(benchmark::State &state) const
    {
        if (m_fallo.isEmpty())
            return true;
        state.SkipWithError(m_fallo.toUtf8().constData());
        return false;
    }

    platform::db::Db &db() { return m_ctx->db(); }
    const QString &carpeta() const { return m_carpeta; }

    // A lease receipt of one line per price (linea()) captured by the cashier at the branch the
    // capture form lists first; paid in parts (PPD) when `enParcialidades`.
    struct Captura {
        capture::PartidasCaptura partidas;
        capture::EncabezadoDocumento e;
        capture::DocumentoCaptura doc{e, &partidas, false, {}};
        bool aceptada = true;

        Captura(platform::db::Db &db, const QString &usuario, const QString &sucursal,
                const QList<Decimal> &precios, bool enParcialidades)
            : partidas(db, usuario), e(encabezado(precios))
        {
            e.sucursal = sucursal;
            if (enParcialidades) {
                e.metodoPago = QStringLiteral("PPD");
                e.formaPago = QStringLiteral("99");
            }
            doc.encabezado = e;
            for (const Decimal &p : precios)
                aceptada = aceptada && partidas.acepta(linea(qPrintable(p.toString())), {}).ok();
        }
    };
    std::unique_ptr<Captura> captura(const QList<Decimal> &precios, bool enParcialidades = false)
    {
        return std::make_unique<Captura>(db(), m_ctx->UsuarioActual, m_sucursal, precios, enParcialidades);
    }

    // "Generar Documento" of the capture form and of the payments form, with the road's environment
    // the form hands it.
    platform::Result<capture::ResultadoGeneracion> genera(const capture::DocumentoCaptura &doc)
    {
        capture::EntornoDeForma e(*m_ctx, m_config, *m_impresion, m_clientes);
        return capture::GeneraRecibo(e, doc);
    }
    platform::Result<capture::ResultadoGeneracion> genera(const payments::ReciboPagoCaptura &recibo)
    {
        capture::EntornoDeForma e(*m_ctx, m_config, *m_impresion, m_clientes);
        return payments::GeneraReciboPago(e, recibo);
    }

    // A payment receipt of `pagos` transfers, each paying 580 of every lease receipt of
    // `folios`, its documents as the payments form fills them from the stored receipts.
    platform::Result<payments::ReciboPagoCaptura> pagos(int pagos, const QList<int> &folios)
    {
        payments::ReciboPagoCaptura r;
        auto &h = r.encabezado;
        const auto receptor = testsupport::encabezadoRecibo();
        h.sucursal = m_sucursal;
        h.serie = kSeriePagos;
        h.nombre = receptor.nombre;
        h.rfc = receptor.rfc;
        h.cp = receptor.cp;
        h.regimenFiscalReceptor = receptor.regimenFiscalReceptor;
        h.lugarExpedicion = receptor.lugarExpedicion;
        h.regimen = receptor.regimen;
        for (int k = 1; k <= pagos; ++k) {
            payments::PagoCapturado p;
            p.controlRP = k;
            p.fechaPago = QDate::currentDate();
            p.formaDePagoP = QStringLiteral("03");
            p.numOperacion = QStringLiteral("OP-%1").arg(k);
            for (int folio : folios) {
                auto f = payments::buscaFactura(db(), QStringLiteral("A"), folio);
                if (!f)
                    return f.error();
                if (!*f)
                    return platform::Error{platform::ErrorKind::Validation,
                                           QStringLiteral("bench"),
                                           QStringLiteral("no receipt A%1 to pay").arg(folio),
                                           {}};
                auto doc = payments::documentoDeFactura(db(), **f, r.pagos + QList{p}, k, Decimal(580));
                if (!doc)
                    return doc.error();
                p.documentos << *doc;
            }
            auto monto = payments::calculaMontoPago(p);
            if (!monto)
                return monto.error();
            p.monto = *monto;
            r.pagos << p;
        }
        return r;
    }

    // "" when the PDF written for `serie`-`folio` prints its UUID and folio and its QR code says
    // what the QR code stored with its stamp says (which names the UUID and ends with the seal);
    // else what is wrong. `falta` is set instead when a tool to read the PDF is missing.
    QString revisaPdf(const QString &pdf, const QString &serie, int folio, QString *falta = nullptr)
    {
        const auto fila = db().query(
            QStringLiteral(
                "SELECT UUID, SELLO, IMGCBBPAC FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
            {serie, folio});
        if (!fila || fila->size() != 1 || fila->first().value(2).toByteArray().isEmpty())
            return QStringLiteral("no QR code was stored with the stamp of %1%2").arg(serie).arg(folio);
        const auto &f = fila->first();
        const LecturaPdf l = leePdf(pdf);
        if (!l.falta.isEmpty()) {
            if (falta)
                *falta = l.falta;
            return {};
        }
        QTemporaryDir dir;
        QFile png(dir.filePath(QStringLiteral("qr.png")));
        if (!png.open(QIODevice::WriteOnly) || png.write(f.value(2).toByteArray()) < 0)
            return QStringLiteral("the stored QR code could not be written out");
        png.close();
        const QString guardado = leeQR(png.fileName());
        const QString uuid = f.text(0);
        if (!guardado.contains(QStringLiteral("id=") + uuid) || !guardado.endsWith(f.text(1).right(8)))
            return QStringLiteral("the QR code stored with %1%2 says \"%3\"")
                .arg(serie)
                .arg(folio)
                .arg(guardado);
        return recibobench::revisaPdf(l, pdf, uuid, folio, guardado);
    }

    // The encoded pictures a printout of `serie`-`folio` may show: its QR code and the issuer's
    // logo, as kept in the database and in the pictures folder.
    QList<QByteArray> imagenes(const QString &serie, int folio)
    {
        QList<QByteArray> out;
        for (const auto &[sql, valores] :
             {std::pair{
                  QStringLiteral("SELECT IMGCBBPAC FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                  QVariantList{serie, folio}},
              std::pair{QStringLiteral("SELECT DATOSLOGOTIPO FROM VARSIS"), QVariantList{}}})
            if (const auto v = db().scalar(sql, valores); v && !v->toByteArray().isEmpty())
                out << v->toByteArray();
        QFile logo(QDir(m_carpeta).filePath(QStringLiteral("imagenes/logo.png")));
        if (logo.open(QIODevice::ReadOnly))
            out << logo.readAll();
        return out;
    }

    printing::ui::EntornoImpresion &impresion() { return *m_impresion; }

private:
    // The sign-in of `login` as the sign-in form does it: the password checked, a password that
    // must change changed to `nueva`, the company key opened, the operator's flags loaded. "" or
    // what failed.
    QString entra(const QString &login, QString password, const QString &nueva = {})
    {
        platform::db::Db &base = db();
        const auto acceso =
            shell::CompruebaAcceso(base, &*m_estacion.settings, login, password, m_ctx->NombreEquipo);
        if (!acceso || !acceso->valido)
            return QStringLiteral("the sign-in of %1 was refused").arg(login);
        shell::Permisos permisos;
        if (!shell::CargaPermisos(base, login, permisos))
            return QStringLiteral("the flags of %1 did not load").arg(login);
        const auto &secretos = *m_estacion.secretos;
        if (acceso->porCambiar) {
            if (const auto hay = companykey::HayLlaveEmpresa(base); hay && *hay)
                (void)companykey::AbreLlaveEmpresa(base, secretos, login, password);
            if (!shell::GuardaPassword(base, &secretos, login, nueva,
                                       permisos.valor(shell::Permiso::p_todo) == 1))
                return QStringLiteral("the new password of %1 was not stored").arg(login);
            password = nueva;
        }
        const auto llave = companykey::AbreLlaveEmpresa(base, secretos, login, password);
        if (!llave || !llave->abierta)
            return QStringLiteral("the company key did not open for %1").arg(login);
        m_ctx->UsuarioActual = login;
        m_ctx->PermisosUsuario = permisos;
        return {};
    }

    setup::SesionUsuario sesion() const
    {
        return {m_ctx->UsuarioActual, m_ctx->NombreEquipo, m_ctx->PermisosUsuario, &*m_estacion.secretos,
                &*m_estacion.settings};
    }

    // The issuer form's save: the issuer as loaded, with its address, logo and name, and its branch
    // with series A of receipts and P of payments.
    QString guardaEmisor()
    {
        platform::db::Db &base = db();
        const auto cargado = setup::leeEmisor(base, &*m_estacion.secretos);
        const auto sucursal = setup::leeSucursalEmisor(base);
        QFile logo(QDir(m_carpeta).filePath(QStringLiteral("imagenes/logo.png")));
        if (!cargado || !sucursal || !logo.open(QIODevice::ReadOnly))
            return QStringLiteral("the issuer form did not load");
        setup::Emisor e = cargado->value_or(setup::Emisor{});
        e.empresa = QStringLiteral("Escuela Kemper Urgate");
        e.contribuyente = QStringLiteral("ESCUELA KEMPER URGATE");
        e.denominacion = QStringLiteral("ESCUELA KEMPER URGATE");
        e.rfc = QStringLiteral("EKU9003173C9");
        e.direccion = QStringLiteral("Paseo de la Reforma 100");
        e.colonia = QStringLiteral("Juárez");
        e.ciudad = QStringLiteral("Ciudad de México");
        e.delegacion = QStringLiteral("Cuauhtémoc");
        e.estado = QStringLiteral("Ciudad de México");
        e.pais = QStringLiteral("México");
        e.cp = QStringLiteral("06600");
        e.logotipo = QStringLiteral("logo.png");
        e.datosLogotipo = logo.readAll();
        setup::SucursalEmisor s;
        s.series[std::size_t(setup::SerieSucursal::Factura)] = QStringLiteral("A");
        s.series[std::size_t(setup::SerieSucursal::Pago)] = kSeriePagos;
        s.iva = QStringLiteral("16");
        s.regimen = QStringLiteral("601");
        const auto hecho =
            setup::guardaEmisor(base, sucursal->has_value() ? 2 : 1, e, s, sesion(), &*m_estacion.secretos);
        if (!hecho)
            return QStringLiteral("the issuer was not saved: ") + hecho.error().text();
        m_ctx->RFCContribuyente = e.rfc;
        return {};
    }

    // The series editor's save of series A of receipts and P of payments at the branch, with the tax
    // authority's test CSD, each writing into a folder of its own.
    QString guardaSeries()
    {
        for (const auto &[tipo, serie, carpeta] :
             {std::tuple{setup::kArrendamientos, QStringLiteral("A"), QStringLiteral("recibos")},
              std::tuple{setup::kPagos, kSeriePagos, QStringLiteral("pagos")}}) {
            const QString ruta = QDir(m_carpeta).filePath(carpeta);
            if (!QDir().mkpath(ruta))
                return QStringLiteral("no folder ") + ruta;
            setup::OpcionesSerie opciones;
            opciones.secretos = &*m_estacion.secretos;
            const auto r = setup::guardaSerie(db(), m_sink, sesion(), setup::AccionSerie::Agregar,
                                              entradaSerie(m_sucursal, tipo, serie, ruta), opciones);
            if (!r || !*r)
                return QStringLiteral("series %1 was not saved").arg(serie);
        }
        return {};
    }

    // The operators' editor's save of the cashier, who may see the series and generate documents.
    QString guardaCajero()
    {
        setup::Operador o;
        o.login = kCajero;
        o.password = kPasswordCajero;
        o.nombre = QStringLiteral("Cajero de la matriz");
        o.activado = true;
        const auto &permisos = setup::permisosUsuario();
        for (std::size_t i = 0; i < permisos.size(); ++i)
            for (const char *flag : {"p_visualizar_series", "p_generar_documentos"})
                if (qstrcmp(permisos[i].columna, flag) == 0)
                    o.permisos[i] = true;
        const auto r = setup::guardaOperador(db(), m_sink, sesion(), setup::AccionUsuario::Agregar, o);
        if (!r || !*r)
            return QStringLiteral("the cashier was not saved");
        return {};
    }

    // The catalog rows the receipts use, as the catalog import leaves them, and a provider on file
    // as its download leaves it (so that the dispatch never asks the directory for the list).
    QString catalogosYProveedor()
    {
        platform::db::Db &base = db();
        // Besides a receipt's, those of a receipt paid in parts and of its payments.
        const QList<FilaCatalogo> pagos = {
            {"CAT_METODOPAGO", "C_METODOPAGO", {QStringLiteral("PPD")}},
            {"CAT_FORMAPAGO", "C_FORMAPAGO", {QStringLiteral("99")}},
            {"CAT_USOCFDI", "C_USOCFDI", {QStringLiteral("CP01")}},
            {"CAT_MONEDA", "C_MONEDA, DECIMALES", {QStringLiteral("XXX"), 0}},
            {"CAT_TIPODECOMPROBANTE", "C_TIPODECOMPROBANTE", {QStringLiteral("P")}},
            {"CAT_CLAVEPRODSERV", "C_CLAVEPRODSERV", {QStringLiteral("84111506")}},
            {"CAT_CLAVEUNIDAD", "C_CLAVEUNIDAD", {QStringLiteral("ACT")}},
            {"CAT_OBJETOIMP", "C_OBJETOIMP", {QStringLiteral("01")}},
        };
        if (!anadeCatalogos(base) || !anadeCatalogos(base, pagos))
            return QStringLiteral("the catalogs were not filled");
        if (!anadeProveedor(base))
            return QStringLiteral("no provider on file");
        return {};
    }

    // An in-process provider that stores its stamp at once, over the seal the database kept.
    void proveedor()
    {
        platform::db::Db &base = db();
        const pac::ClienteTimbrado c = [&base](pac::EntornoPac &en, const pac::SolicitudTimbrado &sol) {
            auto sello = base.scalar(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = ? AND "
                                                    "FOLIO = ?"),
                                     {sol.serie, sol.folio});
            pac::ValoresTimbre v;
            v.UUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            v.FechaTimbrado = QDateTime::currentDateTime().toString(Qt::ISODate);
            v.RfcProvCertif = QStringLiteral("SPR190613I52");
            v.SelloCFD = sello ? sello->toString() : QString();
            v.NoCertificadoSAT = QStringLiteral("30001000000500003456");
            v.SelloSAT = QString::fromLatin1(QByteArray(256, '\x5a').toBase64());
            const QString timbre = pac::ArmaTimbre(v);
            return pac::GuardaTimbre(en, sol.serie, sol.folio, sol.ruta, timbre, v, false);
        };
        m_clientes = pac::ClientesTimbrado{c, c, c};
    }

    QString prepara()
    {
        if (!m_estacion.lista)
            return QStringLiteral("the workstation was not set up");
        m_carpeta = m_estacion.dir.path();
        if (!testsupport::guardaLogoPrueba(m_carpeta))
            return QStringLiteral("no logo");
        auto conexion = setup::ConectaYGuardaEmisor(m_estacion.conexionBase, {});
        if (!conexion)
            return QStringLiteral("the database did not open: ") + conexion.error().text();
        m_ctx = std::make_unique<shell::Contexto>(m_sink, *m_estacion.settings);
        m_ctx->cnSistema = std::move(conexion->db);
        setup::AsignaContexto(*m_ctx, m_estacion.conexionBase, conexion->emisor);
        m_ctx->secretos = &*m_estacion.secretos;
        m_ctx->NombreEquipo = QStringLiteral("EQUIPO");
        for (auto paso :
             {&EstacionRecibos::catalogosYProveedor, &EstacionRecibos::entraAdministrador,
              &EstacionRecibos::guardaEmisor, &EstacionRecibos::leeSucursal, &EstacionRecibos::guardaSeries,
              &EstacionRecibos::guardaCajero, &EstacionRecibos::entraCajero})
            if (const QString fallo = (this->*paso)(); !fallo.isEmpty())
                return fallo;
        m_impresion = std::make_unique<printing::ui::EntornoImpresion>(db(), m_sink);
        m_impresion->carpetaPrograma = m_carpeta;
        proveedor();
        return {};
    }
    QString entraAdministrador() { return entra(kAdministrador, kPasswordAdministrador); }
    QString entraCajero() { return entra(kCajero, kPasswordCajero, kPasswordPropioCajero); }
    // The branch the capture form lists first.
    QString leeSucursal()
    {
        const auto sucursales = capture::leeSucursalesCaptura(db());
        if (!sucursales || sucursales->isEmpty())
            return QStringLiteral("the issuer has no branch");
        m_sucursal = sucursales->first().sucursal;
        return {};
    }

    benchcomun::Estacion m_estacion{{}, {}, kPasswordAdministrador};
    QString m_carpeta;
    platform::RecordingSink m_sink;
    std::unique_ptr<shell::Contexto> m_ctx;
    pac::ConfiguracionPac m_config;
    std::optional<pac::ClientesTimbrado> m_clientes;
    std::unique_ptr<printing::ui::EntornoImpresion> m_impresion;
    QString m_sucursal;
    QString m_fallo;
};

} // namespace recibobench
