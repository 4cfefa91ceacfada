/*
 * Backs up and restores the program's database, mostly by clicking the real form with its dialogs
 * replaced by functions, on the engine the test parameter names. The fixture seeds one client, and
 * a typical test backs up, renames that client, restores and reads the table again: ORIGINAL shows
 * that the backup came back, CAMBIADO or DESPUES that the live data was left alone. Outcomes are
 * also read from the messages in the sink, from a counter of requests to close the program and
 * from the files in the backup folder. These build up during a test, so tests that restore several
 * times clear the sink between rounds and put the restoring case last or reset the counter.
 */
#include "maintenance/Respaldo.h"
#include "maintenance/ui/FrmRespaldoZEV.h"
#include "platform/db/Backup.h"
#include "schema/Esquema.h"
#include "setup/ContextoSetup.h"
#include "setup/Operador.h"
#include "shell/Sesion.h"
#include "shell/ui/frmAbout.h"
#include "support/AvanceQueDetiene.h"
#include "support/DiscoLleno.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <optional>

namespace {

using platform::Answer;
using pruebasetup::FormSetup;

// Login of the administrator whose password SetUp stores; half of the default credentials.
const QString kAdmin = QStringLiteral("ADMIN");
// The administrator's own password: the built-in one authorises nothing until it is changed.
const QString kClaveAdmin = QStringLiteral("CLAVE-ADMIN");

// Builds the form over the test database and answers its dialogs from members. The functions read
// those members when the form calls them, so a test sets destino, aRestaurar or credenciales first
// and clicks afterwards.
class RespaldoTest : public FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only; without
        // this check the code below would go on with a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The row the tests recognise: they overwrite the name ORIGINAL after a backup, and seeing
        // it again shows that the restore took place.
        ejecuta(
            QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC) VALUES ('ORIGINAL', 'EKU9003173C9')"));
        ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, kAdmin, kClaveAdmin, true));
        // Kept apart from the "copia" folder and from the archives the tests write straight into
        // carpeta, so that a listing of it shows what the program itself left there.
        respaldos = carpeta.filePath(QStringLiteral("Respaldos"));
        forma = std::make_unique<maintenance::ui::FrmRespaldoZEV>(*ctx, respaldos);
        // Records the proposed name before answering, so the size of propuestos also tells how
        // often the form asked; an empty list means it never got as far as copying the backup
        // elsewhere.
        forma->eligeDestino = [this](const QString &propuesto) {
            propuestos << propuesto;
            return destino;
        };
        forma->dialogos.pideAdministrador = [this](QWidget *) { return credenciales; };
        forma->dialogos.eligeRespaldo = [this](QWidget *) { return aRestaurar; };
        // Counts the request to close instead of ending the test process.
        forma->termina = [this] { ++terminado; };
    }
    void TearDown() override
    {
        // The form was built on *ctx, so it goes before the base class takes its own state down.
        // Resetting an empty pointer does nothing, which covers a SetUp that returned early.
        forma.reset();
        FormSetup::TearDown();
    }

    // Reads the live names in alphabetical order, so tests can compare whole lists: CAMBIADO comes
    // before NUEVO. A failed query is recorded as a test failure and gives an empty list; it does
    // not end the test.
    QStringList clientes()
    {
        QStringList out;
        auto filas = db().query(QStringLiteral("SELECT CONTRIBUYENTE FROM CLIENTES ORDER BY CONTRIBUYENTE"));
        EXPECT_TRUE(filas.ok());
        if (filas)
            for (const auto &f : *filas)
                out << f.text(QStringLiteral("CONTRIBUYENTE"));
        return out;
    }
    // Gives the texts in the order they were shown, so last() is the outcome of the latest
    // command. last() needs a non-empty list, which is why most tests assert that the sink holds
    // something first.
    QStringList textos() const
    {
        QStringList out;
        for (const auto &m : sink.messages)
            out << m.text;
        return out;
    }
    // Backs up through the form and has the result copied to destino. That path carries no
    // extension and the copy appears as "copia/mi-respaldo.bak", so callers add ".bak" themselves.
    // mkpath also succeeds when the folder exists, so a test may call this twice.
    void respalda()
    {
        destino = carpeta.filePath(QStringLiteral("copia/mi-respaldo"));
        QDir().mkpath(carpeta.filePath(QStringLiteral("copia")));
        forma->OptRespaldo->click();
        forma->CmdRespaldar->click();
    }
    // Restores through the form from aRestaurar with credenciales. Both the option and the ticked
    // box are needed: lacking either, the command just shows a message asking for it.
    void restaura()
    {
        forma->OptRestaurar->click();
        forma->ChkAcepto->setChecked(true);
        forma->CmdRestaurar->click();
    }

    QString respaldos;
    QString destino;
    // Path the replaced file dialog answers with; to be set before restaura().
    QString aRestaurar;
    QStringList propuestos;
    // What the authorisation dialog returns, as login and password. Emptied, it stands for an
    // operator who cancels the dialog.
    std::optional<std::pair<QString, QString>> credenciales = std::pair{kAdmin, kClaveAdmin};
    // Goes up by one when a completed restore asks the program to close; it stays put when a
    // restore is refused, stopped or cancelled.
    int terminado = 0;
    std::unique_ptr<maintenance::ui::FrmRespaldoZEV> forma;
};
// Gives the TEST_P tests below their engine. GetParam() returns it, and tests whose statements or
// file damage differ between SQLite and PostgreSQL branch on it.
TELORINA_DB_TEST_SUITE(RespaldoTest);

} // namespace

