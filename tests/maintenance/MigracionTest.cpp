/*
 * Tests the copy of issuer, branches, customers and articles from an earlier database into the
 * current one, both through CopiarACFDi and through the form that calls on it. SetUp builds a
 * SQLite source, reads its four tables into fuente and leaves the destination with a single issuer
 * row; llenaDestino adds rows that collide with the source. The questions a copy asks are answered
 * from sink.answers, so the answers have to be queued before the copy starts. Results are read
 * back through filas, which writes rows as text that is the same on either engine.
 */
#include "maintenance/Migracion.h"
#include "maintenance/ui/FrmMigrarDatos.h"
#include "setup/ContextoSetup.h"
#include "shell/ui/MarcoConexion.h"
#include "support/OperadorPrueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace {

using platform::Answer;
using pruebasetup::FormSetup;

// A database of this program on SQLite, as the source of a migration.
std::unique_ptr<platform::db::Db> creaOrigen(const QString &ruta, const QString &hash)
{
    platform::db::ConnSettings c;
    c.path = ruta;
    auto db = platform::db::Db::open(c);
    EXPECT_TRUE(db.ok());
    // ASSERT cannot be used in a function that returns a value, so a failed open is recorded by
    // the EXPECT and returned as null, and the ASSERT in SetUp stops the test.
    if (!db)
        return nullptr;
    EXPECT_TRUE(schema::CreaBaseDatos(**db, hash).ok());
    // A sink of its own keeps any message of the schema update out of the fixture's sink, whose
    // contents the tests check.
    platform::RecordingSink pasos;
    schema::Entorno e{**db, pasos, [hash] { return hash; }};
    schema::actualizaEsquema(e);
    return std::move(*db);
}

void llenaOrigen(platform::db::Db &db)
{
    // ASSERT returns only from the lambda, so after a failed statement the next ones still run;
    // the failure is recorded all the same.
    const auto ejecuta = [&db](const char *sql, const QVariantList &p = {}) {
        auto r = db.exec(QString::fromUtf8(sql), p);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString() << " " << sql;
    };
    ejecuta("DELETE FROM VARSIS");
    // The NULLs are there to see what the copy makes of them: in the destination TELEFONO2 ends up
    // empty, LIMITEDIA 0 and PAGARE 1, while the plain 0 in SERVICIO stays 0.
    ejecuta(
        "INSERT INTO VARSIS (EMPRESA, CONTRIBUYENTE, RFC, DIRECCION, COLONIA, TELEFONO2, LIMITEDIA, "
        "PINTERES, "
        "SERVICIO, PAGARE, CUANDO, PASSWORDCORREO, QUIEN) VALUES ('VIEJA', 'EMISOR VIEJO', 'AAA010101AAA', "
        "'CALLE VIEJA 1', 'CENTRO', NULL, NULL, 2.5, 0, NULL, '2019-03-05 16:07:09', 'secreto', 'ANTES')");
    ejecuta("DELETE FROM SUCURSALES");
    // Same address and key as the destination's branch; a new one; one with missing series and rates.
    ejecuta("INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION, DIRECCION, SERIEFACTURA, IVA, RETIVA, RETISR, "
            "REGIMEN) "
            "VALUES ('1', 'MATRIZ ORIGEN', 'AV. UNO 100', 'F', 16, 0, 0, '601')");
    ejecuta("INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION, DIRECCION, SERIEFACTURA, IVA, RETIVA, RETISR) "
            "VALUES ('2', 'NUEVA', 'AV. DOS 200', NULL, NULL, NULL, NULL)");
    ejecuta("DELETE FROM CLIENTES");
    // llenaDestino gives this RFC to NOMBRE VIEJO with PLAZO 15, so a merge must turn that row
    // into NOMBRE NUEVO SA with 30 instead of adding a customer.
    ejecuta("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC, CP, PLAZO) VALUES ('NOMBRE NUEVO SA', 'EKU9003173C9', "
            "'01000', 30)");
    ejecuta("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC, CP, PLAZO) VALUES ('HOMONIMO', 'XYZ010101AB1', NULL, "
            "NULL)");
    ejecuta("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC) VALUES ('PUBLICO B', 'XAXX010101000')");
    ejecuta("DELETE FROM ARTICULOS");
    // Meets the destination's X9, "renta local", only when letter case is ignored.
    ejecuta("INSERT INTO ARTICULOS (ARTICULO, DESCRIPCION, UNIDAD, PRECIO) VALUES ('A1', 'RENTA LOCAL', "
            "'SERV', 1500.5)");
    ejecuta("INSERT INTO ARTICULOS (ARTICULO, DESCRIPCION, UNIDAD, PRECIO) VALUES ('A2', 'MANTENIMIENTO', "
            "NULL, NULL)");
}

