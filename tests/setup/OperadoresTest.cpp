/*
 * Exercises the saving, reading and searching of operators. The plain tests check the pure rules
 * that pick a search filter and the table of permission flags. The fixture tests save through
 * `guarda` as a given session, then compare the stored row, the messages in `sink` and the row
 * counts with what that session may do. Most start with `admin`, whose all-permissions flag sets
 * up the rows that a lesser session then tries to change. Several read the columns by direct SQL,
 * so that a fault shared by the save and the read cannot hide.
 */
#include "setup/Operador.h"

#include "BaseSetup.h"
#include "platform/settings/PasswordHash.h"

using platform::settings::PasswordHash;
using pruebasetup::mensajes;
using pruebasetup::permisos;
using setup::AccionUsuario;
using setup::FiltroUsuarios;
using setup::Operador;
using setup::permisosUsuario;
using setup::SesionUsuario;
using shell::Permiso;

namespace {

TEST(FiltroUsuarios, followsTheSelectorAndTheEvent)
{
    // One row covers three events on the same selector. Typing is given the selector alone, so
    // `texto` can alter only the result of activating.
    struct Caso {
        const char *selector;
        const char *texto;
        FiltroUsuarios activar;
        FiltroUsuarios escribir;
        std::optional<FiltroUsuarios> elegir;
    };
    const Caso casos[] = {
        {"", "", FiltroUsuarios::TodosPorNombre, FiltroUsuarios::Nombre, std::nullopt},
        {"", "JU", FiltroUsuarios::Nombre, FiltroUsuarios::Nombre, std::nullopt},
        {"Nombre", "", FiltroUsuarios::Nombre, FiltroUsuarios::Nombre, FiltroUsuarios::Nombre},
        {"Login", "JU", FiltroUsuarios::Login, FiltroUsuarios::Login, FiltroUsuarios::Login},
        // Activation and typing ignore letter case; the choice of an entry does not.
        {"LOGIN", "JU", FiltroUsuarios::Login, FiltroUsuarios::Login, std::nullopt},
        {"nombre", "JU", FiltroUsuarios::Nombre, FiltroUsuarios::Nombre, std::nullopt},
        {"Otro", "JU", FiltroUsuarios::Todos, FiltroUsuarios::Todos, std::nullopt},
    };
    for (const auto &c : casos) {
        const QString s = QString::fromUtf8(c.selector);
        const QString t = QString::fromUtf8(c.texto);
        EXPECT_EQ(setup::filtroAlActivar(s, t), c.activar) << c.selector << "/" << c.texto;
        EXPECT_EQ(setup::filtroAlEscribir(s), c.escribir) << c.selector;
        EXPECT_EQ(setup::filtroAlElegir(s), c.elegir) << c.selector;
    }
}

TEST(PermisosUsuario, everyFlagHasItsColumnOnceAndOnlyTheImportHasNoBox)
{
    // A set drops duplicates, so its size equals `kNumPermisosUsuario` only when no two flags
    // share a column. One repeated column would leave it one short.
    QSet<QString> columnas;
    int sinCaja = 0;
    for (const auto &p : permisosUsuario()) {
        columnas.insert(QString::fromLatin1(p.columna));
        // A null `control` marks a flag without a check box. The name check here and the count
        // after the loop together pin it to the import flag.
        if (!p.control) {
            ++sinCaja;
            EXPECT_STREQ(p.columna, "p_importar_documentos");
        }
        // Every flag of the editor is a flag the shell loads.
        bool conocida = false;
        // Walks the shell's permissions by number, from 0 to `kNumPermisos` - 1. This comparison
        // minds letter case, unlike the `qstricmp` lookups further down.
        for (int i = 0; i < shell::kNumPermisos; ++i)
            conocida =
                conocida || QLatin1String(shell::columnaPermiso(Permiso(i))) == QLatin1String(p.columna);
        EXPECT_TRUE(conocida) << p.columna;
    }
    EXPECT_EQ(columnas.size(), setup::kNumPermisosUsuario);
    EXPECT_EQ(sinCaja, 1);
}

class OperadoresTest : public pruebasetup::BaseSetup {
protected:
    // Holds `p_todo` and no single flag, so each save that `admin` gets through rests on that one
    // permission.
    SesionUsuario admin{QStringLiteral("ADMIN"), QStringLiteral("EQUIPO"), permisos({Permiso::p_todo})};

