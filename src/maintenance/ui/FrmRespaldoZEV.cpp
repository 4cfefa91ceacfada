/*
 * Backs up the database to a file and restores it, with the questions, authorisations and messages
 * around both. A restore goes through an administrator's credentials, the choice of file, a test
 * of the backup's company key, a question listing what will change, the restore itself and the
 * renewal of that key. The dialogs come in as replaceable functions, and the password that opens
 * the backup's key is shared by reference between the steps. A separate path deals with a restore
 * that was interrupted. After a successful restore from the form the program ends, since its forms
 * hold data read earlier.
 */
#include "maintenance/ui/FrmRespaldoZEV.h"

#include "companykey/LlaveEmpresa.h"
#include "maintenance/Respaldo.h"
#include "platform/db/Backup.h"
#include "platform/ui/InitialFolder.h"
#include "shell/Permisos.h"
#include "shell/Restauracion.h"
#include "shell/Sesion.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace maintenance::ui {

namespace {

const QString kVarnel = QStringLiteral("VARNEL");
const QString kFiltroRestaurar = QStringLiteral("Archivo de Llave *.bak (*.bak)");

// Joins a message with the error's code and text: "X" with code "copia" becomes "X, Error: copia
// :", then the error's text and a final space.
QString conError(const QString &texto, const platform::Error &e)
{
    return texto + QStringLiteral(", Error: ") + e.code + QStringLiteral(" :") + e.text() +
           QStringLiteral(" ");
}

// The password field of a restore's dialog.
QLineEdit *campoPassword(QDialog &d)
{
    // The dialog owns the field, so the pointer is good only while the dialog lives; callers read
    // its text before returning.
    auto *password = new QLineEdit(&d);
    password->setObjectName(QStringLiteral("txtPassword"));
    password->setEchoMode(QLineEdit::Password);
    return password;
}

// The OK and Cancel buttons of a restore's dialog, accepting and rejecting it.
QDialogButtonBox *botonesDialogo(QDialog &d)
{
    auto *botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    return botones;
}

// Cancelling gives nullopt, while accepting with blank fields gives a pair of empty strings, which
// is left to the authorisation to refuse. Spaces around the login are dropped, but the password is
// taken exactly as typed because a space may belong to it.
std::optional<std::pair<QString, QString>> pideAdministradorEnPantalla(QWidget *duenio)
{
    QDialog d(duenio);
    d.setObjectName(QStringLiteral("frmAutorizaRestauracion"));
    d.setWindowTitle(QStringLiteral("Autorización del administrador"));
    auto *login = new QLineEdit(&d);
    login->setObjectName(QStringLiteral("txtLogin"));
    auto *password = campoPassword(d);
    auto *botones = botonesDialogo(d);
    auto *forma = new QFormLayout(&d);
    forma->addRow(
        new QLabel(QStringLiteral("Restaurar reemplaza toda la información, usuarios incluidos."), &d));
    forma->addRow(QStringLiteral("Usuario administrador:"), login);
    forma->addRow(QStringLiteral("Contraseña:"), password);
    forma->addRow(botones);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair{login->text().trimmed(), password->text()};
}

// Asks for the password that the login had when the backup was made. Cancelling gives nullopt; an
// empty password that was accepted is returned as such and goes through the same key test as any
// other.
std::optional<QString> pideClaveRespaldoEnPantalla(QWidget *duenio, const QString &login)
{
    QDialog d(duenio);
    d.setObjectName(QStringLiteral("frmClaveRespaldo"));
    d.setWindowTitle(QStringLiteral("Contraseña del respaldo"));
    auto *password = campoPassword(d);
    auto *botones = botonesDialogo(d);
    auto *forma = new QFormLayout(&d);
    auto *texto =
        new QLabel(QStringLiteral("La contraseña de %1 cambió después del respaldo. Escriba la que "
                                  "tenía cuando se hizo el respaldo: con ella se abre la llave de "
                                  "datos de la empresa del respaldo, y será otra vez su contraseña.")
                       .arg(login),
                   &d);
    // Without wrapping, this long sentence would stretch the dialog to the width of a single line.
    texto->setWordWrap(true);
    forma->addRow(texto);
    forma->addRow(QStringLiteral("Contraseña en el respaldo:"), password);
    forma->addRow(botones);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return password->text();
}

// Opens the backup's company key before anything is asked or held: with the authorising
// administrator's password as the backup keeps it, which is what the renewal after the restore uses
// (and his password once restored).
platform::Status abreLlaveDelRespaldo(shell::Contexto &ctx, const DialogosRestauracion &dialogos,
                                      QWidget *duenio, const QString &respaldo, const QString &login,
                                      QString &password)
{
    // Gives each refusal the same error code and the closing words that nothing was restored, so
    // the messages below state just the reason.
    const auto negada = [](const QString &texto) {
        return platform::Error{platform::ErrorKind::Validation,
                               QStringLiteral("restaurar.llave-respaldo"),
                               texto + QStringLiteral(" No se restauró nada."),
                               {}};
    };
    // The first try uses the password just authorised. A missing key row ends in a refusal, NoAbre
    // leads to the question for the older password, and any other outcome is accepted with the
    // password unchanged.
    auto prueba = companykey::PruebaLlaveDelRespaldo(ctx.db(), respaldo, login, password);
    if (!prueba)
        return prueba.error();
    if (*prueba == companykey::LlaveDelRespaldo::SinFila)
        return negada(QStringLiteral("En el respaldo, %1 no tiene la llave de datos de la empresa (no era "
                                     "administrador o nunca inició sesión): la restauración debe "
                                     "autorizarla un administrador del respaldo.")
                          .arg(login));
    if (*prueba != companykey::LlaveDelRespaldo::NoAbre)
        return {};
    // A dialog function that was not supplied counts the same as a user who cancels: there is no
    // second password, and the restore is refused.
    const auto otra = dialogos.pideClaveRespaldo ? dialogos.pideClaveRespaldo(duenio, login) : std::nullopt;
    if (!otra)
        return negada(
            QStringLiteral("La llave de datos de la empresa del respaldo no se abre con la contraseña "
                           "actual de %1, y no se dio la que tenía en el respaldo.")
                .arg(login));
    // The second try is the last, and nothing but Abre passes it; there is no loop asking again.
    prueba = companykey::PruebaLlaveDelRespaldo(ctx.db(), respaldo, login, *otra);
    if (!prueba)
        return prueba.error();
    if (*prueba != companykey::LlaveDelRespaldo::Abre)
        return negada(QStringLiteral("La llave de datos de la empresa del respaldo no se abre con esa "
                                     "contraseña de %1.")
                          .arg(login));
    // The caller's variable changes only once the older password has opened the key, because the
    // renewal after the restore uses that same variable.
    password = *otra;
    return {};
}

// The administrator's password and right, read and compared with nothing written.
bool administradorSinContar(shell::Contexto &ctx, const std::pair<QString, QString> &credenciales)
{
    // Each part of the condition below guards the next: the request must have been read, no
    // waiting time may be running, and the operator must exist before the password is compared.
    const auto solicitud = shell::IniciaAcceso(ctx.db(), credenciales.first,
                                               shell::EquipoAcceso(&ctx.settings, ctx.NombreEquipo));
    if (!solicitud || solicitud->espera > 0 || !solicitud->operador ||
        !shell::ComparaPassword(*solicitud, credenciales.second))
        return false;
    // A right password is not enough. The operator's permissions must also load, and p_todo must
    // be exactly 1.
    shell::Permisos suyos;
    return shell::CargaPermisos(ctx.db(), solicitud->operador->login, suyos).ok() &&
           suyos.valor(shell::Permiso::p_todo) == 1;
}

// A restore refused because the database is held: the refusal named who holds it; an
// administrator (the restore's own authorisation) may release it after a worded question.
void liberaSiSeConfirma(shell::Contexto &ctx, const platform::Error &negativa)
{
    // Looks the holds up again, since the one behind the refusal may have ended by now. If none is
    // left, the user is told to try again, along with the holds taken away by this lookup.
    // Otherwise the present holders are named in the question.
    QStringList quitados;
    const auto retenciones = shell::Retenciones(ctx.db(), &quitados);
    if (!retenciones || retenciones->isEmpty()) {
        ctx.sink.show({kVarnel,
                       negativa.message +
                           (quitados.isEmpty() ? QString() : QStringLiteral("\n\n") + quitados.join(u'\n')) +
                           QStringLiteral("\n\nYa nadie la retiene: intente de nuevo."),
                       platform::Icon::Warning, platform::Buttons::Ok});
        return;
    }
    QStringList quienes;
    for (const auto &r : *retenciones)
        quienes << r.quien;
    const QString pregunta =
        negativa.message + QStringLiteral("\n\nLa base de datos la retiene ahora:\n\n") +
        quienes.join(u'\n') +
        QStringLiteral("\n\nSi está seguro de que eso ya no trabaja (el equipo se apagó o el programa se "
                       "cerró o se colgó), puede liberarla: lo que esté guardando, timbrando o restaurando "
                       "en este momento no se guardará y su conexión se cerrará. ¿Desea liberar la base de "
                       "datos?");
    // Closing the box or answering anything other than Yes leaves the holds in place.
    if (ctx.sink.show({kVarnel, pregunta, platform::Icon::Warning, platform::Buttons::YesNo}) !=
        platform::Answer::Yes)
        return;
    // The list passed is the one whose names the question showed, not a newer one, so the answer
    // is applied to what the user read.
    const auto liberadas = shell::LiberaRetenciones(ctx.db(), *retenciones);
    if (!liberadas) {
        ctx.sink.show({kVarnel, liberadas.error().text(), platform::Icon::Critical, platform::Buttons::Ok});
        return;
    }
    ctx.sink.show({kVarnel,
                   QStringLiteral("Se liberó la base de datos de:\n\n") + liberadas->join(u'\n') +
                       QStringLiteral("\n\nYa puede restaurar."),
                   platform::Icon::Information, platform::Buttons::Ok});
}

} // namespace

