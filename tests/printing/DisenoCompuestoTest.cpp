/*
 * Checks how a report layout is put together from JSON layouts that inherit from each other or
 * borrow bands and controls, and how a mode such as preview is laid over the result. Two tests
 * pass lee to ComponeDiseno as its reader, so the layouts come from the map kDisenos and each rule
 * can be seen in a few controls. Their case tables name a layout, a mode and what must come out,
 * or which words the error must contain. The last test loads the real layouts through CargaDiseno
 * and checks the finished objects.
 */
#include "printing/DisenoCompuesto.h"
#include "printing/ui/EntornoImpresion.h"

#include <QJsonArray>
#include <QMap>

#include <gtest/gtest.h>

using printing::ComponeDiseno;

namespace {

// Small layouts that borrow from each other.
const QMap<QString, QByteArray> kDisenos = {
    {QStringLiteral("Madre"), R"({"name": "Madre", "caption": "Madre", "sections": [
        {"name": "ReportHeader", "kind": "ReportHeader", "height": 500, "controls": [
          {"name": "lblTitulo", "kind": "Label", "top": 0, "height": 200, "text": "RECIBO"},
          {"name": "Field52", "kind": "Field", "top": 250, "height": 200, "field": "RES"}]},
        {"name": "PageFooter", "kind": "PageFooter", "height": 300, "controls": [
          {"name": "Label34", "kind": "Label", "top": 60, "height": 200, "text": "LEYENDA"}]}],
      "modes": {"preview": {"set": {"lblTitulo": {"text": "VISTA PREVIA"}}}}})"},
    {QStringLiteral("Hija"), R"({"base": "Madre", "name": "Hija",
      "set": {"Field52": {"name": "Field83", "top": 300}},
      "sectionSet": {"ReportHeader": {"height": 600}},
      "add": {"PageFooter": [{"name": "Field20", "kind": "Field", "top": 60, "height": 200}]},
      "modes": {"preview": {"set": {"lblTitulo": {"text": "PREVIA DE LA HIJA"}}, "remove": ["Label34"]}}})"},
    {QStringLiteral("Prestamo"), R"({"name": "Prestamo", "sections": [
        {"use": "Madre/PageFooter", "height": 465},
        {"name": "Detail", "kind": "Detail", "height": 100}]})"},
    {QStringLiteral("Movida"), R"({"name": "Movida", "sections": [
        {"name": "ReportFooter", "kind": "ReportFooter", "height": 900, "controls": [
          {"name": "Field9", "kind": "Field", "top": 10, "height": 100},
          {"useControls": "Madre/ReportHeader", "except": ["Field52"], "dx": 15, "dy": 400}]}]})"},
    {QStringLiteral("MovidaSinControl"), R"({"sections": [{"name": "Detail", "kind": "Detail", "controls": [
          {"useControls": "Madre/ReportHeader", "only": ["lblTitulo", "lblNoHay"]}]}]})"},
    {QStringLiteral("SinBanda"), R"({"name": "SinBanda", "sections": [{"use": "Madre/Detail"}]})"},
    {QStringLiteral("SinControl"), R"({"base": "Madre", "set": {"lblNoHay": {"text": "x"}}})"},
    {QStringLiteral("CirculoA"), R"({"base": "CirculoB"})"},
    {QStringLiteral("CirculoB"), R"({"sections": [{"use": "CirculoA/Detail"}]})"},
    {QStringLiteral("Roto"), R"({"name": "Roto", )"},
};

// Stands in for the layout store. An unknown name becomes an Io error with that name as its
// detail, which is the text the NoExiste case looks for.
platform::Result<QByteArray> lee(const QString &nombre)
{
    if (!kDisenos.contains(nombre))
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("prueba"), QStringLiteral("no existe"),
                               nombre};
    return kDisenos.value(nombre);
}

// Returns the first control with this name in any band, or an empty object, which the tests take
// as absent. It looks just one level below the sections, so a borrowed control is found only if
// ComponeDiseno has really written it into the band.
QJsonObject control(const QJsonObject &diseno, const QString &nombre)
{
    for (const auto &s : diseno.value(QLatin1String("sections")).toArray())
        for (const auto &c : s.toObject().value(QLatin1String("controls")).toArray())
            if (c.toObject().value(QLatin1String("name")).toString() == nombre)
                return c.toObject();
    return {};
}