    // An active operator with a password and no flags set. The password is in lower case on
    // purpose: what gets hashed is its upper case form, which the password tests rely on.
    Operador operador(const char *login, const char *nombre = "JUAN PEREZ")
    {
        Operador o;
        o.login = QString::fromUtf8(login);
        o.password = QStringLiteral("clave");
        o.nombre = QString::fromUtf8(nombre);
        o.activado = true;
        return o;
    }
    // `login` as the administrator leaves him, holding exactly `tiene`: the editor's save reads
    // the flags of the operator at the keyboard from his row.
    void conPermisos(const char *login, std::initializer_list<Permiso> tiene)
    {
        Operador o = operador(login);
        const auto &lista = permisosUsuario();
        // `p_todo` has a field of its own in `Operador`; the other permissions are matched to
        // their place in the list by column name. A permission whose column is not in the list
        // would set nothing and raise no failure.
        for (const Permiso p : tiene) {
            if (p == Permiso::p_todo)
                o.todo = true;
            for (std::size_t i = 0; i < lista.size(); ++i)
                if (qstricmp(lista[i].columna, shell::columnaPermiso(p)) == 0)
                    o.permisos[i] = true;
        }
        // A failed read counts as "not there" and leads to an add. An operator who exists is
        // modified instead, so one login can be given a new set of flags again and again within a
        // test.
        const bool hay = setup::leeOperador(db(), o.login).valueOr({}).has_value();
        // An empty password on a modify keeps the stored one.
        if (hay)
            o.password.clear();
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_TRUE(guarda(admin, hay ? AccionUsuario::Modificar : AccionUsuario::Agregar, o))
            << mensajes(sink);
    }
    // Keeps two outcomes apart: a database error fails the test here, while a refusal just returns
    // false. Callers can therefore expect false without hiding an error.
    bool guarda(const SesionUsuario &s, AccionUsuario a, const Operador &o)
    {
        auto r = guardaOperador(db(), sink, s, a, o);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        return r && *r;
    }
    // Returns the logins in the order the search gave them, which the ordering test depends on.
    // After an error the list is empty and the failure is already recorded.
    QStringList logins(FiltroUsuarios f, const QString &texto)
    {
        auto r = buscaUsuarios(db(), f, texto);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        QStringList out;
        for (const auto &row : r.valueOr({}))
            out << row.text(QStringLiteral("LOGIN"));
        return out;
    }
    // Reads the stored hash straight from the table, because `leeOperador` leaves the password
    // empty.
    QString password(const QString &login)
    {
        return valor(QStringLiteral("SELECT password FROM USUARIOS WHERE login = ?"), {login}).toString();
    }
};

TEST_P(OperadoresTest, theSeededAdministratorAndNewOperatorsAgreeOnTheHashedPassword)
{
    // The schema seeds ADMIN with the upper case of its password hashed; the editor does the same,
    // so one sign-in check serves both.
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("admin").toUpper(), password(QStringLiteral("ADMIN"))));
    ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, operador("JUAN")));
    const QString guardado = password(QStringLiteral("JUAN"));
    // Letter case is ignored so that neither "clave" as typed nor the "CLAVE" that was hashed may
    // appear in the stored text.
    EXPECT_FALSE(guardado.contains(QStringLiteral("clave"), Qt::CaseInsensitive));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("CLAVE"), guardado));
    // Whatever mix of cases is typed, raising it to upper case before the check gives the same
    // "CLAVE".
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("ClAvE").toUpper(), guardado));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("OTRA"), guardado));
}

TEST_P(OperadoresTest, eachFlagIsStoredInItsOwnColumnAndReadBack)
{
    const auto &lista = permisosUsuario();
    // Saves one operator per flag, U0, U1 and so on, each with that flag alone, then checks every
    // column of the row. Two swapped columns would show up as a 1 in the wrong place.
    for (std::size_t i = 0; i < lista.size(); ++i) {
        Operador o = operador("X");
        o.login = QStringLiteral("U%1").arg(i);
        o.permisos[i] = true;
        ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, o)) << lista[i].columna;
        const auto leido = setup::leeOperador(db(), o.login);
        ASSERT_TRUE(leido.ok() && leido->has_value());
        for (std::size_t j = 0; j < lista.size(); ++j) {
            const QString columna = QString::fromLatin1(lista[j].columna);
            // The flag without a box is stored as 0 even though it was set in `o`. For that
            // operator every column is therefore expected to be 0, the one under test included.
            const int esperado = (i == j && lista[i].control) ? 1 : 0;
            EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM USUARIOS WHERE login = ?").arg(columna), {o.login})
                          .toInt(),
                      esperado)
                << "flag " << lista[i].columna << ", column " << lista[j].columna;
            EXPECT_EQ((*leido)->permisos[j], esperado == 1) << lista[j].columna;
        }
        EXPECT_TRUE((*leido)->password.isEmpty()) << "the password is never read back";
    }
}