class MigracionTest : public FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be looked at here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // SQLite creates a missing file but not a missing folder.
        QDir().mkpath(carpeta.filePath(QStringLiteral("anteriores")));
        origen = creaOrigen(carpeta.filePath(QStringLiteral("anteriores/ZUVORIZM.db")), hashAdministrador());
        ASSERT_TRUE(origen);
        llenaOrigen(*origen);
        // The conditional below picks the field of fuente, with articulos as its last branch: a
        // fifth table added to this list without a branch of its own would overwrite the articles.
        for (auto t : {maintenance::TablaMigracion::Contribuyente, maintenance::TablaMigracion::Sucursales,
                       maintenance::TablaMigracion::Clientes, maintenance::TablaMigracion::Articulos}) {
            auto filas = maintenance::LeeTablaMigracion(*origen, t);
            ASSERT_TRUE(filas.ok()) << filas.error().text().toStdString();
            (t == maintenance::TablaMigracion::Contribuyente ? fuente.contribuyente
             : t == maintenance::TablaMigracion::Sucursales  ? fuente.sucursales
             : t == maintenance::TablaMigracion::Clientes    ? fuente.clientes
                                                             : fuente.articulos) = *filas;
        }
        // The one issuer row carries a USUARIOPAC that the source does not have, so a copy that
        // replaced the whole row, and not just address and settings, would show.
        ejecuta(QStringLiteral("DELETE FROM VARSIS"));
        ejecuta(
            QStringLiteral("INSERT INTO VARSIS (EMPRESA, CONTRIBUYENTE, RFC, DIRECCION, USUARIOPAC) VALUES "
                           "('ACTUAL', 'EMISOR ACTUAL', 'EKU9003173C9', ?, 'cuenta-pac')"),
            {direccionActual});
        ejecuta(QStringLiteral("DELETE FROM SUCURSALES"));
        ejecuta(QStringLiteral("DELETE FROM CLIENTES"));
        ejecuta(QStringLiteral("DELETE FROM ARTICULOS"));
    }
    void TearDown() override
    {
        // The source is closed before the base teardown because its file lies in the fixture's
        // folder.
        origen.reset();
        FormSetup::TearDown();
    }

    // Adds rows that meet the source's in different ways: branch 1 by key and address, branch 9 by
    // address alone, one customer by RFC, another by name alone, and the article by description. A
    // test that does not call this copies into empty tables.
    void llenaDestino()
    {
        ejecuta(QStringLiteral(
            "INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION, DIRECCION, SERIEFACTURA, IVA) VALUES "
            "('1', 'MATRIZ', 'AV. UNO 100', 'A', 16)"));
        ejecuta(QStringLiteral(
            "INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION, DIRECCION, SERIEFACTURA, IVA) VALUES "
            "('9', 'OTRA CLAVE', 'AV. UNO 100', 'Z', 16)"));
        ejecuta(QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC, PLAZO) VALUES ('NOMBRE VIEJO', "
                               "'EKU9003173C9', 15)"));
        ejecuta(
            QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC) VALUES ('HOMONIMO', 'OTR010101AB1')"));
        ejecuta(QStringLiteral(
            "INSERT INTO CLIENTES (CONTRIBUYENTE, RFC) VALUES ('PUBLICO A', 'XAXX010101000')"));
        ejecuta(QStringLiteral(
            "INSERT INTO ARTICULOS (ARTICULO, DESCRIPCION, UNIDAD, PRECIO) VALUES ('X9', 'renta "
            "local', 'PZA', 10)"));
    }

    // Returns one string per row, its cells joined by a bar. A NULL is written as <null> and not
    // as an empty cell, which lets a test tell a customer the copy never touched (PLAZO <null>)
    // from one copied with a NULL (PLAZO 0). A failed query is recorded and gives an empty list.
    QStringList filas(const QString &sql)
    {
        QStringList out;
        auto r = db().query(sql);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        if (r)
            for (const auto &f : *r) {
                QStringList celdas;
                for (int i = 0; i < f.count(); ++i) {
                    const QVariant v = f.value(i);
                    // Only these types go through numericText; an amount that the driver hands
                    // over in another type takes toString and is evened out by the pattern below.
                    const bool numero = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                                        v.typeId() == QMetaType::Double;
                    QString t = v.isNull() ? QStringLiteral("<null>")
                                           : (numero ? platform::db::numericText(v) : v.toString());
                    // 1500.5000 (PostgreSQL's numeric) and 1500.5 (SQLite) are one amount.
                    static const QRegularExpression decimal(QStringLiteral("^-?\\d+\\.\\d+$"));
                    // Only digits on both sides of a dot are trimmed: 16.00 loses its zeros and
                    // then the dot and becomes 16, while the postal code 01000 and a whole 100
                    // have no dot and keep theirs.
                    if (decimal.match(t).hasMatch()) {
                        while (t.endsWith(QLatin1Char('0')))
                            t.chop(1);
                        if (t.endsWith(QLatin1Char('.')))
                            t.chop(1);
                    }
                    celdas << t;
                }
                out << celdas.join(QLatin1Char('|'));
            }
        return out;
    }

    // Copies from the rows already in fuente and collects the progress lines of this run alone. It
    // does not touch sink, so the caller queues the answers and clears old messages.
    maintenance::ResultadoCopia copia(maintenance::OpcionesCopia o)
    {
        lineas.clear();
        return maintenance::CopiarACFDi(ctx->db(), ctx->UsuarioActual, fuente, o, sink,
                                        [this](const QString &l) { lineas << l; });
    }

    // The issuer's address before any copy. Reading it back tells whether the issuer section was
    // applied, since the source has CALLE VIEJA 1.
    const QString direccionActual = QStringLiteral("CALLE ACTUAL 5");
    std::unique_ptr<platform::db::Db> origen;
    maintenance::FuenteMigracion fuente;
    QStringList lineas;
};
TELORINA_DB_TEST_SUITE(MigracionTest);

