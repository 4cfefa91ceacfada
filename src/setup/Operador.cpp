/*
 * Holds the fixed data and pure decisions behind the operator editor; no function here touches the
 * database. The permission table pairs each column with its box, and the code that reads, checks
 * and writes operators walks it by index. The three filter functions turn the selector's text into
 * the FiltroUsuarios value that buscaUsuarios makes into a query.
 */
#include "setup/Operador.h"

#include "companykey/Password.h"

namespace setup {

const std::array<PermisoUsuario, kNumPermisosUsuario> &permisosUsuario()
{
    // Position is the contract: entry i describes Operador::permisos[i], and escribeOperador takes
    // column names and values from this same order. Adding an entry means raising
    // kNumPermisosUsuario too; with too few entries the array would end in null column names. The
    // names go into the SQL text as they stand, so they must be plain column identifiers.
    static const std::array<PermisoUsuario, kNumPermisosUsuario> kPermisos = {{
        {"p_agregar_contribuyente", "check_agrega_contribuyente"},
        {"p_modificar_contribuyente", "check_modifica_contribuyente"},
        {"p_eliminar_contribuyente", "check_elimina_contribuyente"},
        {"p_visualizar_contribuyente", "check_visualiza_contribuyente"},
        {"p_agregar_sucursales", "check_agrega_sucursales"},
        {"p_modificar_sucursales", "check_modifica_sucursales"},
        {"p_eliminar_sucursales", "check_elimina_sucursales"},
        {"p_visualizar_sucursales", "check_visualiza_sucursales"},
        {"p_agregar_series", "check_agrega_series"},
        {"p_modificar_series", "check_modifica_series"},
        {"p_eliminar_series", "check_elimina_series"},
        {"p_visualizar_series", "check_visualiza_series"},
        {"p_generar_documentos", "chkPDocumento"},
        {"p_visualizar_documentos", "check_visualiza_Documentos"},
        {"p_regenerar_documentos", "check_Regenerar_Documentos"},
        {"p_agregar_clientes", "check_agrega_clientes"},
        {"p_modificar_clientes", "check_modifica_clientes"},
        {"p_eliminar_clientes", "check_elimina_clientes"},
        {"p_visualizar_clientes", "check_visualiza_clientes"},
        {"p_agregar_articulos", "check_agrega_articulos"},
        {"p_modificar_articulos", "check_modifica_articulos"},
        {"p_eliminar_articulos", "check_elimina_articulos"},
        {"p_visualizar_articulos", "check_visualiza_articulos"},
        {"p_agregar_usuarios", "check_agrega_usuarios"},
        {"p_modificar_usuarios", "check_modifica_usuarios"},
        {"p_eliminar_usuarios", "check_elimina_usuarios"},
        {"p_visualizar_usuarios", "check_visualiza_usuarios"},
        {"p_visualizarpdf_documentos", "checkPDF"},
        {"p_duplicadoxml_documentos", "checkXML"},
        {"p_enviar_documentos", "checkEmail"},
        {"p_cancelar_documentos", "checkCancelar"},
        {"p_statussat_documentos", "check_Status_SAT"},
        {"p_importar_documentos", nullptr},
        {"p_importar_catalogos", "ChkPImportaCat"},
        {"p_respaldo_info", "check_Respaldo"},
        {"p_reportes", "chkPReportes"},
        {"p_restaurar_info", "check_Restaurar"},
    }};
    return kPermisos;
}

FiltroUsuarios filtroAlActivar(const QString &selector, const QString &texto)
{
    if (selector.isEmpty())
        return texto.isEmpty() ? FiltroUsuarios::TodosPorNombre : FiltroUsuarios::Nombre;
    if (selector.compare(QLatin1String("Nombre"), Qt::CaseInsensitive) == 0)
        return FiltroUsuarios::Nombre;
    if (selector.compare(QLatin1String("Login"), Qt::CaseInsensitive) == 0)
        return FiltroUsuarios::Login;
    return FiltroUsuarios::Todos;
}

FiltroUsuarios filtroAlEscribir(const QString &selector)
{
    // Unlike on activation, an empty selector stays on Nombre even once the text is erased: the
    // pattern becomes "%%", which still leaves out rows whose NOMBRE is NULL.
    if (selector.isEmpty() || selector.compare(QLatin1String("Nombre"), Qt::CaseInsensitive) == 0)
        return FiltroUsuarios::Nombre;
    if (selector.compare(QLatin1String("Login"), Qt::CaseInsensitive) == 0)
        return FiltroUsuarios::Login;
    return FiltroUsuarios::Todos;
}

std::optional<FiltroUsuarios> filtroAlElegir(const QString &selector)
{
    // Letter case counts here: "login" gives nullopt, though the two functions above accept it.
    if (selector == QLatin1String("Login"))
        return FiltroUsuarios::Login;
    if (selector == QLatin1String("Nombre"))
        return FiltroUsuarios::Nombre;
    return std::nullopt;
}

platform::Result<QString> hashPasswordUsuario(const QString &password)
{
    // Length is not checked here; on the save path cumpleReglas refuses more than kLargoPassword
    // characters. A hashing error reaches the caller unchanged.
    return companykey::HashPassword(password);
}

} // namespace setup
