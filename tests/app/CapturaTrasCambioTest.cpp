// A lease receipt typed at one workstation while another, in a process of its own, changes the
// shared database under it (restores a backup made before the typing, or renews the company key).
// The refusal that follows is the change's own; after the administrator's sign-in in place the
// receipt is stamped with the taxes, customs entries and complements the capture showed, and its
// amounts are those of the totals boxes; or nothing is generated.

#include "capture/EditorPartida.h"
#include "capture/Partida.h"
#include "capture/ui/DetalleArticulos.h"
#include "capture/ui/frmFacturar.h"
#include "companykey/LlaveEmpresa.h"
#include "complements/ui/FormaComplemento.h"
#include "payments/ui/frmFacturar_Pagos.h"
#include "platform/db/Backup.h"
#include "setup/Serie.h"
#include "setup/ui/FrmUsuarios.h"
#include "shell/EsperaRespuesta.h"
#include "shell/Restauracion.h"
#include "shell/ui/Formularios.h"
#include "shell/ui/frmSplash.h"
#include "support/BaseEstaciones.h"
#include "support/CapturaRenta.h"
#include "support/EstacionPrograma.h"
#include "support/OperadorPrueba.h"
#include "support/SatCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QXmlStreamReader>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace complements::ui {
void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e);
}

namespace capturatrascambio {

using testsupport::EstacionPrograma;
using testsupport::kAdmin;
using testsupport::kClaveAdmin;
using testsupport::permisosTodo;

const QString kCajero = QStringLiteral("CAJERO");
const QString kUuid = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

// What the other workstation does while the receipt is typed here.
enum class Cambio { Restauracion, Renovacion };
// What the receipt carries besides its line.
enum class Lleva { Impuestos, Aduanas, Complemento };

// What the stamped file says, read as the tax authority reads it.
struct Archivo {
    QString subtotal;
    QString trasladados;
    QString retenidos;
    QString total;
    int conceptos = 0;
    int conceptosConImpuestos = 0;
    QString pedimento;
    QString localesTrasladados;
};

Archivo lee(const QString &ruta)
{
    Archivo a;
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    QXmlStreamReader x(&f);
    QStringList pila;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::EndElement) {
            pila.removeLast();
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QString nombre = x.name().toString();
        const QString padre = pila.isEmpty() ? QString() : pila.last();
        const auto at = x.attributes();
        if (nombre == u"Comprobante") {
            a.subtotal = at.value(QStringLiteral("SubTotal")).toString();
            a.total = at.value(QStringLiteral("Total")).toString();
        } else if (nombre == u"Concepto") {
            ++a.conceptos;
        } else if (nombre == u"Impuestos" && padre == u"Concepto") {
            ++a.conceptosConImpuestos;
        } else if (nombre == u"Impuestos" && padre == u"Comprobante") {
            a.trasladados = at.value(QStringLiteral("TotalImpuestosTrasladados")).toString();
            a.retenidos = at.value(QStringLiteral("TotalImpuestosRetenidos")).toString();
        } else if (nombre == u"InformacionAduanera") {
            a.pedimento = at.value(QStringLiteral("NumeroPedimento")).toString();
        } else if (nombre == u"ImpuestosLocales") {
            a.localesTrasladados = at.value(QStringLiteral("TotaldeTraslados")).toString();
        }
        pila.append(nombre);
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return a;
}

class CapturaTrasCambioTest : public testsupport::BaseCapturaRenta {
protected:
    void SetUp() override
    {
        BaseCapturaRenta::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(QStringLiteral("INSERT INTO CAT_ADUANA (C_ADUANA, DESCRIPCION) VALUES ('47', 'AEROPUERTO')"));
        ejecuta(
            QStringLiteral("INSERT INTO CAT_NUMPEDIMENTOADUANA (C_ADUANA, PATENTE) VALUES ('47', '3429')"));
        // A cashier: he generates receipts and is no administrator.
        ASSERT_TRUE(testsupport::agregaOperadorPrueba(db(), kCajero, false));
        ejecuta(QStringLiteral("UPDATE USUARIOS SET p_generar_documentos = 1 WHERE login = ?"), {kCajero});
    }
    int recibos() { return valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(); }

