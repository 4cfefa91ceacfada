/*
 * Reads the branches' series and builds the data set of a report selection from the database.
 * DatosReporte turns the selection into a few flags, the flags into one filter, and puts the
 * filter into the payment query or the document query; a row function then maps each record to the
 * columns of the layout and converts its amounts to pesos. For D3, D4 and D7 payment receipts are
 * added to the documents, repeated ones are dropped and the list is sorted again. A failed query
 * ends the call with its error.
 */
#include "reports/Reportes.h"

#include "platform/db/Db.h"

#include <QSet>

#include <algorithm>

namespace reports {

using platform::Decimal;
using platform::Result;
using platform::db::Db;
using platform::db::Row;
using platform::report::DataSet;

// A branch that has the series in both columns gives PAGOS, as that test comes second. A series no
// branch has leaves the text empty, and EligeDetalle then matches neither table.
Result<QString> TablaDeSerie(Db &db, const QString &serie)
{
    auto filas = db.query(QStringLiteral("SELECT SERIEFACTURA, SERIEPAGO FROM SUCURSALES"));
    if (!filas)
        return filas.error();
    QString tabla;
    const QString s = serie.trimmed();
    for (const auto &r : *filas) {
        if (r.text(QStringLiteral("SERIEFACTURA")) == s)
            tabla = QStringLiteral("HONORARIOS");
        if (r.text(QStringLiteral("SERIEPAGO")) == s)
            tabla = QStringLiteral("PAGOS");
    }
    return tabla;
}

Result<QStringList> SeriesSucursales(Db &db)
{
    auto filas = db.query(QStringLiteral("SELECT SERIEFACTURA, SERIENOTACREDITO, SERIENOTACARGO, "
                                         "SERIENOTADESCUENTO, SERIEPAGO FROM SUCURSALES"));
    if (!filas)
        return filas.error();
    QStringList out;
    for (const auto &r : *filas)
        for (const char *c :
             {"SERIEFACTURA", "SERIENOTACREDITO", "SERIENOTACARGO", "SERIENOTADESCUENTO", "SERIEPAGO"}) {
            const QString s = r.text(QString::fromLatin1(c));
            // Trimming only decides whether the series is blank; the text goes out as it was read.
            if (!s.trimmed().isEmpty())
                out << s;
        }
    return out;
}

namespace {

// NULL and text that is no number both become zero, so a caller that must tell a missing amount
// from zero goes through opcional.
Decimal dec(const Row &r, const char *columna)
{
    const QString c = QString::fromLatin1(columna);
    if (r.isNull(c))
        return Decimal(0);
    return Decimal::parse(platform::db::numericText(r.value(c))).valueOr(Decimal(0));
}

std::optional<Decimal> opcional(const Row &r, const char *columna)
{
    if (r.isNull(QString::fromLatin1(columna)))
        return std::nullopt;
    return dec(r, columna);
}

// An absent amount stays a null value, which ReporteMensual::detalle looks for when it fills in
// $0.00.
QVariant texto(const std::optional<Decimal> &d)
{
    return d ? QVariant(d->toString()) : QVariant();
}

// The filters of one statement: the table's alias, then what the criteria ask.
struct Filtro {
    // Each piece starts with AND, so the text can only follow a statement that already has its
    // WHERE; the parameters must keep the order of the question marks.
    QString sql;
    QVariantList params;