// A band that is not there gives an empty object; its height then reads as 0 and fails the
// comparison with the expected number.
QJsonObject seccion(const QJsonObject &diseno, const QString &nombre)
{
    for (const auto &s : diseno.value(QLatin1String("sections")).toArray())
        if (s.toObject().value(QLatin1String("name")).toString() == nombre)
            return s.toObject();
    return {};
}

} // namespace

TEST(DisenoCompuesto, borrowsBandsAndAppliesModesLast)
{
    struct Caso {
        const char *diseno;
        const char *modo;
        const char *control;
        const char *clave;
        QVariant esperado; // invalid: the control is absent
    };
    // Hija renames Field52 to Field83 and moves it from 250 to 300; the field RES comes along and
    // the old name must be gone. Movida shifts the borrowed title by dx 15 and dy 400: top 0
    // becomes 400, and left, which Madre does not give, counts as 0 and becomes 15. Its own Field9
    // is not part of the loan and stays at 10.
    const Caso casos[] = {
        {"Madre", "", "lblTitulo", "text", QStringLiteral("RECIBO")},
        {"Madre", "preview", "lblTitulo", "text", QStringLiteral("VISTA PREVIA")},
        {"Hija", "", "lblTitulo", "text", QStringLiteral("RECIBO")},
        {"Hija", "", "Field83", "field", QStringLiteral("RES")},
        {"Hija", "", "Field83", "top", 300},
        {"Hija", "", "Field52", "field", QVariant()},
        {"Hija", "", "Field20", "top", 60},
        {"Hija", "preview", "lblTitulo", "text", QStringLiteral("PREVIA DE LA HIJA")},
        {"Hija", "preview", "Label34", "text", QVariant()},
        {"Hija", "", "Label34", "text", QStringLiteral("LEYENDA")},
        {"Prestamo", "", "Label34", "text", QStringLiteral("LEYENDA")},
        {"Movida", "", "lblTitulo", "top", 400},
        {"Movida", "", "lblTitulo", "left", 15},
        {"Movida", "", "lblTitulo", "text", QStringLiteral("RECIBO")},
        {"Movida", "", "Field52", "top", QVariant()},
        {"Movida", "", "Field9", "top", 10},
    };
    for (const Caso &c : casos) {
        // An empty mode means the plain layout. In preview both Madre and Hija set the title, and
        // the text of Hija has to win; Label34 is removed in that mode and still there without it.
        auto d = ComponeDiseno(QString::fromLatin1(c.diseno), QString::fromLatin1(c.modo), lee);
        ASSERT_TRUE(d.ok()) << c.diseno << " " << d.error().text().toStdString();
        const QJsonObject ctl = control(*d, QString::fromLatin1(c.control));
        if (!c.esperado.isValid()) {
            EXPECT_TRUE(ctl.isEmpty()) << c.diseno << "/" << c.modo << " " << c.control;
            continue;
        }
        // QVariant compares numbers across numeric types, so the int in the table matches whatever
        // number type JSON hands back.
        EXPECT_EQ(ctl.value(QLatin1String(c.clave)).toVariant(), c.esperado)
            << c.diseno << "/" << c.modo << " " << c.control << "." << c.clave;
    }
    auto hija = ComponeDiseno(QStringLiteral("Hija"), {}, lee);
    ASSERT_TRUE(hija.ok());
    // sectionSet changes the band itself, here from 500 to 600, while the caption, which Hija does
    // not mention, is still the one of Madre.
    EXPECT_EQ(seccion(*hija, QStringLiteral("ReportHeader")).value(QLatin1String("height")).toInt(), 600);
    EXPECT_EQ(hija->value(QLatin1String("caption")).toString(), QStringLiteral("Madre"));
    auto prestamo = ComponeDiseno(QStringLiteral("Prestamo"), {}, lee);
    ASSERT_TRUE(prestamo.ok());
    // A height written beside "use" replaces the borrowed one, 300 becoming 465.
    EXPECT_EQ(seccion(*prestamo, QStringLiteral("PageFooter")).value(QLatin1String("height")).toInt(), 465);
    // Borrowing a band does not bring the lender's modes along, which is why the next test expects
    // Prestamo to refuse preview.
    EXPECT_FALSE(prestamo->contains(QLatin1String("modes")));
}

