/*
 * Lets tests drive frmFacturar through its own widgets and detail. SetUp() fills the database
 * first, then builds the settings, the context and the form, each resting on the one before, and
 * TearDown() lets go of the form before the context. From there a test fills the header with
 * llena(), stages lines with lineas() and picks a provider from responde() or caido(). Customers
 * and catalogs inserted later reach the form only when reabre() replaces it, which loses whatever
 * was typed, so that call comes before filling.
 */
#pragma once

// The capture form open offscreen on a fresh database with a branch, its series and certificate,
// and what its tests share: the customer and header as an operator fills them, two lines with
// VAT and withholdings, and provider doubles that stamp or are down.

#include "capture/BaseRecibo.h"
#include "capture/ui/DetalleArticulos.h"
#include "capture/ui/PanelPlegable.h"
#include "capture/ui/frmFacturar.h"
#include "cfdi/BaseCfdi40.h"
#include "cfdi/TimbradoPrueba.h"
#include "platform/settings/Settings.h"
#include "printing/ui/EntornoImpresion.h"
#include "shell/Contexto.h"
#include "shell/ui/frmAyuda.h"
#include "support/ContextoForma.h"
#include "support/Literales.h"
#include "support/ProveedorDoble.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>

namespace pruebacaptura {

using capture::ui::frmFacturar;
using platform::RecordingSink;

using testsupport::d;

// Inline, so that the test files including this header share one object. It is the default of
// responde().
inline const QString kUuid = QStringLiteral("7B1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

class frmFacturarTest : public pruebarecibo::BaseRecibo {
protected:
    void SetUp() override
    {
        BaseRecibo::SetUp();
        // A skip or fatal failure in the base returns only from the base's own SetUp(), so it is
        // tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // There is no WHERE: each branch gets VAT at 16 and regime 601.
        ejecuta(QStringLiteral("UPDATE SUCURSALES SET IVA = 16, REGIMEN = '601'"));
        // llena() chooses this very entry by its code and description, so the row must exist
        // before the form opens.
        ejecuta(QStringLiteral(
            "INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('G03', 'Gastos en general')"));
        paraImprimir();
        if (HasFatalFailure())
            return;

        settings =
            std::make_unique<platform::settings::Settings>(scratch().tempPath() + QStringLiteral("/s.ini"));
        ctx = std::make_unique<shell::Contexto>(sink, *settings);
        // The form works over the connection that reopen() gives, while the helpers of this
        // fixture write through db().
        ctx->cnSistema = scratch().reopen();
        ASSERT_TRUE(ctx->cnSistema);
        ctx->UsuarioActual = QStringLiteral("CAJA1");
        // The operator signed in, as the operators' editor leaves one: the form reads the rights
        // from the database when it generates.
        ASSERT_TRUE(testsupport::agregaOperador(db(), QStringLiteral("CAJA1"), {shell::Permiso::p_todo}));
        ctx->NombreEquipo = QStringLiteral("EQUIPO1");
        ctx->RFCContribuyente = QStringLiteral("EKU9003173C9");
        // The context keeps rights of its own, apart from those just stored in the database, so
        // both places are given p_todo.
        ctx->PermisosUsuario.asigna(shell::Permiso::p_todo, 1);
        // Built once the connection, the user and the rights are in the context, because the form
        // works from that context.
        forma = std::make_unique<frmFacturar>(*ctx);
        forma->impresion().carpetaPrograma = carpeta.path();
        // A fixed size keeps the pictures of foto() the same from one run to the next.
        forma->resize(1100, 760);
        forma->show();
    }
    // Opens the form again (it reads the customers when it opens) with the program's modules.
    void reabre(capture::ui::ModulosCaptura modulos = {})
    {
        // Destroys the old form first. Assigning over it alone would build the new one while the
        // old one was still alive.
        forma.reset();
        forma = std::make_unique<frmFacturar>(*ctx, std::move(modulos));
        // The print folder, the size and the visibility belong to each form object, so what
        // SetUp() did is repeated here.
        forma->impresion().carpetaPrograma = carpeta.path();
        forma->resize(1100, 760);
        forma->show();
    }

    // Writes only to the database; a form already open does not list the customer until reabre().
    // The names come as UTF-8, so accents are kept.
    void cliente(const char *rfc, const char *nombre, const char *regimen, const char *cp = "06600")
    {
        inserta(QStringLiteral("CLIENTES"),
                {{QStringLiteral("RFC"), QString::fromUtf8(rfc)},
                 {QStringLiteral("CONTRIBUYENTE"), QString::fromUtf8(nombre)},
                 {QStringLiteral("CP"), QString::fromUtf8(cp)},
                 {QStringLiteral("DIRECCION"), QStringLiteral("AV. CENTRAL 10")},
                 {QStringLiteral("COLONIA"), QStringLiteral("CENTRO")},
                 {QStringLiteral("CIUDAD"), QStringLiteral("CDMX")},
                 {QStringLiteral("PLAZO"), 30},
                 {QStringLiteral("CORREO"), QStringLiteral("pagos@ure.mx")},
                 {QStringLiteral("NUMCTAPAG"), QStringLiteral("4321")},
                 {QStringLiteral("REGIMENFISCALRECEPTOR"), QString::fromUtf8(regimen)}});
    }

    // The global invoice's catalogs: the periodicities, every month and bimonth, and the use of a
    // receipt to the public in general.
    void catalogosGlobales()
    {
        for (const char *p : {"01", "02", "03", "04", "05"})
            ejecuta(
                QStringLiteral("INSERT INTO CAT_PERIODICIDAD (C_PERIODICIDAD, DESCRIPCION) VALUES (?, ?)"),
                {QString::fromLatin1(p), QStringLiteral("Periodo")});
        // The number is padded to two digits, 1 becoming "01": 01 to 12 are the months and 13 to
        // 18 the bimonths.
        for (int m = 1; m <= 18; ++m)
            ejecuta(QStringLiteral("INSERT INTO CAT_MESES (C_MESES, DESCRIPCION) VALUES (?, 'Mes')"),
                    {QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))});
        ejecuta(
            QStringLiteral("INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('S01', 'Sin efectos')"));
        // Opens the form without modules, so a test that needs them calls reabre() again with its
        // own.
        reabre();
    }