TEST_P(OperadoresTest, anOperatorAddedWithTheBoxesAsTheyOpenIsInactiveWithoutPermissions)
{
    Operador o;
    o.login = QStringLiteral("NUEVO");
    o.password = QStringLiteral("CLAVE1"); // no operator is saved without one
    ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, o));
    // The lookup ignores letter case: "nuevo" finds the row, and the login comes back as it is
    // stored.
    auto leido = setup::leeOperador(db(), QStringLiteral("nuevo"));
    ASSERT_TRUE(leido.ok() && leido->has_value());
    EXPECT_EQ((*leido)->login, QStringLiteral("NUEVO"));
    EXPECT_FALSE((*leido)->activado);
    EXPECT_FALSE((*leido)->todo);
    EXPECT_EQ(valor(QStringLiteral("SELECT sucursal FROM USUARIOS WHERE login = 'NUEVO'")).toInt(), 0);
}

TEST_P(OperadoresTest, eachActionNeedsItsFlagOrAllPermissions)
{
    struct Caso {
        AccionUsuario accion;
        // The braces in `casos` initialise this member directly, so the array behind each list
        // lives as long as `casos`. A `Caso` copied somewhere that outlives it would refer to a
        // dead array.
        std::initializer_list<Permiso> tiene;
        bool permitido;
    };
    const Caso casos[] = {
        {AccionUsuario::Agregar, {}, false},
        {AccionUsuario::Agregar, {Permiso::p_modificar_usuarios, Permiso::p_eliminar_usuarios}, false},
        {AccionUsuario::Agregar, {Permiso::p_agregar_usuarios}, true},
        {AccionUsuario::Modificar, {Permiso::p_agregar_usuarios, Permiso::p_visualizar_usuarios}, false},
        {AccionUsuario::Modificar, {Permiso::p_modificar_usuarios}, true},
        {AccionUsuario::Eliminar, {Permiso::p_modificar_usuarios}, false},
        {AccionUsuario::Eliminar, {Permiso::p_eliminar_usuarios}, true},
        {AccionUsuario::Eliminar, {Permiso::p_todo}, true},
    };
    int n = 0;
    for (const auto &c : casos) {
        // Each case works on a login of its own, OP1 to OP8, so nothing an earlier case saved or
        // deleted affects a later one.
        const QString login = QStringLiteral("OP%1").arg(++n);
        // A modify or delete needs an existing row. Without it the refusal could come from the
        // missing login instead of the missing flag.
        if (c.accion != AccionUsuario::Agregar) {
            ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, operador(login.toUtf8().constData())));
        }
        // PEPE's row is brought in line with the session built below, because the save reads his
        // flags from the row.
        conPermisos("PEPE", c.tiene);
        // Counted after the preparing saves, so that only the action under test can move the
        // number.
        const qint64 antes = cuenta(QStringLiteral("USUARIOS"));
        sink.messages.clear();
        SesionUsuario s{QStringLiteral("PEPE"), {}, permisos(c.tiene)};
        Operador o = operador(login.toUtf8().constData(), "OTRO NOMBRE");
        EXPECT_EQ(guarda(s, c.accion, o), c.permitido) << n;
        if (c.permitido) {
            EXPECT_TRUE(sink.messages.isEmpty()) << mensajes(sink);
            // The count must stay the same exactly when the action is a modify. For `Modificar`
            // the two sides are true and false; for `Agregar` and `Eliminar` they are false and
            // true.
            EXPECT_NE(cuenta(QStringLiteral("USUARIOS")) == antes, c.accion != AccionUsuario::Modificar) << n;
        } else {
            ASSERT_EQ(sink.messages.size(), 1) << n;
            // The operator is in the editor already: the message names the flag the action needs.
            const char *falta = c.accion == AccionUsuario::Agregar     ? "Agregar Usuarios"
                                : c.accion == AccionUsuario::Modificar ? "Modificar Usuarios"
                                                                       : "Eliminar Usuarios";
            EXPECT_EQ(sink.messages[0].text,
                      QStringLiteral("PEPE no tiene el permiso de ") + QString::fromLatin1(falta));
            EXPECT_EQ(sink.messages[0].icon, platform::Icon::Information);
            EXPECT_EQ(cuenta(QStringLiteral("USUARIOS")), antes);
        }
    }
}