    // The first workstation makes the company key and saves series A under it.
    void primeraEstacion()
    {
        testsupport::Estacion uno(sink, scratch(), kAdmin);
        ASSERT_TRUE(uno.entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
        shell::Permisos permisos = permisosTodo();
        const auto serie = setup::guardaSerie(uno.db(), sink, {kAdmin, QStringLiteral("UNO"), permisos},
                                              setup::AccionSerie::Agregar,
                                              testsupport::serieRecibos(carpeta.path() + QLatin1Char('/')),
                                              {uno.forma.carpeta.path(), &uno.secretos()});
        ASSERT_TRUE(serie && *serie) << testsupport::mensajes(sink);
    }

    // The other workstation, in a process of its own with its own connection, restores `archivo`
    // or renews the company key from the operators' editor, as an administrator does there.
    void otraEstacion(Cambio cambio, const QString &archivo)
    {
        sink.answers.clear();
        std::fflush(nullptr);
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            int codigo = 3;
            {
                testsupport::Estacion otra(sink, scratch(), kAdmin);
                if (otra.entra(kAdmin, kClaveAdmin).valueOr({}).abierta) {
                    otra.ctx().PermisosUsuario = permisosTodo();
                    if (cambio == Cambio::Restauracion) {
                        const auto r = restaura(otra, archivo);
                        codigo = r.has_value() && r->ok() ? 0 : 4;
                    } else {
                        setup::ui::FrmUsuarios editor(otra.ctx());
                        editor.show();
                        QTest::keyClicks(editor.TxtContraAdministrador, kClaveAdmin);
                        editor.cmdRenovarLlave_Click();
                        codigo = 0;
                    }
                }
            }
            _exit(codigo);
        }
        int estado = 0;
        ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
        ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0)
            << "the other workstation's change failed (exit " << WEXITSTATUS(estado) << ")";
    }

    // The customer, the header and one line of rent of 10,000.00 with IVA 16 %, as the operator
    // fills them; with `aduanas` the line carries a customs entry.
    static void llena(capture::ui::frmFacturar &f, bool aduanas)
    {
        testsupport::llenaReciboRenta(f, "10000", aduanas);
    }

    // The local tax ISH of 2 % captured in its own form, opened from the capture's complements.
    void impuestoLocal(capture::ui::frmFacturar &f)
    {
        f.chkComplemento->click();
        f.txtComplementos->setCurrentText(QStringLiteral("IMPLOCALES"));
        emit f.txtComplementos->activated(f.txtComplementos->currentIndex());
        QPointer<QWidget> forma;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<complements::ui::FormaComplemento *>(w); c && !c->isHidden())
                forma = c;
        ASSERT_TRUE(forma) << "the local-taxes form opens linked to the capture";
        auto *tasa = testsupport::hijo<QLineEdit>(forma, "TDBNTasaTraslados");
        tasa->setText(QStringLiteral("2"));
        emit tasa->editingFinished();
        testsupport::hijo<QLineEdit>(forma, "txtDescTraslados")->setText(QStringLiteral("ISH"));
        testsupport::hijo<QPushButton>(forma, "cmdAgregarTraslados")->click();
        testsupport::hijo<QPushButton>(forma, "cmdAlmacenar")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The administrator signs in on the window that comes up once the refusal has ended.
    static bool firmaAdministrador() { return testsupport::firmaAlAparecer(kAdmin, kClaveAdmin); }

    // The other workstation restores `respaldo`; then "Generar Documento" at `boton`'s form: the
    // first thing said, answered with `respuesta`.
    QString restauraYGenera(const QString &respaldo, QPushButton *boton, platform::Answer respuesta)
    {
        otraEstacion(Cambio::Restauracion, respaldo);
        if (HasFatalFailure())
            return {};
        sink.messages.clear();
        sink.answers = {respuesta};
        QTest::mouseClick(boton, Qt::LeftButton);
        return sink.messages.isEmpty() ? QString() : sink.messages.first().text;
    }