// Builds the question put before a restore. Each kind of change adds a paragraph only if it has
// entries, and a blank line separates the paragraphs. With a list of documents and a changed key,
// for instance, the text has two paragraphs and then the question; with no changes at all, the
// question stands alone after two line breaks.
QString TextoCambiosRestauracion(const CambiosRestauracion &cambios)
{
    QStringList partes;
    if (!cambios.timbrados.isEmpty())
        partes << QStringLiteral("Estos documentos timbrados son posteriores al respaldo y saldrán de la "
                                 "base de datos al restaurarlo; sus archivos XML y PDF se conservan en "
                                 "la carpeta de su serie:\n\n") +
                      cambios.timbrados.join(QLatin1Char('\n'));
    if (!cambios.operadores.regresan.isEmpty())
        partes << QStringLiteral("Estos usuarios, que hoy no existen o están desactivados, volverán a poder "
                                 "iniciar sesión:\n\n") +
                      cambios.operadores.regresan.join(QLatin1Char('\n'));
    if (!cambios.operadores.administradores.isEmpty())
        partes << QStringLiteral(
                      "Estos usuarios volverán a ser administradores, con todos los permisos:\n\n") +
                      cambios.operadores.administradores.join(QLatin1Char('\n'));
    if (!cambios.operadores.contrasenas.isEmpty())
        partes << QStringLiteral(
                      "La contraseña de estos usuarios cambió después del respaldo y volverá a ser "
                      "la que tenían en él (una contraseña que se cambió por insegura vuelve a "
                      "servir):\n\n") +
                      cambios.operadores.contrasenas.join(QLatin1Char('\n'));
    if (!cambios.operadores.permisos.isEmpty())
        partes << QStringLiteral("Los permisos de estos usuarios volverán a ser los del respaldo:\n\n") +
                      cambios.operadores.permisos.join(QLatin1Char('\n'));
    // The key is a yes or no matter rather than a list, so this paragraph names no entries and
    // explains what will follow for the other workstations.
    if (cambios.llave)
        partes << QStringLiteral("La llave de datos de la empresa volverá a ser la del respaldo; en cuanto "
                                 "termine la restauración se renovará con la contraseña del administrador "
                                 "que la autorizó, y las demás estaciones de trabajo necesitarán que un "
                                 "administrador inicie sesión en ellas.");
    return partes.join(QStringLiteral("\n\n")) +
           QStringLiteral("\n\n¿Desea restaurar el respaldo de todos modos?");
}