// Goes both ways: the operator's copy is restored through the form, then the safety backup made by
// that restore is restored directly, which has to bring back the changed rows.
TEST_P(RespaldoTest, backupChangeRestoreGivesBackTheBackedUpData)
{
    respalda();
    const QString copia = destino + QStringLiteral(".bak");
    ASSERT_TRUE(QFileInfo::exists(copia)) << pruebasetup::mensajes(sink);
    EXPECT_EQ(textos().last(), QStringLiteral("Se Copio y Almaceno el Respaldo en ") + copia +
                                   QStringLiteral(" Exitosamente"));
    ASSERT_EQ(propuestos.size(), 1);
    // Just the end is compared, because the proposal may carry a folder in front of the file name.
    EXPECT_TRUE(propuestos.first().endsWith(maintenance::NombreRespaldo(ctx->db().settings())));
    EXPECT_TRUE(propuestos.first().endsWith(QStringLiteral(".bak")));

    // One row is changed and one added, so the restore has to undo an update and also drop a row.
    // Putting back the old rows alone would leave NUEVO in the list compared below.
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    ejecuta(QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE) VALUES ('NUEVO')"));
    ASSERT_EQ(clientes(), (QStringList{QStringLiteral("CAMBIADO"), QStringLiteral("NUEVO")}));

    sink.messages.clear();
    aRestaurar = copia;
    restaura();
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("ORIGINAL")}) << pruebasetup::mensajes(sink);
    EXPECT_EQ(terminado, 1);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(textos().last(),
              QStringLiteral("Restauracion completa, la aplicación se cerrará, Vuelva a Abrir la "
                             "aplicacion y revise su información"));

    // The safety backup taken first holds the data as it was just before the restore.
    const auto seguridad =
        QDir(respaldos).entryList({QStringLiteral("*-antes-de-restaurar-*.bak")}, QDir::Files);
    // The name filter picks out the safety copy, so an ordinary backup in the same folder does not
    // count. A single match is needed, since first() is then restored.
    ASSERT_EQ(seguridad.size(), 1);
    ASSERT_TRUE(platform::db::restore(db(), QDir(respaldos).filePath(seguridad.first()),
                                      maintenance::TablasRespaldo())
                    .ok());
    EXPECT_EQ(clientes(), (QStringList{QStringLiteral("CAMBIADO"), QStringLiteral("NUEVO")}));
}

TEST_P(RespaldoTest, aStoppedBackupLeavesNoFile)
{
    // Stopped once two steps (pages, or tables of the server's dump) are written.
    testsupport::AvanceQueDetiene detiene;
    // Stopping at the second step and not at the start means something has already been written,
    // which gives the check for leftover files something to find.
    detiene.detenerSi = [](const testsupport::AvanceQueDetiene::Paso &p) { return p.hecho >= 2; };
    forma->dialogos.avance = detiene.fabrica();
    respalda();
    EXPECT_TRUE(detiene.detuvo);
    EXPECT_EQ(detiene.titulos, QStringList{QStringLiteral("Respaldar Base de Datos")});
    // The flag is false for this stopped run and true for the whole backup further down, the one
    // that has to reach its total.
    detiene.esperaCreciente("stopped backup", false);
    EXPECT_EQ(textos(),
              QStringList{QStringLiteral("Respaldo detenido; no se dejó ningún archivo a medias.")});
    EXPECT_TRUE(propuestos.isEmpty()) << "nothing to copy elsewhere";
    // Hidden files are listed too, so a partial file under a name starting with a dot would also
    // be caught.
    EXPECT_TRUE(QDir(respaldos).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(respaldos).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(destino + QStringLiteral(".bak")));

    // Not stopped, it counts up to its total and leaves the backup.
    sink.messages.clear();
    // A fresh recorder takes the place of the stopping one on the same form, which shows that a
    // stopped backup does not keep the next one from finishing.
    testsupport::AvanceQueDetiene sigue;
    forma->dialogos.avance = sigue.fabrica();
    respalda();
    sigue.esperaCreciente("whole backup", true);
    EXPECT_TRUE(QFileInfo::exists(destino + QStringLiteral(".bak"))) << pruebasetup::mensajes(sink);
}

