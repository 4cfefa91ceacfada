// A window opened by an operator who then loses his standing at another workstation (deactivated,
// removed, or the action's right taken) refuses when it acts: told why, nothing written, nothing
// sent. The change is made as an administrator makes it, with the operators' editor's save on a
// connection of its own; the window stays open on the operator's connection.

#include "cancellation/ConsultaSAT.h"
#include "cancellation/ui/frmCancelacionMotivoV20.h"
#include "capture/ui/DetalleArticulos.h"
#include "capture/ui/frmFacturar.h"
#include "cfdi/Sello.h"
#include "fakes/LoopbackServer.h"
#include "maintenance/ui/FrmRespaldoZEV.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmImportaCatalogos40.h"
#include "pac/Configuracion.h"
#include "pac/ui/frmUsuariosPacs.h"
#include "payments/PagosPrueba.h"
#include "payments/ui/frmFacturar_Pagos.h"
#include "platform/db/Backup.h"
#include "printing/ui/EntornoImpresion.h"
#include "setup/Operador.h"
#include "setup/ui/FrmUsuarios.h"
#include "setup/ui/frmfoliacion.h"
#include "shell/Permisos.h"
#include "shell/Sesion.h"
#include "support/ContextoForma.h"
#include "support/PaisesPrueba.h"
#include "support/ReciboPrueba.h"
#include "support/SinkQueCambia.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using shell::Permiso;

// The refusal texts below, and the DELETE that opens each round of the restore test, spell this
// login out, so a new name here has to be carried into them as well.
const QString kCajero = QStringLiteral("CAJERO");
// SetUp joins this path to the loopback server's address and stores it in PACS as both
// cancellation URLs, so a cancellation request lands where `proveedor.count()` sees it.
const QByteArray kRutaCancelacion = "/cancelaservices/CancelaCFDIs.asmx";

// What a window does when its button is pressed, and how much it has written or sent.
struct Accion {
    const char *nombre;
    std::optional<Permiso> derecho; // nullopt: only an administrator
    const char *sinDerecho;         // what the operator is told when the right was taken
    // Opening and pressing are split so that a change can be made between them. The returned
    // closure shares ownership of the window and keeps it alive, but the context is held by
    // reference: it must be declared before the closure, as the tests do, so that the closure and
    // its window are destroyed first.
    std::function<std::function<void()>(shell::Contexto &)> abre; // opens it, returns the press
    // Compared before and after the press, so what counts is whether it moves; the deleting
    // actions give a negative number of rows. Whatever `abre` itself inserts must already be in
    // the first reading.
    std::function<int()> cuenta; // what it wrote or sent, when it writes or sends
    // When true, the text chosen for the change in `cambios()` is ignored and `sinDerecho` is
    // expected for all three changes.
    bool unasPalabras = false;   // `sinDerecho` for every refusal, as the window has always said it
};

// A change an administrator makes at another workstation, and what the operator is told of it.
struct Cambio {
    const char *caso;
    setup::AccionUsuario accion;
    std::function<void(setup::Operador &)> cambia;
    QString mensaje; // empty: the action's own words for a missing right
};

// The tests apply `cambia` to a copy of the operator and hand that copy to `guarda` together with
// `accion`. The removal edits nothing, because there the action is itself the change.
QList<Cambio> cambios()
{
    return {
        {"deactivated", setup::AccionUsuario::Modificar, [](setup::Operador &o) { o.activado = false; },
         QStringLiteral("El usuario CAJERO fue desactivado; no se realizó la acción")},
        {"removed", setup::AccionUsuario::Eliminar, [](setup::Operador &) {},
         QStringLiteral("El usuario CAJERO ya no existe en la base de datos; no se realizó la acción")},
        {"right taken", setup::AccionUsuario::Modificar,
         [](setup::Operador &o) {
             o.todo = false;
             o.permisos = {};
         },
         QString()},
    };
}