    // sat-check on the stamped file, with the original string stored for it as the expected one.
    testsupport::SalidaSatCheck satCheck(const QString &xml, int folio)
    {
        QTemporaryDir dir;
        const QString esperado = dir.filePath(QStringLiteral("cadena.txt"));
        QFile f(esperado);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"),
                  {folio})
                .toString()
                .toUtf8());
        f.close();
        return testsupport::ejecutaSatCheck({xml, QStringLiteral("--cadena"), esperado});
    }
};
TELORINA_DB_TEST_SUITE(CapturaTrasCambioTest);

TEST_P(CapturaTrasCambioTest, whatIsStampedAfterAChangeElsewhereIsWhatTheCaptureShowed)
{
    struct Caso {
        const char *que;
        Cambio cambio;
        Lleva lleva;
        const char *totalMostrado; // the totals box, as the operator read it
        const char *total;         // the file's Total
    };
    const Caso casos[] = {
        {"a restore, a line with its IVA", Cambio::Restauracion, Lleva::Impuestos, "$11,600.00", "11600.00"},
        {"a restore, a line with a customs entry", Cambio::Restauracion, Lleva::Aduanas, "$11,600.00",
         "11600.00"},
        {"a restore, a local tax", Cambio::Restauracion, Lleva::Complemento, "$11,800.00", "11800.00"},
        {"a key renewal, a line with its IVA", Cambio::Renovacion, Lleva::Impuestos, "$11,600.00",
         "11600.00"},
        {"a key renewal, a line with a customs entry", Cambio::Renovacion, Lleva::Aduanas, "$11,600.00",
         "11600.00"},
        {"a key renewal, a local tax", Cambio::Renovacion, Lleva::Complemento, "$11,800.00", "11800.00"},
    };
    primeraEstacion();
    ASSERT_FALSE(HasFatalFailure());
    // The backup the restores bring back: made before anything was typed.
    const QString respaldo = carpeta.path() + QStringLiteral("/antes.bak");
    ASSERT_TRUE(platform::db::backup(db(), respaldo).ok());

    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        // The second workstation: an administrator signed in there once, then the cashier types.
        EstacionPrograma dos(sink, scratch());
        ASSERT_TRUE(dos.atiende(kCajero, kAdmin, kClaveAdmin));
        shell::ui::Formularios formas;
        complements::ui::registraFormularios(formas, {*dos.ctx, {}, nullptr});
        capture::ui::frmFacturar forma(*dos.ctx,
                                       {[&formas](const QString &nombre) -> QWidget * {
                                            const auto crea = formas.value(nombre);
                                            QWidget *w = crea ? crea() : nullptr;
                                            if (w)
                                                w->show();
                                            return w;
                                        },
                                        [&formas](const QString &n) { return formas.contains(n); }, nullptr});
        forma.impresion().carpetaPrograma = carpeta.path();
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        forma.fijaClientesTimbrado({responde(uuid), responde(uuid), responde(uuid)});
        forma.resize(1100, 760);
        forma.show();
        llena(forma, c.lleva == Lleva::Aduanas);
        if (c.lleva == Lleva::Complemento)
            impuestoLocal(forma);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(forma.detalle->tdbTotal->text(), QString::fromLatin1(c.totalMostrado));

        otraEstacion(c.cambio, respaldo);
        ASSERT_FALSE(HasFatalFailure());

        // "Generar Documento": refused in the change's own words first, and the sign-in offered.
        const QString aviso =
            c.cambio == Cambio::Renovacion ? companykey::kLlaveRenovada : shell::kRestauradaEnOtra;
        const int antes = recibos();
        sink.messages.clear();
        sink.answers = {platform::Answer::Yes};
        QTest::mouseClick(forma.cmdGenerar, Qt::LeftButton);
        EXPECT_EQ(recibos(), antes);
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_TRUE(sink.messages.first().text.contains(aviso)) << testsupport::mensajes(sink);
        ASSERT_TRUE(firmaAdministrador()) << testsupport::mensajes(sink);

        // Generated now, with what the capture showed.
        sink.messages.clear();
        sink.answers.clear();
        ASSERT_TRUE(forma.GenerarDocumento()) << testsupport::mensajes(sink);
        EXPECT_TRUE(forma.TimbradoExitoso()) << testsupport::mensajes(sink);
        EXPECT_FALSE(testsupport::mensajes(sink).find("No se han agregado impuestos") != std::string::npos)
            << testsupport::mensajes(sink);
        const int folio = forma.FolioDocumento();
        EXPECT_EQ(recibos(), antes + 1);
        const QString xml = carpeta.filePath(QStringLiteral("A%1.xml").arg(folio));
        const Archivo a = lee(xml);
        EXPECT_EQ(a.subtotal, u"10000.00");
        EXPECT_EQ(a.trasladados, u"1600.00");
        EXPECT_TRUE(a.retenidos.isEmpty()) << a.retenidos.toStdString();
        EXPECT_EQ(a.total, QString::fromLatin1(c.total));
        EXPECT_EQ(a.conceptos, 1);
        EXPECT_EQ(a.conceptosConImpuestos, 1) << "the line of ObjetoImp 02 carries its IVA";
        if (c.lleva == Lleva::Aduanas) {
            EXPECT_EQ(a.pedimento, u"26  47  3429  6001234");
        }
        if (c.lleva == Lleva::Complemento) {
            EXPECT_EQ(a.localesTrasladados, u"200.00");
        }
        const auto check = satCheck(xml, folio);
        EXPECT_EQ(check.codigo, 0) << check.salida.toStdString();
        forma.close();
    }
}