TEST_P(RespaldoTest, aRestoreStopsOnlyBeforeTheLiveDatabaseIsReplaced)
{
    respalda();
    const QString copia = destino + QStringLiteral(".bak");
    ASSERT_TRUE(QFileInfo::exists(copia)) << pruebasetup::mensajes(sink);
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    // Listed after the backup and before the restore, so it holds whatever the backup left.
    // entryList sorts by name, which makes the later comparison depend on the files alone.
    const QStringList antes = QDir(respaldos).entryList(QDir::Files | QDir::Hidden);
    aRestaurar = copia;

    // Stopped while the safety backup is being made: the live data and the backup folder as they
    // were, the program goes on, and the operator is told.
    const QString seguridad = QStringLiteral("Respaldo de seguridad");
    testsupport::AvanceQueDetiene detiene;
    QString etapa;
    // A step may come without a stage name, so the last one given is remembered. For example, a
    // step named "Respaldo de seguridad" with hecho 0 sets etapa and goes on, as 0 >= 1 is false;
    // a nameless step with hecho 1 keeps etapa and stops. Steps of earlier stages never stop,
    // whatever their count.
    detiene.detenerSi = [&](const testsupport::AvanceQueDetiene::Paso &p) {
        if (!p.que.isEmpty())
            etapa = p.que;
        return etapa == seguridad && p.hecho >= 1;
    };
    forma->dialogos.avance = detiene.fabrica();
    sink.messages.clear();
    restaura();
    EXPECT_TRUE(detiene.detuvo);
    EXPECT_EQ(detiene.titulos, QStringList{QStringLiteral("Restaurar Base de Datos")});
    // The check of the count begins at the safety backup's own steps, leaving out those of the
    // stages before it.
    detiene.esperaCreciente("safety backup", false, detiene.tras(seguridad));
    // Still -1, because the restore was stopped before it reached the point where stopping is
    // withdrawn.
    EXPECT_EQ(detiene.sinDetener, -1);
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("CAMBIADO")});
    EXPECT_EQ(terminado, 0);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Restauración detenida; la base de datos no cambió.")});
    EXPECT_EQ(QDir(respaldos).entryList(QDir::Files | QDir::Hidden), antes) << "no partial file left";

    // Not stopped: the stop is withdrawn before the replacement, which then runs to its end.
    testsupport::AvanceQueDetiene sigue;
    forma->dialogos.avance = sigue.fabrica();
    sink.messages.clear();
    restaura();
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("ORIGINAL")}) << pruebasetup::mensajes(sink);
    EXPECT_EQ(terminado, 1);
    // The bounds guard the index used below and also fix the order: some steps came before the
    // stop was withdrawn, and at least one came after.
    ASSERT_GT(sigue.sinDetener, 0);
    ASSERT_LT(sigue.sinDetener, sigue.pasos.size());
    // The safety backup's steps run from its first one up to the withdrawal, and within that
    // stretch the count has to reach its total.
    sigue.esperaCreciente("safety backup", true, sigue.tras(seguridad), sigue.sinDetener);
    // The index of the withdrawal is that of the step announcing the replacement, so there is no
    // step of the replacement at which the operator could still stop.
    EXPECT_EQ(sigue.pasos[sigue.sinDetener].que, QStringLiteral("Restaurando la base de datos"));
}

TEST_P(RespaldoTest, aForeignFileIsRefusedAndTheDatabaseStaysAsItWas)
{
    aRestaurar = carpeta.filePath(QStringLiteral("ajeno.bak"));
    QFile f(aRestaurar);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An SQLite file begins with "SQLite format 3" and a zero byte. Here a space follows, so the
    // readable part matches while the file is no database, and comparing just those words would
    // let it through.
    f.write("SQLite format 3 no lo es\n");
    // Closing writes out what QFile has buffered, so the restore reads the whole line.
    f.close();
    restaura();
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("ORIGINAL")});
    EXPECT_EQ(terminado, 0) << "nothing changed, the program goes on";
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_TRUE(textos().last().startsWith(QStringLiteral("Ocurrio un Error al Restaurar la BD, Error: ")))
        << pruebasetup::mensajes(sink);
    EXPECT_TRUE(QDir(respaldos).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty())
        << "a refused file is refused before the safety backup";
}

// A backup damaged on the disk after it was made is refused through the form, and the live data stay
// as they were. On SQLite a country's key changed in its table but not in the table's index, which
// keeps it in lower case (the engine's integrity check finds it); on PostgreSQL the archive's end
// is lost, and with it the data of its last tables.
TEST_P(RespaldoTest, aDamagedBackupIsRefusedAndTheDatabaseStaysAsItWas)
{
    const bool pg = GetParam() == testsupport::Engine::PostgreSQL;
    // A key that can be found again in the raw bytes of the backup file.
    ejecuta(QStringLiteral("INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES ('ZZQ', 'PAIS DE PRUEBA')"));
    respalda();
    const QString copia = destino + QStringLiteral(".bak");
    QFile f(copia);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << pruebasetup::mensajes(sink);
    QByteArray bytes = f.readAll();
    f.close();
    if (pg) {
        // Drops the last twentieth of the archive: of 200000 bytes, 10000 go. The start stays
        // intact, so looking at the beginning of the file alone would not show the damage.
        bytes.chop(bytes.size() / 20);
    } else {
        // The search is case-sensitive, so it finds the key in the table's row and not the
        // lower-case one in the index. More than one match would mean the replacement also changed
        // some other place.
        ASSERT_EQ(bytes.count("ZZQ"), 1);
        // The new key has the same length, so nothing in the file moves and the disagreement
        // between table and index is the only damage.
        bytes.replace("ZZQ", "ZZX");
    }
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    // Changed after the backup, so that DESPUES shows a refusal, while ORIGINAL would mean that
    // the damaged file was restored.
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'DESPUES'"));

    sink.messages.clear();
    aRestaurar = copia;
    restaura();
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("DESPUES")});
    EXPECT_EQ(terminado, 0) << "nothing changed, the program goes on";
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_TRUE(textos().last().startsWith(QStringLiteral("Ocurrio un Error al Restaurar la BD, Error: ")))
        << pruebasetup::mensajes(sink);
    // The live table still holds the key as it was inserted, not the altered ZZX of the file.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAT_PAIS WHERE C_PAIS = 'ZZQ'")).toInt(), 1);
}