// Supplies the on-screen version of each step. The restore functions test the dialog functions
// they call before using them, so a caller may leave one empty: a missing question then counts as
// cancelled, and a missing progress window as none.
DialogosRestauracion dialogosRestauracion()
{
    DialogosRestauracion d;
    d.pideAdministrador = pideAdministradorEnPantalla;
    d.eligeRespaldo = [](QWidget *duenio) {
        return QFileDialog::getOpenFileName(duenio, QStringLiteral("Restaurar Base de Datos"),
                                            platform::ui::initialFolder(), kFiltroRestaurar);
    };
    d.avance = platform::ui::progressWindows();
    d.pideClaveRespaldo = pideClaveRespaldoEnPantalla;
    return d;
}

// The result has three meanings. No value says the restore did not take place and whatever had to
// be told was already told; an error is for the caller to show; success means the data was
// replaced and the caller must go on to end the program. Returning an error for a case already
// reported here would show it twice.
std::optional<platform::Status> RestauraConAutorizacion(shell::Contexto &ctx,
                                                        const DialogosRestauracion &dialogos, QWidget *duenio,
                                                        const QString &carpetaSeguridad)
{
    const auto credenciales = dialogos.pideAdministrador ? dialogos.pideAdministrador(duenio) : std::nullopt;
    if (!credenciales)
        return std::nullopt;
    // Turns nobody holds any more are taken away and said before the authorisation, whose count
    // is a write that such a turn would otherwise clear unsaid.
    QStringList quitados;
    // The answer is kept because the branch below needs it: a failed authorisation leads to the
    // release question only if somebody was holding the database at this point.
    const auto retenciones = shell::Retenciones(ctx.db(), &quitados);
    if (!quitados.isEmpty())
        ctx.sink.show({kVarnel, quitados.join(u'\n'), platform::Icon::Information, platform::Buttons::Ok});
    if (auto s = AutorizaRestauracion(ctx.db(), ctx.UsuarioActual, credenciales->first, credenciales->second,
                                      ctx.NombreEquipo, &ctx.settings);
        !s) {
        // Held by another: its count cannot be written, so the password is compared without it, and
        // only an administrator's right one reaches the question that may release the hold.
        if (retenciones && !retenciones->isEmpty() && administradorSinContar(ctx, *credenciales)) {
            // Even when the hold is released the restore does not go on by itself. The user starts
            // again, so the authorisation is made anew on a free database.
            liberaSiSeConfirma(ctx, s.error());
            return std::nullopt;
        }
        ctx.sink.show({kVarnel, s.error().message, platform::Icon::Warning, platform::Buttons::Ok});
        return std::nullopt;
    }
    // The file is asked for after the authorisation, so nobody without the right gets as far as
    // choosing one. An empty path means the choice was cancelled.
    const QString archivo = dialogos.eligeRespaldo ? dialogos.eligeRespaldo(duenio) : QString();
    if (archivo.isEmpty())
        return std::nullopt;
    // Named to the workstations that find the database held meanwhile.
    shell::NombraOperador(ctx.db(), ctx.UsuarioActual);
    // The authorising administrator's password as the backup keeps it: what opens the backup's key.
    QString claveRespaldo = credenciales->second;
    // Runs once the backup file is known. It takes claveRespaldo by reference and may replace it
    // with the older password, which renueva then uses. Without ctx.secretos there is no key to
    // test here, and the step passes.
    const auto antesDePreguntar = [&](const QString &respaldo) -> platform::Status {
        if (!ctx.secretos)
            return {};
        return abreLlaveDelRespaldo(ctx, dialogos, duenio, respaldo, credenciales->first, claveRespaldo);
    };
    // Every other workstation waits while the question is on screen: unanswered, it says "No".
    bool vencida = false;
    // Shows the changes and turns the answer into a plain yes or no for the restore, with "No"
    // given when the time runs out.
    const auto confirma = [&ctx, &dialogos, &vencida](const CambiosRestauracion &cambios) {
        QElapsedTimer reloj;
        reloj.start();
        const auto respuesta = ctx.sink.showUntil(
            {kVarnel, TextoCambiosRestauracion(cambios), platform::Icon::Warning, platform::Buttons::YesNo},
            dialogos.plazoPreguntaMs, platform::Answer::No);
        // A timeout and a real "No" come back as the same answer, so the clock tells them apart. A
        // "Yes" that arrives at or past the limit is refused as well.
        vencida = reloj.elapsed() >= dialogos.plazoPreguntaMs;
        return respuesta == platform::Answer::Yes && !vencida;
    };
    // The key goes back to the backup's, which removed administrators and their workstations may
    // still hold: it is renewed at once with the password that opened it before the question.
    const auto renueva = [&ctx, &credenciales, &claveRespaldo]() -> platform::Status {
        // Renewal and test depend on the same condition, so a program without secrets skips both.
        if (!ctx.secretos)
            return {};
        return RenuevaLlaveTrasRestaurar(ctx.db(), *ctx.secretos, credenciales->first, claveRespaldo);
    };
    auto progreso =
        dialogos.avance ? dialogos.avance(duenio, QStringLiteral("Restaurar Base de Datos")) : nullptr;
    const auto avisa = [&ctx](const QString &texto) {
        ctx.sink.show({kVarnel, texto, platform::Icon::Information, platform::Buttons::Ok});
    };
    // The two names are kept apart: the operator of this session and the administrator who
    // authorised, who may be different people.
    const QuienRestaura quien{ctx.UsuarioActual, credenciales->first};
    // The callbacks refer to local variables of this function, so they must not be kept beyond
    // this call. The progress pointer is null when no window function was given.
    auto r = RestauraBaseDatos(ctx.db(), archivo, carpetaSeguridad, confirma, progreso.get(), avisa, renueva,
                               antesDePreguntar, &quien, dialogos.esperaEscritoresMs);
    progreso.reset(); // closed before any message, which it would stand over
    // The failures with a message of their own are sorted out first, from here to the held
    // database. What remains is returned for the caller to report.
    if (!r && shell::EsNegativaPermiso(r.error())) {
        ctx.sink.show({kVarnel, r.error().message, platform::Icon::Warning, platform::Buttons::Ok});
        return std::nullopt;
    }
    // A user who said "No" needs no further message; a question that ran out does, because nobody
    // may have seen it close.
    if (!r && r.error().code == QLatin1String(kRestauracionCancelada)) {
        // The limit is told in whole minutes, never below one: 120000 ms reads as 2, and 30000 ms,
        // which divides to 0, is raised to 1.
        if (vencida)
            ctx.sink.show({kVarnel,
                           QStringLiteral("La pregunta de la restauración no se respondió en %1 minutos y se "
                                          "respondió «No» sola, para no detener más a las demás estaciones "
                                          "de trabajo. No se restauró nada.")
                               .arg(qMax(1, dialogos.plazoPreguntaMs / 60000)),
                           platform::Icon::Information, platform::Buttons::Ok});
        return std::nullopt;
    }
    // A stop is reported as information, not as a warning, and ends like a cancelled restore.
    if (!r && platform::isStopped(r.error())) {
        ctx.sink.show({kVarnel, r.error().message, platform::Icon::Information, platform::Buttons::Ok});
        return std::nullopt;
    }
    // Both codes lead to the release question. The administrator has already been authorised by
    // this point, so the separate password check used further up is not repeated.
    if (!r && (r.error().code == QLatin1String("restauracion.otra") ||
               r.error().code == QLatin1String("restauracion.ocupada"))) {
        liberaSiSeConfirma(ctx, r.error());
        return std::nullopt;
    }
    if (!r)
        return platform::Status(r.error());
    // The value inside r is dropped here; the caller learns just that the restore succeeded.
    return platform::Status::success();
}