    void fechas(const QString &columna, const QDate &desde, const QDate &hasta)
    {
        // The upper bound is the start of the day after: for hasta = 31 January the test is below
        // 1 February 00:00, which keeps a receipt of 31 January at 23:59.
        sql += QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(columna);
        params << QDateTime(desde, QTime(0, 0)) << QDateTime(hasta.addDays(1), QTime(0, 0));
    }
    void igual(const QString &condicion, const QVariant &valor)
    {
        sql += QStringLiteral(" AND ") + condicion;
        params << valor;
    }
};

// The inner join leaves out documents that have no DATOSELECTRONICA row. The text ends in a WHERE
// so that the filters can be appended straight away.
const char *const kDocumentos =
    "SELECT a.SERIE, a.NOMBRE, a.FOLIO, a.FECHA, b.UUID, a.SUBTOTAL, a.DESCUENTO, a.TOTAL, "
    "a.TOTALIMPUESTOSTRASLADADOS, a.TOTALIMPUESTO, a.IEPS, a.TOTALIMPUESTOSRETENIDOS, a.RETIVA, a.RETISR, "
    "a.CANCELADA, a.TIPODECOMPROBANTE, a.METODOPAGO, a.MONEDA, a.TIPOCAMBIO "
    "FROM HONORARIOS a INNER JOIN DATOSELECTRONICA b ON a.FOLIO = b.FOLIO AND a.SERIE = b.SERIE WHERE 1 = 1";

// A receipt's payments belong to it by its series and folio, and a payment's related documents
// to the payment by its control number as well.
const char *const kUnionPagos = " LEFT JOIN RECEPCION_PAGOS RP ON RP.SERIE = %1.SERIE AND RP.FOLIO = %1.FOLIO"
                                " LEFT JOIN PAGOS_DETDR PR ON PR.SERIE = RP.SERIE AND PR.FOLIO = RP.FOLIO"
                                " AND COALESCE(PR.CONTROL_RP, 0) = COALESCE(RP.CONTROL_RP, 0)"
                                " LEFT JOIN HONORARIOS H ON H.SERIE = PR.SERIEF AND H.FOLIO = PR.FOLIOF";

// No WHERE here: the joins of kUnionPagos must come first, with %1 replaced by a, the alias of
// PAGOS. Those are left joins, so a receipt without payments still gives a row, and one with three
// related documents gives three.
const char *const kPagosComoDocumentos =
    "SELECT a.SERIE, a.NOMBRE, a.FOLIO, a.FECHA, b.UUID, a.CANCELADA, H.FOLIO AS HFOLIO, H.SUBTOTAL, "
    "H.DESCUENTO, H.TOTAL, H.TOTALIMPUESTOSTRASLADADOS, H.TOTALIMPUESTO, H.IEPS, H.TOTALIMPUESTOSRETENIDOS, "
    "H.RETIVA, H.RETISR, H.MONEDA, H.TIPOCAMBIO, PR.IMPSALDOANT, RP.MONEDAP, RP.TIPOCAMBIOP "
    "FROM PAGOS a INNER JOIN DATOSELECTRONICA b ON a.FOLIO = b.FOLIO AND a.SERIE = b.SERIE";

const char *const kPagos =
    "SELECT PF.CANCELADA, RP.SERIE AS SERIEPAG, DE.UUID, RP.FOLIO AS FOLIOPAG, RP.FECHAPAGO, "
    "RP.FORMADEPAGOP, "
    "RP.MONEDAP, RP.TIPOCAMBIOP, H.FOLIO AS HFOLIO, H.TOTAL, H.MONEDA, H.TIPOCAMBIO, PR.IMPSALDOANT, "
    "PR.IMPPAGADO, PR.IMPSALDOINSOLUTO, PR.NUMPARCIALIDAD, PR.SERIEF, PR.FOLIOF, PR.IDDOCUMENTO, PF.NOMBRE, "
    "PF.DIRECCION, PF.FOLIO AS FOLIORECIBO, PF.SERIE AS SERIERECIBO "
    "FROM PAGOS PF INNER JOIN DATOSELECTRONICA DE ON DE.FOLIO = PF.FOLIO AND DE.SERIE = PF.SERIE";

// The row functions fill these by position, so a change of order must be made in filaDocumento and
// filaPagoComoDocumento too; the sort in DatosReporte also counts on FOLIO at index 3.
const QStringList kColumnasDocumento{
    QStringLiteral("STATUS"),    QStringLiteral("FECHA"),     QStringLiteral("SERIE"),
    QStringLiteral("FOLIO"),     QStringLiteral("UUID"),      QStringLiteral("NOMBRE"),
    QStringLiteral("SUBTOTAL"),  QStringLiteral("DESCUENTO"), QStringLiteral("IVATRAS"),
    QStringLiteral("IVARET"),    QStringLiteral("TOTAL"),     QStringLiteral("TIPO"),
    QStringLiteral("METODOPAGO")};

// Must stay in step with the sixteen values filaPago returns.
const QStringList kColumnasPago{
    QStringLiteral("ESTATUS"),  QStringLiteral("SERIEPAG"),     QStringLiteral("UUID"),
    QStringLiteral("FOLIOPAG"), QStringLiteral("FECHA"),        QStringLiteral("FORMAPAGO"),
    QStringLiteral("MONEDA"),   QStringLiteral("TOTALFAC"),     QStringLiteral("ABONO"),
    QStringLiteral("SALDOFAC"), QStringLiteral("NPARCIALIDAD"), QStringLiteral("SERIEFAC"),
    QStringLiteral("FOLIOFAC"), QStringLiteral("UUIDFACREF"),   QStringLiteral("NOMBRE"),
    QStringLiteral("DIRECCION")};

QString estado(const Row &r)
{
    return r.integer(QStringLiteral("CANCELADA")) == 1 ? QStringLiteral("C") : QStringLiteral("A");
}

// The transferred and retained taxes of a lease receipt, with the older columns when the newer
// ones are empty; nothing when neither is there.
std::optional<Decimal> trasladados(const Row &r)
{
    // Only NULL sends the search to the older columns; a stored zero is an answer.
    if (auto t = opcional(r, "TOTALIMPUESTOSTRASLADADOS"))
        return t;
    // Both older columns are needed: TOTALIMPUESTO 160 with IEPS NULL gives nothing, not 160.
    if (r.isNull(QStringLiteral("TOTALIMPUESTO")) || r.isNull(QStringLiteral("IEPS")))
        return std::nullopt;
    return dec(r, "TOTALIMPUESTO") + dec(r, "IEPS");
}
std::optional<Decimal> retenidos(const Row &r)
{
    if (auto t = opcional(r, "TOTALIMPUESTOSRETENIDOS"))
        return t;
    if (r.isNull(QStringLiteral("RETIVA")) || r.isNull(QStringLiteral("RETISR")))
        return std::nullopt;
    return dec(r, "RETIVA") + dec(r, "RETISR");
}

// Keeps an absent amount absent, where a plain enPesos of dec would turn it into zero.
std::optional<Decimal> convierte(const std::optional<Decimal> &v, const QString &moneda, const Decimal &tc)
{
    return v ? std::optional<Decimal>(enPesos(*v, moneda, tc)) : std::nullopt;
}

// Subtotal, discount and total fall back to zero when NULL, while the two taxes stay empty. An
// empty tipo means that the receipt's own TIPODECOMPROBANTE is shown.
QVariantList filaDocumento(const Row &r, const QString &tipo)
{
    const QString moneda = r.text(QStringLiteral("MONEDA"));
    const Decimal tc = dec(r, "TIPOCAMBIO");
    return {estado(r),
            r.value(QStringLiteral("FECHA")),
            r.text(QStringLiteral("SERIE")),
            r.integer(QStringLiteral("FOLIO")),
            r.text(QStringLiteral("UUID")),
            r.text(QStringLiteral("NOMBRE")),
            enPesos(dec(r, "SUBTOTAL"), moneda, tc).toString(),
            enPesos(dec(r, "DESCUENTO"), moneda, tc).toString(),
            texto(convierte(trasladados(r), moneda, tc)),
            texto(convierte(retenidos(r), moneda, tc)),
            enPesos(dec(r, "TOTAL"), moneda, tc).toString(),
            tipo.isEmpty() ? r.value(QStringLiteral("TIPODECOMPROBANTE")) : QVariant(tipo),
            r.value(QStringLiteral("METODOPAGO"))};
}

// A payment receipt listed as a document: the amounts of its related lease receipt, converted
// with that receipt's own rate; without one, the previous balance in the payment's currency.
QVariantList filaPagoComoDocumento(const Row &r)
{
    // HFOLIO is NULL when the left join found no lease receipt. The same test chooses currency,
    // rate and total, so that an amount and its rate go together.
    const bool relacionado = !r.isNull(QStringLiteral("HFOLIO"));
    const QString moneda = relacionado ? r.text(QStringLiteral("MONEDA")) : r.text(QStringLiteral("MONEDAP"));
    const Decimal tc = relacionado ? dec(r, "TIPOCAMBIO") : dec(r, "TIPOCAMBIOP");
    const Decimal total = relacionado ? dec(r, "TOTAL") : dec(r, "IMPSALDOANT");
    return {estado(r),
            r.value(QStringLiteral("FECHA")),
            r.text(QStringLiteral("SERIE")),
            r.integer(QStringLiteral("FOLIO")),
            r.text(QStringLiteral("UUID")),
            r.text(QStringLiteral("NOMBRE")),
            enPesos(relacionado ? dec(r, "SUBTOTAL") : Decimal(0), moneda, tc).toString(),
            enPesos(relacionado ? dec(r, "DESCUENTO") : Decimal(0), moneda, tc).toString(),
            texto(relacionado ? convierte(trasladados(r), moneda, tc) : std::nullopt),
            texto(relacionado ? convierte(retenidos(r), moneda, tc) : std::nullopt),
            enPesos(total, moneda, tc).toString(),
            QStringLiteral("P"),
            QVariant()};
}

QVariantList filaPago(const Row &r, const QDateTime &ahora)
{
    const bool relacionado = !r.isNull(QStringLiteral("HFOLIO"));
    // The related document's amounts are in its currency: its own rate converts them.
    const QString moneda = relacionado ? r.text(QStringLiteral("MONEDA")) : r.text(QStringLiteral("MONEDAP"));
    const Decimal tc = relacionado ? dec(r, "TIPOCAMBIO") : dec(r, "TIPOCAMBIOP");
    // For a related invoice of 1000 USD at 18 with 400 paid, the row carries 18000 and 7200. The
    // MONEDA column still shows the currency of the payment.
    const Decimal totalFac = relacionado ? dec(r, "TOTAL") : dec(r, "IMPSALDOANT");
    // A missing payment date is replaced by ahora, and a missing instalment number or invoice
    // folio by 1.
    return {r.integer(QStringLiteral("CANCELADA")) == 1 ? QStringLiteral("C") : QStringLiteral("G"),
            r.text(QStringLiteral("SERIEPAG")),
            r.text(QStringLiteral("UUID")),
            r.integer(QStringLiteral("FOLIOPAG")),
            r.isNull(QStringLiteral("FECHAPAGO")) ? QVariant(ahora) : r.value(QStringLiteral("FECHAPAGO")),
            r.text(QStringLiteral("FORMADEPAGOP")),
            r.text(QStringLiteral("MONEDAP")),
            enPesos(totalFac, moneda, tc).toString(),
            enPesos(dec(r, "IMPPAGADO"), moneda, tc).toString(),
            enPesos(dec(r, "IMPSALDOINSOLUTO"), moneda, tc).toString(),
            r.isNull(QStringLiteral("NUMPARCIALIDAD")) ? 1 : r.integer(QStringLiteral("NUMPARCIALIDAD")),
            r.text(QStringLiteral("SERIEF")),
            r.isNull(QStringLiteral("FOLIOF")) ? 1 : r.integer(QStringLiteral("FOLIOF")),
            r.text(QStringLiteral("IDDOCUMENTO")),
            r.text(QStringLiteral("NOMBRE")),
            r.text(QStringLiteral("DIRECCION"))};
}

} // namespace

// The selection alone decides which criteria are used: a field filled in p.detalle is ignored when
// s does not call for it, such as the dates under D3.
Result<DataSet> DatosReporte(Db &db, Seleccion s, const Parametros &p)
{
    const auto &c = p.detalle;
    const QString serie = c.serie.trimmed();
    const QString rfc = c.rfc.trimmed();
    const bool mensual = s == Seleccion::M1 || s == Seleccion::M2;
    const bool conFecha = s == Seleccion::D1 || s == Seleccion::D2 || s == Seleccion::D4 ||
                          s == Seleccion::D7 || s == Seleccion::D8 || s == Seleccion::D9;
    const bool conSerie = s == Seleccion::D1 || s == Seleccion::D2 || s == Seleccion::D5 ||
                          s == Seleccion::D6 || s == Seleccion::D8 || s == Seleccion::D9 ||
                          s == Seleccion::D10 || s == Seleccion::D11;
    const bool conRfc = s == Seleccion::D1 || s == Seleccion::D2 || s == Seleccion::D3 ||
                        s == Seleccion::D4 || s == Seleccion::D5 || s == Seleccion::D6;
    const auto filtro = [&](const QString &alias) {
        Filtro f;
        if (mensual) {
            // For month 2 of 2024 this runs from 1 to 29 February; fechas moves the end to 1 March
            // 00:00.
            const QDate inicio(p.anio, p.mes, 1);
            f.fechas(alias + QStringLiteral(".FECHA"), inicio, inicio.addMonths(1).addDays(-1));
        }
        if (conFecha)
            f.fechas(alias + QStringLiteral(".FECHA"), c.desde, c.hasta);
        if (conSerie)
            f.igual(alias + QStringLiteral(".SERIE = ?"), serie);
        if (conRfc)
            f.igual(db.ciEquals(alias + QStringLiteral(".RFC"), QStringLiteral("?")), rfc);
        return f;
    };

    if (disposicionDe(s) == Disposicion::Pagos) {
        const Filtro f = filtro(QStringLiteral("PF"));
        auto filas = db.query(QString::fromLatin1(kPagos) +
                                  QString::fromLatin1(kUnionPagos).arg(QStringLiteral("PF")) +
                                  QStringLiteral(" WHERE 1 = 1") + f.sql +
                                  QStringLiteral(" ORDER BY PF.FOLIO, PF.SERIE, RP.CONTROL_RP, PR.PARTIDA"),
                              f.params);
        if (!filas)
            return filas.error();
        // Asked once, so that rows without a payment date all share the same moment.
        auto ahora = db.now();
        if (!ahora)
            return ahora.error();
        DataSet out(kColumnasPago, {});
        for (const auto &r : *filas)
            out.append(filaPago(r, *ahora));
        return out;
    }

    // Both statements below call their receipt table a, so the one filter, text and parameters,
    // serves the two.
    const Filtro f = filtro(QStringLiteral("a"));
    auto documentos = db.query(
        QString::fromLatin1(kDocumentos) + f.sql + QStringLiteral(" ORDER BY a.FOLIO, a.SERIE"), f.params);
    if (!documentos)
        return documentos.error();
    QList<QVariantList> filas;
    const QString tipo = s == Seleccion::M1 ? QStringLiteral("I") : QString();
    for (const auto &r : *documentos)
        filas << filaDocumento(r, tipo);
    // These selections have no series to settle on one table, so payment receipts are looked up as
    // well.
    if (s == Seleccion::D3 || s == Seleccion::D4 || s == Seleccion::D7) {
        auto pagos = db.query(QString::fromLatin1(kPagosComoDocumentos) +
                                  QString::fromLatin1(kUnionPagos).arg(QStringLiteral("a")) +
                                  QStringLiteral(" WHERE 1 = 1") + f.sql,
                              f.params);
        if (!pagos)
            return pagos.error();
        // A union: a row that is there already is not listed again.
        QSet<QString> vistas;
        // The whole row is the key. The separator 0x1f keeps neighbouring columns apart: without
        // it, A1 and 2 would read the same as A and 12.
        for (const auto &fila : filas)
            vistas.insert(QVariant(fila).toStringList().join(QChar(0x1f)));
        for (const auto &r : *pagos) {
            QVariantList fila = filaPagoComoDocumento(r);
            const QString llave = QVariant(fila).toStringList().join(QChar(0x1f));
            if (vistas.contains(llave))
                continue;
            // The key is added as well, so a payment row equal to an earlier payment row is
            // dropped too.
            vistas.insert(llave);
            filas << fila;
        }
        // Index 3 is FOLIO. Rows of equal folio keep their order, documents before payments:
        // documents 5 and 9 with a payment 5 give document 5, payment 5, document 9.
        std::stable_sort(filas.begin(), filas.end(), [](const QVariantList &x, const QVariantList &y) {
            return x.at(3).toLongLong() < y.at(3).toLongLong();
        });
    }
    return DataSet(kColumnasDocumento, filas);
}

} // namespace reports