// Options with the four kinds ticked. The name stands for the source database and decides how
// branches merge: in the cases below ZUVORIZM and CBBELECM update by address and key and insert
// what is new, while OTRA updates every branch at the address and inserts nothing.
maintenance::OpcionesCopia todo(const char *nombre)
{
    maintenance::OpcionesCopia o;
    o.contribuyente = o.sucursales = o.clientes = o.articulos = true;
    o.nombreBD = QString::fromLatin1(nombre);
    return o;
}

} // namespace

TEST_P(MigracionTest, intoAnEmptyDestinationEveryRowIsInsertedWithEmptyValuesForNulls)
{
    sink.answers = {Answer::Yes}; // the issuer question (the destination has an address)
    const auto r = copia(todo("CUALQUIERA"));
    ASSERT_FALSE(r.error) << r.error->text().toStdString();
    EXPECT_TRUE(r.avisoCopiados);
    // Branch 2 has NULL in the series and the rates and no REGIMEN at all, and arrives with empty
    // text for the first and last and 0 for the rates.
    EXPECT_EQ(filas(QStringLiteral(
                  "SELECT SUCURSAL, DESCRIPCION, SERIEFACTURA, IVA, RETIVA, REGIMEN FROM SUCURSALES "
                  "ORDER BY SUCURSAL")),
              (QStringList{QStringLiteral("1|MATRIZ ORIGEN|F|16|0|601"), QStringLiteral("2|NUEVA||0|0|")}))
        << "a missing series is empty, never the text NULL";
    EXPECT_EQ(
        filas(QStringLiteral("SELECT CONTRIBUYENTE, RFC, CP, PLAZO FROM CLIENTES ORDER BY CONTRIBUYENTE")),
        (QStringList{QStringLiteral("HOMONIMO|XYZ010101AB1||0"),
                     QStringLiteral("NOMBRE NUEVO SA|EKU9003173C9|01000|30"),
                     QStringLiteral("PUBLICO B|XAXX010101000||0")}));
    EXPECT_EQ(filas(QStringLiteral("SELECT ARTICULO, UNIDAD, PRECIO FROM ARTICULOS ORDER BY ARTICULO")),
              (QStringList{QStringLiteral("A1|SERV|1500.5"), QStringLiteral("A2||0")}));
    // The issuer: address and settings from the source, identity and PAC account kept.
    EXPECT_EQ(filas(QStringLiteral(
                  "SELECT EMPRESA, CONTRIBUYENTE, RFC, USUARIOPAC, DIRECCION, TELEFONO2, LIMITEDIA, "
                  "PINTERES, SERVICIO, PAGARE, QUIEN FROM VARSIS")),
              QStringList{QStringLiteral(
                  "ACTUAL|EMISOR ACTUAL|EKU9003173C9|cuenta-pac|CALLE VIEJA 1||0|2.5|0|1|ANTES")});
    // Read as a date and time and not through filas, so that a moment is compared and not the way
    // an engine writes it.
    auto cuando = db().query(QStringLiteral("SELECT CUANDO FROM VARSIS"));
    ASSERT_TRUE(cuando.ok());
    EXPECT_EQ(cuando->first().dateTime(QStringLiteral("CUANDO")),
              QDateTime(QDate(2019, 3, 5), QTime(16, 7, 9)));
    EXPECT_TRUE(lineas.contains(QStringLiteral("Copiando Datos de Contribuyente...")));
    EXPECT_TRUE(lineas.contains(QStringLiteral("Copiando Datos de Sucursales...")));
}