// Offers three ways out of a restore that did not finish: Yes completes it, No goes back to the
// safety backup, and Cancel leaves the record as it is, so the question can come up again. Both
// roads that change something need an administrator's credentials first.
void RevisaRestauracionInterrumpida(shell::Contexto &ctx, const DialogosRestauracion &dialogos,
                                    QWidget *duenio, const QString &carpetaSeguridad)
{
    const auto pendiente = RestauracionPendiente(ctx.db());
    if (!pendiente) {
        // A failed lookup goes to the log alone and shows no message, so the caller carries on as
        // if there were nothing to ask.
        qWarning("%s", qUtf8Printable(pendiente.error().text()));
        return;
    }
    if (!pendiente->has_value())
        return;
    const QString seguridad = **pendiente;
    const auto camino = ctx.sink.show({kVarnel, AvisoRestauracionInterrumpida(seguridad),
                                       platform::Icon::Warning, platform::Buttons::YesNoCancel});
    if (camino != platform::Answer::Yes && camino != platform::Answer::No)
        return;
    const auto aviso = [&ctx](const QString &texto, platform::Icon icono) {
        ctx.sink.show({kVarnel, texto, icono, platform::Buttons::Ok});
    };
    // The recorded path belongs to the workstation that made the safety backup and may not exist
    // on this one. Checking before the credentials spares the user from typing them for nothing.
    if (camino == platform::Answer::No && !QFileInfo(seguridad).isFile()) {
        aviso(QStringLiteral("El respaldo de seguridad no se encuentra en esta estación de trabajo:\n\n") +
                  QDir::toNativeSeparators(seguridad) +
                  QStringLiteral("\n\nRestáurelo en la estación de trabajo que lo guarda, o termine la "
                                 "restauración. No se cambió nada."),
              platform::Icon::Warning);
        return;
    }
    const auto credenciales = dialogos.pideAdministrador ? dialogos.pideAdministrador(duenio) : std::nullopt;
    if (!credenciales)
        return;
    // The same authorisation covers both roads, and its failure leaves the pending record
    // untouched.
    if (auto s = shell::AutorizaAdministrador(
            ctx.db(), &ctx.settings, ctx.NombreEquipo, credenciales->first, credenciales->second,
            QStringLiteral("Usuario o contraseña de administrador no válidos"));
        !s) {
        aviso(s.error().message, platform::Icon::Warning);
        return;
    }
    if (camino == platform::Answer::Yes) {
        // With secrets at hand, finishing uses the administrator's credentials; without them,
        // removing the pending record is all that is left to do.
        const auto s = ctx.secretos ? TerminaRestauracionInterrumpida(
                                          ctx.db(), *ctx.secretos, credenciales->first, credenciales->second)
                                    : QuitaRestauracionPendiente(ctx.db());
        if (!s)
            aviso(QStringLiteral("No se pudo terminar la restauración: ") + s.error().text(),
                  platform::Icon::Warning);
        else
            aviso(QStringLiteral("La restauración terminó: la llave de datos de la empresa se renovó."),
                  platform::Icon::Information);
        return;
    }
    const auto confirma = [&ctx](const CambiosRestauracion &cambios) {
        return ctx.sink.show({kVarnel, TextoCambiosRestauracion(cambios), platform::Icon::Warning,
                              platform::Buttons::YesNo}) == platform::Answer::Yes;
    };
    // Uses the password just typed, because this road has no step that could ask for an older one.
    const auto renueva = [&ctx, &credenciales]() -> platform::Status {
        if (!ctx.secretos)
            return {};
        return RenuevaLlaveTrasRestaurar(ctx.db(), *ctx.secretos, credenciales->first, credenciales->second);
    };
    auto progreso =
        dialogos.avance ? dialogos.avance(duenio, QStringLiteral("Restaurar Base de Datos")) : nullptr;
    const auto avisa = [&aviso](const QString &texto) { aviso(texto, platform::Icon::Information); };
    // The authorising administrator stands in both places here, while the ordinary restore names
    // the session's operator first.
    const QuienRestaura quien{credenciales->first, credenciales->first};
    // The safety backup is now the source, and the restore leaves another one in carpetaSeguridad,
    // whose path comes back in r. The empty argument after renueva means that no key test runs
    // before the question.
    auto r = RestauraBaseDatos(ctx.db(), seguridad, carpetaSeguridad, confirma, progreso.get(), avisa,
                               renueva, {}, &quien, dialogos.esperaEscritoresMs);
    // The window has to be gone before the messages below, or it would stand over them.
    progreso.reset();
    if (!r) {
        // Declining the question is the user's own choice and gets no message; other failures are
        // shown with their text.
        if (r.error().code != QLatin1String(kRestauracionCancelada))
            aviso(QStringLiteral("No se restauró el respaldo de seguridad: ") + r.error().text(),
                  platform::Icon::Warning);
        return;
    }
    aviso(QStringLiteral("Se restauró el respaldo de seguridad; la base de datos está como antes de la "
                         "restauración que se interrumpió. El respaldo de seguridad de este paso es:\n\n") +
              QDir::toNativeSeparators(*r),
          platform::Icon::Information);
}