    // Leaving or entering a control as the operator does with the Tab key.
    static void foco(QWidget *w, QEvent::Type tipo)
    {
        // The event is delivered at once and only runs the control's handler; the application's
        // real focus does not move, so no active window is needed. sendEvent() does not take
        // ownership, which is why the event can live on the stack.
        QFocusEvent e(tipo, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    }

    void TearDown() override
    {
        // The form was built on the context, so it goes first. Resetting an empty pointer does
        // nothing, so this also works after a SetUp() that stopped early.
        forma.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        ctx.reset();
        BaseRecibo::TearDown();
    }

    // The customer and the fiscal header, as the operator fills them.
    void llena()
    {
        // In version 4.0 of the electronic invoice the name, postal code and regime must agree
        // with the taxpayer code, so these values are changed together or not at all.
        forma->txtRFC->setEditText(QStringLiteral("URE180429TM6"));
        forma->txtNombreCliente->setEditText(QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
        forma->txtCodigoPostal->setText(QStringLiteral("86991"));
        forma->txtDireccion->setText(QStringLiteral("av. central 10"));
        forma->txtRegimenFiscalReceptor->setCurrentText(QStringLiteral("601"));
        forma->txtUsoCFDI->setCurrentText(QStringLiteral("G03 - Gastos en general"));
        // One single payment goes with a definite form such as 03; with 99, to be defined, the two
        // would contradict each other.
        forma->txtMetodoPago->setCurrentText(QStringLiteral("PUE"));
        forma->txtFormaPago->setCurrentText(QStringLiteral("03"));
        forma->txtMoneda->setCurrentText(QStringLiteral("MXN"));
        forma->txtExportacion->setCurrentText(QStringLiteral("01"));
        forma->txtTipoDeComprobante->setCurrentText(QStringLiteral("I - Ingreso"));
    }

    // Two lines of rent with IVA 16 % and ISR 10 % withheld, accepted as the line editor does;
    // with `aduanas` each carries a customs entry (pedimento 1234567 at the airport's office).
    void lineas(bool aduanas = false)
    {
        // The two lines make a subtotal of 3500, VAT of 560 and ISR of 350, so the receipt's total
        // is 3500 + 560 - 350 = 3710.
        for (const char *precio : {"1000", "2500"}) {
            capture::EdicionPartida e;
            e.linea.articulo = QStringLiteral("RENTA");
            e.linea.descripcion = QStringLiteral("Renta del local");
            e.linea.unidad = QStringLiteral("SERV");
            e.linea.cantidad = d("1");
            e.linea.precio = d(precio);
            // A percentage here, 16, but a fraction, 0.16, in the tax row below; the two must be
            // changed together.
            e.linea.porcentajeIva = d("16");
            e.linea.claveProdServ = QStringLiteral("80131500");
            e.linea.claveUnidad = QStringLiteral("E48");
            // 02 marks the line as subject to tax, as it must be when it carries tax rows.
            e.linea.objetoImp = QStringLiteral("02");
            capture::ImpuestoPartida iva{QStringLiteral("RENTA"),
                                         QStringLiteral("Traslado"),
                                         QStringLiteral("IVA"),
                                         QStringLiteral("Tasa"),
                                         {},
                                         d("0.16"),
                                         {},
                                         std::nullopt};
            capture::ImpuestoPartida isr{QStringLiteral("RENTA"),
                                         QStringLiteral("Retencion"),
                                         QStringLiteral("ISR"),
                                         QStringLiteral("Tasa"),
                                         {},
                                         d("0.10"),
                                         {},
                                         std::nullopt};
            e.impuestos = {iva, isr};
            if (aduanas)
                e.aduanas = {capture::AduanaPartida{QStringLiteral("RENTA"), QDate(2026, 3, 2),
                                                    QStringLiteral("AEROPUERTO"), QStringLiteral("3429"),
                                                    QStringLiteral("1234567"), std::nullopt}};
            // Works out the amounts from the price and the taxes, so it comes after e.impuestos is
            // filled and before acepta().
            CalcularValores(e.linea, e.impuestos);
            // Goes into the form's own detail with the form's own parameters, not into a separate
            // capture as in tests without a form.
            auto r = forma->detalle->partidas().acepta(e, forma->detalle->parametros());
            ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        }
        // The lines were handed straight to partidas(), past the line editor, so the detail has to
        // be brought up to date here.
        ASSERT_TRUE(forma->detalle->recalcula().ok());
    }

    pac::ClienteTimbrado responde(const QString &uuid = kUuid)
    {
        return testsupport::timbraSobreSello(db(), uuid);
    }
    // Imitates a provider that cannot be reached: it leaves the message in the state and returns
    // false, with no network involved.
    static pac::ClienteTimbrado caido()
    {
        return [](pac::EntornoPac &e, const pac::SolicitudTimbrado &) {
            e.estado.MensajeErrorPAC = QStringLiteral("Couldn't connect to server");
            return false;
        };
    }

    void foto(const char *nombre)
    {
        // With TELORINA_SHOTS unset the folder is empty and no picture is taken, so ordinary runs
        // write no files.
        const QString destino = QString::fromLocal8Bit(qgetenv("TELORINA_SHOTS"));
        if (!destino.isEmpty())
            forma->grab().save(destino + QLatin1Char('/') + QString::fromLatin1(nombre));
    }

    // Members are destroyed from last to first, so the form goes before the context, and the
    // context before the settings and the sink it was built with. Keep this order when adding
    // members.
    RecordingSink sink;
    std::unique_ptr<platform::settings::Settings> settings;
    std::unique_ptr<shell::Contexto> ctx;
    std::unique_ptr<frmFacturar> forma;
};

} // namespace pruebacaptura
