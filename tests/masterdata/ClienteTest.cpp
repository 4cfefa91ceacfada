/*
 * Checks the customer helpers by their results alone: the RFC's shape, the key filter of a text
 * box, the short-account warning, the cleaning and length checks before a save, and the texts used
 * for combos and prefix searches. Most tests walk a table of inputs with EXPECT, so one wrong row
 * does not hide the rows after it. No state passes from one test to another, and no database or
 * window is opened. Where cleaning and length meet, limpiaCliente runs first and
 * revisaLongitudesCliente judges its output, because cleaning can shorten a text.
 */
#include "masterdata/Cliente.h"
#include "masterdata/ClienteComun.h"

#include <gtest/gtest.h>

using masterdata::Cliente;

namespace {

// ConfiguraRFC answers true for a refusal, so rechazado is compared with its result directly;
// reading it as "is valid" would turn the whole table round.
struct RfcCase {
    const char *rfc;
    bool rechazado;
    const char *por;
};

// Length and the fourth character are judged together: 12 characters need a digit in position 4,
// 13 need a letter. So ABCD10203XY9 fails with 12 characters, and ABC1010203XY9 with 13, though
// each character would be allowed in some RFC.
const RfcCase kRfc[] = {
    {"XAXX010101000", false, "generic RFC of the general public"},
    {"XEXX010101000", false, "generic RFC of foreigners"},
    {"ABC010203XY9", false, "legal person: three letters, six digits, three characters"},
    {"ABCD010203XY9", false, "natural person: four letters, six digits, three characters"},
    {"ÑA&010203Ñ&1", false, "Ñ and & in letter positions and in the last three"},
    {"&ÑAB0102031Ñ&", false, "Ñ and & in every letter position of a 13-character RFC"},
    {"ABCD10203XY9", true, "12 characters with a letter in position 4"},
    {"ABC1010203XY9", true, "13 characters with a digit in position 4"},
    {"ABCD010203XY-", true, "13 characters ending in a hyphen"},
    {"ABCD010203XY", true, "12 characters whose fourth is a letter"},
    {"abc010203xy9", true, "lower-case letters"},
    {"ABc010203XY9", true, "one lower-case letter"},
    {"ABC01020XY9", true, "11 characters"},
    {"ABCDE010203XY9", true, "14 characters"},
    {"", true, "empty"},
    {"ABC 010203XY", true, "a blank inside"},
    {" ABC010203XY9", true, "not trimmed: a leading blank makes 13 characters of the wrong shape"},
    {"ABC0102A3XY9", true, "a letter among the six digits"},
    {"ÁBC010203XY9", true, "an accented capital is no letter of the set"},
};

TEST(ConfiguraRFC, shapeOfTheCustomerRfc)
{
    // The lengths are counted in characters, not bytes: ÑA&010203Ñ&1 is 14 bytes of UTF-8 but 12
    // characters once decoded, which is what lets it pass as a legal person's RFC.
    for (const auto &c : kRfc)
        EXPECT_EQ(masterdata::ConfiguraRFC(QString::fromUtf8(c.rfc)), c.rechazado) << c.por;
}

// One key press against a box that already holds some text; Enter and Backspace have no printable
// form and are given as the codes 13 and 8.
struct TeclaCase {
    char16_t tecla;
    int largo; // characters already in the box
    bool pasa;
    const char *por;
};

TEST(SoloLetrasCliente, keysOfThePaymentFormBox)
{
    // The limit is tested on both sides, 98 and 99 characters already typed, and the two control
    // keys at 120, where a letter would be refused. Without that exception a full box could not be
    // corrected or left with Enter.
    const TeclaCase casos[] = {
        {u'A', 0, true, "a capital"},
        {u'7', 0, true, "a digit"},
        {u'-', 0, true, "hyphen"},
        {u',', 0, true, "comma"},
        {u'.', 0, true, "point"},
        {u' ', 0, true, "blank"},
        {u'a', 0, false, "lower case reaches the filter only when not upper-cased first"},
        {u'Ñ', 0, true, "Ñ is a letter of the names"},
        {u'É', 0, true, "accented capitals are kept"},
        {u'Ü', 0, true, "and the dieresis"},
        {u'|', 0, false, "the bar the authority refuses"},
        {u'/', 0, false, "slash"},
        {u'A', 98, true, "98 characters: one more passes"},
        {u'A', 99, false, "99 characters: the box is full"},
        {13, 120, true, "Enter always passes"},
        {8, 120, true, "Backspace always passes"},
    };
    for (const auto &c : casos) {
        // The filler has no blanks, so its trimmed length is exactly largo.
        const QString texto(c.largo, u'X');
        EXPECT_EQ(masterdata::SoloLetrasCliente(c.tecla, texto) != 0, c.pasa) << c.por;
        if (c.pasa) {
            // Zero swallows the key. A key that passes must come back as itself, 65 for a capital
            // A, which shows that the filter does not change what was typed.
            EXPECT_EQ(masterdata::SoloLetrasCliente(c.tecla, texto), int(c.tecla)) << c.por;
        }
    }
    // Blanks around the text do not count toward the limit.
    EXPECT_EQ(masterdata::SoloLetrasCliente(u'A', QStringLiteral("   ") + QString(98, u'X') +
                                                      QStringLiteral("   ")),
              int(u'A'));
}

TEST(CuentaCorta, oneToThreeCharactersAreWarned)
{
    // The length is taken after trimming: " 12 " counts two and is warned, while three blanks
    // count zero, the same as no account, and are not.
    const struct {
        const char *cuenta;
        bool corta;
    } casos[] = {{"", false},     {"   ", false},           {"1", true}, {"123", true}, {" 12 ", true},
                 {"1234", false}, {"00001234567890", false}};
    for (const auto &c : casos)
        EXPECT_EQ(masterdata::CuentaCorta(QString::fromUtf8(c.cuenta)), c.corta) << c.cuenta;
}

TEST(LimpiaCliente, cleansWhatTheStatementTakes)
{
    Cliente c;
    // The tab is deleted, not turned into a blank, so the words on its two sides join:
    // "Y\tASOCIADOS" ends as "YASOCIADOS".
    c.contribuyente = QStringLiteral("  PEÑA  Y\tASOCIADOS ");
    c.rfc = QStringLiteral(" XAXX010101000");
    // Only the ñ changes case here; the other letters stay lower-case, and so does the ú.
    c.direccion = QStringLiteral("calle  ñandú´s  ");
    c.colonia = QStringLiteral("centro\r\n");
    c.ciudad = QStringLiteral(" MÉRIDA ");
    c.delegacion = QStringLiteral("  sin  limpiar ");
    c.estado = QStringLiteral("YUCATÁN");
    c.cp = QStringLiteral(" 97000 ");
    c.pais = QStringLiteral("MEXICO ");
    c.correo = QStringLiteral(" a@b.mx ");
    // Three blanks trim to nothing, and the emptiness is then replaced by the constant for an
    // unidentified payment form, so the order is trim first, default second.
    c.metodoPago = QStringLiteral("   ");
    c.numCtaPag = QStringLiteral(" 1234 ");

    const Cliente l = limpiaCliente(c);
    EXPECT_EQ(l.contribuyente, QStringLiteral("PEÑA YASOCIADOS")) << "tab removed, blanks collapsed";
    EXPECT_EQ(l.direccion, QStringLiteral("calle Ñandú's"))
        << "ñ upper-cased, acute accent as one apostrophe";
    EXPECT_EQ(l.colonia, QStringLiteral("centro"));
    EXPECT_EQ(l.ciudad, QStringLiteral("MÉRIDA"));
    EXPECT_EQ(l.cp, QStringLiteral("97000"));
    EXPECT_EQ(l.pais, QStringLiteral("MEXICO"));
    EXPECT_EQ(l.metodoPago, masterdata::kFormaPagoNoIdentificada) << "an empty payment form";
    EXPECT_EQ(l.numCtaPag, QStringLiteral("1234"));
    // The next three fields are compared with the input, stray blanks included, so a cleaning step
    // added to them by mistake shows up here.
    EXPECT_EQ(l.rfc, c.rfc) << "the RFC is used as typed";
    EXPECT_EQ(l.delegacion, c.delegacion) << "the municipality is used as typed";
    EXPECT_EQ(l.correo, c.correo) << "the e-mail is used as typed";

    // The same letter is treated differently by field: upper-cased in the address above, kept in
    // the name.
    c.contribuyente = QStringLiteral("niño");
    EXPECT_EQ(limpiaCliente(c).contribuyente, QStringLiteral("niño")) << "the name keeps its ñ";
    c.metodoPago = QStringLiteral(" efectivo ");
    EXPECT_EQ(limpiaCliente(c).metodoPago, QStringLiteral("efectivo"));
}

TEST(RevisaLongitudesCliente, refusesWhatTheColumnCannotHold)
{
    // The base customer sits exactly on two limits, 200 and 20 characters, and must pass. Each
    // later case copies it and lengthens one field, so the notice can come from that field alone.
    Cliente c;
    c.contribuyente = QString(200, u'A');
    c.regimen = QString(20, u'6');
    EXPECT_FALSE(revisaLongitudesCliente(c).has_value());

    Cliente largo = c;
    largo.contribuyente.append(u'A');
    auto aviso = revisaLongitudesCliente(largo);
    // Fatal on purpose: the next line reads through the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(aviso.has_value());
    EXPECT_EQ(aviso->control, QStringLiteral("txtNombreCliente"));

    largo = c;
    largo.regimen.append(u'1');
    aviso = revisaLongitudesCliente(largo);
    ASSERT_TRUE(aviso.has_value());
    EXPECT_EQ(aviso->control, QStringLiteral("txtRegimenFiscalReceptor"));
    EXPECT_TRUE(aviso->texto.contains(QStringLiteral("20")));

    // An acute accent becomes one apostrophe: the cleaned text is no longer than the typed one.
    largo = c;
    // 199 letters and one apostrophe make 200 and fit. An apostrophe doubled for SQL would make
    // 201 and be refused; the case after it reaches 201 honestly.
    largo.direccion = QString(199, u'A') + QStringLiteral("´");
    EXPECT_FALSE(revisaLongitudesCliente(limpiaCliente(largo)).has_value());
    largo.direccion = QString(200, u'A') + QStringLiteral("´");
    aviso = revisaLongitudesCliente(limpiaCliente(largo));
    ASSERT_TRUE(aviso.has_value());
    EXPECT_EQ(aviso->control, QStringLiteral("txtDireccion"));
}

TEST(CamposSeleccionCliente, postalCodeGoesBeforeTheAddress)
{
    // Each field gets a different value, so two fields swapped in the result cannot pass unseen.
    Cliente c;
    c.rfc = QStringLiteral("R");
    c.contribuyente = QStringLiteral("N");
    c.cp = QStringLiteral("CP");
    c.direccion = QStringLiteral("D");
    c.colonia = QStringLiteral("C");
    c.ciudad = QStringLiteral("CI");
    c.estado = QStringLiteral("E");
    c.delegacion = QStringLiteral("DE");
    c.pais = QStringLiteral("P");
    c.plazo = 30;
    c.numCtaPag = QStringLiteral("1234");
    const auto campos = camposSeleccionCliente(c);
    // Names and values are split into two lists, and list equality includes order: the boxes must
    // be filled in this sequence.
    QStringList nombres, valores;
    for (const auto &[n, v] : campos) {
        nombres << n;
        valores << v;
    }
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("txtRFC"), QStringLiteral("txtNombreCliente"),
                                    QStringLiteral("txtCodigoPostal"), QStringLiteral("txtDireccion"),
                                    QStringLiteral("txtColonia"), QStringLiteral("txtCiudad"),
                                    QStringLiteral("txtEstado"), QStringLiteral("txtDelegacion"),
                                    QStringLiteral("txtPais"), QStringLiteral("txtPlazo"),
                                    QStringLiteral("txtNumCtaPag")}));
    EXPECT_EQ(valores, (QStringList{QStringLiteral("R"), QStringLiteral("N"), QStringLiteral("CP"),
                                    QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("CI"),
                                    QStringLiteral("E"), QStringLiteral("DE"), QStringLiteral("P"),
                                    QStringLiteral("30"), QStringLiteral("1234")}));
    c.plazo.reset();
    // Position 9, counted from 0, is txtPlazo in the list above. Comparing with QString() accepts
    // a null or an empty text, but not "0".
    EXPECT_EQ(camposSeleccionCliente(c).at(9).second, QString()) << "a term stored as NULL";
}