// Backups that hold what this program does not make: each is refused through the form, before the
// safety backup, with the live database as it was.
TEST_P(RespaldoTest, aCraftedBackupIsRefusedAndTheDatabaseStaysAsItWas)
{
    const bool pg = GetParam() == testsupport::Engine::PostgreSQL;
    // One thing added to or changed in a good database, with the statements to make and undo it on
    // either engine. An empty list for an engine means the case does not apply there, and the loop
    // passes over it.
    struct Caso {
        const char *porque;
        QStringList sqlite; // made on the live database before its backup, undone after by `deshace`
        QStringList postgres;
        QStringList deshaceSqlite;
        QStringList deshacePostgres;
    };
    // Statements that put the program's own marks back after a case has changed them. Were a mark
    // left altered, the archives of later cases would be refused for it and not for what those
    // cases add.
    const QString marca = QStringLiteral("PRAGMA application_id = %1").arg(schema::kIdAplicacion);
    const QString version = QStringLiteral("PRAGMA user_version = %1").arg(schema::kVersionEsquema);
    const Caso casos[] = {
        {"an extra trigger",
         {QStringLiteral(
             "CREATE TRIGGER INTRUSO AFTER INSERT ON CLIENTES BEGIN DELETE FROM DATOSELECTRONICA; END")},
         {QStringLiteral("CREATE FUNCTION intrusa() RETURNS trigger LANGUAGE plpgsql AS "
                         "'BEGIN DELETE FROM datoselectronica; RETURN NEW; END'"),
          QStringLiteral(
              "CREATE TRIGGER intruso AFTER INSERT ON clientes FOR EACH ROW EXECUTE FUNCTION intrusa()")},
         {QStringLiteral("DROP TRIGGER INTRUSO")},
         {QStringLiteral("DROP TRIGGER intruso ON clientes"), QStringLiteral("DROP FUNCTION intrusa()")}},
        {"an extra view",
         {QStringLiteral("CREATE VIEW INTRUSA AS SELECT * FROM CLIENTES")},
         {QStringLiteral("CREATE VIEW intrusa AS SELECT * FROM clientes")},
         {QStringLiteral("DROP VIEW INTRUSA")},
         {QStringLiteral("DROP VIEW intrusa")}},
        {"another column set",
         {QStringLiteral("ALTER TABLE CLIENTES ADD COLUMN INTRUSA VARCHAR(10)")},
         {QStringLiteral("ALTER TABLE clientes ADD COLUMN intrusa VARCHAR(10)")},
         {QStringLiteral("ALTER TABLE CLIENTES DROP COLUMN INTRUSA")},
         {QStringLiteral("ALTER TABLE clientes DROP COLUMN intrusa")}},
        {"an extra table",
         {QStringLiteral("CREATE TABLE INTRUSA (X INTEGER)")},
         {QStringLiteral("CREATE TABLE intrusa (x INTEGER)")},
         {QStringLiteral("DROP TABLE INTRUSA")},
         {QStringLiteral("DROP TABLE intrusa")}},
        {"an extra index",
         {QStringLiteral("CREATE INDEX INTRUSO ON CLIENTES (RFC)")},
         {QStringLiteral("CREATE INDEX intruso ON clientes (rfc)")},
         {QStringLiteral("DROP INDEX INTRUSO")},
         {QStringLiteral("DROP INDEX intruso")}},
        {"a foreign function",
         {},
         {QStringLiteral("CREATE FUNCTION intrusa() RETURNS integer LANGUAGE sql AS 'SELECT 1'")},
         {},
         {QStringLiteral("DROP FUNCTION intrusa()")}},
        {"another program's database", {QStringLiteral("PRAGMA application_id = 1234")}, {}, {marca}, {}},
        {"a database of a newer version of the program",
         {QStringLiteral("PRAGMA user_version = %1").arg(schema::kVersionEsquema + 1)},
         {},
         {version},
         {}},
        {"a CHECK constraint inside a table's definition",
         {},
         {QStringLiteral("ALTER TABLE clientes ADD CONSTRAINT intrusa CHECK (rfc <> 'XAXX010101000')")},
         {},
         {QStringLiteral("ALTER TABLE clientes DROP CONSTRAINT intrusa")}},
        {"a column's default changed",
         {},
         {QStringLiteral("ALTER TABLE clientes ALTER COLUMN contribuyente SET DEFAULT 'INTRUSO'")},
         {},
         {QStringLiteral("ALTER TABLE clientes ALTER COLUMN contribuyente DROP DEFAULT")}},
    };
    int n = 0;
    for (const auto &c : casos) {
        const QStringList &antes = pg ? c.postgres : c.sqlite;
        if (antes.isEmpty())
            continue;
        SCOPED_TRACE(c.porque);
        for (const auto &sql : antes)
            ejecuta(sql);
        // The number goes up just for cases that run, so each of them gets a file of its own:
        // trucado1.bak, trucado2.bak and so on.
        const QString archivo = carpeta.filePath(QStringLiteral("trucado%1.bak").arg(++n));
        // Made through the platform call and not through the form, so the backup folder stays
        // empty and the check below can tell that no safety backup was made.
        ASSERT_TRUE(platform::db::backup(db(), archivo).ok());
        // Undone before the restore, so that what the case added is in the archive alone and the
        // live database has its usual layout when the file is judged.
        for (const auto &sql : pg ? c.deshacePostgres : c.deshaceSqlite)
            ejecuta(sql);
        ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'DESPUES'"));

        sink.messages.clear();
        aRestaurar = archivo;
        restaura();
        EXPECT_EQ(clientes(), QStringList{QStringLiteral("DESPUES")});
        EXPECT_EQ(terminado, 0);
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_TRUE(
            textos().last().startsWith(QStringLiteral("Ocurrio un Error al Restaurar la BD, Error: ")))
            << pruebasetup::mensajes(sink);
        EXPECT_TRUE(QDir(respaldos).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty())
            << "refused before the safety backup";
        // Puts the name back so the next case's archive again holds ORIGINAL and stays
        // distinguishable from DESPUES; the checks after the loop count on it as well.
        ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'ORIGINAL'"));
    }

    // A database with the program's table names only (and its marks, on SQLite).
    testsupport::ScratchDb otra(GetParam());
    ASSERT_TRUE(otra.available());
    for (const auto &t : maintenance::TablasRespaldo())
        ASSERT_TRUE(otra.db().exec(QStringLiteral("CREATE TABLE %1 (X INTEGER)").arg(t)).ok());
    // With the marks in place a check of the marks alone would accept this file on SQLite; the
    // tables, each with a single column X, are what gives it away.
    ASSERT_TRUE(schema::MarcaBaseDatos(otra.db()).ok());
    const QString nombres = carpeta.filePath(QStringLiteral("nombres.bak"));
    ASSERT_TRUE(platform::db::backup(otra.db(), nombres).ok());
    sink.messages.clear();
    aRestaurar = nombres;
    restaura();
    // The tables in that file have no CONTRIBUYENTE column, so had it replaced the live database,
    // this query would fail instead of giving ORIGINAL.
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("ORIGINAL")});
    EXPECT_EQ(terminado, 0);
    EXPECT_TRUE(QDir(respaldos).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty());

    // And a real backup still restores.
    respalda();
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    aRestaurar = destino + QStringLiteral(".bak");
    restaura();
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("ORIGINAL")}) << pruebasetup::mensajes(sink);
    // Exactly one, as none of the refused files asked the program to close. The same form restores
    // a good backup after all the refusals, so the checks do not simply turn everything down.
    EXPECT_EQ(terminado, 1);
}