void TerminaTrasRestaurar(shell::Contexto &ctx)
{
    // Nothing may go on working with what the forms read before the restore; the connection
    // itself closes with the program.
    Q_UNUSED(ctx);
    // Asks the event loop to end and then returns, so the caller's remaining lines still run
    // before the program closes.
    QCoreApplication::exit(0);
}

FrmRespaldoZEV::FrmRespaldoZEV(shell::Contexto &ctx, QString carpetaRespaldos, QWidget *parent)
    : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmRespaldoZEV"));
    setWindowTitle(QStringLiteral("Restaurar/Respaldar Base de Datos VARNEL"));
    // An empty folder means the default one. The same folder receives the backups made here and
    // the safety backups of a restore.
    CarpetaRespaldoServidor = carpetaRespaldos.isEmpty() ? CarpetaRespaldos() : carpetaRespaldos;

    Label2 = new QLabel(QStringLiteral("Seleccione la opción que desee realizar:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont negrita = Label2->font();
    negrita.setBold(true);
    Label2->setFont(negrita);
    Label2->setAlignment(Qt::AlignCenter);

    OptRespaldo = new QRadioButton(QStringLiteral("Respaldar Base de Datos"), this);
    OptRespaldo->setObjectName(QStringLiteral("OptRespaldo"));
    OptRespaldo->setToolTip(QStringLiteral("Crea un Respaldo de la Base de Datos"));
    // Backup is the starting choice, which is why the constructor ends by disabling the restore
    // terms.
    OptRespaldo->setChecked(true);
    CmdRespaldar = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), this);
    CmdRespaldar->setObjectName(QStringLiteral("CmdRespaldar"));
    CmdRespaldar->setToolTip(QStringLiteral("Almacenar Respaldo"));
    CmdRespaldar->setIconSize(QSize(32, 32));

    OptRestaurar = new QRadioButton(QStringLiteral("Restaurar Base de Datos"), this);
    OptRestaurar->setObjectName(QStringLiteral("OptRestaurar"));
    OptRestaurar->setToolTip(QStringLiteral("Restaura su Base de Datos a un Estado Anterior"));
    FrameTerminos = new QGroupBox(this);
    FrameTerminos->setObjectName(QStringLiteral("FrameTerminos"));
    LblAdvertencia = new QLabel(QStringLiteral("A D V E R T E N C I A !!"), FrameTerminos);
    LblAdvertencia->setObjectName(QStringLiteral("LblAdvertencia"));
    LblAdvertencia->setFont(negrita);
    LblAdvertencia->setAlignment(Qt::AlignCenter);
    // Creates a tick box inside the terms frame. Its caption is read as UTF-8, while the object
    // name needs no more than Latin-1.
    const auto casilla = [this](const char *nombre, const char *texto, bool marcada) {
        auto *c = new QCheckBox(QString::fromUtf8(texto), FrameTerminos);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setChecked(marcada);
        return c;
    };
    // The first three boxes state the terms and start ticked. The restore button tests ChkAcepto
    // alone, which starts unticked and so takes a deliberate act.
    ChkAcepto1 = casilla("ChkAcepto1", "Ya hice el Respaldo de la Base de Datos.", true);
    ChkAcepto2 = casilla("ChkAcepto2", "Se Eliminara TODA la Base de Datos Anterior.", true);
    ChkAcepto3 = casilla("ChkAcepto3", "Se Restaurara la BD por el Respaldo Seleccionado.", true);
    ChkAcepto = casilla("ChkAcepto", "Acepto Restaurar", false);
    ChkAcepto->setToolTip(QStringLiteral("Acepto los Terminos Anteriores"));
    CmdRestaurar = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QString(), this);
    CmdRestaurar->setObjectName(QStringLiteral("CmdRestaurar"));
    CmdRestaurar->setToolTip(QStringLiteral("Restaurar Base de Datos"));
    CmdRestaurar->setIconSize(QSize(32, 32));

    // The options lie in two frames but are one choice.
    auto *opciones = new QButtonGroup(this);
    // Radio buttons exclude each other on their own only among siblings, and the layouts below
    // move each of these into a different box. Without the group both could be selected at once.
    opciones->addButton(OptRespaldo);
    opciones->addButton(OptRestaurar);

    auto *terminos = new QVBoxLayout(FrameTerminos);
    terminos->addWidget(LblAdvertencia);
    for (auto *c : {ChkAcepto1, ChkAcepto2, ChkAcepto3, ChkAcepto})
        terminos->addWidget(c);

    auto *arriba = new QGroupBox(this);
    auto *respaldo = new QHBoxLayout(arriba);
    respaldo->addWidget(OptRespaldo, 1);
    respaldo->addWidget(CmdRespaldar);
    auto *abajo = new QGroupBox(this);
    auto *restaura = new QGridLayout(abajo);
    restaura->addWidget(OptRestaurar, 0, 0);
    restaura->addWidget(FrameTerminos, 1, 0);
    restaura->addWidget(CmdRestaurar, 1, 1, Qt::AlignBottom);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(arriba);
    layout->addWidget(abajo);

    // This function, dialogos and termina are members that can be replaced after construction, so
    // the form can run with other dialogs or another ending. Each use of eligeDestino and termina
    // first tests that it is set.
    eligeDestino = [this](const QString &propuesto) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Respaldar Base de Datos"),
                                            platform::ui::initialFolder(propuesto),
                                            QStringLiteral("Respaldo *.bak (*.bak)"));
    };
    dialogos = dialogosRestauracion();
    termina = [this] { TerminaTrasRestaurar(m_ctx); };

    connect(OptRespaldo, &QRadioButton::clicked, this, &FrmRespaldoZEV::OptRespaldo_Click);
    connect(OptRestaurar, &QRadioButton::clicked, this, &FrmRespaldoZEV::OptRestaurar_Click);
    connect(CmdRespaldar, &QPushButton::clicked, this, &FrmRespaldoZEV::CmdRespaldar_Click);
    connect(CmdRestaurar, &QPushButton::clicked, this, &FrmRespaldoZEV::CmdRestaurar_Click);
    // Setting a radio button from code does not emit clicked, so the matching state of the terms
    // has to be set by hand here.
    advertencia(false);
}