TEST_P(MigracionTest, intoANonEmptyDestinationEachModeMergesByItsKey)
{
    // One run of the copy: the source name that picks the mode, the answers, and the branches
    // expected afterwards as key, description, address and series.
    struct Caso {
        const char *nombreBD;
        QList<Answer> respuestas; // issuer, then branches
        QStringList sucursales;
        const char *porque;
    };
    const Caso casos[] = {
        {"ZUVORIZM",
         {Answer::No, Answer::Yes},
         {QStringLiteral("1|MATRIZ ORIGEN|AV. UNO 100|F"), QStringLiteral("2|NUEVA|AV. DOS 200|"),
          QStringLiteral("9|OTRA CLAVE|AV. UNO 100|Z")},
         "merge: the branch of the same address and key is updated, a new one inserted, another key at the "
         "address untouched"},
        {"CBBELECM",
         {Answer::No, Answer::No},
         {QStringLiteral("1|MATRIZ|AV. UNO 100|A"), QStringLiteral("2|NUEVA|AV. DOS 200|"),
          QStringLiteral("9|OTRA CLAVE|AV. UNO 100|Z")},
         "merge, the update declined"},
        {"OTRA",
         {Answer::No, Answer::Yes},
         {QStringLiteral("1|MATRIZ ORIGEN|AV. UNO 100|F"), QStringLiteral("9|MATRIZ ORIGEN|AV. UNO 100|F")},
         "update all: every branch at the address takes the values and keeps its own key; nothing inserted"},
        {"OTRA",
         {Answer::No, Answer::No},
         {QStringLiteral("1|MATRIZ|AV. UNO 100|A"), QStringLiteral("9|OTRA CLAVE|AV. UNO 100|Z")},
         "update all declined"},
    };
    for (const auto &c : casos) {
        // Each case starts from the same three tables. VARSIS needs no reset, because every case
        // answers No to the issuer question first and its row stays as SetUp left it.
        ejecuta(QStringLiteral("DELETE FROM SUCURSALES"));
        ejecuta(QStringLiteral("DELETE FROM CLIENTES"));
        ejecuta(QStringLiteral("DELETE FROM ARTICULOS"));
        llenaDestino();
        sink.messages.clear();
        sink.answers = c.respuestas;
        const auto r = copia(todo(c.nombreBD));
        ASSERT_FALSE(r.error) << c.porque << ": " << r.error->text().toStdString();
        EXPECT_EQ(filas(QStringLiteral(
                      "SELECT SUCURSAL, DESCRIPCION, DIRECCION, SERIEFACTURA FROM SUCURSALES ORDER "
                      "BY SUCURSAL")),
                  c.sucursales)
            << c.porque;
        EXPECT_EQ(filas(QStringLiteral("SELECT DIRECCION FROM VARSIS")), QStringList{direccionActual})
            << "the issuer question answered No";

        // Customers merge by RFC: the same RFC under another name is the same customer; a namesake
        // with another RFC is another customer; the generic RFC merges only with the same name.
        EXPECT_EQ(filas(QStringLiteral(
                      "SELECT CONTRIBUYENTE, RFC, PLAZO FROM CLIENTES ORDER BY CONTRIBUYENTE, RFC")),
                  (QStringList{QStringLiteral("HOMONIMO|OTR010101AB1|<null>"),
                               QStringLiteral("HOMONIMO|XYZ010101AB1|0"),
                               QStringLiteral("NOMBRE NUEVO SA|EKU9003173C9|30"),
                               QStringLiteral("PUBLICO A|XAXX010101000|<null>"),
                               QStringLiteral("PUBLICO B|XAXX010101000|0")}))
            << c.porque;
        // Articles merge by description, letter case aside.
        EXPECT_EQ(
            filas(QStringLiteral("SELECT ARTICULO, DESCRIPCION, PRECIO FROM ARTICULOS ORDER BY ARTICULO")),
            (QStringList{QStringLiteral("A1|RENTA LOCAL|1500.5"), QStringLiteral("A2|MANTENIMIENTO|0")}))
            << c.porque;
        // The line gives the name from the source, although the row that was found by RFC was
        // called NOMBRE VIEJO until now.
        EXPECT_TRUE(
            lineas.contains(QStringLiteral("Este Cliente NOMBRE NUEVO SA Ya existe, se actualiza...")));
        // The updated article also takes the source's key, so X9 comes out as A1; a branch updated
        // under another key, such as 9, keeps its own.
        EXPECT_TRUE(lineas.contains(QStringLiteral("Este Articulo RENTA LOCAL Ya existe, se actualiza...")));
    }
}