// Backups of the program's databases as earlier versions left them: not marked, marked with an
// earlier layout version, or without what a later step adds. Each is brought up to date on a copy
// and restored; the file chosen is left as it was.
TEST_P(RespaldoTest, backupsOfEarlierVersionsAreBroughtUpToDateAndRestored)
{
    const bool pg = GetParam() == testsupport::Engine::PostgreSQL;
    // Cases written without the last field are SQLite ones, as postgres is false by default; the
    // loop runs those that match the current engine.
    struct Caso {
        const char *porque;
        QStringList antes;     // made on the live database before its backup
        bool postgres = false; // a PostgreSQL case
    };
    // Each case is undone by the program's own steps on the live database, as its next start would.
    const Caso casos[] = {
        {"a database no version marked",
         {QStringLiteral("PRAGMA application_id = 0"), QStringLiteral("PRAGMA user_version = 0")}},
        {"the first marked layout", {QStringLiteral("PRAGMA user_version = 2")}},
        {"a layout before the providers' service columns and the issuer's logo",
         {QStringLiteral("ALTER TABLE PACS DROP COLUMN CERTIFICADOCA"),
          QStringLiteral("ALTER TABLE VARSIS DROP COLUMN DATOSLOGOTIPO"),
          QStringLiteral("PRAGMA user_version = 2")}},
        {"an archive before the providers' service columns and the issuer's logo",
         {QStringLiteral("ALTER TABLE pacs DROP COLUMN certificadoca"),
          QStringLiteral("ALTER TABLE varsis DROP COLUMN datoslogotipo"),
          QStringLiteral("COMMENT ON SCHEMA prueba IS NULL")},
         true},
    };
    int n = 0;
    for (const auto &c : casos) {
        if (c.postgres != pg)
            continue;
        SCOPED_TRACE(c.porque);
        for (const auto &sql : c.antes)
            ejecuta(sql);
        const QString archivo = carpeta.filePath(QStringLiteral("anterior%1.bak").arg(++n));
        // Taken before the live database is brought up to date, since afterwards the file would
        // hold the current layout and leave the restore nothing to upgrade.
        ASSERT_TRUE(platform::db::backup(db(), archivo).ok());
        // The file's bytes before the restore, for comparison afterwards. If it cannot be read
        // this is empty, and the comparison with the real content then fails.
        const QByteArray elegido = [&] {
            QFile f(archivo);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // A sink of its own keeps the messages of the upgrade apart from those of the restore; the
        // upgrade has to pass without any.
        platform::RecordingSink pasos;
        schema::Entorno entorno{db(), pasos, [] { return QString(); }};
        schema::actualizaEsquema(entorno);
        ASSERT_TRUE(pasos.messages.isEmpty()) << pruebasetup::mensajes(pasos);
        ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'DESPUES'"));

        sink.messages.clear();
        // Reset in each round because here every case ends in a completed restore, unlike the
        // tests where the files are refused.
        terminado = 0;
        aRestaurar = archivo;
        restaura();
        EXPECT_EQ(clientes(), QStringList{QStringLiteral("ORIGINAL")}) << pruebasetup::mensajes(sink);
        EXPECT_EQ(terminado, 1);
        if (!pg) {
            // The archives carry older marks, such as user_version 0 or 2, so finding the current
            // ones here shows that the steps ran on what was restored.
            EXPECT_EQ(valor(QStringLiteral("PRAGMA application_id")).toLongLong(), schema::kIdAplicacion);
            EXPECT_EQ(valor(QStringLiteral("PRAGMA user_version")).toInt(), schema::kVersionEsquema);
        }
        const auto ca = db().column(QStringLiteral("PACS"), QStringLiteral("CERTIFICADOCA"));
        // Two separate conditions: the lookup itself worked, and it found the column. An ok()
        // result alone could still mean that there is no such column.
        EXPECT_TRUE(ca.ok() && ca->has_value()) << "the step's column is there after the restore";
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), elegido) << "the chosen file is not touched";
        EXPECT_TRUE(QDir(respaldos).entryList({QStringLiteral("restaurando-*")}, QDir::Files).isEmpty())
            << "the working copy is removed";
        // Each completed restore leaves a safety backup here; it is removed so the next case
        // starts without it.
        for (const auto &r : QDir(respaldos).entryList({QStringLiteral("*-antes-de-restaurar-*.bak")}))
            QFile::remove(QDir(respaldos).filePath(r));
    }
}

