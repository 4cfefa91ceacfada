// Workstation 1, a process of its own, restores a backup while workstation 2 works. Every write of
// workstation 2 passes the restore's check, whether it takes a transaction of its own or not: while
// the restore's question is on screen and after the restore, each is refused with the restore's
// words and writes nothing. An editor that read a row before the restore never writes it over the
// row that took its number in the restored database: refused, it shows what the database holds.

#include "companykey/LlaveEmpresa.h"
#include "documents/Acciones.h"
#include "maintenance/Respaldo.h"
#include "masterdata/ArticuloDb.h"
#include "masterdata/ClienteDb.h"
#include "masterdata/ui/frmArticulos.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridArticulos.h"
#include "masterdata/ui/frmGridClientes.h"
#include "pac/ImagenQR.h"
#include "pac/TimbreFiscal.h"
#include "platform/db/Backup.h"
#include "shell/ArchivosCsd.h"
#include "shell/Restauracion.h"
#include "shell/Sesion.h"
#include "support/BaseEstaciones.h"
#include "support/MaestrosPrueba.h"
#include "updater/Actualizacion.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::Estacion;
using testsupport::kAdmin;
using testsupport::kClaveAdmin;

// Workstation 1 in a process of its own, restoring `archivo` as its operator does; its question
// waits for this process's answer.
class RestauracionAparte {
public:
    ~RestauracionAparte()
    {
        if (m_hijo > 0) {
            ::kill(m_hijo, SIGKILL);
            ::waitpid(m_hijo, nullptr, 0);
        }
        for (int fd : {m_listo, m_sigue})
            if (fd >= 0)
                ::close(fd);
    }

    // Returns once the restore's question is on screen: the restore has the database.
    ::testing::AssertionResult empieza(const platform::db::ConnSettings &ajustes, const QString &archivo,
                                       const QString &respaldos)
    {
        int listo[2];
        int sigue[2];
        if (::pipe(listo) != 0 || ::pipe(sigue) != 0)
            return ::testing::AssertionFailure() << "pipe";
        std::fflush(nullptr);
        m_hijo = ::fork();
        if (m_hijo < 0)
            return ::testing::AssertionFailure() << "fork";
        if (m_hijo == 0) {
            ::close(listo[0]);
            ::close(sigue[1]);
            auto propia = platform::db::Db::open(ajustes);
            if (!propia)
                _exit(3);
            bool si = false;
            const auto r = maintenance::RestauraBaseDatos(
                **propia, archivo, respaldos, [&](const maintenance::CambiosRestauracion &) {
                    char c = 'q';
                    if (::write(listo[1], &c, 1) != 1 || ::read(sigue[0], &c, 1) != 1)
                        _exit(6);
                    si = c == 's';
                    return si;
                });
            const bool comoSeDijo =
                si ? r.ok() : !r && r.error().code == QLatin1String(maintenance::kRestauracionCancelada);
            if (!comoSeDijo)
                std::fprintf(stderr, "restore: %s\n", r ? "restored" : qPrintable(r.error().text()));
            _exit(comoSeDijo ? 0 : 4);
        }
        ::close(listo[1]);
        ::close(sigue[0]);
        m_listo = listo[0];
        m_sigue = sigue[1];
        char c = 0;
        if (::read(m_listo, &c, 1) != 1)
            return ::testing::AssertionFailure() << "the restore asked no question (" << termina() << ")";
        return ::testing::AssertionSuccess();
    }

    // Answers the question and waits for the process: the restore goes on (`si`) or restores nothing.
    ::testing::AssertionResult responde(bool si)
    {
        const char c = si ? 's' : 'n';
        if (::write(m_sigue, &c, 1) != 1)
            return ::testing::AssertionFailure() << "the restore is gone";
        const int estado = termina();
        if (estado != 0)
            return ::testing::AssertionFailure() << "the restore did not end as answered (" << estado << ")";
        return ::testing::AssertionSuccess();
    }

private:
    int termina()
    {
        int estado = 0;
        if (::waitpid(m_hijo, &estado, 0) != m_hijo)
            return -1;
        m_hijo = -1;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : 100 + WTERMSIG(estado);
    }

    pid_t m_hijo = -1;
    int m_listo = -1;
    int m_sigue = -1;
};

// A write of workstation 2 through the program's own function, and what it changes, read by this
// test's own statements.
struct Escritura {
    const char *nombre;
    std::function<platform::Status(Estacion &)> escribe;
    const char *estado;
};

template <typename T> platform::Status estatus(const platform::Result<T> &r)
{
    return r ? platform::Status() : platform::Status(r.error());
}

using testsupport::articuloPrueba;
using testsupport::clientePrueba;