// Switches the terms between usable and greyed out. Their ticks are kept, so changing the option
// and coming back shows them as they were.
void FrmRespaldoZEV::advertencia(bool activa)
{
    // The list type is written out because a label and tick boxes have different pointer types,
    // from which the loop could not deduce a common one.
    for (QWidget *w :
         std::initializer_list<QWidget *>{LblAdvertencia, ChkAcepto1, ChkAcepto2, ChkAcepto3, ChkAcepto})
        w->setEnabled(activa);
}

void FrmRespaldoZEV::avisa(const QString &texto)
{
    m_ctx.sink.show({kVarnel, texto, platform::Icon::Warning, platform::Buttons::Ok});
}

void FrmRespaldoZEV::OptRespaldo_Click()
{
    advertencia(false);
}

void FrmRespaldoZEV::OptRestaurar_Click()
{
    advertencia(true);
}

// Makes the backup in the program's folder first and then offers to copy it elsewhere. m_detenido
// separates a stop or a refusal, already explained to the user, from a failure that still gets the
// general message.
void FrmRespaldoZEV::CmdRespaldar_Click()
{
    if (!OptRespaldo->isChecked()) {
        avisa(QStringLiteral("Seleccione la Opcion Respaldar Base de Datos"));
        return;
    }
    if (CrearRespaldo())
        UbicarRespaldo();
    else if (!m_detenido)
        avisa(QStringLiteral("No se pudo generar el Respaldo .bak en la carpeta backup de SQL "));
}