TEST_P(MigracionTest, aFailureLeavesTheDestinationAsItWasAndIsReported)
{
    llenaDestino();
    // Taken before the table is dropped, to compare with what is left after the failed copy.
    const QString antes =
        filas(QStringLiteral("SELECT CONTRIBUYENTE, RFC FROM CLIENTES ORDER BY CONTRIBUYENTE, RFC"))
            .join(QLatin1Char(';'));
    const QStringList sucursales =
        filas(QStringLiteral("SELECT SUCURSAL, DESCRIPCION FROM SUCURSALES ORDER BY SUCURSAL"));
    // The last section fails: its table is gone.
    ejecuta(QStringLiteral("DROP TABLE ARTICULOS"));
    // Both questions get a Yes so that issuer and branches have changes to undo by the time the
    // articles fail; with a No, unchanged rows would prove nothing.
    sink.answers = {Answer::Yes, Answer::Yes};
    const auto r = copia(todo("ZUVORIZM"));
    ASSERT_TRUE(r.error);
    EXPECT_FALSE(r.avisoCopiados) << "nothing was kept, so nothing is reported as copied";
    EXPECT_EQ(filas(QStringLiteral("SELECT CONTRIBUYENTE, RFC FROM CLIENTES ORDER BY CONTRIBUYENTE, RFC"))
                  .join(QLatin1Char(';')),
              antes);
    EXPECT_EQ(filas(QStringLiteral("SELECT SUCURSAL, DESCRIPCION FROM SUCURSALES ORDER BY SUCURSAL")),
              sucursales);
    EXPECT_EQ(filas(QStringLiteral("SELECT DIRECCION FROM VARSIS")), QStringList{direccionActual});
    ASSERT_FALSE(lineas.isEmpty());
    EXPECT_TRUE(lineas.last().startsWith(QStringLiteral("ModMigrarDatos-CopiarACFDi-Error: ")));
    // Only the frame of the line is checked, since the error text inside it depends on the engine.
    EXPECT_TRUE(lineas.last().contains(QStringLiteral("\r\nDescripción")));
}