class EscriturasRestauracionTest : public testsupport::BaseEstaciones {
protected:
    QString lee(const char *sql) { return testsupport::filasTexto(db(), QString::fromLatin1(sql)); }

    // Workstation 2, with an administrator signed in (the company key made: the restore asks).
    std::unique_ptr<Estacion> dos;
    platform::RecordingSink deDos;

    void SetUp() override
    {
        BaseEstaciones::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dos = estacion(deDos);
        ASSERT_TRUE(dos->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    }
    void TearDown() override
    {
        dos.reset();
        BaseEstaciones::TearDown();
    }
    QString respaldo()
    {
        const QString archivo = carpeta.filePath(QStringLiteral("antes.bak"));
        EXPECT_TRUE(platform::db::backup(db(), archivo).ok());
        return archivo;
    }
};
TELORINA_DB_TEST_SUITE(EscriturasRestauracionTest);

TEST_P(EscriturasRestauracionTest, everyWriteOfAnotherWorkstationIsRefusedDuringAndAfterARestore)
{
    // The rows the writes find: a saved receipt Z77 without its stamp, a series whose key is
    // still a file of the program's folder, an update offered, the sign-in's count.
    ejecuta(QStringLiteral("INSERT INTO HONORARIOS (SUCURSAL, SERIE, FOLIO) VALUES ('1', 'Z', 77)"));
    ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO) VALUES ('Z', 77)"));
    ejecuta(QStringLiteral("INSERT INTO CLAFIEL (SERIE, ARCHIVO) VALUES ('Z', 'z.key')"));
    {
        QFile llave(carpeta.filePath(QStringLiteral("z.key")));
        ASSERT_TRUE(llave.open(QIODevice::WriteOnly) && llave.write("llave cifrada") > 0);
    }
    ejecuta(QStringLiteral("UPDATE ESTADO_ACTUALIZACION SET ACTUALIZACION_DISPONIBLE = 3"));
    ASSERT_TRUE(shell::CreaIntentosAcceso(db()).ok());
    const QString archivo = respaldo();

