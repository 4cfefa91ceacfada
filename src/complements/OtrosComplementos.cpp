/*
 * Holds the fixed value lists for the education and electoral complements, the electoral rules,
 * and the lookup of a foreign trade header value by column name. None of it touches the database,
 * so revisaINE returns a plain Revision with no error case. The lists are built on first use and
 * shared by reference for the life of the program.
 */
#include "complements/OtrosComplementos.h"
#include "complements/Campos.h"

#include <QRegularExpression>

namespace complements {

using shell::Aviso;
using shell::Revision;

namespace {

// Surrounding spaces are ignored: " 123 " passes, "1234567" and "12A" do not. A blank fails as
// well, so revisaINE tests for blank first to keep the id optional.
bool idContabilidadValido(const QString &id)
{
    static const QRegularExpression kSeisDigitos(QStringLiteral("^[0-9]{1,6}$"));
    return kSeisDigitos.match(id.trimmed()).hasMatch();
}

} // namespace

const QStringList &nivelesEducativos()
{
    static const QStringList k = {QStringLiteral("Preescolar"), QStringLiteral("Primaria"),
                                  QStringLiteral("Secundaria"), QStringLiteral("Profesional técnico"),
                                  QStringLiteral("Bachillerato o su equivalente")};
    return k;
}

const QStringList &tiposProcesoINE()
{
    static const QStringList k = {QStringLiteral("Ordinario"), QStringLiteral("Precampaña"),
                                  QStringLiteral("Campaña")};
    return k;
}

const QStringList &tiposComiteINE()
{
    // The empty first entry stands for no committee, which is what revisaINE demands of any
    // process other than Ordinario.
    static const QStringList k = {QString(), QStringLiteral("Ejecutivo Nacional"),
                                  QStringLiteral("Ejecutivo Estatal"), QStringLiteral("Directivo Estatal")};
    return k;
}

const QStringList &ambitosINE()
{
    static const QStringList k = {QString(), QStringLiteral("Local"), QStringLiteral("Federal")};
    return k;
}

const QStringList &entidadesINE()
{
    // The space that ends each piece matters, because adjacent literals are joined: without it MOR
    // and NAY would become one entry, "MORNAY".
    static const QStringList k =
        QStringLiteral("AGU BCN BCS CAM CHP CHH COA COL DIF DUR GUA GRO HID JAL MEX MIC MOR "
                       "NAY NLE OAX PUE QUE ROO SLP SIN SON TAB TAM TLA VER YUC ZAC CM2 CM3 "
                       "CM4 CM5")
            .split(QLatin1Char(' '));
    return k;
}

Revision revisaINE(const DatosINE &d)
{
    if (!tiposProcesoINE().contains(d.tipoProceso))
        return aviso(QStringLiteral("cmbTipoProceso"),
                     QStringLiteral("El campo Tipo de Proceso es requerido."));
    const bool ordinario = d.tipoProceso == QLatin1String("Ordinario");
    if (ordinario && d.tipoComite.isEmpty())
        return aviso(QStringLiteral("cmbTipoComite"),
                     QStringLiteral("El campo Tipo de Comité es requerido para el proceso Ordinario."));
    if (!ordinario && !d.tipoComite.isEmpty())
        return aviso(QStringLiteral("cmbTipoComite"),
                     QStringLiteral("El Tipo de Comité sólo se registra para el proceso Ordinario."));
    if (!d.idContabilidad.trimmed().isEmpty() && !idContabilidadValido(d.idContabilidad))
        return aviso(QStringLiteral("txtIdContabilidad"),
                     QStringLiteral("El campo Id Contabilidad debe tener a lo más seis dígitos."));
    // Only an ordinary process can get here with a committee, as the check above refuses it for
    // the others. A campaign is therefore never national and always needs at least one entity.
    const bool nacional = d.tipoComite == QLatin1String("Ejecutivo Nacional");
    if (nacional && !d.entidades.isEmpty())
        return aviso(QStringLiteral("grdEntidades"),
                     QStringLiteral("El Comité Ejecutivo Nacional no registra entidades."));
    if (!nacional && d.entidades.isEmpty())
        return aviso(QStringLiteral("cmbClaveEntidad"), QStringLiteral("No se han insertado Entidades."));
    for (const EntidadINE &e : d.entidades) {
        if (!entidadesINE().contains(e.claveEntidad))
            return aviso(QStringLiteral("cmbClaveEntidad"),
                         QStringLiteral("La Clave de Entidad %1 no es válida.").arg(e.claveEntidad));
        if (ordinario && !e.ambito.isEmpty())
            return aviso(QStringLiteral("cmbAmbito"),
                         QStringLiteral("El Ámbito no se registra para el proceso Ordinario."));
        if (!ordinario && e.ambito.isEmpty())
            return aviso(
                QStringLiteral("cmbAmbito"),
                QStringLiteral("El campo Ámbito es requerido para la entidad %1.").arg(e.claveEntidad));
        if (!e.idContabilidad.trimmed().isEmpty() && !idContabilidadValido(e.idContabilidad))
            return aviso(QStringLiteral("txtIdContabilidadEntidad"),
                         QStringLiteral("El campo Id Contabilidad debe tener a lo más seis dígitos."));
    }
    return std::nullopt;
}

// Returns the first pair whose name matches exactly, case included. A missing column and an empty
// one both give an empty text, so the checks treat them alike.
QString DatosCE::valor(const QString &columna) const
{
    for (const auto &[c, v] : encabezado)
        if (c == columna)
            return v;
    return {};
}

} // namespace complements