// Counts every progress step it is told.
class DerechosAvanceQueCuenta : public platform::Progress {
public:
    // The counter belongs to the fixture and is held by reference, so the count outlives this
    // object, which the import window receives as a unique_ptr and may destroy when it ends.
    explicit DerechosAvanceQueCuenta(int &cuenta) : m_cuenta(cuenta) {}
    bool advance(qint64, qint64, const QString &) override
    {
        ++m_cuenta;
        return true;
    }

private:
    int &m_cuenta;
};

// Covers the three phrasings used by `sinDerecho` and `cambios()`: "CAJERO no tiene permisos para
// este modulo" meets the first test, "CAJERO no tiene el permiso de Respaldo" the second, and "El
// usuario CAJERO fue desactivado; no se realizó la acción" the third. A refusal worded in a new
// way must be added here, or the checks that no refusal was said would let it pass unnoticed.
bool esNegativa(const QString &texto)
{
    return texto.contains(QStringLiteral(" no tiene permisos ")) ||
           texto.contains(QStringLiteral(" no tiene el permiso ")) ||
           texto.contains(QStringLiteral("no se realizó la acción"));
}

// The issuer, series A of lease receipts and P of payment receipts with the test CSD, and a stamped
// receipt to be paid, for the windows that generate.
class DerechosAlActuar : public pruebapagos::BasePagos {
protected:
    void SetUp() override
    {
        BasePagos::SetUp();
        // A skip or a fatal failure inside the base's SetUp returns from that function alone, so
        // this one has to stop by itself before it runs statements on a database that may not be
        // there.
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(QStringLiteral("UPDATE SUCURSALES SET IVA = 16, REGIMEN = '601'"));
        ejecuta(QStringLiteral("UPDATE CAT_IMPUESTO SET DESCRIPCION = 'IVA' WHERE C_IMPUESTO = '002'"));
        ejecuta(QStringLiteral(
            "INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('G03', 'Gastos en general')"));
        // The receipt that the payment window below looks up as series A, folio 1, and pays 580
        // against. A different folio here would leave that window with no document to add.
        facturaTimbrada(1, "1000");
        ejecuta(
            QStringLiteral("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL) VALUES (1, 'ATEB', 1, 1)"));
        ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAPCAN, URLPOSTCAN) VALUES (1, 'ATEB', ?, ?)"),
                {proveedor.url(QString::fromLatin1(kRutaCancelacion)),
                 proveedor.url(QString::fromLatin1(kRutaCancelacion))});
        // Any request without an answer of its own gets a 500, so a cancellation cannot succeed
        // here. That the button acted is therefore read from the number of requests and the rows
        // in CANCELACION, not from a cancelled receipt.
        proveedor.answerOthers({500, "text/plain", "no"});
    }

    // The operator as the administrator's editor adds him: active, with only `derecho`.
    setup::Operador cajero(std::optional<Permiso> derecho) const
    {
        setup::Operador o;
        o.login = kCajero;
        o.password = QStringLiteral("CLAVE-CAJERO-1");
        o.nombre = QStringLiteral("Cajero");
        o.activado = true;
        // An action with no right of its own is an administrator's, so its operator gets
        // everything; any other gets the one right matched below. This keeps "right taken"
        // meaningful, since there is no second right that could still let him through.
        o.todo = !derecho;
        if (derecho) {
            const auto &lista = setup::permisosUsuario();
            // `permisos` is indexed in the order of `permisosUsuario()`, so the right is located
            // by its column name, ignoring case, and the flag set at the same index. A right whose
            // column is not in the list sets nothing, and the "unchanged" press would then be
            // refused.
            for (std::size_t i = 0; i < lista.size(); ++i)
                if (qstricmp(lista[i].columna, shell::columnaPermiso(*derecho)) == 0)
                    o.permisos[i] = true;
        }
        return o;
    }
    // The administrator's editor at workstation 2, on this test's own connection.
    bool guarda(setup::AccionUsuario accion, const setup::Operador &o)
    {
        // The administrator's messages go to a sink of their own. In the fixture's `sink` they
        // would mix with those of the window under test, where exactly one message is expected.
        platform::RecordingSink suyo;
        const setup::SesionUsuario admin{QStringLiteral("ADMIN"), QStringLiteral("ESTACION2"), todo()};
        const auto r = setup::guardaOperador(db(), suyo, admin, accion, o);
        // A call that went well but answered false is a failure too. The expectation sits here
        // because the callbacks that run during a question or a file choice drop the returned
        // value, and a change that was not saved must still fail the test.
        EXPECT_TRUE(r.ok() && *r) << testsupport::mensajes(suyo);
        return r.ok() && *r;
    }
    static shell::Permisos todo()
    {
        shell::Permisos p;
        p.asigna(Permiso::p_todo, 1);
        return p;
    }
    int filas(const char *tabla)
    {
        // A table name cannot be bound as a parameter, so it is joined into the statement; the
        // callers pass literals.
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabla)).toInt();
    }
    // Every provider is down, and each request is counted.
    pac::ClientesTimbrado proveedoresCaidos()
    {
        // The same closure fills the three provider slots, so one press may raise the counter by
        // more than one if the window tries them in turn. The tests ask whether the count moved,
        // not by how much.
        const pac::ClienteTimbrado caido = [this](pac::EntornoPac &e, const pac::SolicitudTimbrado &) {
            ++pedidosTimbre;
            e.estado.MensajeErrorPAC = QStringLiteral("Couldn't connect to server");
            return false;
        };
        return {caido, caido, caido};
    }
    // The workstation as the capture forms read it.
    static void estacionCaptura(shell::Contexto &ctx)
    {
        ctx.NombreEquipo = QStringLiteral("ESTACION3");
        ctx.RFCContribuyente = QStringLiteral("EKU9003173C9");
    }

    // The main test opens each of these windows four times, once for each change in `cambios()`
    // and once with nothing changed, so the preparation inside `abre` has to bear repeating. The
    // entries share one database and run in this order, which is why what one deletes matters to
    // those after it.
    QList<Accion> acciones()
    {
        return {
            {"cancel a stamped receipt", Permiso::p_cancelar_documentos,
             "CAJERO no tiene el permiso de Cancelar Documentos",
             [](shell::Contexto &ctx) {
                 // These three are static so that they outlive this lambda, as the form built from
                 // them does: the form lives on in the returned closure.
                 static const pac::ConfiguracionPac config;
                 static const cancellation::ConfiguracionConsultaSAT consulta;
                 static const cfdi::OpcionesSello opciones;
                 auto forma = std::make_shared<cancellation::ui::frmCancelacionMotivoV20>(ctx, config,
                                                                                          consulta, opciones);
                 cancellation::ui::DocumentoCancelar d;
                 d.sucursal = QStringLiteral("1");
                 d.serie = QStringLiteral("A");
                 d.folio = 3;
                 d.total = platform::Decimal(1160);
                 d.uuid = QStringLiteral("6f2c1a9e-1b2c-4d3e-8f90-a1b2c3d4e5f6");
                 d.tabla = QStringLiteral("HONORARIOS");
                 d.rfcReceptor = QStringLiteral("XAXX010101000");
                 forma->carga(d);
                 return std::function<void()>([forma] {
                     auto *motivo = forma->findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"));
                     // Matched by its start, so the entry is found whether or not a description
                     // follows the code. Setting the index from code does not emit `activated`,
                     // which Qt keeps for the user's choice, hence the explicit emit after it.
                     const int i = motivo->findText(QStringLiteral("03"), Qt::MatchStartsWith);
                     motivo->setCurrentIndex(i);
                     emit motivo->activated(i);
                     forma->findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"))->click();
                 });
             },
             [this] { return filas("CANCELACION") + proveedor.count(); }},
            {"delete a customer", Permiso::p_eliminar_clientes, "CAJERO no tiene permisos para este modulo",
             [this](shell::Contexto &ctx) {
                 // Runs at each opening, before the count is first read, so the new customer is in
                 // both readings. The highest ID is then the row just inserted, and the form is
                 // pointed at that one rather than at a customer other data may depend on.
                 ejecuta(QStringLiteral(
                     "INSERT INTO CLIENTES (CONTRIBUYENTE, RFC) VALUES ('UNO', 'EKU9003173C9')"));
                 const int id = valor(QStringLiteral("SELECT MAX(ID) FROM CLIENTES")).toInt();
                 auto forma = std::make_shared<masterdata::ui::frmClientes>(ctx, 3);
                 forma->tdbCliente->setValue(id);
                 return std::function<void()>([forma] { forma->cmdAceptar->click(); });
             },
             // Each press finds one customer more when it deleted nothing.
             [this] { return -filas("CLIENTES"); }},
            {"add an operator", Permiso::p_agregar_usuarios, "CAJERO no tiene el permiso de Agregar Usuarios",
             [](shell::Contexto &ctx) {
                 auto forma = std::make_shared<setup::ui::FrmUsuarios>(ctx);
                 forma->configura(1, {});
                 forma->TxtLogin->setText(QStringLiteral("NUEVO"));
                 forma->TxtNombre->setText(QStringLiteral("Nuevo"));
                 forma->TxtContra->setText(QStringLiteral("CLAVE-NUEVO-1"));
                 forma->chkPactivado->setChecked(true);
                 return std::function<void()>([forma] { forma->cmdAceptar->click(); });
             },
             [this] {
                 return int(
                     valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE login = 'NUEVO'")).toInt());
             }},
            {"back up the database", Permiso::p_respaldo_info, "CAJERO no tiene el permiso de Respaldo",
             [this](shell::Contexto &ctx) {
                 auto forma = std::make_shared<maintenance::ui::FrmRespaldoZEV>(ctx, respaldos.path());
                 // Answers the choice of destination with an empty path and no dialog. The count
                 // looks for files in `respaldos`, the folder given to the window's constructor.
                 forma->eligeDestino = [](const QString &) { return QString(); };
                 forma->OptRespaldo->setChecked(true);
                 return std::function<void()>([forma] { forma->CmdRespaldar->click(); });
             },
             [this] { return int(QDir(respaldos.path()).entryList(QDir::Files).size()); }},
            {"import a tax catalogue", std::nullopt, "CAJERO no tiene permisos para este modulo",
             [this](shell::Contexto &ctx) {
                 auto forma = std::make_shared<masterdata::ui::frmImportaCatalogos40>(ctx);
                 forma->txtArchivoExcel->setText(testsupport::libroPaises(respaldos.path()));
                 forma->cmbCatalogos40->setCurrentText(QStringLiteral("Pais"));
                 // Rows read are counted: a refused import reads none of the workbook.
                 forma->avance = [this](QWidget *, const QString &) -> std::unique_ptr<platform::Progress> {
                     return std::make_unique<DerechosAvanceQueCuenta>(filasLeidas);
                 };
                 return std::function<void()>([forma] { forma->cmdImportar->click(); });
             },
             // The workbook's own country, found once it was imported, and the rows read.
             [this] {
                 return filasLeidas +
                        valor(QStringLiteral("SELECT COUNT(*) FROM CAT_PAIS WHERE C_PAIS = 'ZZZ'")).toInt();
             }},
            {"save a provider account", std::nullopt, "CAJERO no tiene permisos para este modulo",
             [](shell::Contexto &ctx) {
                 auto forma = std::make_shared<pac::ui::frmUsuariosPacs>(ctx, 1);
                 forma->cmbPac->setEditText(QStringLiteral("ATEB"));
                 forma->txtUserPac->setText(QStringLiteral("cuenta-cajero"));
                 forma->txtContrato->setText(QStringLiteral("C-1"));
                 return std::function<void()>([forma] { forma->CmdGuardar->click(); });
             },
             [this] { return filas("USUARIOSPACS"); }},
            {"generate a lease receipt", Permiso::p_generar_documentos,
             "CAJERO no tiene permisos para este modulo",
             [this](shell::Contexto &ctx) {
                 estacionCaptura(ctx);
                 auto forma = std::make_shared<capture::ui::frmFacturar>(ctx);
                 forma->impresion().carpetaPrograma = carpeta.path();
                 // With these clients in place no stamping request leaves the test. Since stamping
                 // fails, the count adds the requests to the rows of HONORARIOS: either a row or
                 // an attempt shows that the button acted, and a refusal must show neither.
                 forma->fijaClientesTimbrado(proveedoresCaidos());
                 forma->txtRFC->setEditText(QStringLiteral("URE180429TM6"));
                 forma->txtNombreCliente->setEditText(QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
                 forma->txtCodigoPostal->setText(QStringLiteral("86991"));
                 forma->txtRegimenFiscalReceptor->setCurrentText(QStringLiteral("601"));
                 forma->txtUsoCFDI->setCurrentText(QStringLiteral("G03 - Gastos en general"));
                 forma->txtMetodoPago->setCurrentText(QStringLiteral("PUE"));
                 forma->txtFormaPago->setCurrentText(QStringLiteral("03"));
                 forma->txtMoneda->setCurrentText(QStringLiteral("MXN"));
                 forma->txtExportacion->setCurrentText(QStringLiteral("01"));
                 forma->txtTipoDeComprobante->setCurrentText(QStringLiteral("I - Ingreso"));
                 const auto linea = forma->detalle->partidas().acepta(testsupport::lineaRenta(),
                                                                      forma->detalle->parametros());
                 // The totals are recalculated once the line has been accepted; if it was not, the
                 // && stops there and the expectation fails before the button is ever pressed.
                 EXPECT_TRUE(linea.ok() && forma->detalle->recalcula().ok());
                 return std::function<void()>(
                     [forma] { QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton); });
             },
             [this] { return filas("HONORARIOS") + pedidosTimbre; }},
            {"generate a payment receipt", Permiso::p_generar_documentos,
             "CAJERO no tiene permisos para este modulo",
             [this](shell::Contexto &ctx) {
                 estacionCaptura(ctx);
                 auto forma = std::make_shared<payments::ui::frmFacturar_Pagos>(ctx);
                 forma->impresion().carpetaPrograma = carpeta.path();
                 forma->fijaClientesTimbrado(proveedoresCaidos());
                 // Typed as key events, so the line edits emit `textEdited` as they do at a
                 // keyboard; `setText` would not emit it.
                 QTest::keyClicks(forma->txtRFC, QStringLiteral("URE180429TM6"));
                 QTest::keyClicks(forma->txtNombreCliente, QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
                 QTest::keyClicks(forma->txtCodigoPostal, QStringLiteral("86991"));
                 forma->txtRegimenFiscalReceptor->setEditText(QStringLiteral("601"));
                 forma->txtFormaDePagoP->setEditText(QStringLiteral("03"));
                 // The search by folio is chosen before the series and folio are typed, and
                 // `AgregaDocumento` runs once the amount is in, so the window holds a document to
                 // pay when the button is pressed.
                 forma->optBuscaPagoFolio->click();
                 QTest::keyClicks(forma->txtSerieDR, QStringLiteral("A"));
                 QTest::keyClicks(forma->txtFolioDR, QStringLiteral("1"));
                 QTest::keyClicks(forma->txtImportePagado, QStringLiteral("580"));
                 EXPECT_TRUE(forma->AgregaDocumento()) << testsupport::mensajes(sink);
                 return std::function<void()>(
                     [forma] { QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton); });
             },
             [this] {
                 // Counted by series P, which leaves out the receipt of series A that SetUp
                 // stamped. The stamping attempts are added as for the lease receipt.
                 return valor(QStringLiteral("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE SERIE = 'P'"))
                            .toInt() +
                        pedidosTimbre;
             }},
            // Last: the press that acts deletes series A.
            {"delete a series", Permiso::p_eliminar_series, "CAJERO no tiene permisos para este modulo",
             [](shell::Contexto &ctx) {
                 auto forma = std::make_shared<setup::ui::frmfoliacion>(ctx);
                 forma->Form_Load();
                 // The list puts a question before it deletes. As the main test accepts a single
                 // message, a change made before the press has to be refused ahead of that
                 // question; the next test covers a change made during it.
                 return std::function<void()>([forma] { forma->cmdEliminar->click(); });
             },
             [this] { return -filas("CLAFIEL"); }, true},
        };
    }

    fakes::LoopbackServer proveedor;
    QTemporaryDir respaldos;
    int filasLeidas = 0;   // progress told by the import
    int pedidosTimbre = 0; // stamping requests the capture windows sent
};
TELORINA_DB_TEST_SUITE(DerechosAlActuar);