    const QList<Escritura> escrituras = {
        {"customer saved",
         [](Estacion &e) {
             return estatus(masterdata::insertaCliente(e.db(), {kAdmin, shell::MarcaLectura(e.db())},
                                                       clientePrueba(QStringLiteral("NUEVO"))));
         },
         "SELECT ID, CONTRIBUYENTE FROM CLIENTES ORDER BY ID"},
        {"article saved",
         [](Estacion &e) {
             return estatus(masterdata::guardaArticulo(
                 e.db(), {kAdmin, shell::MarcaLectura(e.db())}, masterdata::ModoArticulo::Agregar,
                 articuloPrueba(QStringLiteral("NUEVO"), QStringLiteral("NUEVO")), {}));
         },
         "SELECT ID, ARTICULO FROM ARTICULOS ORDER BY ID"},
        {"document cancelled in the program",
         [](Estacion &e) {
             return documents::CancelacionInterna(e.db(), {kAdmin, shell::MarcaLectura(e.db())},
                                                  QStringLiteral("HONORARIOS"), QStringLiteral("Z"), 77);
         },
         "SELECT SERIE, FOLIO, CANCELADA FROM HONORARIOS ORDER BY SERIE, FOLIO"},
        {"stamp stored",
         [](Estacion &e) {
             pac::ValoresTimbre v;
             v.UUID = QStringLiteral("6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
             v.FechaTimbrado = QStringLiteral("2026-12-17T10:00:00");
             return estatus(
                 pac::GuardaDatosTimbre(e.db(), QStringLiteral("Z"), 77, QStringLiteral("<t/>"), v));
         },
         "SELECT SERIE, FOLIO, UUID, TIMBRADO FROM DATOSELECTRONICA ORDER BY SERIE, FOLIO"},
        {"QR stored",
         [](Estacion &e) {
             return estatus(pac::GuardaImagenDocumento(e.db(), QStringLiteral("Z"), 77, QByteArray("png")));
         },
         "SELECT SERIE, FOLIO, CASE WHEN IMGCBBPAC IS NULL THEN 0 ELSE 1 END FROM DATOSELECTRONICA "
         "ORDER BY SERIE, FOLIO"},
        {"CSD file stored with its series",
         [this](Estacion &e) {
             return estatus(
                 shell::LeeArchivoCsd(e.db(), QStringLiteral("Z"), shell::ArchivoCsd::Llave, carpeta.path()));
         },
         "SELECT SERIE, CASE WHEN DATOSLLAVE IS NULL THEN 0 ELSE 1 END FROM CLAFIEL ORDER BY SERIE"},
        {"update postponed", [](Estacion &e) { return updater::PosponActualizacion(e.db()); },
         "SELECT ACTUALIZACION_DISPONIBLE FROM ESTADO_ACTUALIZACION"},
        {"failed sign-in counted",
         [](Estacion &e) {
             return estatus(shell::RegistraFallo(e.db(), QStringLiteral("INTRUSO"), QStringLiteral("DOS")));
         },
         "SELECT LOGIN, EQUIPO, FALLOS FROM INTENTOSACCESO ORDER BY LOGIN"},
        {"administrator's wrapped key row",
         [](Estacion &e) {
             return companykey::ReenvuelveLlaveEmpresa(e.db(), &e.secretos(), kAdmin,
                                                       QStringLiteral("OTRA-CLAVE-9"), true);
         },
         "SELECT TIPO, USUARIO, LLAVE FROM LLAVEEMPRESA ORDER BY TIPO, USUARIO"},
    };

    const struct {
        const char *momento;
        bool restaura;
        QString palabras;
    } momentos[] = {
        {"while the restore's question is on screen", false, shell::kRestaurandoEnOtra},
        {"after the restore", true, shell::kRestauradaEnOtra},
    };
    for (const auto &m : momentos) {
        SCOPED_TRACE(m.momento);
        RestauracionAparte uno;
        ASSERT_TRUE(uno.empieza(scratch().settings(), archivo, respaldos));
        if (m.restaura) {
            ASSERT_TRUE(uno.responde(true));
        }
        for (const Escritura &e : escrituras) {
            SCOPED_TRACE(e.nombre);
            const QString antes = lee(e.estado);
            const auto s = e.escribe(*dos);
            ASSERT_FALSE(s.ok()) << "written";
            // The refusal's words, followed by who holds the database when it is named.
            EXPECT_TRUE(s.error().message.startsWith(m.palabras)) << s.error().text().toStdString();
            EXPECT_EQ(lee(e.estado), antes) << "nothing written";
        }
        if (!m.restaura) {
            ASSERT_TRUE(uno.responde(false));
        }
    }
}

// An editor, what it changes in the row it shows, and the statement that reads the row.
struct Editor {
    const char *nombre;
    // Stores the row in its state at the backup, then changes it, as the office did after.
    std::function<qint64(Estacion &)> prepara;
    std::function<void(Estacion &, qint64)> cambia;
    // Opens the list, chooses the row, presses Modificar and types into the editor; returns the
    // editor's Aceptar and what the editor shows.
    std::function<std::pair<QPushButton *, std::function<QString()>>(Estacion &, qint64)> abre;
    const char *fila;
};

// The row of `vista` whose first column reads `id`.
int renglon(QTableView *vista, qint64 id)
{
    for (int r = 0; r < vista->model()->rowCount(); ++r)
        for (int c = 0; c < vista->model()->columnCount(); ++c)
            if (vista->model()->index(r, c).data().toString() == QString::number(id))
                return r;
    return -1;
}

TEST_P(EscriturasRestauracionTest, anEditorOpenAcrossARestoreWritesNothingOverTheRowThatTookItsNumber)
{
    std::unique_ptr<masterdata::ui::frmGridClientes> clientes;
    std::unique_ptr<masterdata::ui::frmGridArticulos> articulos;
    const QList<Editor> editores = {
        {"customer",
         [](Estacion &e) {
             return masterdata::insertaCliente(e.db(), {kAdmin, shell::MarcaLectura(e.db())},
                                               clientePrueba(QStringLiteral("DEL RESPALDO")))
                 .valueOr(0);
         },
         [](Estacion &e, qint64 id) {
             auto c = clientePrueba(QStringLiteral("DE HOY"));
             c.id = id;
             ASSERT_TRUE(masterdata::modificaCliente(e.db(), {kAdmin, shell::MarcaLectura(e.db())}, c).ok());
         },
         [&clientes](Estacion &e, qint64 id) {
             clientes = std::make_unique<masterdata::ui::frmGridClientes>(e.ctx());
             clientes->show();
             clientes->DataGrid1->selectRow(renglon(clientes->DataGrid1, id));
             QTest::mouseClick(clientes->cmdModificar, Qt::LeftButton);
             auto *editor = clientes->editor();
             EXPECT_NE(editor, nullptr);
             if (!editor)
                 return std::pair<QPushButton *, std::function<QString()>>{nullptr, {}};
             EXPECT_EQ(editor->txtNombreCliente->text(), QStringLiteral("DE HOY"));
             editor->txtNombreCliente->setText(QStringLiteral("EDITADO"));
             return std::pair<QPushButton *, std::function<QString()>>{
                 editor->cmdAceptar, [editor] { return editor->txtNombreCliente->text(); }};
         },
         "SELECT CONTRIBUYENTE FROM CLIENTES WHERE ID = %1"},
        {"article",
         [](Estacion &e) {
             return masterdata::guardaArticulo(
                        e.db(), {kAdmin, shell::MarcaLectura(e.db())}, masterdata::ModoArticulo::Agregar,
                        articuloPrueba(QStringLiteral("LOCAL-9"), QStringLiteral("DEL RESPALDO")), {})
                 .valueOr(0);
         },
         [](Estacion &e, qint64 id) {
             auto a = articuloPrueba(QStringLiteral("LOCAL-9"), QStringLiteral("DE HOY"));
             a.id = id;
             ASSERT_TRUE(masterdata::guardaArticulo(e.db(), {kAdmin, shell::MarcaLectura(e.db())},
                                                    masterdata::ModoArticulo::Modificar, a, {})
                             .ok());
         },
         [&articulos](Estacion &e, qint64 id) {
             articulos = std::make_unique<masterdata::ui::frmGridArticulos>(e.ctx());
             articulos->show();
             articulos->DataGrid1->selectRow(renglon(articulos->DataGrid1, id));
             QTest::mouseClick(articulos->cmdModificar, Qt::LeftButton);
             auto *editor = articulos->editor();
             EXPECT_NE(editor, nullptr);
             if (!editor)
                 return std::pair<QPushButton *, std::function<QString()>>{nullptr, {}};
             EXPECT_EQ(editor->txtDescripcion->toPlainText(), QStringLiteral("DE HOY"));
             editor->txtDescripcion->setPlainText(QStringLiteral("EDITADO"));
             return std::pair<QPushButton *, std::function<QString()>>{
                 editor->cmdAceptar, [editor] { return editor->txtDescripcion->toPlainText(); }};
         },
         "SELECT DESCRIPCION FROM ARTICULOS WHERE ID = %1"},
    };

    QList<qint64> ids;
    for (const Editor &ed : editores) {
        ids << ed.prepara(*dos);
        ASSERT_GT(ids.last(), 0) << ed.nombre;
    }
    const QString archivo = respaldo();
    for (int i = 0; i < editores.size(); ++i)
        editores[i].cambia(*dos, ids[i]);
    ASSERT_FALSE(HasFatalFailure());

    // Workstation 2's editors, open on today's rows.
    QList<std::pair<QPushButton *, std::function<QString()>>> abiertos;
    for (int i = 0; i < editores.size(); ++i) {
        abiertos << editores[i].abre(*dos, ids[i]);
        ASSERT_NE(abiertos.last().first, nullptr) << editores[i].nombre;
    }

    RestauracionAparte uno;
    ASSERT_TRUE(uno.empieza(scratch().settings(), archivo, respaldos));
    ASSERT_TRUE(uno.responde(true));

    const auto fila = [this](const Editor &ed, qint64 id) {
        return valor(QString::fromLatin1(ed.fila).arg(id)).toString();
    };
    for (int i = 0; i < editores.size(); ++i) {
        SCOPED_TRACE(editores[i].nombre);
        // Before an administrator signs in here, every save is the restore's to refuse.
        deDos.messages.clear();
        QTest::mouseClick(abiertos[i].first, Qt::LeftButton);
        EXPECT_EQ(fila(editores[i], ids[i]), QStringLiteral("DEL RESPALDO"));
        EXPECT_TRUE(testsupport::mensajes(deDos).find(shell::kRestauradaEnOtra.toStdString()) !=
                    std::string::npos)
            << testsupport::mensajes(deDos);
    }

    // The administrator's sign-in in place takes the restore as seen, as the offer after the
    // restore's words does.
    {
        shell::AdoptaRestauracion restaurada(dos->db());
        ASSERT_TRUE(dos->entra(kAdmin, kClaveAdmin).ok());
        restaurada.confirma();
    }
    for (int i = 0; i < editores.size(); ++i) {
        SCOPED_TRACE(editores[i].nombre);
        deDos.messages.clear();
        QTest::mouseClick(abiertos[i].first, Qt::LeftButton);
        EXPECT_EQ(fila(editores[i], ids[i]), QStringLiteral("DEL RESPALDO"))
            << "written over the restored row";
        EXPECT_TRUE(testsupport::mensajes(deDos).find(shell::kLeidaAntesDeRestaurar.toStdString()) !=
                    std::string::npos)
            << testsupport::mensajes(deDos);
        EXPECT_EQ(abiertos[i].second(), QStringLiteral("DEL RESPALDO"))
            << "the editor shows what the database holds";
    }
}

} // namespace
