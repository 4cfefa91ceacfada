// The saves of customers and articles and the catalog import read the operator's standing in the
// transaction that writes: an operator whose right was taken, who was deactivated or removed after
// his editor opened (or, for the import, while it read the workbook) is refused by the save itself,
// whoever calls it, and nothing is written.

#include "masterdata/ArticuloDb.h"
#include "masterdata/ClienteDb.h"
#include "masterdata/ImportaCatalogos.h"
#include "shell/Restauracion.h"
#include "support/BaseEsquema.h"
#include "support/MaestrosPrueba.h"
#include "support/OperadorPrueba.h"
#include "support/PaisesPrueba.h"

#include <QTemporaryDir>

#include <functional>

namespace {

using masterdata::ModoArticulo;
using shell::Permiso;

const QString kCajero = QStringLiteral("CAJERO");

class GuardadoDerechosTest : public testsupport::BaseEsquema {
protected:
    // What the saves may change, read by this test's own words.
    QString estado()
    {
        QStringList partes;
        for (const char *sql : {"SELECT ID, CONTRIBUYENTE FROM CLIENTES ORDER BY ID",
                                "SELECT ID, ARTICULO, DESCRIPCION FROM ARTICULOS ORDER BY ID",
                                "SELECT C_PAIS, DESCRIPCION FROM CAT_PAIS ORDER BY C_PAIS"})
            partes << testsupport::filasTexto(db(), QString::fromLatin1(sql));
        return partes.join(u'\n');
    }
};
TELORINA_DB_TEST_SUITE(GuardadoDerechosTest);

// A save, the right it needs, and how it is pressed on the rows the fixture left. `cambio` is the
// change made elsewhere: made before the press, unless the save makes it at its own moment (the
// import, once it has begun reading).
struct Guardado {
    const char *nombre;
    Permiso derecho;
    std::function<platform::Status(platform::db::Db &, const shell::Guardante &, qint64 cliente,
                                   qint64 articulo, const std::function<void()> &cambio)>
        guarda;
    bool cambiaAlActuar = false;
};

// Makes the change at the first row the import reads.
class GuardadoAvanceQueCambia : public platform::Progress {
public:
    explicit GuardadoAvanceQueCambia(std::function<void()> cambio) : m_cambio(std::move(cambio)) {}
    bool advance(qint64, qint64, const QString &) override
    {
        if (auto c = std::exchange(m_cambio, {}))
            c();
        return true;
    }

private:
    std::function<void()> m_cambio;
};

// What an administrator changes at another workstation once the editor is open.
struct Cambio {
    const char *nombre;
    const char *codigo; // the refusal's code
    const char *sql;
};

TEST_P(GuardadoDerechosTest, anOperatorWhoLostHisStandingAfterTheEditorOpenedIsRefusedByTheSave)
{
    QTemporaryDir carpeta;
    const QString libro = testsupport::libroPaises(carpeta.path());
    ASSERT_FALSE(libro.isEmpty());
    const auto estatus = [](const auto &r) { return r ? platform::Status() : platform::Status(r.error()); };
    const QList<Guardado> guardados = {
        {"add a customer", Permiso::p_agregar_clientes,
         [&](platform::db::Db &db, const shell::Guardante &q, qint64, qint64, const auto &) {
             return estatus(
                 masterdata::insertaCliente(db, q, testsupport::clientePrueba(QStringLiteral("NUEVO"))));
         }},
        {"modify a customer", Permiso::p_modificar_clientes,
         [](platform::db::Db &db, const shell::Guardante &q, qint64 id, qint64, const auto &) {
             auto c = testsupport::clientePrueba(QStringLiteral("CAMBIADO"));
             c.id = id;
             return masterdata::modificaCliente(db, q, c);
         }},
        {"delete a customer", Permiso::p_eliminar_clientes,
         [](platform::db::Db &db, const shell::Guardante &q, qint64 id, qint64, const auto &) {
             return masterdata::eliminaCliente(db, q, id);
         }},
        {"add an article", Permiso::p_agregar_articulos,
         [&](platform::db::Db &db, const shell::Guardante &q, qint64, qint64, const auto &) {
             return estatus(masterdata::guardaArticulo(
                 db, q, ModoArticulo::Agregar, testsupport::articuloPrueba(QStringLiteral("NUEVO")), {}));
         }},
        {"modify an article", Permiso::p_modificar_articulos,
         [&](platform::db::Db &db, const shell::Guardante &q, qint64, qint64 id, const auto &) {
             auto a = testsupport::articuloPrueba(QStringLiteral("LOCAL-1"));
             a.id = id;
             a.descripcion = QStringLiteral("CAMBIADO");
             return estatus(masterdata::guardaArticulo(db, q, ModoArticulo::Modificar, a, {}));
         }},
        {"delete an article", Permiso::p_eliminar_articulos,
         [&](platform::db::Db &db, const shell::Guardante &q, qint64, qint64 id, const auto &) {
             auto a = testsupport::articuloPrueba(QStringLiteral("LOCAL-1"));
             a.id = id;
             return estatus(masterdata::guardaArticulo(db, q, ModoArticulo::Eliminar, a, {}));
         }},
        // Only an administrator imports; the change lands while the workbook is read, after the
        // import's first look at the operator.
        {"import a catalog", Permiso::p_todo,
         [&](platform::db::Db &db, const shell::Guardante &q, qint64, qint64,
             const std::function<void()> &cambio) {
             GuardadoAvanceQueCambia avance(cambio);
             platform::RecordingSink suyo;
             masterdata::ContextoImportacion ctx{db, suyo, q, nullptr, {}, &avance};
             if (masterdata::ImportaCatalogo(ctx, libro, QStringLiteral("Pais")))
                 return platform::Status();
             return ctx.rechazo ? platform::Status(*ctx.rechazo)
                                : platform::Status(
                                      platform::Error{platform::ErrorKind::Internal,
                                                      QStringLiteral("importacion"),
                                                      QString::fromStdString(testsupport::mensajes(suyo)),
                                                      {}});
         },
         true},
    };
    const QList<Cambio> cambios = {
        {"right taken", shell::kSinPermiso, "UPDATE USUARIOS SET %1 = 0 WHERE login = 'CAJERO'"},
        {"deactivated", shell::kOperadorInactivo, "UPDATE USUARIOS SET activado = 0 WHERE login = 'CAJERO'"},
        {"removed", shell::kSinOperador, "DELETE FROM USUARIOS WHERE login = 'CAJERO'"},
    };
    const shell::Guardante admin{QStringLiteral("ADMIN"), shell::MarcaLectura(db())};
    const auto clienteId =
        masterdata::insertaCliente(db(), admin, testsupport::clientePrueba(QStringLiteral("UNO")));
    ASSERT_TRUE(clienteId.ok()) << clienteId.error().text().toStdString();
    const auto articuloId = masterdata::guardaArticulo(
        db(), admin, ModoArticulo::Agregar, testsupport::articuloPrueba(QStringLiteral("LOCAL-1")), {});
    ASSERT_TRUE(articuloId.ok()) << articuloId.error().text().toStdString();

    for (const Guardado &g : guardados) {
        for (const Cambio &c : cambios) {
            SCOPED_TRACE(std::string(g.nombre) + ", " + c.nombre);
            ASSERT_TRUE(testsupport::fijaPermisosPrueba(
                            db(), kCajero, {QString::fromLatin1(shell::columnaPermiso(g.derecho))})
                            .ok());
            // The editor opened with the right: what it read, and who saves.
            const shell::Guardante cajero{kCajero, shell::MarcaLectura(db())};
            const QString antes = estado();
            const QString sql =
                QString::fromLatin1(c.sql).arg(QString::fromLatin1(shell::columnaPermiso(g.derecho)));
            // While the import writes, on SQLite nobody else may: the change rides its connection. On
            // PostgreSQL it is another session's, committed while the import reads.
            const auto cambio = [&] {
                if (!g.cambiaAlActuar || GetParam() == testsupport::Engine::SQLite) {
                    ejecuta(sql);
                    return;
                }
                auto otra = scratch().reopen();
                ASSERT_TRUE(otra);
                ASSERT_TRUE(otra->exec(sql).ok());
            };
            if (!g.cambiaAlActuar)
                cambio();
            const auto s = g.guarda(db(), cajero, *clienteId, *articuloId, cambio);
            ASSERT_FALSE(s.ok()) << "saved for an operator without his standing";
            EXPECT_EQ(s.error().code, QString::fromLatin1(c.codigo)) << s.error().text().toStdString();
            EXPECT_EQ(estado(), antes) << "nothing written";
        }
    }
    // With the right held the very same saves land, the last one deleting the article.
    for (const Guardado &g : guardados) {
        SCOPED_TRACE(g.nombre);
        ASSERT_TRUE(testsupport::fijaPermisosPrueba(db(), kCajero,
                                                    {QString::fromLatin1(shell::columnaPermiso(g.derecho))})
                        .ok());
        const auto s = g.guarda(db(), {kCajero, shell::MarcaLectura(db())}, *clienteId, *articuloId, [] {});
        EXPECT_TRUE(s.ok()) << s.error().text().toStdString();
    }
}

} // namespace