TEST_P(DerechosAlActuar, anOperatorChangedElsewhereIsRefusedAtTheButtonAndNothingIsWrittenOrSent)
{
    for (const Accion &a : acciones()) {
        for (const Cambio &c : cambios()) {
            SCOPED_TRACE(std::string(a.nombre) + ", " + c.caso);
            const setup::Operador alta = cajero(a.derecho);
            ASSERT_TRUE(guarda(setup::AccionUsuario::Agregar, alta));

            // Workstation 3: CAJERO's window, open on his own connection.
            testsupport::ContextoForma estacion(sink, scratch(), kCajero);
            // The rights are loaded and the window opened while CAJERO still has his standing, and
            // the change comes afterwards on another connection. The rights held in this context
            // therefore still allow the action, and a refusal has to come from reading the
            // database again at the press.
            ASSERT_TRUE(shell::CargaPermisos(estacion.ctx->db(), kCajero, estacion.ctx->PermisosUsuario));
            const auto pulsa = a.abre(*estacion.ctx);
            ASSERT_FALSE(HasFatalFailure());

            setup::Operador cambiado = alta;
            cambiado.password.clear();
            c.cambia(cambiado);
            ASSERT_TRUE(guarda(c.accion, cambiado));

            sink.messages.clear();
            // Read after the window is open, because opening may insert rows. With five customers,
            // for instance, the deletion's count is -5: it stays -5 when the press is refused and
            // becomes -4 when a customer is deleted.
            const int antes = a.cuenta ? a.cuenta() : 0;
            const int pedidos = proveedor.count();
            pulsa();
            // An ASSERT, since the next check reads the first message and would run past an empty
            // list.
            ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
            // For the backup window, "removed" expects the text that the user no longer exists,
            // while "right taken" has no text of its own and expects "CAJERO no tiene el permiso
            // de Respaldo". For the series list all three changes expect `sinDerecho`.
            EXPECT_EQ(sink.messages[0].text,
                      c.mensaje.isEmpty() || a.unasPalabras ? QString::fromUtf8(a.sinDerecho) : c.mensaje);
            if (a.cuenta) {
                EXPECT_EQ(a.cuenta(), antes) << "nothing written";
            }
            EXPECT_EQ(proveedor.count(), pedidos) << "nothing sent";

            // The next round adds CAJERO anew, so he must be gone by then; the removal has already
            // seen to that itself.
            if (c.accion != setup::AccionUsuario::Eliminar) {
                ASSERT_TRUE(guarda(setup::AccionUsuario::Eliminar, cambiado));
            }
        }

        // With his standing unchanged, the same button acts: the refusals above are the change's.
        SCOPED_TRACE(std::string(a.nombre) + ", unchanged");
        ASSERT_TRUE(guarda(setup::AccionUsuario::Agregar, cajero(a.derecho)));
        testsupport::ContextoForma estacion(sink, scratch(), kCajero);
        ASSERT_TRUE(shell::CargaPermisos(estacion.ctx->db(), kCajero, estacion.ctx->PermisosUsuario));
        const auto pulsa = a.abre(*estacion.ctx);
        sink.messages.clear();
        const int antes = a.cuenta ? a.cuenta() : 0;
        pulsa();
        if (a.cuenta) {
            // Without this press a window that did nothing at all would pass the rounds above, for
            // its count would not move there either.
            EXPECT_NE(a.cuenta(), antes) << testsupport::mensajes(sink);
        }
        // Other messages are allowed, such as the failure of a provider that is down; only the
        // wording of a refusal fails the check.
        for (const auto &m : sink.messages)
            EXPECT_FALSE(esNegativa(m.text)) << m.text.toStdString();
        ASSERT_TRUE(guarda(setup::AccionUsuario::Eliminar, cajero(a.derecho)));
        // The "add an operator" window has just created NUEVO. For the other actions this deletes
        // no row.
        ejecuta(QStringLiteral("DELETE FROM USUARIOS WHERE login = 'NUEVO'"));
    }
}

