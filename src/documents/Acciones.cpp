/*
 * Decides whether a document action is allowed and composes the texts shown or sent with it. The
 * checks return an empty Revision when there is no objection and otherwise a notice for the caller
 * to show. The functions keep no state, so they can be called in any order.
 */
#include "documents/Acciones.h"

#include "shell/NombreDocumento.h"

namespace documents {

using shell::Permiso;

// Cancelar leaves the switch for the final return, so a value without its own case would also ask
// for the cancel permission. With no default label, compilers can warn when a new Accion is not
// handled.
Permiso permisoDe(Accion a)
{
    switch (a) {
    case Accion::VisualizarPDF: return Permiso::p_visualizarpdf_documentos;
    case Accion::DuplicarXML: return Permiso::p_duplicadoxml_documentos;
    case Accion::Enviar: return Permiso::p_enviar_documentos;
    case Accion::EstatusSAT: return Permiso::p_statussat_documentos;
    case Accion::Cancelar: break;
    }
    return Permiso::p_cancelar_documentos;
}

namespace {

// Each text starts with a space because RevisaPermiso appends it directly to the user's name.
QString textoPermiso(Accion a)
{
    switch (a) {
    case Accion::VisualizarPDF: return QStringLiteral(" no tiene permisos para visualizar PDF'S");
    case Accion::DuplicarXML: return QStringLiteral(" no tiene permisos para Duplicar XML");
    case Accion::Enviar: return QStringLiteral(" no tiene permisos para Enviar Documentos");
    case Accion::EstatusSAT:
        return QStringLiteral(" no tiene permisos para Consultar el Status de Documentos en el SAT");
    case Accion::Cancelar: break;
    }
    return QStringLiteral(" no tiene permisos para Cacenlar Documentos");
}

} // namespace

shell::Revision RevisaPermiso(const shell::Permisos &permisos, const QString &usuario, Accion a)
{
    if (shell::Permitido(permisos, permisoDe(a)))
        return std::nullopt;
    return shell::Aviso{
        {}, usuario + textoPermiso(a), QStringLiteral("TELORIn"), platform::Icon::Information};
}

QString PreguntaTimbrado(int dias)
{
    const QString pregunta = QStringLiteral(
        " , ¿Desea Intentar Timbrarlo? Presione Si para Intentar Timbrarlo ó Presione No para Cerrar..");
    // Exactly 3 days still gives the short text; the 72-hour one starts at 4.
    if (dias > 3)
        return QStringLiteral(
                   "Sólo tiene hasta 72Hrs, Para Timbrar Documentos Que estan Sin Timbrar, Apartir de "
                   "la Fecha de Generación ") +
               pregunta;
    return QStringLiteral("El Documento No esta Timbrado") + pregunta;
}

// Counts calendar dates, not spans of 24 hours: from 23:59 to 00:01 the next day is 1. The result
// is negative if ahora falls on an earlier date.
int diasEntre(const QDateTime &fecha, const QDateTime &ahora)
{
    return int(fecha.date().daysTo(ahora.date()));
}

shell::Revision RevisaEnvio(const QString &status, const QString &correo)
{
    // Both conditions are needed, and one notice covers either. The status must match exactly,
    // case included, while an address of only blanks counts as missing.
    if (status != QStringLiteral("Timbrada") || correo.trimmed().isEmpty())
        return shell::Aviso{
            {},
            QStringLiteral("No se puede enviar el Documento, ya que no cuenta con un correo o no "
                           "esta Timbrado el CFDI."),
            QStringLiteral("TELORINA"),
            platform::Icon::None};
    return std::nullopt;
}

// Series A and folio 15 give "DuplicadoA15.XML". The series is used as received, whereas
// textoCorreo trims it.
QString nombreDuplicado(const QString &serie, int folio)
{
    return QStringLiteral("Duplicado") + serie + QString::number(folio) + QStringLiteral(".XML");
}

QString mensajeGenerado(const QString &tabla, const QString &archivo)
{
    return shell::NombreDocumento(tabla) + QStringLiteral(" Generado  ") + archivo;
}

// Builds the document's label once and uses it in both strings. With series " A " and folio 15 the
// label ends in "A15"; the first string adds the trimmed name, the second wraps the label in a
// sentence.
TextoCorreo textoCorreo(const QString &tabla, const QString &serie, int folio, const QString &nombre)
{
    const QString documento =
        shell::NombreDocumento(tabla) + QLatin1Char(' ') + serie.trimmed() + QString::number(folio);
    return {documento + QLatin1Char(' ') + nombre.trimmed(),
            QStringLiteral("Le enviamos su ") + documento + QLatin1Char('.')};
}

} // namespace documents