TEST(TraeClaveCombo, codePartOfAComboText)
{
    // A largo of -1 asks for no particular length. With 3, the text "60" gives an empty code
    // instead of a short one, while "601 - General" still gives 601.
    const struct {
        const char *texto;
        int largo;
        const char *clave;
    } casos[] = {
        {"601 - General de Ley Personas Morales", -1, "601"},
        {"  612- Personas Físicas", -1, "612"},
        {"616", -1, "616"},
        {"  ", -1, ""},
        {"", -1, ""},
        {"02 - Sí objeto de impuesto", -1, "02"},
        {"601 - General", 3, "601"},
        {"60", 3, ""},
        {"", 3, ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(masterdata::TraeClaveCombo(QString::fromUtf8(c.texto), QStringLiteral("-"), c.largo),
                  QString::fromUtf8(c.clave))
            << c.texto << " / " << c.largo;
}

TEST(SeleccionaPorClave, matchesTheCodeOrTheDescription)
{
    // The blank first item is there to be avoided: an empty value must answer -1, not position 0.
    // Codes are compared whole, so "60" matches neither 601 nor 605, and descriptions with their
    // case.
    const QStringList items = {QString(), QStringLiteral("601 - General de Ley Personas Morales"),
                               QStringLiteral("605 - Sueldos y Salarios"),
                               QStringLiteral("616 - Sin obligaciones")};
    const struct {
        const char *valor;
        int posicion;
    } casos[] = {
        {"601", 1}, {"616", 3}, {"Sueldos y Salarios", 2},  {"999", -1},
        {"", -1},   {"60", -1}, {"sueldos y salarios", -1},
    };
    for (const auto &c : casos)
        EXPECT_EQ(masterdata::SeleccionaPorClave(items, QString::fromUtf8(c.valor), QStringLiteral("-")),
                  c.posicion)
            << c.valor;
}

TEST(PatronPrefijo, wildcardsOfTheTextStandForThemselves)
{
    // The escape character is the exclamation mark, so the pattern needs a LIKE with ESCAPE '!'.
    // In "50!%%" the first percent is literal and the last is the wildcard; a typed ! is doubled
    // for the same reason. The quote is no wildcard and stays single.
    const struct {
        const char *texto;
        const char *patron;
    } casos[] = {
        {"", "%"},        {"ABC", "ABC%"},        {"50%", "50!%%"},
        {"A_B", "A!_B%"}, {"¡HOLA!", "¡HOLA!!%"}, {"O'HARA", "O'HARA%"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(masterdata::patronPrefijo(QString::fromUtf8(c.texto)), QString::fromUtf8(c.patron))
            << c.texto;
}

} // namespace
