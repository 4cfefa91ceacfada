// A 3.3 document's file written again never departs from its stamped copy in the series' folder:
// the program cannot rebuild a 3.3 original string to check against the seal, so the stamped copy
// is what a rewrite must match, customer addenda and layout aside.

#include "cfdi/TimbradoPrueba.h"
#include "cfdi33/Cfdi33Prueba.h"
#include "cfdi33/XmlTimbrado33.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>

using cfdi::GeneraXMLTimbrado33;
using pruebacfdi::leeArchivo;
using pruebacfdi33::t;

namespace {

// Each case seals and stamps a lease document, writes its file, alters that file or the database
// rows behind it, and asks GeneraXMLTimbrado33 to write it again. A new layout or a later addendum
// must pass. A changed line description must be refused, whether the target is the series' own
// file or another one, and the stamped copy must stay byte for byte.
class CopiaTimbrada33 : public pruebacfdi33::BaseCfdi33 {};
TELORINA_DB_TEST_SUITE(CopiaTimbrada33);

} // namespace

TEST_P(CopiaTimbrada33, aRewriteThatDepartsFromTheStampedCopyIsRefused)
{
    const QString otro = ruta(t("ADuplicado.XML"));
    struct Caso {
        const char *que;
        std::function<void(CopiaTimbrada33 &, int)> cambia;
        bool aOtroArchivo;
        bool rehusado;
    };
    const Caso casos[] = {
        {"nothing changed", [](CopiaTimbrada33 &, int) {}, false, false},
        {"the stamped copy laid out on one line",
         [](CopiaTimbrada33 &f, int n) {
             QString texto = QString::fromUtf8(leeArchivo(f.archivo(n)));
             // Drops white space between one tag and the next, so ">\n  <" becomes "><" while the
             // elements and their values stay the same.
             texto.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
             QFile archivo(f.archivo(n));
             ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // The QFile destructor flushes and closes when the lambda returns, so the new bytes
             // are on disk before the loop reads the copy.
             archivo.write(texto.toUtf8());
         },
         false, false},
        {"an addendum stored after the stamp",
         [](CopiaTimbrada33 &f, int n) {
             f.fila("ADDENDA",
                    {{QStringLiteral("PARTIDA"), 1},
                     {QStringLiteral("NOMBREADDENDA"), t("PEDIDO")},
                     {QStringLiteral("NOMCAMPO"), t("Orden")},
                     {QStringLiteral("VALORCAMPO"), t("4500")}},
                    n);
         },
         false, false},
        {"a line's description changed after the stamp",
         [](CopiaTimbrada33 &f, int n) {
             f.ejecuta(QStringLiteral("UPDATE DETHONORARIOS SET DESCRIPCION = 'OTRA RENTA' WHERE FOLIO = ?"),
                       {n});
         },
         false, true},
        {"the same change, duplicated elsewhere",
         [](CopiaTimbrada33 &f, int n) {
             f.ejecuta(QStringLiteral("UPDATE DETHONORARIOS SET DESCRIPCION = 'OTRA RENTA' WHERE FOLIO = ?"),
                       {n});
         },
         true, true},
    };
    int folio = 40;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        documento33(++folio);
        const QString cadena = sellaYTimbra(folio, documento());
        ASSERT_TRUE(escribe(documento(), folio).has_value());
        c.cambia(*this, folio);
        // Read after the change, because the layout case rewrites this very file; the later
        // comparison is against what the writer found.
        const QByteArray copia = leeArchivo(archivo(folio));
        ASSERT_TRUE(copia.contains("tfd:TimbreFiscalDigital"));
        // A duplicate left by an earlier case would make the check that a refusal writes nothing
        // fail for the wrong reason.
        QFile::remove(otro);

        auto r = GeneraXMLTimbrado33(db(), t("A"), folio, c.aOtroArchivo ? otro : QString());
        if (c.rehusado) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().code, t("cfdi.timbrado.copia"));
            // Only the start is compared, which leaves the writer free to add detail; the fourth
            // case has folio 44, so the text names A44.
            EXPECT_TRUE(r.error().message.startsWith(
                QStringLiteral("Los datos del documento A%1 ya no corresponden a su archivo timbrado")
                    .arg(folio)))
                << r.error().message.toStdString();
            EXPECT_TRUE(leeArchivo(archivo(folio)) == copia) << "the stamped copy was replaced";
            EXPECT_FALSE(QFile::exists(otro));
            continue;
        }
        ASSERT_TRUE(r.ok() && r->has_value()) << (r ? "" : r.error().text().toStdString());
        // The string is the one sealed before the change, so passing shows that the rewrite still
        // says what was stamped.
        const auto check = pruebacfdi::satCheckSinAddenda(leeArchivo((*r)->ruta), cadena);
        EXPECT_TRUE(check.ok) << check.salida.toStdString();
    }
}
