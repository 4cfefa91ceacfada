/*
 * Pins down the rules behind the article master-data form: which keys a box accepts, column length
 * limits, price formatting, staging of tax rows, and tax rate ranges. Most cases call free
 * functions with literal inputs and compare the result. The ImpuestosArticulo tests instead drive
 * one object through a sequence of calls, so each expectation there depends on the calls before
 * it. Decimals are built from text, which keeps binary floating point out of the comparisons.
 */
#include "masterdata/Articulo.h"
#include "masterdata/ArticuloImpuestos.h"

#include <gtest/gtest.h>

using masterdata::pasoRango;
using platform::Decimal;

namespace {

// The text must be plain ASCII that Decimal::parse accepts, because the result is unwrapped
// without a check.
Decimal dec(const char *texto)
{
    return Decimal::parse(QString::fromLatin1(texto)).value();
}

// Leaving out partida describes a row added during the edit; giving one describes a row loaded
// from storage.
masterdata::ImpuestoArticulo fila(const char *tipo, const char *impuesto, const char *factor,
                                  const char *tasa, std::optional<int> partida = std::nullopt)
{
    return {QString::fromUtf8(tipo), QString::fromUtf8(impuesto), QString::fromUtf8(factor),
            QString::fromUtf8(tasa), partida};
}

TEST(SoloLetrasArticulo, keysOfTheUnitBox)
{
    const struct {
        char16_t tecla;
        // Length of the text already in the box, before the key arrives: at 9 a tenth character
        // still fits, at 10 only the control keys pass.
        int largo;
        bool pasa;
        const char *por;
    } casos[] = {
        {u'K', 0, true, "capital"},     {u'2', 0, true, "digit"},           {u'-', 0, true, "hyphen"},
        {u'.', 0, true, "point"},       {u' ', 0, true, "blank"},           {u',', 0, false, "no comma here"},
        {u'Ñ', 0, true, "Ñ"},           {u'Á', 0, true, "accented"},        {u'|', 0, false, "no bar"},
        {u'k', 0, false, "lower case"}, {u'K', 9, true, "nine characters"}, {u'K', 10, false, "full"},
        {13, 10, true, "Enter"},        {8, 10, true, "Backspace"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(masterdata::SoloLetrasArticulo(c.tecla, QString(c.largo, u'M')) != 0, c.pasa) << c.por;
}

TEST(RevisaLongitudesArticulo, typedTaxObjectLongerThanItsColumn)
{
    masterdata::Articulo a;
    // Both fields sit exactly at their accepted length, 20 and 25, so the one character appended
    // below is what triggers the notice.
    a.objetoImp = QString(20, u'0');
    a.articulo = QString(25, u'A');
    EXPECT_FALSE(revisaLongitudesArticulo(a).has_value());
    a.objetoImp.append(u'1');
    const auto aviso = revisaLongitudesArticulo(a);
    ASSERT_TRUE(aviso.has_value());
    EXPECT_EQ(aviso->control, QStringLiteral("txtObjetoImp"));
}

TEST(PrecioLista, priceMaskOfTheList)
{
    EXPECT_EQ(masterdata::precioLista(dec("1234.5")), QStringLiteral("$1,234.50"));
    EXPECT_EQ(masterdata::precioLista(dec("0")), QStringLiteral("$0.00"));
    // The third decimal is a 5 and rounds up, so .005 becomes .01.
    EXPECT_EQ(masterdata::precioLista(dec("1234567.005")), QStringLiteral("$1,234,567.01"));
}

TEST(ImpuestosArticulo, addModifyAndRemoveStagedRows)
{
    masterdata::ImpuestosArticulo imp;
    imp.reinicia();
    imp.cargaFila(fila("Traslado", "IVA", "Tasa", "0.160000", 1));
    imp.cargaFila(fila("Retencion", "ISR", "Tasa", "0.100000", 2));
    imp.cargaFila(fila("Retencion", "IVA", "Tasa", "0.106667", 3));
    ASSERT_EQ(imp.NumImpuestos(), 3);

    // Removing stored row 2, changing row 3 and adding one.
    EXPECT_FALSE(imp.elimina(1));
    // The argument of elimina is a zero-based position, but what gets recorded is the row's
    // partida: position 1 held partida 2.
    EXPECT_EQ(imp.PartidasEliminadas(), QList<int>{2});
    // Rows close up after a removal, so position 1 now holds partida 3.
    const auto cargada = imp.modifica(1);
    ASSERT_TRUE(cargada.has_value());
    EXPECT_EQ(cargada->partida, 3);
    EXPECT_EQ(imp.ModoImpuesto(), 2);
    // With an edit pending, agrega overwrites the row being changed and returns the mode to 0; the
    // incoming row carries no partida, so the stored one is kept.
    imp.agrega(fila("Retencion", "IVA", "Tasa", "0.040000"));
    EXPECT_EQ(imp.ModoImpuesto(), 0);
    // The mode is 0 again, so this call appends.
    imp.agrega(fila("Traslado", "IEPS", "Exento", ""));
    const QList<masterdata::ImpuestoArticulo> esperadas = {fila("Traslado", "IVA", "Tasa", "0.160000", 1),
                                                           fila("Retencion", "IVA", "Tasa", "0.040000", 3),
                                                           fila("Traslado", "IEPS", "Exento", "0")};
    EXPECT_EQ(imp.filas(), esperadas) << "the changed row keeps its PARTIDA, an empty rate becomes 0";

    // A row added in this opening leaves nothing to delete.
    EXPECT_FALSE(imp.elimina(2));
    EXPECT_EQ(imp.PartidasEliminadas(), QList<int>{2});
}

TEST(ImpuestosArticulo, removingDropsAPendingEdit)
{
    masterdata::ImpuestosArticulo imp;
    imp.cargaFila(fila("Traslado", "IVA", "Tasa", "0.160000", 1));
    imp.cargaFila(fila("Traslado", "IEPS", "Tasa", "0.080000", 2));
    ASSERT_TRUE(imp.modifica(0).has_value());
    // The removed row is not the one being edited, yet the edit is still cancelled. Otherwise the
    // agrega below would overwrite row 0 and leave a single row.
    imp.elimina(1);
    EXPECT_EQ(imp.ModoImpuesto(), 0);
    imp.agrega(fila("Retencion", "ISR", "Tasa", "0.100000"));
    ASSERT_EQ(imp.NumImpuestos(), 2) << "the next Agregar appends";
    EXPECT_EQ(imp.filas().at(0).impuesto, QStringLiteral("IVA"));
}

TEST(ImpuestosArticulo, lastRowAndEmptyGrid)
{
    masterdata::ImpuestosArticulo imp;
    EXPECT_FALSE(imp.modifica(0).has_value()) << "Modificar on an empty grid does nothing";
    EXPECT_EQ(imp.ModoImpuesto(), 0);
    // A true result means no rows are left after the call, whether the grid was already empty or
    // has just lost its last row.
    EXPECT_TRUE(imp.elimina(0)) << "Eliminar on the blank row shows the message";
    EXPECT_TRUE(imp.PartidasEliminadas().isEmpty());

    imp.cargaFila(fila("Traslado", "IVA", "Tasa", "0.160000", 7));
    EXPECT_TRUE(imp.elimina(0)) << "removing the only row shows the message";
    EXPECT_EQ(imp.NumImpuestos(), 0);
    EXPECT_EQ(imp.PartidasEliminadas(), QList<int>{7});
}

TEST(ValidaCapturaImpuesto, checksInOrder)
{
    // Fields are checked in the order type, tax, factor, rate, and the first failure is reported:
    // with factor and rate both empty, the notice names the factor. Blanks count as empty, and
    // Exento needs no rate.
    const struct {
        const char *tipo, *impuesto, *factor, *tasa;
        const char *control;
        const char *texto;
    } casos[] = {
        {"", "IVA", "Tasa", "0.16", "txtTipoImpuesto", "El tipo de Impuesto es requerido."},
        {"Otro", "IVA", "Tasa", "0.16", "txtTipoImpuesto", "El tipo de Impuesto es requerido."},
        {"Traslado", "  ", "Tasa", "0.16", "txtImpuesto", "El Impuesto es requerido."},
        {"Traslado", "IVA", "", "", "txtTipoFactor", "El Tipo Factor es requerido."},
        {"Traslado", "IVA", "Tasa", " ", "txtTasaOCuota", "La Tasa O Cuota es requerido."},
        {"Traslado", "IVA", "Tasa", "dieciseis", "txtTasaOCuota", "La Tasa O Cuota no es válida."},
        {"Traslado", "IVA", "Exento", "", nullptr, nullptr},
        {"Traslado", "IVA", "Tasa", "0.160000", nullptr, nullptr},
        {"Retencion", "ISR", "Cuota", "1.5", nullptr, nullptr},
    };
    for (const auto &c : casos) {
        const auto aviso =
            masterdata::validaCapturaImpuesto(QString::fromUtf8(c.tipo), QString::fromUtf8(c.impuesto),
                                              QString::fromUtf8(c.factor), QString::fromUtf8(c.tasa));
        // A null control marks a capture that must be accepted.
        if (!c.control) {
            EXPECT_FALSE(aviso.has_value()) << c.tipo << "/" << c.factor << "/" << c.tasa;
            continue;
        }
        // Stops the whole test on failure, since the lines below dereference the notice.
        ASSERT_TRUE(aviso.has_value()) << c.texto;
        EXPECT_EQ(aviso->control, QString::fromUtf8(c.control));
        EXPECT_EQ(aviso->texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(aviso->titulo, QStringLiteral("TELORIN"));
    }
}

TEST(ListaTasas, rangeRowsGiveRangoAndTheBound)
{
    const QList<masterdata::TasaCatalogo> filas = {{QStringLiteral("Fijo"), dec("0.16")},
                                                   {QStringLiteral("Rango"), dec("0.16")},
                                                   {QStringLiteral("Fijo"), dec("0")},
                                                   {QStringLiteral("Fijo"), dec("0.16")}};
    // Order and duplicates are kept; a range row shows the word Rango and its value goes to maximo
    // instead.
    const auto l = armaListaTasas(filas);
    EXPECT_EQ(l.items, (QStringList{QStringLiteral("0.160000"), QStringLiteral("Rango"),
                                    QStringLiteral("0.000000"), QStringLiteral("0.160000")}));
    EXPECT_EQ(l.maximo, dec("0.16"));
    // Fixed rates leave maximo at 0, even when they are above it.
    EXPECT_EQ(masterdata::armaListaTasas({{QStringLiteral("Fijo"), dec("0.08")}}).maximo, Decimal(0));
    EXPECT_EQ(masterdata::etiquetaRango(dec("0.16")), QStringLiteral("0.000000 - 0.160000"));
}

TEST(RangoTasa, valueStaysWithinZeroAndTheMaximum)
{
    const Decimal max = dec("0.16");
    const struct {
        const char *valor;
        const char *ajustado;
    } casos[] = {{"0.5", "0.16"}, {"-0.1", "0"}, {"0.1", "0.1"}, {"0.16", "0.16"}, {"0", "0"}};
    for (const auto &c : casos)
        EXPECT_EQ(masterdata::ajustaRango(dec(c.valor), max), dec(c.ajustado)) << c.valor;
    EXPECT_EQ(masterdata::ajustaRango(dec("0.3"), Decimal(0)), Decimal(0)) << "no range read: the bound is 0";

    // One step is 0.001, so 0.1595 would reach 0.1605 and is cut back to 0.16.
    EXPECT_EQ(pasoRango(dec("0.1595"), +1, max), max) << "up from 0.159500 stops at the maximum";
    EXPECT_EQ(pasoRango(dec("0.1"), +1, max), dec("0.101"));
    EXPECT_EQ(pasoRango(dec("0.1"), -1, max), dec("0.099"));
    // The same cut applies at the bottom: 0.0005 less 0.001 is negative and becomes 0.
    EXPECT_EQ(pasoRango(dec("0.0005"), -1, max), Decimal(0));
}

} // namespace