TEST(DisenoCompuesto, refusesWhatItCannotResolve)
{
    struct Caso {
        const char *diseno;
        const char *modo;
        const char *detalle;
    };
    // One wrong name is enough to refuse: MovidaSinControl asks for lblTitulo, which exists, and
    // lblNoHay, which does not. The circle runs through two kinds of loan, as CirculoA has
    // CirculoB for its base and CirculoB uses a band of CirculoA. Roto is JSON that breaks off
    // after a comma.
    const Caso casos[] = {
        {"SinBanda", "", "no hay banda Madre/Detail"},
        {"SinControl", "", "no hay control lblNoHay"},
        {"MovidaSinControl", "", "no hay control lblNoHay en Madre/ReportHeader"},
        {"Madre", "impresion", "no tiene el modo impresion"},
        {"Prestamo", "preview", "no tiene el modo preview"},
        {"CirculoA", "", "en círculo"},
        {"Roto", "", "Roto"},
        {"NoExiste", "", "NoExiste"},
    };
    for (const Caso &c : casos) {
        auto d = ComponeDiseno(QString::fromLatin1(c.diseno), QString::fromLatin1(c.modo), lee);
        ASSERT_FALSE(d.ok()) << c.diseno;
        // Just a part of the message is compared. It is read as UTF-8 because of the accent in
        // "círculo"; the layout names are plain ASCII.
        EXPECT_TRUE(d.error().detail.contains(QString::fromUtf8(c.detalle)))
            << c.diseno << ": " << d.error().detail.toStdString();
    }
}

TEST(DisenoCompuesto, theStoredEarlierLayoutsLoadInEveryMode)
{
    const struct {
        const char *nombre;
        const char *modo;
        const char *titulo;
    } casos[] = {
        {"ArFactura33", "", "RECIBO DE ARRENDAMIENTO"},
        {"ArFactura33", "preview", "VISTA PREVIA"},
        {"ArPago33", "", "RECEPCION DE PAGO"},
        {"ArPago33", "preview", "VISTA PREVIA"},
    };
    for (const auto &c : casos) {
        auto r = printing::ui::CargaDiseno(QString::fromLatin1(c.nombre), QString::fromLatin1(c.modo));
        ASSERT_TRUE(r.ok()) << c.nombre << " " << r.error().detail.toStdString();
        // control() gives a pointer that is null for an unknown name, so this has to stop the test
        // before the next line uses it.
        ASSERT_TRUE((*r)->control(QStringLiteral("lblFactura")));
        EXPECT_EQ((*r)->control(QStringLiteral("lblFactura"))->text, QString::fromUtf8(c.titulo)) << c.nombre;
        EXPECT_FALSE((*r)->watermark.isNull()) << c.nombre;
    }
    // The payment receipt's header band is the lease receipt's, with its own names.
    auto pago = printing::ui::CargaDiseno(QStringLiteral("ArPago33"));
    auto factura = printing::ui::CargaDiseno(QStringLiteral("ArFactura33"));
    ASSERT_TRUE(pago.ok() && factura.ok());
    for (const char *n : {"txtNombre", "txtRFC", "Field11", "Shape3"}) {
        const auto *a = (*pago)->control(QString::fromLatin1(n));
        const auto *b = (*factura)->control(QString::fromLatin1(n));
        ASSERT_TRUE(a && b) << n;
        // Tuples compare all four measures at once, so a control that moved or changed size in
        // just one of the two layouts shows up.
        EXPECT_EQ(std::make_tuple(a->left, a->top, a->width, a->height),
                  std::make_tuple(b->left, b->top, b->width, b->height))
            << n;
    }
    EXPECT_TRUE((*pago)->control(QStringLiteral("Field83")));
    EXPECT_FALSE((*pago)->control(QStringLiteral("Field52")));
    EXPECT_EQ((*pago)->section(QStringLiteral("ReportHeader"))->height, 4545);
    auto previa = printing::ui::CargaDiseno(QStringLiteral("ArPago33"), QStringLiteral("preview"));
    ASSERT_TRUE(previa.ok());
    // The preview band is 15 taller than the 4545 of the plain layout, so a mode can change a
    // band's height as well as its controls.
    EXPECT_EQ((*previa)->section(QStringLiteral("ReportHeader"))->height, 4560);
}
