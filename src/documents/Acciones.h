#pragma once

#include "platform/Result.h"
#include "shell/Aviso.h"
#include "shell/Guardante.h"
#include "shell/Permisos.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform::db {
class Db;
}

namespace documents {

// The five actions of the browser on the selected document.
enum class Accion { VisualizarPDF, DuplicarXML, Enviar, EstatusSAT, Cancelar };

// The flag an action needs besides p_todo.
shell::Permiso permisoDe(Accion a);

// "<login> no tiene permisos para ..." under "TELORIn" when the operator holds neither the
// action's flag nor p_todo; nothing when the action may run.
shell::Revision RevisaPermiso(const shell::Permisos &permisos, const QString &usuario, Accion a);

// The stamping offer's question: the 72-hour warning for a document older than three days.
QString PreguntaTimbrado(int dias);

// Day boundaries crossed from the document's date to now, as the server counted them.
int diasEntre(const QDateTime &fecha, const QDateTime &ahora);

// Mailing needs a stamped document with an address.
shell::Revision RevisaEnvio(const QString &status, const QString &correo);

// The proposed name of a duplicate: "Duplicado" + series + folio + ".XML".
QString nombreDuplicado(const QString &serie, int folio);

// "Recibo de Arrendamiento Generado  <file>" ("Recibo de Pago Generado  <file>").
QString mensajeGenerado(const QString &tabla, const QString &archivo);

// What the browser adds to the issuer's subject and body when it mails a document: the kind,
// series and folio and the customer ("Recibo de Arrendamiento A15 PEÑA Y ASOCIADOS"), and a line
// naming what is attached ("Le enviamos su Recibo de Arrendamiento A15.").
struct TextoCorreo {
    QString asunto;
    QString mensaje;
};
TextoCorreo textoCorreo(const QString &tabla, const QString &serie, int folio, const QString &nombre);

// What the document's header and electronic data say of it.
struct EstadoDocumento {
    QString version; // VersionCFDI trimmed; empty for documents stamped as 3.3
    bool cancelada = false;
    QString uuid;
    QDateTime fecha;
    // A lease receipt's "Incluir Addenda en PDF" as captured.
    bool addendaPdf = false;
};

// --- database side ---

// Nothing when the document has no electronic data.
platform::Result<std::optional<EstadoDocumento>>
LeeEstadoDocumento(platform::db::Db &db, const QString &tabla, const QString &serie, int folio);
// The series' output folder (CLAFIEL.RUTA); nothing when the series has no row.
platform::Result<std::optional<QString>> RutaSerie(platform::db::Db &db, const QString &serie);
// The first active (not cancelled) payment receipt that lists the document among its related
// documents, as series and folio written together; nothing when there is none.
platform::Result<std::optional<QString>> PagoActivo(platform::db::Db &db, const QString &serie, int folio);
// Marks an unstamped document cancelled without any request outside, in a transaction that first
// checks the operator's right to cancel and that the list was read from this database
// (shell::CompruebaGuardado): refused, nothing is marked.
platform::Status CancelacionInterna(platform::db::Db &db, const shell::Guardante &quien, const QString &tabla,
                                    const QString &serie, int folio);

} // namespace documents