// The series list asks before it deletes: a change made at another workstation while it asks is
// read by the delete itself, which deletes nothing.
TEST_P(DerechosAlActuar, aChangeMadeWhileTheSeriesListAsksIsReadByTheDelete)
{
    for (const Cambio &c : cambios()) {
        SCOPED_TRACE(c.caso);
        const setup::Operador alta = cajero(Permiso::p_eliminar_series);
        ASSERT_TRUE(guarda(setup::AccionUsuario::Agregar, alta));
        testsupport::SinkQueCambia suyo;
        testsupport::ContextoForma estacion(suyo, scratch(), kCajero);
        ASSERT_TRUE(shell::CargaPermisos(estacion.ctx->db(), kCajero, estacion.ctx->PermisosUsuario));
        setup::ui::frmfoliacion lista(*estacion.ctx);
        lista.Form_Load();

        setup::Operador cambiado = alta;
        cambiado.password.clear();
        c.cambia(cambiado);
        // Runs inside the click below, while the question is being put: the button's own check has
        // passed by then and the delete has not begun. It captures by reference, which holds
        // because the click returns before these locals end.
        suyo.alPreguntar = [&] { guarda(c.accion, cambiado); };
        const int antes = filas("CLAFIEL");
        lista.cmdEliminar->click();
        // The question comes first, which shows that the check at the button let him through, and
        // the refusal by the delete comes second. One message alone would mean that he was refused
        // too early or that the delete was not refused.
        ASSERT_EQ(suyo.messages.size(), 2) << testsupport::mensajes(suyo);
        EXPECT_EQ(suyo.messages[0].buttons, platform::Buttons::YesNo);
        // The list has said these words for every refusal.
        EXPECT_EQ(suyo.messages[1].text, QStringLiteral("CAJERO no tiene permisos para este modulo"));
        EXPECT_EQ(filas("CLAFIEL"), antes) << "nothing deleted";

        if (c.accion != setup::AccionUsuario::Eliminar) {
            ASSERT_TRUE(guarda(setup::AccionUsuario::Eliminar, cambiado));
        }
    }
}

