// The document browser's search on both engines: its filters as a table, the status rule, the
// paging, and the window's start-up figures.

#include "documents/Documentos.h"
#include "documents/Acciones.h"
#include "shell/NombreDocumento.h"
#include "support/BaseEsquema.h"

#include <QDateTime>

using documents::FiltrosDocumentos;
using documents::TipoDocumento;

namespace {

QString u8(const char *s)
{
    // Literals with accents or Ñ must come through here: read as Latin-1, the two UTF-8 bytes of Ñ
    // would become two characters and no comparison would match.
    return QString::fromUtf8(s);
}

// Each test starts from the same ten documents, and the expected lists and counts below are worked
// out from them. Changing a row here, or adding one, alters the results of several tests at once.
class DocumentosTest : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        // A skip or fatal failure in the base's SetUp returns only from that function, so without
        // this check the inserts would run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // tabla, sucursal, serie, folio, fecha, nombre, rfc, cancelada (-1 NULL), uuid, codigo, electronica
        documento("HONORARIOS", "MATRIZ", "A", 1, {2024, 3, 1}, {9, 0}, "ACME SA", "AAA010101AAA", 0, "U-1",
                  "");
        documento("HONORARIOS", "MATRIZ", "A", 2, {2024, 3, 5}, {9, 0}, "O'BRIEN Y CIA", "OBR010101AB1", 0,
                  "", "");
        // A NULL CANCELADA together with a UUID is expected to read as cancelled, unlike the 0 of
        // B-1, which has the same code 211 and reads as in process. The late hour, 23:30, tests
        // that a day filter reaches the end of its day.
        documento("HONORARIOS", "MATRIZ", "A", 3, {2024, 3, 10}, {23, 30}, "ACME SA", "AAA010101AAA", -1,
                  "U-3", "211");
        documento("HONORARIOS", "MATRIZ", "B", 1, {2024, 3, 10}, {8, 0}, "acme sa", "AAA010101AAA", 0, "U-4",
                  "211");
        // Code 201 with CANCELADA at 0 still reads as stamped, so having a cancellation code is
        // not enough to be in process.
        documento("HONORARIOS", "MATRIZ", "B", 2, {2024, 4, 1}, {0, 0}, "ZETA", "ZET010101ZZ1", 0, "U-5",
                  "201");
        documento("HONORARIOS", "MATRIZ", "B", 3, {2024, 4, 2}, {0, 0}, "ZETA", "ZET010101ZZ1", 1, "U-6",
                  "214");
        documento("HONORARIOS", "MATRIZ", "", 7, {2024, 3, 2}, {0, 0}, "SIN SERIE", "SSE010101SS1", 0, "U-7",
                  "");
        // Another branch's document: the searches on MATRIZ must leave it out, but the start-up
        // count includes it.
        documento("HONORARIOS", "NORTE", "A", 9, {2024, 3, 1}, {0, 0}, "ACME SA", "AAA010101AAA", 0, "U-9",
                  "");
        // Without a row in DATOSELECTRONICA this document is in no search result. A-2 differs: it
        // has the row but a NULL UUID, so it is listed as not stamped.
        documento("HONORARIOS", "MATRIZ", "A", 5, {2024, 3, 1}, {0, 0}, "ACME SA", "AAA010101AAA", 0, "", "",
                  false);
        documento("PAGOS", "MATRIZ", "P", 1, {2024, 3, 3}, {0, 0}, "ACME SA", "AAA010101AAA", 0, "U-P1",
                  "214");
    }

    // Writes the document's own row and, unless electronica is false, its row in DATOSELECTRONICA.
    // An empty uuid is stored as NULL, while an empty codigo is stored as an empty string.
    void documento(const char *tabla, const char *sucursal, const char *serie, int folio, QDate fecha,
                   QTime hora, const char *nombre, const char *rfc, int cancelada, const char *uuid,
                   const char *codigo, bool electronica = true)
    {
        ejecuta(
            QStringLiteral("INSERT INTO %1 (SUCURSAL, SERIE, FOLIO, FECHA, NOMBRE, RFC, CANCELADA, CORREO, "
                           "TOTAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(QString::fromLatin1(tabla)),
            {u8(sucursal), u8(serie), folio, QDateTime(fecha, hora), u8(nombre), u8(rfc),
             cancelada < 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(cancelada),
             QStringLiteral("cliente@ejemplo.mx"), QStringLiteral("1160.50")});
        if (!electronica)
            return;
        ejecuta(QStringLiteral(
                    "INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID, CODIGOCANCELACION) VALUES (?, ?, "
                    "?, ?)"),
                {u8(serie), folio, *uuid ? QVariant(u8(uuid)) : QVariant(QMetaType(QMetaType::QString)),
                 u8(codigo)});
    }

    static FiltrosDocumentos base(TipoDocumento tipo = TipoDocumento::Arrendamientos)
    {
        FiltrosDocumentos f;
        f.sucursal = QStringLiteral("MATRIZ");
        f.tipo = tipo;
        return f;
    }

    // Turns each row into text such as "A-1 Timbrada", so that one list comparison checks the
    // rows, their order and their status. The argument desde counts rows, not pages. A failed
    // search is reported here and returns an empty list, so the test goes on.
    QStringList busca(const FiltrosDocumentos &f, int desde = 0, int cuantas = documents::kFilasPorPagina)
    {
        auto filas = BuscaDocumentos(db(), f, desde, cuantas);
        EXPECT_TRUE(filas.ok()) << (filas ? "" : filas.error().text().toStdString());
        QStringList out;
        if (filas)
            for (const auto &d : *filas)
                out << QStringLiteral("%1-%2 %3").arg(d.serie).arg(d.folio).arg(d.status);
        return out;
    }
};
TELORINA_DB_TEST_SUITE(DocumentosTest);

} // namespace

