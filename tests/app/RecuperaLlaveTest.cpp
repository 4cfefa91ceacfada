// A workstation whose company key was renewed at another one, with a receipt typed on its capture
// form: the refusal offers an administrator's sign-in in place, and after it the form still holds
// what was typed and generates, under the operator who was signed in.

#include "shell/ui/RecuperaLlave.h"
#include "capture/EditorPartida.h"
#include "capture/Partida.h"
#include "capture/ui/DetalleArticulos.h"
#include "capture/ui/frmFacturar.h"
#include "companykey/LlaveEmpresa.h"
#include "platform/db/Backup.h"
#include "platform/settings/SecretStore.h"
#include "setup/Configuracion.h"
#include "setup/EmisorVarsis.h"
#include "setup/Serie.h"
#include "setup/ui/FrmUsuarios.h"
#include "shell/EsperaRespuesta.h"
#include "shell/Restauracion.h"
#include "shell/Sesion.h"
#include "shell/ui/frmSplash.h"
#include "support/BaseEstaciones.h"
#include "support/CapturaRenta.h"
#include "support/EstacionPrograma.h"
#include "support/OperadorPrueba.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace recuperallave {

using testsupport::kAdmin;
using testsupport::kClaveAdmin;
using testsupport::permisosTodo;

const QString kCajero = QStringLiteral("CAJERO");
const QString kUuid = QStringLiteral("5C2D3E4F-6A7B-4C8D-9E0F-1A2B3C4D5E6F");

// What leaves the second workstation behind while its cashier types a receipt.
enum class Cambio { Renovacion, Restauracion };

using testsupport::EstacionPrograma;

class RecuperaLlaveTest : public testsupport::BaseCapturaRenta {
protected:
    void SetUp() override
    {
        BaseCapturaRenta::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A cashier: he generates receipts and is no administrator.
        ASSERT_TRUE(testsupport::agregaOperadorPrueba(db(), kCajero, false));
        ejecuta(QStringLiteral("UPDATE USUARIOS SET p_generar_documentos = 1 WHERE login = ?"), {kCajero});
    }
    int recibos() { return valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(); }
    void recuperaConLoTecleado(Cambio cambio);

    static void llena(capture::ui::frmFacturar &f) { testsupport::llenaReciboRenta(f, "1000"); }
};
TELORINA_DB_TEST_SUITE(RecuperaLlaveTest);