bool FrmRespaldoZEV::CrearRespaldo()
{
    // The full path stays in the member because UbicarRespaldo reads it afterwards, both for the
    // proposed name and as the source of the copy.
    ArchivoRespaldoServidor = QDir(CarpetaRespaldoServidor).filePath(NombreRespaldo(m_ctx.db().settings()));
    // Cleared on every attempt, or a stop in an earlier backup would silence the message for a
    // later failure.
    m_detenido = false;
    auto progreso =
        dialogos.avance ? dialogos.avance(this, QStringLiteral("Respaldar Base de Datos")) : nullptr;
    // The right as the database holds it when the backup starts: the window may have opened
    // before it was taken.
    const auto s = Respalda(m_ctx.db(), m_ctx.UsuarioActual, ArchivoRespaldoServidor, progreso.get());
    progreso.reset(); // closed before any message, which it would stand over
    if (!s && shell::EsNegativaPermiso(s.error())) {
        m_detenido = true; // said in the refusal's words, nothing else to say
        avisa(s.error().message);
        return false;
    }
    if (!s) {
        // A stop asked for by the user is told as information and marked, so the caller adds no
        // failure message.
        if (platform::isStopped(s.error())) {
            m_detenido = true;
            m_ctx.sink.show({kVarnel, s.error().message, platform::Icon::Information, platform::Buttons::Ok});
            return false;
        }
        avisa(conError(QStringLiteral("No se pudo Generar el Respaldo .bak desde SQL a la carpeta Backup"),
                       s.error()));
        return false;
    }
    return true;
}