TEST_P(DocumentosTest, filtersNarrowTheBranchsDocumentsAndTheDatabaseGivesTheirStatus)
{
    struct Caso {
        const char *por;
        std::function<void(FiltrosDocumentos &)> filtro;
        QStringList esperado;
    };
    // The leading space stands for the one busca puts between folio and status: "A-1" joined to "
    // Timbrada" equals its output.
    const QString t = QStringLiteral(" Timbrada");
    const QString c = QStringLiteral(" Cancelada");
    const QString p = QStringLiteral(" En Proceso De Cancelación");
    const QString s = QStringLiteral(" Sin Timbrar");
    const auto e = [](const char *documento, const QString &estado) -> QString {
        return QString::fromLatin1(documento) + estado;
    };
    // The expected lists also fix the order. With the branch and kind alone, or with a series, it
    // is series and then folio, the blank series first; with a name or dates it is folio first, so
    // A-3 comes after B-1. Where folios tie, series A precedes B.
    const Caso casos[] = {
        {"branch and kind only: by series, then folio; other branches and documents without electronic data "
         "left out",
         [](FiltrosDocumentos &) {},
         {e("-7", t), e("A-1", t), e("A-2", s), e("A-3", c), e("B-1", p), e("B-2", t), e("B-3", c)}},
        {"a name, letter case aside: ordered by folio alone",
         [](FiltrosDocumentos &f) { f.nombre = QStringLiteral("Acme SA"); },
         {e("A-1", t), e("B-1", p), e("A-3", c)}},
        {"a name with an apostrophe",
         [](FiltrosDocumentos &f) { f.nombre = u8("O'BRIEN Y CIA"); },
         {e("A-2", s)}},
        {"an RFC and a series",
         [](FiltrosDocumentos &f) {
             // The RFC is given in lower case although it is stored in capitals. Alone it would
             // match A-1, A-3 and B-1; the series leaves only B-1.
             f.rfc = QStringLiteral("aaa010101aaa");
             f.serie = QStringLiteral("B");
         },
         {e("B-1", p)}},
        {"the blank series item lists the documents without series",
         [](FiltrosDocumentos &f) { f.serie = QStringLiteral(" "); },
         {e("-7", t)}},
        {"a folio", [](FiltrosDocumentos &f) { f.folio = 2; }, {e("A-2", s), e("B-2", t)}},
        {"one whole day",
         [](FiltrosDocumentos &f) {
             // Both ends are the same day, yet documents at 08:00 and 23:30 are expected: the
             // final date must cover its whole day and not stop at midnight.
             f.conFecha = true;
             f.desde = f.hasta = QDate(2024, 3, 10);
         },
         {e("B-1", p), e("A-3", c)}},
        {"dates not ticked are ignored, even reversed",
         [](FiltrosDocumentos &f) {
             f.desde = QDate(2024, 5, 1);
             f.hasta = QDate(2024, 1, 1);
             f.serie = QStringLiteral("B");
         },
         {e("B-1", p), e("B-2", t), e("B-3", c)}},
        {"a range across months",
         [](FiltrosDocumentos &f) {
             // The limits are inclusive: A-2 is dated on the first day and B-2 at 00:00 on the
             // last. B-3, at 00:00 on April 2, must stay out, so the upper limit cannot take in
             // the next midnight.
             f.conFecha = true;
             f.desde = QDate(2024, 3, 5);
             f.hasta = QDate(2024, 4, 1);
         },
         {e("B-1", p), e("A-2", s), e("B-2", t), e("A-3", c)}},
        {"a name nobody has", [](FiltrosDocumentos &f) { f.nombre = QStringLiteral("NADIE"); }, {}},
    };
    for (const auto &k : casos) {
        // Each case starts from fresh filters, so none inherits what an earlier one set.
        FiltrosDocumentos f = base();
        k.filtro(f);
        EXPECT_EQ(busca(f), k.esperado) << k.por;
    }
    EXPECT_EQ(busca(base(TipoDocumento::RecibosPago)), QStringList{e("P-1", p)})
        << "the payment receipts' table";
    // An unset kind is a successful search with no rows, not an error, since busca would report a
    // failure.
    EXPECT_TRUE(busca(base(TipoDocumento::Ninguno)).isEmpty()) << "no kind, no table";
}

