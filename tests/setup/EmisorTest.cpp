/*
 * Covers the rules and the storage of the issuer and its branch. The first tests need no database:
 * they feed tables of cases to the key filters, the RFC and mail checks, the mail presets, the
 * permission rule and the comparison of series, then check the scrambled address settings and the
 * copying of a picture. The EmisorDbTest cases write through guardaEmisor and read back either
 * with plain SQL or with the reading functions, so that what is stored and what is loaded are
 * checked apart. Their fixture shares one sample issuer, one sample branch, a session and a secret
 * store, and the update cases first save in add mode to have rows to change.
 */
#include "setup/Emisor.h"

#include "BaseSetup.h"
#include "platform/settings/Settings.h"
#include "shell/EncriptaTexto.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

using pruebasetup::permisos;
using setup::Emisor;
using setup::leeEmisor;
using setup::SerieSucursal;
using shell::Permiso;

namespace {

// A filter takes a character code and returns it unchanged to accept the key, or 0 to drop it. The
// sets are exact: SoloLetras lets 'Á' through but drops 'á', and SoloLetrasSinEspacio drops both.
TEST(FiltrosEmisor, keepOnlyTheirSetComparedExactly)
{
    struct Caso {
        int (*filtro)(int);
        const char *nombre;
        const char *pasan;
        const char *caen;
    };
    const Caso casos[] = {
        {setup::SoloNumerosCalculos, "SoloNumerosCalculos", "0189.", "a-, "},
        {setup::SoloLetrasSinEspacio, "SoloLetrasSinEspacio", "AZÑ", "a1 -ñÁ"},
        {setup::SoloLetras, "SoloLetras", "AÑÁÉÍÓÚÜ/-+*. ", "a1#,á"},
        {setup::SoloNumerosLetras, "SoloNumerosLetras", "0AÑÁÉÍÓÚÜ/-+*. ", "a#,ñá'|"},
    };
    for (const auto &c : casos) {
        // The literals are decoded from UTF-8 first, so that 'Ñ' is tested as one character and
        // not as two bytes.
        for (const QChar ch : QString::fromUtf8(c.pasan))
            EXPECT_EQ(c.filtro(ch.unicode()), ch.unicode()) << c.nombre << " " << QString(ch).toStdString();
        for (const QChar ch : QString::fromUtf8(c.caen))
            EXPECT_EQ(c.filtro(ch.unicode()), 0) << c.nombre << " " << QString(ch).toStdString();
        // Enter (13) and Backspace (8) must pass each filter, or the box could not be confirmed or
        // corrected. Code 22 is dropped like any other character outside the set.
        EXPECT_EQ(c.filtro(13), 13) << c.nombre;
        EXPECT_EQ(c.filtro(8), 8) << c.nombre;
        EXPECT_EQ(c.filtro(22), 0) << c.nombre << ": Ctrl+V";
    }
}

// ConfiguraRFC answers true when the RFC is wrong, hence the field falla. A test that reads the
// result as "valid" would be inverted.
TEST(ConfiguraRFC, acceptsTheTwoShapesInUpperCaseWithÑ)
{
    struct Caso {
        const char *rfc;
        bool falla;
    };
    // The accepted shapes are three or four letters (Ñ and & included), six digits and three
    // closing characters. EKU9003173C9 is 3+6+3 and GODE561231GR8 is 4+6+3. GOD5561231GR8 has the
    // right length of 13 but a digit where the fourth letter belongs, and a trailing blank is not
    // forgiven.
    const Caso casos[] = {
        {"EKU9003173C9", false},  {"GODE561231GR8", false}, {"&&&010101AAA", false},  {"ÑAÑ010101AB1", false},
        {"MAÑO800101AB1", false}, {"EKU900317C9", true},    {"GODE561231GR81", true}, {"", true},
        {"eku9003173C9", true},   {"EKU90A3173C9", true},   {"EKU9003173C ", true},   {"GOD5561231GR8", true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(setup::ConfiguraRFC(QString::fromUtf8(c.rfc)), c.falla) << c.rfc;
}

TEST(ContieneCorreo, searchesTheSenderPatternAnywhere)
{
    struct Caso {
        const char *texto;
        bool pasa;
    };
    // The ending after the last dot needs more than one letter: 'empresa.c' fails while
    // 'empresa.com' and 'empresa.info' pass.
    const Caso casos[] = {
        {"ventas@empresa.com.mx", true},
        {"ventas.mx-1@mi-empresa.com", true},
        {"ventas@empresa.info", true},
        {"escriba a ventas@empresa.com por favor", true},
        {"ventasempresa.com", false},
        {"ventas@empresa", false},
        {"ventas@empresa.c", false},
        {"ventas@@empresa.com", false},
        // Searched, not anchored: "o@empresa.com" is found inside.
        {"ñoño@empresa.com", true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(setup::contieneCorreo(QString::fromUtf8(c.texto)), c.pasa) << c.texto;

    // A long address that does not match must not take the check exponential time.
    QElapsedTimer t;
    t.start();
    // Ninety letters with an ending that cannot match force the search to try many starting points
    // and lengths before it gives up. The limit of one second is generous for a sound pattern and
    // far out of reach for one that backtracks exponentially.
    EXPECT_FALSE(setup::contieneCorreo(QString(90, QLatin1Char('a')) + QStringLiteral("@b!")));
    EXPECT_LT(t.elapsed(), 1000);
}

// Six presets are expected and six rows are listed, so a provider added to the list fails the size
// check until it gets its row here.
TEST(PresetsCorreo, fillServerPortAuthenticationAndSsl)
{
    ASSERT_EQ(setup::presetsCorreo().size(), 6);
    struct Caso {
        const char *proveedor;
        const char *puerto;
        bool autenticacion;
        bool ssl;
        // Tells only whether the preset brings a server name; the name itself is not compared.
        // "Otro" brings none, leaving it to be typed.
        bool servidor;
    };
    const Caso casos[] = {
        {"Otro", "25", false, false, false},          {"Windows Live Hotmail", "25", true, true, true},
        {"Gmail", "465", true, true, true},           {"Yahoo", "465", true, true, true},
        {"Prodigy Telmex", "587", true, false, true}, {"AOL", "587", true, false, true},
    };
    for (const auto &c : casos) {
        const auto *p = setup::presetCorreo(QString::fromUtf8(c.proveedor));
        // The lookup returns a null pointer for an unknown name, so the test must stop here before
        // p is dereferenced.
        ASSERT_NE(p, nullptr) << c.proveedor;
        EXPECT_EQ(p->puerto, QString::fromLatin1(c.puerto));
        EXPECT_EQ(p->autenticacion, c.autenticacion);
        EXPECT_EQ(p->ssl, c.ssl);
        EXPECT_EQ(!p->servidor.isEmpty(), c.servidor);
    }
    // Names are matched with their letter case, so "gmail" is not "Gmail".
    EXPECT_EQ(setup::presetCorreo(QStringLiteral("gmail")), nullptr);
}

// Neither half is enough alone: p_todo does not imply p_modificar_contribuyente, and the latter
// without p_todo is refused as well.
TEST(PuedeGuardarEmisor, needsAllPermissionsAndTheModifyFlag)
{
    EXPECT_FALSE(setup::puedeGuardarEmisor(permisos({Permiso::p_modificar_contribuyente})));
    EXPECT_FALSE(setup::puedeGuardarEmisor(permisos({Permiso::p_todo})));
    EXPECT_TRUE(setup::puedeGuardarEmisor(permisos({Permiso::p_todo, Permiso::p_modificar_contribuyente})));
}

// The mark in sinSerie chooses the set of comparisons. With no mark, or with Pago marked, the
// general set applies, and there a plain comparison treats "A" and "A " as different while the
// rows on the payment series treat them as equal. With another kind marked, the second set applies
// and leaves that kind out.
TEST(ComparaSeries, reportsTheFirstClashOfTheSetTheOptionsChoose)
{
    using S = SerieSucursal;
    struct Caso {
        setup::SeriesSucursal series; // factura, nota de crédito, nota de cargo, nota de descuento, pago
        // The kind of document marked as having no series, or nullopt when none is marked.
        std::optional<S> sinSerie;
        const char *texto; // nullptr: no clash
        const char *titulo;
    };
    const auto q = [](const char *t) { return QString::fromUtf8(t); };
    // As an example of the second set, series A, B, "", "", A with NotaCredito marked leaves
    // invoice "A" against payment "A", which is reported. With X, X and Factura marked, the
    // invoice takes no part, so the equal credit note goes unreported.
    const Caso casos[] = {
        {{q("A"), q("A"), q(""), q(""), q("")},
         std::nullopt,
         "La Serie Factura y Serie Nota de Credito deben ser Diferentes",
         "VARNEL Ingreso de Series Foliacion"},
        // Rows 1 to 6 compare as typed; 7 to 10 trimmed.
        {{q("A"), q("A "), q(""), q(""), q("")}, std::nullopt, nullptr, nullptr},
        {{q("A"), q(""), q(""), q(""), q("A ")},
         std::nullopt,
         "La Serie de Factura y Serie Pago deben ser Diferentes",
         "TELORIN Ingreso de Series Foliacion"},
        {{q("A"), q(""), q("B"), q("B"), q("")},
         std::nullopt,
         "La Serie de Nota de  Cargo y Nota Descuento deben ser Diferentes",
         "VARNEL Ingreso de Series Foliacion"},
        {{q("A"), q("N"), q(""), q(""), q("N")},
         S::Pago,
         "La Serie de Factura y Serie Pago deben ser Diferentes",
         "TELORIN Ingreso de Series Foliacion"},
        {{q("A"), q(""), q(""), q("D"), q("D")},
         std::nullopt,
         "La Serie Nota de Descuento y Serie Pago deben ser Diferentes",
         "TELORIN Ingreso de Series Foliacion"},
        // An empty payment series skips rows 7 to 10.
        {{q(" "), q(""), q(""), q(""), q(" ")}, S::Pago, nullptr, nullptr},
        // Set B: the marked kind takes no part, both must be filled.
        {{q(""), q("C"), q("C"), q(""), q("")},
         S::Factura,
         "La serie de Nota de Credito y Nota de Cargo No pueden ser iguales",
         "TELORINA"},
        {{q("X"), q("X"), q(""), q(""), q("")}, S::Factura, nullptr, nullptr},
        {{q("A"), q("B"), q(""), q(""), q("A")},
         S::NotaCredito,
         "La serie Pago y Serie Factura No pueden ser iguales",
         "TELORINA"},
        {{q("A"), q(""), q(""), q(""), q("A")},
         S::NotaCargo,
         "La serie Pago y Serie de Factura No pueden ser iguales",
         "TELORINA"},
        {{q("A"), q(""), q("P"), q(""), q("P")},
         S::NotaDescuento,
         "La serie Pago y Serie Nota Cargo No pueden ser iguales",
         "TELORINA"},
        {{q("A"), q(""), q(""), q(""), q("A ")}, S::NotaDescuento, nullptr, nullptr},
    };
    // Counts the rows from 1, because several rows share a text and the message alone would not
    // tell which one failed.
    int n = 0;
    for (const auto &c : casos) {
        ++n;
        const auto aviso = comparaSeries(c.series, c.sinSerie);
        // A row without text expects no notice. It must leave the loop here, since the checks
        // below dereference aviso.
        if (!c.texto) {
            EXPECT_FALSE(aviso.has_value()) << n << ": " << (aviso ? aviso->texto.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(aviso.has_value()) << n;
        EXPECT_EQ(aviso->texto, QString::fromUtf8(c.texto)) << n;
        EXPECT_EQ(aviso->titulo, QString::fromUtf8(c.titulo)) << n;
        // The icon follows the set: notices of the second set carry none, those of the general
        // set, Pago marked included, carry Information.
        EXPECT_EQ(aviso->icono,
                  c.sinSerie && *c.sinSerie != S::Pago ? platform::Icon::None : platform::Icon::Information)
            << n;
    }
}

// The address goes to the settings file, not the database. Running EncriptaTexto over the stored
// text with the same key gives the clear text back, so one function serves both for scrambling and
// for checking.
TEST(DomicilioEmisor, isKeptScrambledUnderItsEightKeys)
{
    QTemporaryDir dir;
    platform::settings::Settings settings(dir.filePath(QStringLiteral("s.ini")));
    Emisor e;
    e.direccion = QStringLiteral("AV. REFORMA 1");
    e.colonia = QStringLiteral("CENTRO");
    e.ciudad = QStringLiteral("MÉXICO");
    e.delegacion = QStringLiteral("CUAUHTÉMOC");
    e.estado = QStringLiteral("CDMX");
    e.pais = QStringLiteral("MEXICO");
    e.cp = QStringLiteral("06000");
    // An empty value is included on purpose: its key must still be written, so that an old value
    // under it cannot survive.
    e.remitente = QString();
    // Called without its namespace: the compiler finds it through the type of its argument e. The
    // same holds for comparaSeries and guardaEmisor.
    ASSERT_TRUE(guardaDomicilioEmisor(settings, e).ok());
    const std::pair<const char *, QString> claves[] = {
        {"sDireccion", e.direccion},
        {"sColonia", e.colonia},
        {"sCiudad", e.ciudad},
        {"sDelegacion", e.delegacion},
        {"sEstado", e.estado},
        {"sPais", e.pais},
        {"sCP", e.cp},
        {"sEmail", e.remitente},
    };
    for (const auto &[clave, claro] : claves) {
        const QString k = QString::fromLatin1(clave);
        ASSERT_TRUE(settings.contains(k)) << clave;
        const QString guardado = settings.value(k);
        // Being different from the clear text is required only of texts that have something to
        // hide.
        if (!claro.isEmpty()) {
            EXPECT_NE(guardado, claro) << clave;
        }
        EXPECT_EQ(shell::EncriptaTexto(guardado, shell::ClaveEncriptaTexto()).valueOr({}), claro) << clave;
    }
}

TEST(CopiaImagen, copiesIntoThePicturesFolderAndLeavesTheCopyItself)
{
    QTemporaryDir dir;
    const QString origen = dir.filePath(QStringLiteral("logo.png"));
    QFile f(origen);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PNG");
    // Closing flushes the bytes to the disk. Copying while they are still buffered could yield an
    // empty picture.
    f.close();
    // This folder is not created by the test, so copiaImagen has to make it together with the
    // pictures folder inside it.
    const QString programa = dir.filePath(QStringLiteral("programa"));
    ASSERT_TRUE(setup::copiaImagen(origen, programa).ok());
    const QString copia = QDir(setup::carpetaImagenes(programa)).filePath(QStringLiteral("logo.png"));
    QFile c(copia);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), QByteArray("PNG"));
    c.close();
    // Source and destination are now the same file. A copy that removed the destination first
    // would destroy the picture, so the contents are read again after this call.
    EXPECT_TRUE(setup::copiaImagen(copia, programa).ok()) << "a picture not chosen again is its own copy";
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), QByteArray("PNG"));
    EXPECT_FALSE(setup::copiaImagen(dir.filePath(QStringLiteral("falta.png")), programa).ok());
}

// Common ground for the database cases. The helpers hide the column lookups, and the defaults of
// guarda() let each case state only what differs from the sample issuer and branch.
class EmisorDbTest : public pruebasetup::BaseSetup {
protected:
    // Its user and workstation are what the audit columns QUIEN and DONDE must hold after a save.
    setup::SesionUsuario sesion{QStringLiteral("ADMIN"), QStringLiteral("EQUIPO"),
                                permisos({Permiso::p_todo})};

    // The sample values are picked to show how each is treated: apostrophes in the company,
    // subject and message, blanks around the tax name and the mail provider, and numbers given as
    // text. Changing one of them changes what several cases expect.
    static Emisor emisor()
    {
        Emisor e;
        e.empresa = QStringLiteral("LA TIENDA DE D'ANA");
        e.contribuyente = QStringLiteral("ESCUELA KEMPER URGATE");
        e.denominacion = QStringLiteral(" ESCUELA KEMPER URGATE ");
        e.direccion = QStringLiteral("AV. UNO 1");
        e.colonia = QStringLiteral("CENTRO");
        e.ciudad = QStringLiteral("MERIDA");
        e.delegacion = QStringLiteral("MERIDA");
        e.estado = QStringLiteral("YUCATAN");
        e.pais = QStringLiteral("MEXICO");
        e.cp = QStringLiteral("97000");
        e.telefono = QStringLiteral("0199912345");
        e.rfc = QStringLiteral("EKU9003173C9");
        e.passwordCorreo = QStringLiteral("correo-secreto");
        e.passwordPac = QStringLiteral("pac-secreto");
        e.asuntoCorreo = QStringLiteral("Envío del 'Comprobante'");
        e.mensajeCorreo = QStringLiteral("'");
        e.proveedorCorreo = QStringLiteral(" Gmail ");
        e.limiteDia = QStringLiteral("3");
        e.pinteres = QStringLiteral("2.5");
        e.desgloce = true;
        e.ssl = true;
        return e;
    }
    static setup::SucursalEmisor sucursal(std::optional<SerieSucursal> sinSerie = std::nullopt)
    {
        setup::SucursalEmisor s;
        // In order: invoice, credit note, debit note, discount note and payment. A quoted, an
        // empty and a blank series are mixed in because an update stores each of them differently.
        s.series = {QStringLiteral("A"), QStringLiteral("\"NC\""), QString(), QStringLiteral(" "), QString()};
        s.serieTraslado = QStringLiteral("T");
        s.iva = QStringLiteral("16");
        s.regimen = QStringLiteral("601");
        s.sinSerie = sinSerie;
        return s;
    }
    // Option 1 is add mode and option 2 is update mode. A failure is reported from here, but the
    // calling case keeps running.
    void guarda(int opcion, const Emisor &e = emisor(), const setup::SucursalEmisor &s = sucursal())
    {
        auto r = guardaEmisor(db(), opcion, e, s, sesion, secretos.get());
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }
    QVariant suc(const char *columna, const char *sucursal = "1")
    {
        // A column name cannot be bound as a parameter, so it is put into the text, and callers
        // pass only literals. The branch number is bound.
        return valor(
            QStringLiteral("SELECT %1 FROM SUCURSALES WHERE SUCURSAL = ?").arg(QString::fromLatin1(columna)),
            {QString::fromLatin1(sucursal)});
    }
    QVariant var(const char *columna)
    {
        // There is no WHERE, so the value is meaningful only while VARSIS holds a single row.
        return valor(QStringLiteral("SELECT %1 FROM VARSIS").arg(QString::fromLatin1(columna)));
    }
};

TEST_P(EmisorDbTest, addModeLeavesOneIssuerRowAndBranchOne)
{
    // An old issuer and two branches are there beforehand. Add mode has to replace them all, not
    // add to them, which the two counts of 1 below confirm.
    ejecuta(QStringLiteral("INSERT INTO VARSIS (EMPRESA) VALUES ('VIEJA')"));
    ejecuta(QStringLiteral("INSERT INTO SUCURSALES (SUCURSAL) VALUES ('1'), ('2')"));
    guarda(1);
    EXPECT_EQ(cuenta(QStringLiteral("VARSIS")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SUCURSALES")), 1);
    EXPECT_EQ(var("EMPRESA").toString(), QStringLiteral("LA TIENDA DE D'ANA"));
    EXPECT_EQ(suc("DESCRIPCION").toString(), QStringLiteral("LA TIENDA DE D'ANA"));
    // Telephones as typed in both tables.
    EXPECT_EQ(var("TELEFONO").toString(), QStringLiteral("0199912345"));
    EXPECT_EQ(suc("TELEFONO").toString(), QStringLiteral("0199912345"));
    // Apostrophes are taken out of the subject and the message: 'Comprobante' loses its quotes,
    // and the message, a lone apostrophe, ends up empty. The company name keeps its own.
    EXPECT_EQ(var("ASUNTOCORREO").toString(), QStringLiteral("Envío del Comprobante"));
    EXPECT_EQ(var("MENSAJECORREO").toString(), QString());
    EXPECT_EQ(var("PROVEEDORCORREO").toString(), QStringLiteral(" Gmail ")) << "trimmed only by an update";
    EXPECT_EQ(var("QUE").toString(), QStringLiteral("A"));
    EXPECT_EQ(var("QUIEN").toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(var("DONDE").toString(), QStringLiteral("EQUIPO"));
    EXPECT_FALSE(var("CUANDO").isNull());
    EXPECT_EQ(var("LIMITEDIA").toInt(), 3);
    // The sample leaves this limit empty, and an empty limit is written as 0.
    EXPECT_EQ(var("LIMITEDIAFOLIO").toInt(), 0);
    EXPECT_EQ(var("SSL").toInt(), 1);
    EXPECT_EQ(suc("SERIEFACTURA").toString(), QStringLiteral("A"));
    // An add stores an empty series as an empty text. The two checks go together, because a NULL
    // would also read as an empty text.
    EXPECT_EQ(suc("SERIENOTACARGO").toString(), QString());
    EXPECT_FALSE(suc("SERIENOTACARGO").isNull());
    EXPECT_EQ(suc("SERIETRASLADO").toString(), QStringLiteral("T"));
    EXPECT_EQ(suc("REGIMEN").toString(), QStringLiteral("601"));
    EXPECT_EQ(suc("RETIVA").toInt(), 0);
    EXPECT_EQ(suc("QUE").toString(), QStringLiteral("A"));

    // The passwords are sealed, and read back in clear.
    for (const char *c : {"PASSWORDCORREO", "PASSWORDPAC"})
        EXPECT_TRUE(platform::settings::SecretStore::isSealed(var(c).toString())) << c;
    EXPECT_EQ(setup::PasswordCorreoEmisor(db(), secretos.get()).valueOr({}),
              QStringLiteral("correo-secreto"));
    EXPECT_EQ(setup::PasswordPacEmisor(db(), secretos.get()).valueOr({}), QStringLiteral("pac-secreto"));
    // Two layers are to be opened: the result says whether the query worked, the optional inside
    // it whether there was a row.
    auto leido = leeEmisor(db(), secretos.get());
    ASSERT_TRUE(leido.ok() && leido->has_value());
    EXPECT_EQ((*leido)->passwordPac, QStringLiteral("pac-secreto"));
    EXPECT_EQ((*leido)->pinteres, QStringLiteral("2.5"));
    EXPECT_EQ((*leido)->limiteDia, QStringLiteral("3"));
    EXPECT_TRUE((*leido)->desgloce);
}

// The update picks the row with the greatest branch number, here '3', and writes the data into it
// under number '1'. The branch written by the add is not touched, so two rows numbered '1' remain
// and only one is called 'NUEVA'.
TEST_P(EmisorDbTest, updateModeRewritesTheGreatestBranchAsBranchOne)
{
    guarda(1);
    ejecuta(QStringLiteral("INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION) VALUES ('3', 'TERCERA')"));
    Emisor e = emisor();
    e.empresa = QStringLiteral("NUEVA");
    guarda(2, e);
    EXPECT_EQ(cuenta(QStringLiteral("VARSIS")), 1);
    EXPECT_EQ(var("EMPRESA").toString(), QStringLiteral("NUEVA"));
    EXPECT_EQ(var("PROVEEDORCORREO").toString(), QStringLiteral("Gmail"));
    EXPECT_EQ(var("DENOMINACION").toString(), QStringLiteral("ESCUELA KEMPER URGATE"));
    EXPECT_EQ(var("QUE").toString(), QStringLiteral("A"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM SUCURSALES WHERE SUCURSAL = '1'")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM SUCURSALES WHERE DESCRIPCION = 'NUEVA'")).toInt(),
              1);
    // The rewritten branch is marked 'C', while the issuer row keeps the mark 'A' even after an
    // update.
    EXPECT_EQ(valor(QStringLiteral("SELECT QUE FROM SUCURSALES WHERE DESCRIPCION = 'NUEVA'")).toString(),
              QStringLiteral("C"));
    // The rewritten row came from the INSERT above without a transfer series, so it still has none
    // although the sample branch carries "T".
    EXPECT_EQ(
        valor(QStringLiteral("SELECT SERIETRASLADO FROM SUCURSALES WHERE DESCRIPCION = 'NUEVA'")).toString(),
        QString())
        << "the update leaves the transfer series alone";

    // With no branch row an update creates none.
    ejecuta(QStringLiteral("DELETE FROM SUCURSALES"));
    guarda(2);
    EXPECT_EQ(cuenta(QStringLiteral("SUCURSALES")), 0);
}

// In an update the mark also decides how empty series are stored. With Factura marked,
// SERIEFACTURA becomes an empty text even though "A" was given, while the other empty or blank
// series become NULL.
TEST_P(EmisorDbTest, anUpdateWithAKindWithoutSeriesWritesItEmptyAndEmptySeriesAsNull)
{
    guarda(1);
    guarda(2, emisor(), sucursal(SerieSucursal::Factura));
    EXPECT_EQ(suc("SERIEFACTURA").toString(), QString());
    EXPECT_FALSE(suc("SERIEFACTURA").isNull());
    EXPECT_TRUE(suc("SERIEPAGO").isNull());
    EXPECT_TRUE(suc("SERIENOTADESCUENTO").isNull()) << "a blank series";
    EXPECT_EQ(suc("SERIENOTACREDITO").toString(), QStringLiteral("\"NC\""));

    // Only the marked kind is emptied, so with the mark moved to the debit note the invoice series
    // is written again.
    guarda(2, emisor(), sucursal(SerieSucursal::NotaCargo));
    EXPECT_EQ(suc("SERIEFACTURA").toString(), QStringLiteral("A"));

    // The payment series' mark changes nothing: empty series stay empty texts.
    guarda(2, emisor(), sucursal(SerieSucursal::Pago));
    EXPECT_FALSE(suc("SERIEPAGO").isNull());
    EXPECT_EQ(suc("SERIENOTADESCUENTO").toString(), QStringLiteral(" "));
}

TEST_P(EmisorDbTest, aFailedWriteKeepsTheRowsThatWereThere)
{
    guarda(1);
    Emisor e = emisor();
    e.empresa = QStringLiteral("NO DEBE QUEDAR");
    // A limit has to be a number, so this text makes the save fail.
    e.limiteDiaArchivo = QStringLiteral("x");
    EXPECT_FALSE(guardaEmisor(db(), 1, e, sucursal(), sesion, secretos.get()).ok());
    // A statement that fails after the issuer row was deleted and written again.
    e.limiteDiaArchivo.clear();
    ejecuta(QStringLiteral("DROP TABLE SUCURSALES"));
    EXPECT_FALSE(guardaEmisor(db(), 1, e, sucursal(), sesion, secretos.get()).ok());
    // The issuer had already been replaced when the branch statement failed. Finding the first
    // name here shows that both tables are written in one transaction and undone together.
    EXPECT_EQ(var("EMPRESA").toString(), QStringLiteral("LA TIENDA DE D'ANA"));
    EXPECT_EQ(cuenta(QStringLiteral("VARSIS")), 1);

    // Without a store no password can be kept.
    EXPECT_FALSE(guardaEmisor(db(), 2, emisor(), sucursal(), sesion, nullptr).ok());
}

// A password that cannot be opened is loaded as empty. Saving that emptiness back must not erase
// the sealed text, or any edit from a second workstation would lose the password for the first.
TEST_P(EmisorDbTest, aPasswordSealedOnAnotherWorkstationSurvivesASaveThatCannotShowIt)
{
    guarda(1);
    const QString pac = var("PASSWORDPAC").toString();
    // A store opened on its own folder does not share the key of the fixture's store, which
    // imitates another workstation.
    auto otro = platform::settings::SecretStore::open(carpeta.filePath(QStringLiteral("otro")));
    ASSERT_TRUE(otro.ok());
    auto leido = leeEmisor(db(), &*otro);
    ASSERT_TRUE(leido.ok() && leido->has_value());
    EXPECT_EQ((*leido)->passwordPac, QString()) << "not readable here";
    ASSERT_TRUE(guardaEmisor(db(), 2, **leido, sucursal(), sesion, &*otro).ok());
    // The stored text must be the very same one, so the original store can still open it, as the
    // next line checks.
    EXPECT_EQ(var("PASSWORDPAC").toString(), pac);
    EXPECT_EQ(setup::PasswordPacEmisor(db(), secretos.get()).valueOr({}), QStringLiteral("pac-secreto"));

    // Where it can be read, emptying the box empties the password.
    Emisor e = emisor();
    e.passwordPac.clear();
    ASSERT_TRUE(guardaEmisor(db(), 2, e, sucursal(), sesion, secretos.get()).ok());
    EXPECT_EQ(var("PASSWORDPAC").toString(), QString());
}

TEST_P(EmisorDbTest, rowsOfEarlierEditionsLoadWithTheirNullsAndClearPasswords)
{
    // An empty table is not an error: the result is good and the optional inside it has no value.
    EXPECT_FALSE(leeEmisor(db(), secretos.get())->has_value());
    EXPECT_FALSE(setup::leeSucursalEmisor(db())->has_value());
    ejecuta(QStringLiteral(
        "INSERT INTO VARSIS (CONTRIBUYENTE, RFC, PASSWORDPAC) VALUES ('X', 'EKU9003173C9', 'en claro')"));
    ejecuta(QStringLiteral(
        "INSERT INTO SUCURSALES (SUCURSAL, SERIEFACTURA, SERIENOTACREDITO) VALUES ('1', ' A ', '')"));
    auto e = leeEmisor(db(), secretos.get());
    ASSERT_TRUE(e.ok() && e->has_value());
    EXPECT_EQ((*e)->proveedorCorreo, QStringLiteral("Otro"));
    EXPECT_EQ((*e)->passwordPac, QStringLiteral("en claro"));
    // A password stored in clear needs no store, so a null one is accepted here. It is needed only
    // to open a sealed text.
    EXPECT_EQ(setup::PasswordPacEmisor(db(), nullptr).valueOr({}), QStringLiteral("en claro"));
    EXPECT_FALSE((*e)->desgloce);
    // A NULL limit loads as an empty text and not as "0", unlike the branch's iva below, and a
    // NULL provider loads as "Otro".
    EXPECT_EQ((*e)->limiteDia, QString());
    auto s = setup::leeSucursalEmisor(db());
    ASSERT_TRUE(s.ok() && s->has_value());
    // Series come back untrimmed, and an empty text stays distinct from NULL: the credit note
    // holds an empty string, while the payment series has no value at all.
    EXPECT_EQ((*s)->series[0], std::optional<QString>(QStringLiteral(" A ")));
    EXPECT_EQ((*s)->series[1], std::optional<QString>(QString()));
    EXPECT_FALSE((*s)->series[4].has_value());
    EXPECT_FALSE((*s)->regimen.has_value());
    EXPECT_EQ((*s)->iva, QStringLiteral("0"));
}

TEST_P(EmisorDbTest, theRegimeIsLookedUpByItsCode)
{
    ejecuta(QStringLiteral("INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES "
                           "('612', 'Personas Físicas'), ('601', 'General de Ley Personas Morales')"));
    // The text is the code, " - " and the description, as the user sees it in the list.
    EXPECT_EQ(setup::ConsultaRegimen(db(), QStringLiteral("612")).valueOr({}),
              std::optional<QString>(QStringLiteral("612 - Personas Físicas")));
    EXPECT_FALSE(setup::ConsultaRegimen(db(), QStringLiteral("999"))->has_value());
    EXPECT_TRUE(setup::existeRegimen(db(), QStringLiteral("601")).valueOr(false));
    // The fallback is true on purpose: if the quote broke the statement, the error would turn into
    // true and fail the check.
    EXPECT_FALSE(setup::existeRegimen(db(), QStringLiteral("60'")).valueOr(true));
}

// Cases written with TEST_P do not run until their suite is instantiated, so the name given here
// must stay that of the fixture.
TELORINA_DB_TEST_SUITE(EmisorDbTest);

} // namespace