TEST_P(MigracionTest, theFormLoadsTheSourceAndCopiesOnlyTheTickedKinds)
{
    maintenance::ui::FrmMigrarDatos forma(*ctx);
    // The form opens the same file that origen still holds open, on a connection of its own.
    forma.FrameOrigen->setMotor(platform::db::Engine::SQLite);
    forma.FrameOrigen->txtArchivo->setText(carpeta.filePath(QStringLiteral("anteriores/ZUVORIZM.db")));
    forma.CmdConectarVarnel->click();
    // A SQLite file is a single database, so the list offers exactly one.
    ASSERT_EQ(forma.CmbBDVarnel->count(), 1) << forma.List1->count();
    EXPECT_EQ(forma.List1->item(forma.List1->count() - 1)->text(), QStringLiteral("Coneccion a BD Exitosa"));

    sink.messages.clear();
    forma.CmdCopiarCFDaCFDi->click();
    EXPECT_TRUE(sink.messages.isEmpty()) << "no database picked: nothing happens";

    forma.CmbBDVarnel->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, so the test calls the handler itself
    // once the index is set.
    forma.CmbBDVarnel_Click();
    EXPECT_EQ(forma.MSFGClientesCFD->rowCount(), 3);
    EXPECT_EQ(forma.LblTotalRegistrosClientes->text(), QStringLiteral("3 Registros"));
    EXPECT_EQ(forma.LblTotalRegistrosSucursales->text(), QStringLiteral("2 Registros"));
    EXPECT_EQ(forma.LblRfcOrigen->text(), QStringLiteral("AAA010101AAA"));
    // The column is looked up by name, so the check still lands on the password if the order of
    // the columns changes.
    const int password = int(maintenance::columnasMigracion(maintenance::TablaMigracion::Contribuyente)
                                 .indexOf(QStringLiteral("PASSWORDCORREO")));
    EXPECT_EQ(forma.MSFGContribuyenteCFD->item(0, password)->text(), QStringLiteral("********"))
        << "a password is never shown";

    // Customers and articles are ticked when the form opens; the issuer and branches are not.
    sink.answers = {Answer::Yes};
    forma.CmdCopiarCFDaCFDi->click();
    EXPECT_EQ(sink.messages.last().text,
              QStringLiteral("Se copiaron los registros por favor revise sus datos"));
    // SetUp left these tables empty, so the counts are exactly what this press copied: the
    // source's three customers and two articles, and none of its two branches.
    EXPECT_EQ(cuenta(QStringLiteral("CLIENTES")), 3);
    EXPECT_EQ(cuenta(QStringLiteral("ARTICULOS")), 2);
    EXPECT_EQ(cuenta(QStringLiteral("SUCURSALES")), 0);
    EXPECT_EQ(forma.CmbBDVarnel->count(), 0) << "a copy that wrote disconnects";
    EXPECT_EQ(forma.List1->count(), 0);
}

// The copy rewrites the issuer, branches, customers and articles: an administrator demoted,
// deactivated or removed at another workstation after the form opened copies nothing, and is told
// why; kept as he was, the same press copies.
TEST_P(MigracionTest, anAdministratorChangedElsewhereAfterTheFormOpenedCopiesNothing)
{
    const QString jefe = QStringLiteral("JEFE");
    // Each case brings the SQL that changes the administrator and the message expected for it; an
    // empty SQL is the control case, where he stays as he was.
    for (const auto &c : testsupport::cambiosAdministrador(jefe)) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(testsupport::administradorPrueba(db(), jefe));
        ctx->UsuarioActual = jefe;
        // The form has to be built, connected and loaded before the change is made: what is tested
        // is that the press itself looks at the administrator again.
        maintenance::ui::FrmMigrarDatos forma(*ctx);
        forma.FrameOrigen->setMotor(platform::db::Engine::SQLite);
        forma.FrameOrigen->txtArchivo->setText(carpeta.filePath(QStringLiteral("anteriores/ZUVORIZM.db")));
        forma.CmdConectarVarnel->click();
        ASSERT_EQ(forma.CmbBDVarnel->count(), 1);
        forma.CmbBDVarnel->setCurrentIndex(0);
        forma.CmbBDVarnel_Click();
        // The issuer is not ticked by default. Without this the address would stay the same even
        // in a copy that went through, and the last check of the loop would prove nothing.
        forma.ChkContribuyente->setChecked(true);

        if (!c.sql.isEmpty()) {
            // Another workstation's administrator, on a connection of its own.
            auto otra = scratch().reopen();
            ASSERT_TRUE(otra);
            ASSERT_TRUE(otra->exec(c.sql).ok());
        }
        sink.messages.clear();
        // A Yes is waiting, so a declined question cannot be the reason why nothing was copied.
        sink.answers = {Answer::Yes};
        forma.CmdCopiarCFDaCFDi->click();
        ASSERT_FALSE(sink.messages.isEmpty());
        if (c.sql.isEmpty()) {
            EXPECT_EQ(sink.messages.last().text,
                      QStringLiteral("Se copiaron los registros por favor revise sus datos"));
            // These rows stay, as the loop does not empty the tables between cases. The cases that
            // expect 0 customers therefore have to come before this one in the list.
            EXPECT_EQ(cuenta(QStringLiteral("CLIENTES")), 3);
            continue;
        }
        EXPECT_EQ(sink.messages.last().text, c.mensaje);
        EXPECT_EQ(cuenta(QStringLiteral("CLIENTES")), 0);
        EXPECT_EQ(cuenta(QStringLiteral("ARTICULOS")), 0);
        EXPECT_EQ(filas(QStringLiteral("SELECT DIRECCION FROM VARSIS")), QStringList{direccionActual});
    }
}