TEST_P(DocumentosTest, pagesFollowOneAnotherWithoutGapsOrRepeats)
{
    const QStringList todo = busca(base());
    QStringList paginas;
    // The seven documents come in pages starting at rows 0, 3 and 6, with 3, 3 and 1 rows. Joined,
    // they equal the full list only if the order is the same in every query; ties left to the
    // engine could repeat or lose a row between pages.
    for (int desde = 0; desde < todo.size(); desde += 3)
        paginas << busca(base(), desde, 3);
    EXPECT_EQ(paginas, todo);
    EXPECT_TRUE(busca(base(), int(todo.size()), 3).isEmpty());
}

TEST_P(DocumentosTest, theStartUpCountsStampedDocumentsAndFindsOneInCancellation)
{
    auto n = documents::TotalDocumentosTimbrados(db());
    ASSERT_TRUE(n.ok());
    // Of the ten documents, A-2 has no UUID and A-5 has no electronic data, which leaves eight.
    // The cancelled ones count too, as do NORTE's and the payment receipt.
    EXPECT_EQ(*n, 8) << "every kind and branch, the unstamped ones left out";

    auto enProceso = documents::DocumentoEnCancelacion(db());
    ASSERT_TRUE(enProceso.ok());
    ASSERT_TRUE(enProceso->has_value());
    const auto &d = **enProceso;
    // Four documents carry code 211 or 214 and any of them is accepted, whatever its CANCELADA
    // holds, so the test does not depend on which one the query returns first.
    EXPECT_TRUE((d.serie == u"A" && d.folio == 3) || (d.serie == u"B" && d.folio == 1) ||
                (d.serie == u"B" && d.folio == 3) || (d.serie == u"P" && d.folio == 1));
    EXPECT_EQ(d.tabla, d.serie == u"P" ? u"PAGOS" : u"HONORARIOS");

    // With 201 on every row there is nothing left in cancellation: the result is a success holding
    // no document, distinct from an error.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = '201'"));
    enProceso = documents::DocumentoEnCancelacion(db());
    ASSERT_TRUE(enProceso.ok());
    EXPECT_FALSE(enProceso->has_value());
}