TEST_P(OperadoresTest, onlyWhoHoldsAllPermissionsGrantsOrTakesThem)
{
    const SesionUsuario gestor{
        QStringLiteral("GESTOR"),
        {},
        permisos({Permiso::p_agregar_usuarios, Permiso::p_modificar_usuarios, Permiso::p_eliminar_usuarios})};
    conPermisos("GESTOR",
                {Permiso::p_agregar_usuarios, Permiso::p_modificar_usuarios, Permiso::p_eliminar_usuarios});
    Operador jefe = operador("JEFE");
    jefe.todo = true;
    // This refusal must leave no row behind, or the administrator's add of the same login on the
    // next line would fail as already taken.
    EXPECT_FALSE(guarda(gestor, AccionUsuario::Agregar, jefe));
    ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, jefe));

    ASSERT_TRUE(guarda(gestor, AccionUsuario::Agregar, operador("OTRO")));
    const auto leido = setup::leeOperador(db(), QStringLiteral("GESTOR"));
    ASSERT_TRUE(leido.ok() && leido->has_value());
    Operador yo = **leido;
    yo.todo = true;
    EXPECT_FALSE(guarda(gestor, AccionUsuario::Modificar, yo)) << "raising oneself";
    jefe.todo = false;
    EXPECT_FALSE(guarda(gestor, AccionUsuario::Modificar, jefe)) << "demoting the administrator";
    EXPECT_FALSE(guarda(gestor, AccionUsuario::Eliminar, jefe)) << "deleting the administrator";
    EXPECT_EQ(valor(QStringLiteral("SELECT p_todo FROM USUARIOS WHERE login = 'JEFE'")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT p_todo FROM USUARIOS WHERE login = 'GESTOR'")).toInt(), 0);

    EXPECT_TRUE(guarda(admin, AccionUsuario::Eliminar, jefe));
}

// An operator who may edit operators becomes no more than they are: an administrator's password
// and flags are an administrator's to change, and no flag is given by someone who lacks it.
TEST_P(OperadoresTest, nobodyGivesWhatTheyDoNotHoldNorTouchesAnAdministrator)
{
    const SesionUsuario gestor{QStringLiteral("GESTOR"),
                               {},
                               permisos({Permiso::p_agregar_usuarios, Permiso::p_modificar_usuarios,
                                         Permiso::p_generar_documentos})};
    // Finds a flag's position by column name, ignoring case. An unknown name fails the test but
    // still returns 0, so the test goes on with the first flag.
    const auto indice = [](const char *columna) {
        const auto &lista = permisosUsuario();
        for (std::size_t i = 0; i < lista.size(); ++i)
            if (qstricmp(lista[i].columna, columna) == 0)
                return i;
        ADD_FAILURE() << columna;
        return std::size_t(0);
    };
    // The stored flags match those of the `gestor` session, so the row and the session agree on
    // what GESTOR holds.
    Operador yo = operador("GESTOR");
    yo.permisos[indice("p_agregar_usuarios")] = true;
    yo.permisos[indice("p_modificar_usuarios")] = true;
    yo.permisos[indice("p_generar_documentos")] = true;
    ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, yo));
    const QString passwordAdmin = password(QStringLiteral("ADMIN"));
    auto leido = setup::leeOperador(db(), QStringLiteral("ADMIN"));
    ASSERT_TRUE(leido && leido->has_value());

    // Takes the operator by value, so `yo` and `nuevo` stay unchanged and each case adds just one
    // flag.
    const auto con = [&](Operador o, const char *columna) {
        o.permisos[indice(columna)] = true;
        return o;
    };
    // Both copies come from a read, which leaves the password empty. The first one types a new
    // password; the second changes nothing and must be refused all the same.
    Operador adminNuevaClave = **leido;
    adminNuevaClave.password = QStringLiteral("MIA");
    Operador adminSinCambio = **leido;
    Operador nuevo = operador("NUEVO");
    // Order matters for NUEVO: the refused add comes first and must write nothing, as otherwise
    // the permitted add of the same login would find it taken.
    const struct {
        AccionUsuario accion;
        Operador operador;
        bool guarda;
        const char *why;
    } cases[] = {
        {AccionUsuario::Modificar, adminNuevaClave, false, "the administrator's password"},
        {AccionUsuario::Modificar, adminSinCambio, false,
         "the administrator's flags, as the editor saves them"},
        {AccionUsuario::Modificar, con(yo, "p_eliminar_series"), false, "a flag for oneself"},
        {AccionUsuario::Agregar, con(nuevo, "p_reportes"), false, "a flag for another"},
        {AccionUsuario::Agregar, con(nuevo, "p_generar_documentos"), true, "a flag held"},
        {AccionUsuario::Modificar, yo, true, "oneself as one is"},
    };
    for (const auto &c : cases) {
        sink.messages.clear();
        EXPECT_EQ(guarda(gestor, c.accion, c.operador), c.guarda) << c.why;
        if (!c.guarda) {
            EXPECT_EQ(sink.messages.size(), 1u) << c.why;
        }
    }
    EXPECT_EQ(password(QStringLiteral("ADMIN")), passwordAdmin);
    EXPECT_EQ(valor(QStringLiteral("SELECT p_eliminar_series FROM USUARIOS WHERE login = 'GESTOR'")).toInt(),
              0);
    // NUEVO exists by now through the permitted add, so the check is that no such row carries the
    // refused flag.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE login = 'NUEVO' AND p_reportes = 1"))
                  .toInt(),
              0);
}