// A restore that brings back a database where a typed field no longer holds (its use of the
// receipt is not in the restored catalog): the restore is said first, the field after the
// sign-in, and nothing is generated.
TEST_P(CapturaTrasCambioTest, theRestoreIsSaidBeforeAnyFieldItInvalidates)
{
    primeraEstacion();
    ASSERT_FALSE(HasFatalFailure());
    ejecuta(QStringLiteral("DELETE FROM CAT_USOCFDI WHERE C_USOCFDI = 'G03'"));
    const QString respaldo = carpeta.path() + QStringLiteral("/sin-uso.bak");
    ASSERT_TRUE(platform::db::backup(db(), respaldo).ok());
    ejecuta(QStringLiteral(
        "INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('G03', 'Gastos en general')"));

    EstacionPrograma dos(sink, scratch());
    ASSERT_TRUE(dos.atiende(kCajero, kAdmin, kClaveAdmin));
    capture::ui::frmFacturar forma(*dos.ctx);
    forma.impresion().carpetaPrograma = carpeta.path();
    forma.fijaClientesTimbrado({responde(kUuid), responde(kUuid), responde(kUuid)});
    forma.resize(1100, 760);
    forma.show();
    llena(forma, false);
    ASSERT_FALSE(HasFatalFailure());

    const QString primero = restauraYGenera(respaldo, forma.cmdGenerar, platform::Answer::Yes);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(primero.contains(shell::kRestauradaEnOtra)) << testsupport::mensajes(sink);
    EXPECT_FALSE(testsupport::mensajes(sink).find("Uso CFDI") != std::string::npos)
        << testsupport::mensajes(sink);
    ASSERT_TRUE(firmaAdministrador()) << testsupport::mensajes(sink);

    sink.messages.clear();
    sink.answers.clear();
    EXPECT_FALSE(forma.GenerarDocumento());
    EXPECT_TRUE(testsupport::mensajes(sink).find("El Uso CFDI no es V") != std::string::npos)
        << testsupport::mensajes(sink);
    EXPECT_EQ(recibos(), 0);
}

// The payment form, open before a restore elsewhere: its first word is the restore's, before any
// of its own fields is judged against the restored database.
TEST_P(CapturaTrasCambioTest, thePaymentFormSaysTheRestoreBeforeAnyField)
{
    primeraEstacion();
    ASSERT_FALSE(HasFatalFailure());
    const QString respaldo = carpeta.path() + QStringLiteral("/antes-pago.bak");
    ASSERT_TRUE(platform::db::backup(db(), respaldo).ok());

    EstacionPrograma dos(sink, scratch());
    ASSERT_TRUE(dos.atiende(kCajero, kAdmin, kClaveAdmin));
    payments::ui::frmFacturar_Pagos forma(*dos.ctx);
    forma.resize(1100, 760);
    forma.show();

    const QString primero = restauraYGenera(respaldo, forma.cmdGenerar, platform::Answer::No);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(primero.contains(shell::kRestauradaEnOtra)) << testsupport::mensajes(sink);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PAGOS")).toInt(), 0);
}

} // namespace capturatrascambio