TEST_P(DocumentosTest, listsFollowTheKindAndTheBranch)
{
    ejecuta(QStringLiteral("INSERT INTO SUCURSALES (SUCURSAL) VALUES ('MATRIZ')"));
    // P differs from the first two series only in kind and N in branch, so a query that forgot
    // either condition would return an extra series.
    ejecuta(QStringLiteral("INSERT INTO CLAFIEL (SERIE, SUCURSAL, TIPO_DOCUMENTO) VALUES ('A', 'MATRIZ', "
                           "'Arrendamientos'), (' ', 'MATRIZ', 'Arrendamientos'), ('P', 'MATRIZ', 'Pagos'), "
                           "('N', 'NORTE', 'Arrendamientos')"));
    auto series = SeriesDe(db(), QStringLiteral("MATRIZ"), TipoDocumento::Arrendamientos);
    ASSERT_TRUE(series.ok());
    // The blank series keeps its single space, the same value the series filter takes to list
    // documents without series.
    EXPECT_EQ(*series, (QStringList{QStringLiteral("A"), QStringLiteral(" ")}));
    series = SeriesDe(db(), QStringLiteral("MATRIZ"), TipoDocumento::RecibosPago);
    ASSERT_TRUE(series.ok());
    EXPECT_EQ(*series, QStringList{QStringLiteral("P")});

    auto clientes = ClientesDe(db(), TipoDocumento::RecibosPago);
    ASSERT_TRUE(clientes.ok());
    EXPECT_EQ(clientes->rfcs, QStringList{QStringLiteral("AAA010101AAA")});
    // The flag tells what the text is: false searches by RFC, true by name. ZETA has only lease
    // receipts, so the same customer is found here and not among the payment receipts below.
    auto encontrado =
        BuscaClienteDocumento(db(), TipoDocumento::Arrendamientos, false, QStringLiteral("ZET010101ZZ1"));
    ASSERT_TRUE(encontrado.ok() && encontrado->has_value());
    EXPECT_EQ((*encontrado)->nombre, u"ZETA");
    encontrado = BuscaClienteDocumento(db(), TipoDocumento::RecibosPago, true, QStringLiteral("ZETA"));
    ASSERT_TRUE(encontrado.ok());
    EXPECT_FALSE(encontrado->has_value()) << "a customer without payment receipts is not found there";
}

TEST(ValidaFiltros, branchKindAndDatesInThatOrder)
{
    // One set of filters goes through all the cases and each adds to the one before: the second
    // only sets the branch, and the third relies on it. Reordering the cases would change which
    // message comes first.
    FiltrosDocumentos f;
    struct Caso {
        const char *por;
        std::function<void(FiltrosDocumentos &)> cambia;
        const char *campo;
        const char *mensaje;
    };
    const Caso casos[] = {
        {"no branch", [](FiltrosDocumentos &) {}, "cmbSucursal",
         "Seleccione una Sucursal para realizar la busqueda del Documento Fiscal."},
        {"no kind", [](FiltrosDocumentos &x) { x.sucursal = QStringLiteral("MATRIZ"); }, "cmbDocumento",
         "Seleccione un Tipo de Documento para realizar la busqueda del Documento Fiscal."},
        {"reversed dates, ticked",
         [](FiltrosDocumentos &x) {
             x.tipo = TipoDocumento::Arrendamientos;
             x.conFecha = true;
             x.desde = QDate(2024, 3, 2);
             x.hasta = QDate(2024, 3, 1);
         },
         "", "La Fecha Inicial no puede ser mayor que la Fecha Final."},
    };
    for (const auto &c : casos) {
        c.cambia(f);
        const auto r = ValidaFiltros(f);
        ASSERT_TRUE(r.has_value()) << c.por;
        EXPECT_EQ(r->campo, QString::fromLatin1(c.campo)) << c.por;
        EXPECT_EQ(r->mensaje, u8(c.mensaje)) << c.por;
    }
    // The dates are still reversed from the last case; only the tick changes, so this shows that
    // unticked dates are not validated.
    f.conFecha = false;
    EXPECT_FALSE(ValidaFiltros(f).has_value()) << "reversed dates unticked";
}