TEST_P(OperadoresTest, aLoginIsTakenOnceWhateverItsLetterCase)
{
    ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, operador("JUAN")));
    // The message repeats the login as it was typed, so the second round expects "juan" although
    // the stored row is JUAN.
    for (const char *login : {"JUAN", "juan"}) {
        sink.messages.clear();
        EXPECT_FALSE(guarda(admin, AccionUsuario::Agregar, operador(login, "OTRO")));
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("Ya existe un Usuario ") + QString::fromUtf8(login));
    }
    // The refused adds use the name OTRO, so a count of 0 shows that they neither added a row nor
    // overwrote JUAN's.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE nombre = 'OTRO'")).toInt(), 0);
}

TEST_P(OperadoresTest, aModifyKeepsThePasswordUnlessANewOneIsTypedAndClearsTheImportFlag)
{
    Operador o = operador("ANA");
    ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, o));
    // Set by direct SQL because a save stores 0 in this column. Without it the later check for 0
    // would pass even if the modify left the column alone.
    ejecuta(QStringLiteral("UPDATE USUARIOS SET p_importar_documentos = 1 WHERE login = 'ANA'"));
    const QString antes = password(QStringLiteral("ANA"));

    o.password.clear();
    // The apostrophe checks that a quote in a name reaches the table unharmed.
    o.nombre = QStringLiteral("ANA O'HARA");
    o.activado = false;
    ASSERT_TRUE(guarda(admin, AccionUsuario::Modificar, o));
    EXPECT_EQ(password(QStringLiteral("ANA")), antes);
    EXPECT_EQ(valor(QStringLiteral("SELECT nombre FROM USUARIOS WHERE login = 'ANA'")).toString(),
              QStringLiteral("ANA O'HARA"));
    EXPECT_EQ(valor(QStringLiteral("SELECT activado FROM USUARIOS WHERE login = 'ANA'")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT p_importar_documentos FROM USUARIOS WHERE login = 'ANA'")).toInt(),
              0);

    o.password = QStringLiteral("nueva");
    ASSERT_TRUE(guarda(admin, AccionUsuario::Modificar, o));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("NUEVA"), password(QStringLiteral("ANA"))));
}