// Each layout version stands for one layout: a step that changes what the database holds must move
// kVersionEsquema on, or a restore would take a backup of another layout for this one. The digest
// of each version's layout is kept here; a new version adds its row.
TEST_P(RespaldoTest, eachLayoutChangeMovesTheSchemaVersion)
{
    if (GetParam() == testsupport::Engine::PostgreSQL)
        GTEST_SKIP() << "the layout version is SQLite's user_version";
    // Just the row of the current version is compared with the database; the older rows stay as a
    // record and are not recomputed.
    const struct {
        int version;
        const char *digest;
    } versiones[] = {
        {3, "f3fc029ea977dbe8"}, // the earliest layout kept here
        {4, "88956d5e2f9f4775"}, // HONORARIOS.ADDENDAPDF
        {5, "bb2628125ac82660"}, // INTENTOSACCESO
        {6, "3d6806508a1a29fb"}, // USUARIOS.CAMBIARPASSWORD, the company key's tables made by the upgrade
        {7, "5badaddeefee3185"}, // INTENTOSACCESO per login and workstation, CAT_PAIS.FORMATOREGIDTRIB
    };
    auto capa = platform::db::describeSqliteLayout(db());
    ASSERT_TRUE(capa.ok()) << capa.error().text().toStdString();
    // SHA-256 gives 64 hexadecimal digits, and the first 16 are kept, the same length as the rows
    // above. Any change in the layout text gives another digest with near certainty.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(capa->toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    // The database under test has to be at the current version already, otherwise its layout would
    // be compared with another version's row.
    EXPECT_EQ(valor(QStringLiteral("PRAGMA user_version")).toInt(), schema::kVersionEsquema);
    // Stays null when no row has the current version, so moving the number on without adding its
    // row fails with a message of its own and not as a differing digest.
    const char *esperado = nullptr;
    for (const auto &v : versiones)
        if (v.version == schema::kVersionEsquema)
            esperado = v.digest;
    ASSERT_NE(esperado, nullptr) << "no layout recorded for version " << schema::kVersionEsquema;
    // The failure prints the whole layout, as the digest alone does not say which table or column
    // changed.
    EXPECT_EQ(digest, QString::fromLatin1(esperado))
        << "the steps leave another layout than version " << schema::kVersionEsquema
        << " stood for: move kVersionEsquema on and add its row\n"
        << capa->toStdString();
}

// A restore takes out of the database the stamped documents made after the backup; the operator is
// told which (their files stay in the series' folder) before anything is replaced, and may stop.
TEST_P(RespaldoTest, stampedDocumentsNewerThanTheBackupAreNamedBeforeTheRestore)
{
    // The last digits repeat the folio. Document 13 is stamped before the backup and 14 after it,
    // while 15 is added later with no UUID, so 14 is the one document the operator has to be told
    // about.
    const QString uuid13 = QStringLiteral("6F35D3B5-3651-4370-BC2C-000000000013");
    const QString uuid14 = QStringLiteral("6F35D3B5-3651-4370-BC2C-000000000014");
    ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES ('A', 13, ?)"),
            {uuid13});
    respalda();
    const QString copia = destino + QStringLiteral(".bak");
    ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES ('A', 14, ?)"),
            {uuid14});
    ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO) VALUES ('A', 15)"));
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    aRestaurar = copia;

    // The "no" comes first because it leaves everything in place for the next round. A completed
    // restore would take document 14 out and put ORIGINAL back, leaving nothing to ask about.
    const struct {
        platform::Answer respuesta;
        const char *cliente;
        int terminado;
    } casos[] = {{Answer::No, "CAMBIADO", 0}, {Answer::Yes, "ORIGINAL", 1}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cliente);
        sink.messages.clear();
        // The single answer is for the question about the newer documents.
        sink.answers = {c.respuesta};
        terminado = 0;
        restaura();
        EXPECT_EQ(clientes(), QStringList{QString::fromLatin1(c.cliente)}) << pruebasetup::mensajes(sink);
        EXPECT_EQ(terminado, c.terminado);
        ASSERT_FALSE(sink.messages.isEmpty());
        // The question has to be the very first message, ahead of any report of the restore.
        const auto &pregunta = sink.messages.first();
        EXPECT_EQ(pregunta.buttons, platform::Buttons::YesNo);
        EXPECT_TRUE(pregunta.text.contains(QStringLiteral("A14 (UUID %1)").arg(uuid14)))
            << pregunta.text.toStdString();
        EXPECT_FALSE(pregunta.text.contains(QStringLiteral("A13"))) << "in the backup: it stays";
        EXPECT_FALSE(pregunta.text.contains(QStringLiteral("A15"))) << "never stamped";
        // After a "no" the question is the only message and there is no safety backup either, so
        // the operator is asked before that copy is made.
        if (c.respuesta == Answer::No) {
            EXPECT_EQ(sink.messages.size(), 1) << "a \"no\" is no error: " << pruebasetup::mensajes(sink);
            EXPECT_TRUE(QDir(respaldos).entryList({QStringLiteral("*-antes-de-restaurar-*.bak")}).isEmpty());
        }
    }
}