// The restore authorised, the operator chooses the backup; meanwhile he, or the administrator who
// authorised it, loses his standing at another workstation. The restore reads both once it holds
// the database, before it asks or replaces anything: refused with the refusal's words, nothing
// restored.
TEST_P(DerechosAlActuar, aChangeMadeWhileTheBackupIsChosenIsReadByTheRestore)
{
    setup::Operador jefe = cajero(std::nullopt);
    jefe.login = QStringLiteral("JEFE");
    jefe.password = QStringLiteral("CLAVE-JEFE-1");
    ASSERT_TRUE(guarda(setup::AccionUsuario::Agregar, jefe));
    // His own password, as his first sign-in makes him choose: one that authorises.
    ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, jefe.login, jefe.password, true));
    const QString archivo = respaldos.filePath(QStringLiteral("antes.bak"));
    ASSERT_TRUE(platform::db::backup(db(), archivo).ok());
    // A row the backup lacks: still here when nothing was restored.
    ejecuta(QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC) VALUES ('DESPUES', 'EKU9003173C9')"));

    QList<std::pair<std::string, std::function<void()>>> casos;
    for (const Cambio &c : cambios()) {
        // `c` is captured by copy because these closures run in the loop further down, after the
        // list returned by `cambios()` is gone.
        casos.append({std::string("operator ") + c.caso, [this, c] {
                          setup::Operador cambiado = cajero(Permiso::p_restaurar_info);
                          cambiado.password.clear();
                          c.cambia(cambiado);
                          guarda(c.accion, cambiado);
                      }});
    }
    casos.append({"administrator deactivated", [this, jefe] {
                      setup::Operador cambiado = jefe;
                      cambiado.password.clear();
                      cambiado.activado = false;
                      guarda(setup::AccionUsuario::Modificar, cambiado);
                  }});
    for (const auto &[caso, cambia] : casos) {
        SCOPED_TRACE(caso);
        // A plain DELETE fits whatever the previous round left: CAJERO removed, deactivated or
        // without rights, or not yet added in the first round.
        ejecuta(QStringLiteral("DELETE FROM USUARIOS WHERE login = 'CAJERO'"));
        ASSERT_TRUE(guarda(setup::AccionUsuario::Agregar, cajero(Permiso::p_restaurar_info)));
        // A case that deactivates JEFE leaves him so. Saving him active in each round keeps the
        // cases independent of their order; he still signs in below with the password stored by
        // `GuardaPassword`.
        setup::Operador activo = jefe;
        activo.password.clear();
        ASSERT_TRUE(guarda(setup::AccionUsuario::Modificar, activo));

        testsupport::ContextoForma estacion(sink, scratch(), kCajero);
        maintenance::ui::FrmRespaldoZEV forma(*estacion.ctx, respaldos.path());
        forma.dialogos.avance = {};
        forma.dialogos.pideAdministrador = [](QWidget *) {
            return std::optional<std::pair<QString, QString>>{
                {QStringLiteral("JEFE"), QStringLiteral("CLAVE-JEFE-1")}};
        };
        // The change is made at the moment the backup is chosen, after JEFE's sign-in was given,
        // and a valid file is returned all the same. What stops the restore must then be the new
        // reading of both operators, not a missing file.
        forma.dialogos.eligeRespaldo = [&](QWidget *) {
            cambia();
            return archivo;
        };
        bool terminada = false;
        forma.termina = [&terminada] { terminada = true; };
        forma.OptRestaurar->click();
        forma.ChkAcepto->setChecked(true);
        sink.messages.clear();
        forma.CmdRestaurar->click();
        // Looks for a refusal among all the messages rather than for one exact text, because the
        // words differ with who lost his standing and how.
        EXPECT_TRUE(std::any_of(sink.messages.begin(), sink.messages.end(), [](const auto &m) {
            return esNegativa(m.text);
        })) << testsupport::mensajes(sink);
        EXPECT_FALSE(terminada);
        // The row was inserted after the backup was made, so a restored database would count 0
        // here.
        EXPECT_EQ(
            valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE CONTRIBUYENTE = 'DESPUES'")).toInt(), 1)
            << "nothing restored";
    }
}

} // namespace