TEST(Completa, theFirstItemBeginningWithTheTextLetterCaseAside)
{
    const QStringList lista{QStringLiteral("ACEROS DEL NORTE"), QStringLiteral("ACME"),
                            QStringLiteral("Acme")};
    // The list's order decides between matches: "acm" gives "ACME" and not the later "Acme". A
    // null item means no completion, and the empty text gives none although every item begins with
    // it.
    const struct {
        const char *texto;
        const char *item;
    } casos[] = {{"A", "ACEROS DEL NORTE"},
                 {"AC", "ACEROS DEL NORTE"},
                 {"ACM", "ACME"},
                 {"acm", "ACME"},
                 {"B", nullptr},
                 {"", nullptr}};
    for (const auto &c : casos) {
        const auto r = documents::completa(lista, QString::fromLatin1(c.texto));
        if (c.item)
            EXPECT_EQ(r.value_or(QString()), QString::fromLatin1(c.item)) << c.texto;
        else
            EXPECT_FALSE(r.has_value()) << c.texto;
    }
}

// What the operator and the customer read about a lease receipt and a payment receipt names the
// kind of document, never the table that holds it, and never thanks for a purchase.
TEST(TextosDocumento, nameTheKindOfDocumentNotItsTable)
{
    struct Caso {
        const char *tabla;
        const char *asunto;
        const char *mensaje;
        const char *generado;
    };
    const Caso casos[] = {
        {"HONORARIOS", "Recibo de Arrendamiento A15 PEÑA Y ASOCIADOS",
         "Le enviamos su Recibo de Arrendamiento A15.", "Recibo de Arrendamiento Generado  /salida/A15.PDF"},
        {"PAGOS", "Recibo de Pago A15 PEÑA Y ASOCIADOS", "Le enviamos su Recibo de Pago A15.",
         "Recibo de Pago Generado  /salida/A15.PDF"},
    };
    for (const auto &c : casos) {
        const QString tabla = QString::fromLatin1(c.tabla);
        // The blanks around the series and the name are deliberate: "A " and 15 must give "A15",
        // and the subject must end without a trailing space.
        const documents::TextoCorreo t =
            documents::textoCorreo(tabla, QStringLiteral("A "), 15, QStringLiteral(" PEÑA Y ASOCIADOS "));
        const QString generado = documents::mensajeGenerado(tabla, QStringLiteral("/salida/A15.PDF"));
        EXPECT_EQ(t.asunto, u8(c.asunto)) << c.tabla;
        EXPECT_EQ(t.mensaje, u8(c.mensaje)) << c.tabla;
        EXPECT_EQ(generado, u8(c.generado)) << c.tabla;
        // The comparison must stay case-sensitive: "Recibo de Arrendamiento" is correct text, and
        // only the capitals of the internal names are forbidden.
        for (const QString &texto : {t.asunto, t.mensaje, generado})
            for (const char *interno : {"HONORARIOS", "PAGOS", "ARRENDAMIENTO", "compra"})
                EXPECT_FALSE(texto.contains(QString::fromLatin1(interno))) << texto.toStdString();
    }
    // The table's name matches in lower case too, but only as a whole: DETPAGOS contains PAGOS and
    // still gets the general word.
    EXPECT_EQ(shell::NombreDocumento(QStringLiteral("honorarios")), u8("Recibo de Arrendamiento"));
    EXPECT_EQ(shell::NombreDocumento(QStringLiteral("DETPAGOS")), u8("Documento"));
}