// A backups folder on a full disk cannot take the restore's turn file; one with a little room left
// takes it but not the copies the restore writes there. Either way the restore says the disk is
// full (not that another restore runs, nor an unknown error) and the database stays as it was.
TEST_P(RespaldoTest, aFullDiskAtTheRestoreSaysSo)
{
    respalda();
    const QString copia = destino + QStringLiteral(".bak");
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    // Bytes left free on the disk: none, or 16 * 1024 = 16384, the two situations described above.
    const struct {
        const char *caso;
        qint64 libres;
    } casos[] = {{"no room", 0}, {"a little room", 16 * 1024}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        testsupport::DiscoLleno disco;
        // Optional because the result is made inside the callback; has_value() then also shows
        // that the callback ran at all.
        std::optional<platform::Result<QString>> r;
        // Called directly and not through the form, which was built with another backup folder;
        // here the folder has to be the one on the full disk.
        disco.casiLleno(c.libres, [&] { r = maintenance::RestauraBaseDatos(db(), copia, disco.carpeta()); });
        ASSERT_TRUE(r.has_value());
        ASSERT_FALSE(r->ok()) << disco.modo().toStdString();
        const QString texto = r->error().text();
        EXPECT_FALSE(texto.contains(QStringLiteral("Otra restauración"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Unknown error"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("el disco está lleno")))
            << disco.modo().toStdString() << ": " << texto.toStdString();
        EXPECT_EQ(clientes(), QStringList{QStringLiteral("CAMBIADO")});
    }
}

// A long write at another process holds SQLite's write lock past the restore's wait: the restore is
// refused in plain words (never the engine's "database is locked" and its statement) and the
// database stays as it was.
TEST_P(RespaldoTest, aLongWriteElsewhereRefusesTheRestoreInPlainWords)
{
    if (GetParam() != testsupport::Engine::SQLite)
        GTEST_SKIP() << "the server's own locks wait for the writers (its turn)";
    respalda();
    const QString copia = destino + QStringLiteral(".bak");
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    QProcess otra;
    // Needs the sqlite3 command-line program on the path; without it the assertion on the start
    // fails.
    otra.start(QStringLiteral("sqlite3"), {scratch().settings().path});
    ASSERT_TRUE(otra.waitForStarted());
    // BEGIN IMMEDIATE takes the write lock at once, and the update writes without changing any
    // value. The SELECT comes last, so its word on the output shows that the lock is already held.
    // Without waiting for it, the restore could start first and succeed.
    otra.write("BEGIN IMMEDIATE; UPDATE CLIENTES SET CIUDAD = CIUDAD; SELECT 'escribiendo';\n");
    ASSERT_TRUE(otra.waitForReadyRead(10000));
    ASSERT_TRUE(otra.readAllStandardOutput().contains("escribiendo"));
    const auto r = maintenance::RestauraBaseDatos(db(), copia, carpeta.filePath(QStringLiteral("seguridad")));
    // The other process is released and ended before the result is judged, as a failing ASSERT
    // returns from the test at that point.
    otra.write("ROLLBACK;\n.quit\n");
    otra.closeWriteChannel();
    otra.waitForFinished(10000);
    ASSERT_FALSE(r.ok());
    const QString texto = r.error().text();
    EXPECT_TRUE(texto.contains(QStringLiteral("La base de datos está ocupada"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("locked")) || texto.contains(QStringLiteral("BEGIN")))
        << texto.toStdString();
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("CAMBIADO")});
}

// Two conditions are tried one at a time: the operator's own restore right, and the login and
// password of someone who may authorise.
TEST_P(RespaldoTest, restoreNeedsItsOwnRightAndAnAdministratorsPassword)
{
    respalda();
    aRestaurar = destino + QStringLiteral(".bak");
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    // An active operator without all rights, whose password is known.
    entraSinPermisos(QStringLiteral("SUPERVISOR"));
    // Stores SUPERVISOR as this operator's password, the same one the case below types, so that
    // case is about the missing rights and not about a wrong password.
    const auto hash = setup::hashPasswordUsuario(QStringLiteral("SUPERVISOR"));
    ASSERT_TRUE(hash.ok());
    ejecuta(QStringLiteral("UPDATE USUARIOS SET password = ? WHERE login = 'SUPERVISOR'"), {*hash});
    // Comes after SUPERVISOR because CAJERO is the operator whose rights the loop changes and who
    // then uses the form.
    entraSinPermisos(QStringLiteral("CAJERO"));

    struct Caso {
        const char *flags; // the operator's
        const char *login;
        const char *password;
        bool restaura;
        const char *porque;
    };
    // The one case that restores is last, since it puts ORIGINAL back and a refusal after it could
    // no longer be told apart by the name. It types in lower case what SetUp stored in capitals,
    // so it also shows that upper and lower case are not told apart there.
    const Caso casos[] = {
        {"p_respaldo_info", "ADMIN", "ADMIN", false, "the backup right does not allow a restore"},
        {"p_restaurar_info", "ADMIN", "OTRA", false, "a wrong administrator password"},
        {"p_restaurar_info", "SUPERVISOR", "SUPERVISOR", false,
         "an operator without all rights is no administrator"},
        {"p_restaurar_info", "NADIE", "ADMIN", false, "an unknown login"},
        {"p_restaurar_info", "admin", "clave-admin", true, "its own right and the administrator's password"},
    };
    for (const auto &c : casos) {
        // Both rights are cleared before one is given, so a right left over from the previous case
        // cannot decide the outcome.
        ejecuta(QStringLiteral(
            "UPDATE USUARIOS SET p_respaldo_info = 0, p_restaurar_info = 0 WHERE login = 'CAJERO'"));
        // A column name cannot be a bound parameter, so it is put into the text; it comes from the
        // constant table above.
        ejecuta(
            QStringLiteral("UPDATE USUARIOS SET %1 = 1 WHERE login = 'CAJERO'").arg(QLatin1String(c.flags)));
        credenciales = std::pair{QString::fromLatin1(c.login), QString::fromLatin1(c.password)};
        sink.messages.clear();
        restaura();
        // value(0) gives an empty string for an empty list, so a missing row shows up as a failed
        // comparison and not as an access out of range.
        EXPECT_EQ(clientes().value(0), c.restaura ? QStringLiteral("ORIGINAL") : QStringLiteral("CAMBIADO"))
            << c.porque;
        // The counter is not reset between cases: it stays 0 through the refusals and becomes 1
        // with the last case.
        EXPECT_EQ(terminado, c.restaura ? 1 : 0) << c.porque;
    }

    // An empty value is what the dialog gives when the operator cancels it.
    credenciales.reset();
    terminado = 0;
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    sink.messages.clear();
    restaura();
    EXPECT_TRUE(sink.messages.isEmpty()) << "cancelling the authorisation shows nothing";
    EXPECT_EQ(clientes().value(0), QStringLiteral("CAMBIADO"));
}

TEST_P(RespaldoTest, eachCommandAsksForItsOptionAndTheAcceptance)
{
    // The chosen option, the state of the acceptance box, the button pressed and the message
    // expected. Each case gets one thing wrong: the first presses restore under the backup option,
    // the second leaves the box unticked, the third presses backup under the restore option.
    struct Caso {
        bool opcionRestaurar;
        bool acepto;
        bool botonRestaurar;
        const char *mensaje;
    };
    const Caso casos[] = {
        {false, true, true, "Seleccione la Opcion Restaurar Base de Datos"},
        {true, false, true, "Seleccione la opcion de < Acepto Restaurar > para restaurar la Base de Datos"},
        {true, true, false, "Seleccione la Opcion Respaldar Base de Datos"},
    };
    // This file is never created. The commands have to stop at their message before anything would
    // open it.
    aRestaurar = carpeta.filePath(QStringLiteral("no-importa.bak"));
    for (const auto &c : casos) {
        sink.messages.clear();
        (c.opcionRestaurar ? forma->OptRestaurar : forma->OptRespaldo)->click();
        // setChecked also works on a disabled box, which is how the first case has the acceptance
        // ticked while the backup option is chosen.
        forma->ChkAcepto->setChecked(c.acepto);
        (c.botonRestaurar ? forma->CmdRestaurar : forma->CmdRespaldar)->click();
        ASSERT_EQ(sink.messages.size(), 1) << c.mensaje;
        EXPECT_EQ(sink.messages.first().text, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(sink.messages.first().title, QStringLiteral("VARNEL"));
    }
    // No case got as far as asking for a destination or completing a restore.
    EXPECT_TRUE(propuestos.isEmpty());
    EXPECT_EQ(terminado, 0);

    // The warning is enabled with the restore option only.
    forma->OptRespaldo->click();
    EXPECT_FALSE(forma->ChkAcepto->isEnabled());
    forma->OptRestaurar->click();
    EXPECT_TRUE(forma->ChkAcepto->isEnabled());
    EXPECT_TRUE(forma->ChkAcepto1->isChecked());
}

TEST_P(RespaldoTest, aboutBoxRestoresAfterThreeConfirmations)
{
    respalda();
    const QString copia = destino + QStringLiteral(".bak");
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    // Built without a restore action, so its button starts disabled; setRestauracion supplies the
    // action and enables it.
    shell::ui::frmAbout acerca(*ctx, {});
    EXPECT_FALSE(acerca.cmdRestaurar->isEnabled());
    int fin = 0;
    maintenance::ui::DialogosRestauracion d;
    // The same kind of dialog functions as the form uses, given here straight to
    // RestauraConAutorizacion, so both ways into a restore share the authorisation and the choice
    // of file.
    d.pideAdministrador = [this](QWidget *) { return credenciales; };
    d.eligeRespaldo = [&copia](QWidget *) { return copia; };
    // The first function carries out the restore and the second runs once it has completed, which
    // fin counts.
    acerca.setRestauracion(
        [&](QWidget *w) { return maintenance::ui::RestauraConAutorizacion(*ctx, d, w, respaldos); },
        [&fin] { ++fin; });
    ASSERT_TRUE(acerca.cmdRestaurar->isEnabled());

    struct Caso {
        QList<Answer> respuestas;
        bool restaura;
    };
    // Answers are used in the order the messages appear. A "no" to the first question ends it
    // there, and a "no" to the third still stops it after a yes and an ok; it takes Yes, Ok, Yes
    // to restore. That case is last because neither fin nor the client's name is reset.
    const Caso casos[] = {
        {{Answer::No}, false},
        {{Answer::Yes, Answer::Ok, Answer::No}, false},
        {{Answer::Yes, Answer::Ok, Answer::Yes}, true},
    };
    for (const auto &c : casos) {
        sink.messages.clear();
        sink.answers = c.respuestas;
        acerca.cmdRestaurar->click();
        EXPECT_EQ(clientes().value(0), c.restaura ? QStringLiteral("ORIGINAL") : QStringLiteral("CAMBIADO"));
        EXPECT_EQ(fin, c.restaura ? 1 : 0);
    }
    // The closing text here is shorter than the form's, which also asks the operator to open the
    // program again and look over the data.
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("Restauracion completa, la aplicación se cerrará"));
}
