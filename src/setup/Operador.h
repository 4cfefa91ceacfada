#pragma once

#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "setup/Usuario.h"

#include <QString>

#include <array>
#include <optional>

namespace setup {

inline constexpr int kNumPermisosUsuario = 37;

// One permission flag of the operator editor: its USUARIOS column and the check box that shows
// it. p_importar_documentos has no box (`control` is null): the editor always stores it as 0.
struct PermisoUsuario {
    const char *columna;
    const char *control;
};

// The 37 flags in the column order of the editor's statements.
const std::array<PermisoUsuario, kNumPermisosUsuario> &permisosUsuario();

enum class AccionUsuario { Agregar = 1, Modificar = 2, Eliminar = 3 };

// One operator as the editor shows and stores it. The password is never read back from the
// database: it is what the operator typed, empty when none was typed.
struct Operador {
    QString login;
    QString password;
    QString nombre;
    bool activado = false;
    bool todo = false;
    std::array<bool, kNumPermisosUsuario> permisos{};
};

// The operator list's query: no condition (ordered by name, or in the database's order), or a
// "contains" search of the name or the login. The search text is a LIKE pattern of its own: "%"
// and "_" keep their meaning. Letter case is ignored.
enum class FiltroUsuarios { TodosPorNombre, Todos, Nombre, Login };

// The filter when the list becomes active: the selector compared without regard to case; an
// empty selector searches the name unless the search text is empty too.
FiltroUsuarios filtroAlActivar(const QString &selector, const QString &texto);
// The filter when the search text changes.
FiltroUsuarios filtroAlEscribir(const QString &selector);
// The filter when an entry is chosen in the selector ("Login" or "Nombre", exactly).
std::optional<FiltroUsuarios> filtroAlElegir(const QString &selector);

// LOGIN and NOMBRE of the operators that the filter keeps.
platform::Result<platform::db::Rows> buscaUsuarios(platform::db::Db &db, FiltroUsuarios filtro,
                                                   const QString &texto);

// The first operator row of a login (letter case ignored); nothing when there is none.
platform::Result<std::optional<Operador>> leeOperador(platform::db::Db &db, const QString &login);

// The stored form of an operator's password: a salted hash of its upper-case form, since the
// sign-in compares passwords without regard to letter case (the administrator's seed does the
// same).
platform::Result<QString> hashPasswordUsuario(const QString &password);

// What the sink says when an operator would be saved without a password.
extern const QString kPasswordVacio;

// What the sink says when an administrator is removed or demoted without the password of the
// administrator at the keyboard.
extern const QString kPideContrasena;

// What the sink says when an administrator would demote or delete themselves in a database with a
// company key (the renewal wraps the new key for the administrator at the keyboard).
extern const QString kQuitarseAsiMismo;

// Adds, modifies or deletes an operator. Refuses, with its message through the sink and false:
// an operator without the flag of the action (p_agregar_usuarios, p_modificar_usuarios,
// p_eliminar_usuarios) and without p_todo; granting or taking away p_todo, or modifying an
// operator who holds it, without holding it; giving a flag the operator at the keyboard does not
// hold; a login that another operator has (letter case ignored); a modify or delete whose login
// no longer exists; a new operator without a password (kPasswordVacio) or a password longer
// than companykey::kLargoPassword; demoting, deactivating or deleting the last active
// administrator; an administrator demoting or deleting themselves where the key is renewed
// (kQuitarseAsiMismo). A modify with an empty password keeps the stored one; a new one is stored by
// shell::GuardaPassword, as the sign-in stores the one it asks for (the built-in or this
// workstation's seeded password must change at the next sign-in). Removing or demoting an
// administrator of a database with a company key renews the key in the same transaction
// (companykey::RenuevaLlaveEmpresa), wrapped under `contrasenaAdministrador`, the password of the
// administrator at the keyboard: without it, or when it is wrong, nothing is saved. Database
// failures are errors and change nothing.
platform::Result<bool> guardaOperador(platform::db::Db &db, platform::MessageSink &sink,
                                      const SesionUsuario &sesion, AccionUsuario accion,
                                      const Operador &operador, const QString &contrasenaAdministrador = {});

// Lifts the wait that wrong passwords put on a login (shell::LimpiaFallos). Only an administrator
// may; a login that does not exist is refused. Both with their message through the sink and false.
platform::Result<bool> quitaEsperaAcceso(platform::db::Db &db, platform::MessageSink &sink,
                                         const SesionUsuario &sesion, const QString &login);

} // namespace setup