TEST_P(OperadoresTest, modifyAndDeleteOfAMissingLoginAreRefusedAndDeleteTakesEveryRowOfALogin)
{
    for (auto a : {AccionUsuario::Modificar, AccionUsuario::Eliminar}) {
        sink.messages.clear();
        EXPECT_FALSE(guarda(admin, a, operador("FANTASMA")));
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("No existe el Usuario FANTASMA"));
    }
    // Rows of one login left by earlier editions go together.
    for (int i = 0; i < 2; ++i)
        ejecuta(
            QStringLiteral("INSERT INTO USUARIOS (login, password, nombre, sucursal, activado, p_todo, %1) "
                           "VALUES ('DOBLE', 'x', 'D', 0, 1, 0, %2)")
                .arg(QStringList([] {
                         QStringList c;
                         // The column names come from the same list the editor uses, and the
                         // values are `kNumPermisosUsuario` zeros. The INSERT is valid only while
                         // both have the same length, which the flag table test above checks.
                         for (const auto &p : permisosUsuario())
                             c << QString::fromLatin1(p.columna);
                         return c;
                     }())
                         .join(QLatin1Char(',')),
                     QStringList(setup::kNumPermisosUsuario, QStringLiteral("0")).join(QLatin1Char(','))));
    // One delete with the login in lower case has to remove both DOBLE rows.
    EXPECT_TRUE(guarda(admin, AccionUsuario::Eliminar, operador("doble")));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE login = 'DOBLE'")).toInt(), 0);
}

TEST_P(OperadoresTest, theListSearchesNameOrLoginAsAContainsPatternOrderedByName)
{
    ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, operador("ZETA", "ANA LOPEZ")));
    ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, operador("BETA", "CARLOS RUIZ")));
    ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, operador("ALFA", "Beatriz Ana")));
    Operador sinNombre = operador("NULO");
    ASSERT_TRUE(guarda(admin, AccionUsuario::Agregar, sinNombre));
    // `operador` always fills in a name, so the NULL has to be written directly.
    ejecuta(QStringLiteral("UPDATE USUARIOS SET nombre = NULL WHERE login = 'NULO'"));

    struct Caso {
        FiltroUsuarios filtro;
        const char *texto;
        QStringList esperado;
    };
    // Results follow the name, not the login: ANA LOPEZ (ZETA), Beatriz Ana (ALFA), CARLOS RUIZ
    // (BETA). "ANA" also finds "Beatriz Ana", so letter case is ignored. `%` and `_` work as
    // wildcards: "C%S" matches CARLOS, and "_E" matches the "ZE" of ZETA and the "BE" of BETA.
    // "O'H" finds nobody and must not cause an error.
    const Caso casos[] = {
        {FiltroUsuarios::TodosPorNombre,
         "",
         {QStringLiteral("NULO"), QStringLiteral("ADMIN"), QStringLiteral("ZETA"), QStringLiteral("ALFA"),
          QStringLiteral("BETA")}},
        // An empty pattern still leaves out the operators without a name.
        {FiltroUsuarios::Nombre,
         "",
         {QStringLiteral("ADMIN"), QStringLiteral("ZETA"), QStringLiteral("ALFA"), QStringLiteral("BETA")}},
        {FiltroUsuarios::Nombre, "ANA", {QStringLiteral("ZETA"), QStringLiteral("ALFA")}},
        {FiltroUsuarios::Login, "ET", {QStringLiteral("ZETA"), QStringLiteral("BETA")}},
        {FiltroUsuarios::Nombre, "C%S", {QStringLiteral("BETA")}},
        {FiltroUsuarios::Login, "_E", {QStringLiteral("ZETA"), QStringLiteral("BETA")}},
        {FiltroUsuarios::Nombre, "O'H", {}},
    };
    for (const auto &c : casos) {
        QStringList obtenido = logins(c.filtro, QString::fromUtf8(c.texto));
        if (c.filtro == FiltroUsuarios::TodosPorNombre) {
            // Where a NULL name sorts differs between engines; the rest is by name.
            EXPECT_TRUE(obtenido.removeOne(QStringLiteral("NULO")));
            // NULO was taken out of the result, which also proved that it was listed. It has to
            // leave the expected list too before the order of the others is compared.
            QStringList e = c.esperado;
            e.removeOne(QStringLiteral("NULO"));
            EXPECT_EQ(obtenido, e);
        } else {
            EXPECT_EQ(obtenido, c.esperado) << c.texto;
        }
    }
}

TELORINA_DB_TEST_SUITE(OperadoresTest);

} // namespace