void RecuperaLlaveTest::recuperaConLoTecleado(Cambio cambio)
{
    // The first workstation: the company key made there and the series saved under it.
    testsupport::Estacion uno(sink, scratch(), kAdmin);
    ASSERT_TRUE(uno.entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    shell::Permisos permisos = permisosTodo();
    const auto serie = setup::guardaSerie(uno.db(), sink, {kAdmin, QStringLiteral("UNO"), permisos},
                                          setup::AccionSerie::Agregar,
                                          testsupport::serieRecibos(carpeta.path() + QLatin1Char('/')),
                                          {uno.forma.carpeta.path(), &uno.secretos()});
    ASSERT_TRUE(serie && *serie) << testsupport::mensajes(sink);

    // The second: an administrator signed in there once, then the cashier works on a receipt.
    EstacionPrograma dos(sink, scratch());
    ASSERT_TRUE(dos.atiende(kCajero, kAdmin, kClaveAdmin));
    capture::ui::frmFacturar forma(*dos.ctx);
    forma.impresion().carpetaPrograma = carpeta.path();
    forma.fijaClientesTimbrado({responde(kUuid), responde(kUuid), responde(kUuid)});
    forma.resize(1100, 760);
    forma.show();
    llena(forma);
    ASSERT_FALSE(HasFatalFailure());

    if (cambio == Cambio::Renovacion) {
        // Meanwhile the key is renewed at the first workstation, from the operators' editor.
        uno.ctx().PermisosUsuario = permisosTodo();
        setup::ui::FrmUsuarios editor(uno.ctx());
        editor.show();
        QTest::keyClicks(editor.TxtContraAdministrador, kClaveAdmin);
        editor.cmdRenovarLlave_Click();
    } else {
        // Meanwhile the first workstation restores a backup of this very day, as its form does.
        const QString archivo = carpeta.path() + QStringLiteral("/hoy.bak");
        ASSERT_TRUE(platform::db::backup(uno.db(), archivo).ok());
        uno.ctx().PermisosUsuario = permisosTodo();
        const auto r = restaura(uno, archivo);
        ASSERT_TRUE(r.has_value() && r->ok()) << testsupport::mensajes(sink);
    }
    const QString aviso =
        cambio == Cambio::Renovacion ? companykey::kLlaveRenovada : shell::kRestauradaEnOtra;

    // "Generar Documento" at the second: refused, nothing sealed, and the sign-in offered.
    sink.messages.clear();
    sink.answers = {platform::Answer::Yes};
    QTest::mouseClick(forma.cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(recibos(), 0);
    bool ofrecido = false;
    for (const auto &m : sink.messages)
        ofrecido = ofrecido || (m.text.contains(aviso) && m.text.contains(shell::ui::kOfertaAdministrador) &&
                                m.buttons == platform::Buttons::YesNo);
    EXPECT_TRUE(ofrecido) << testsupport::mensajes(sink);

    // The administrator signs in on the window that comes up once the refusal has ended.
    ASSERT_TRUE(testsupport::firmaAlAparecer(kAdmin, kClaveAdmin)) << testsupport::mensajes(sink);
    EXPECT_EQ(dos.ctx->UsuarioActual, kCajero) << "the session's operator stays";

    // What was typed is still there and generates now.
    EXPECT_EQ(forma.txtRFC->currentText(), QStringLiteral("URE180429TM6"));
    EXPECT_EQ(forma.txtNombreCliente->currentText(), QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
    EXPECT_EQ(forma.txtCodigoPostal->text(), QStringLiteral("86991"));
    EXPECT_EQ(forma.detalle->partidas().Partida(), 1);
    sink.messages.clear();
    sink.answers.clear();
    ASSERT_TRUE(forma.GenerarDocumento()) << testsupport::mensajes(sink);
    EXPECT_EQ(forma.FolioDocumento(), 1) << testsupport::mensajes(sink);
    EXPECT_EQ(recibos(), 1);
}

TEST_P(RecuperaLlaveTest, theRefusalOffersAnAdministratorsSignInAndTheTypedReceiptStays)
{
    recuperaConLoTecleado(Cambio::Renovacion);
}

TEST_P(RecuperaLlaveTest, afterARestoreElsewhereTheSignInInPlaceLetsTheTypedReceiptGenerate)
{
    recuperaConLoTecleado(Cambio::Restauracion);
}

// The sign-in in place takes only an administrator: a cashier's own password brings no key, and
// the window stays for the one who has it.
TEST_P(RecuperaLlaveTest, theSignInInPlaceTakesOnlyAnAdministrator)
{
    EstacionPrograma dos(sink, scratch());
    dos.ctx->UsuarioActual = kCajero;
    ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, kCajero, QStringLiteral("CLAVE-CAJA"), false));
    shell::ui::frmSplash inicio(*dos.ctx, nullptr, shell::ui::frmSplash::Modo::Administrador);
    inicio.show();
    QTest::keyClicks(inicio.txtUserName, kCajero);
    QTest::keyClicks(inicio.txtPassword, QStringLiteral("CLAVE-CAJA"));
    sink.messages.clear();
    inicio.cmdAccept_Click();
    pruebas::esperaRespuesta(inicio);
    EXPECT_NE(inicio.result(), QDialog::Accepted);
    EXPECT_TRUE(inicio.isVisible());
    EXPECT_TRUE(testsupport::mensajes(sink).find("Solo un administrador") != std::string::npos)
        << testsupport::mensajes(sink);
    EXPECT_EQ(dos.ctx->UsuarioActual, kCajero);
}

} // namespace recuperallave