TEST_P(MigracionTest, aDatabaseOnAPostgreSqlServerIsASourceToo)
{
    if (GetParam() != testsupport::Engine::PostgreSQL)
        GTEST_SKIP() << "the source is a database of a PostgreSQL server";
    auto servidor = testsupport::postgresSettings();
    ASSERT_TRUE(servidor);
    // Schemas belong to a single database in PostgreSQL, so one named in the test settings would
    // not exist in the database created here.
    servidor->schema.clear();
    // The process number keeps runs that share the server from using the same database.
    const QString nombre = QStringLiteral("anterior_%1").arg(QCoreApplication::applicationPid());
    // PostgreSQL refuses to create or drop a database inside a transaction block, so these
    // statements must run outside one. The name goes into the text because an identifier cannot be
    // a bound parameter.
    ejecuta(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nombre));
    ejecuta(QStringLiteral("CREATE DATABASE %1").arg(nombre));
    {
        // The name is set on a copy, since servidor is used again below to connect the form to the
        // server as a whole. The block closes this connection before the form opens its own.
        auto c = *servidor;
        c.database = nombre;
        auto anterior = platform::db::Db::open(c);
        ASSERT_TRUE(anterior.ok()) << anterior.error().text().toStdString();
        ASSERT_TRUE(schema::CreaBaseDatos(**anterior, hashAdministrador()).ok());
        platform::RecordingSink pasos;
        const QString hash = hashAdministrador();
        schema::Entorno e{**anterior, pasos, [hash] { return hash; }};
        schema::actualizaEsquema(e);
        llenaOrigen(**anterior);
    }
    {
        maintenance::ui::FrmMigrarDatos forma(*ctx);
        forma.FrameOrigen->setConexion(*servidor);
        forma.CmdConectarVarnel->click();
        // Looked up by name, because the server may hold other databases and their number is not
        // known.
        const int i = forma.CmbBDVarnel->findText(nombre);
        ASSERT_GE(i, 0) << forma.List1->item(forma.List1->count() - 1)->text().toStdString();
        // The server's own maintenance database must not be offered as a source.
        EXPECT_EQ(forma.CmbBDVarnel->findText(QStringLiteral("postgres")), -1);
        forma.CmbBDVarnel->setCurrentIndex(i);
        forma.CmbBDVarnel_Click();
        EXPECT_EQ(forma.LblTotalRegistrosClientes->text(), QStringLiteral("3 Registros"));
        EXPECT_EQ(forma.LblRfcOrigen->text(), QStringLiteral("AAA010101AAA"));
        sink.answers = {Answer::Yes};
        forma.CmdCopiarCFDaCFDi->click();
        EXPECT_EQ(cuenta(QStringLiteral("CLIENTES")), 3);
    }
    // The form went out of scope with the block above, and FORCE ends any session that still holds
    // the database, which would otherwise make the drop fail.
    ejecuta(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(nombre));
}