// Copies the finished backup to a place the user picks, proposing the same file name in the home
// folder. The file in the backup folder stays, whether the copy is made or not.
void FrmRespaldoZEV::UbicarRespaldo()
{
    const QString propuesto = QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
                                  .filePath(QFileInfo(ArchivoRespaldoServidor).fileName());
    QString destino = eligeDestino ? eligeDestino(propuesto) : QString();
    // Cancelling is not an error: the backup already exists in its own folder, so the method ends
    // without a message.
    if (destino.trimmed().isEmpty())
        return;
    // The name may change here, so the comparison, the copy and the final message all use the path
    // with the suffix.
    destino = platform::db::withBackupSuffix(destino);
    if (!QFileInfo::exists(ArchivoRespaldoServidor)) {
        avisa(QStringLiteral("No se pudo Copiar y Almacenar el Respaldo en la carpeta especificada"));
        return;
    }
    // If the chosen path is the backup itself there is nothing to copy, and the success message
    // follows directly.
    if (QFileInfo(destino).absoluteFilePath() != QFileInfo(ArchivoRespaldoServidor).absoluteFilePath()) {
        const QString temporal = destino + QStringLiteral(".tmp");
        // QFile::copy does not overwrite, so a temporary file left by an earlier attempt would
        // make this one fail.
        QFile::remove(temporal);
        QFile origen(ArchivoRespaldoServidor);
        // The steps run in this order and stop at the first that fails. The copy is completed
        // under the temporary name and limited to its owner before an existing file is touched, so
        // a full disk leaves the earlier file in place. That file is then removed because
        // QFile::rename does not replace one.
        const bool copiado =
            origen.copy(temporal) &&
            QFile::setPermissions(temporal, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
            (!QFile::exists(destino) || QFile::remove(destino)) && QFile::rename(temporal, destino);
        if (!copiado) {
            // Leaves no partial copy behind in the user's folder.
            QFile::remove(temporal);
            avisa(
                conError(QStringLiteral("Ocurrio un Error al Copiar el Respaldo"),
                         {platform::ErrorKind::Io, QStringLiteral("copia"), origen.errorString(), destino}));
            return;
        }
    }
    m_ctx.sink.show(
        {QStringLiteral("TELORINA"),
         QStringLiteral("Se Copio y Almaceno el Respaldo en ") + destino + QStringLiteral(" Exitosamente"),
         platform::Icon::None, platform::Buttons::Ok});
}

// Needs both the restore option and the acceptance box before anything is asked. The rest is left
// to RestauraConAutorizacion, whose three kinds of result decide whether the program stays open.
void FrmRespaldoZEV::CmdRestaurar_Click()
{
    if (!OptRestaurar->isChecked()) {
        avisa(QStringLiteral("Seleccione la Opcion Restaurar Base de Datos"));
        return;
    }
    if (!ChkAcepto->isChecked()) {
        avisa(QStringLiteral("Seleccione la opcion de < Acepto Restaurar > para restaurar la Base de Datos"));
        return;
    }
    const auto r = RestauraConAutorizacion(m_ctx, dialogos, this, CarpetaRespaldoServidor);
    // No value means cancelled or already explained, so the form stays as it was without a further
    // message.
    if (!r)
        return;
    if (!r->ok()) {
        // The database is as it was: the program goes on.
        avisa(conError(QStringLiteral("Ocurrio un Error al Restaurar la BD"), r->error()));
        return;
    }
    m_ctx.sink.show(
        {QStringLiteral("TELORINA"),
         QStringLiteral("Restauracion completa, la aplicación se cerrará, Vuelva a Abrir la aplicacion y "
                        "revise su información"),
         platform::Icon::None, platform::Buttons::Ok});
    // Runs after the message has been closed, because it ends the program; an unset function
    // leaves the form open.
    if (termina)
        termina();
}

} // namespace maintenance::ui
