#pragma once

#include "platform/Result.h"
#include "platform/report/Data.h"
#include "platform/report/Report.h"
#include "platform/text/Decimal.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace platform::db {
class Db;
}

namespace reports {

// The two layouts: one line per document (ARREPDOC), one line per payment and related document
// (ARREPCOBRANZAPAG).
enum class Disposicion { Documentos, Pagos };

// The statements of the reports window: the month's documents or payments, and the eleven
// detailed selections by customer, date range and series.
enum class Seleccion { M1, M2, D1, D2, D3, D4, D5, D6, D7, D8, D9, D10, D11 };
Disposicion disposicionDe(Seleccion s);

// The detailed report's criteria as the window reads them (texts trimmed).
struct CriteriosDetalle {
    QString rfc;
    QString nombre;
    QString serie; // untrimmed: a text of blanks counts as given only where the window said so
    bool conFecha = false;
    QDate desde;
    QDate hasta;
};

// The document table of a series by the branches: "HONORARIOS" (a branch's lease series),
// "PAGOS" (its payment series; the last branch that matches wins), empty for none.
platform::Result<QString> TablaDeSerie(platform::db::Db &db, const QString &serie);

// The series of every branch (invoice, credit, charge and discount note, payment), in that
// order per branch, blanks left out, duplicates kept.
platform::Result<QStringList> SeriesSucursales(platform::db::Db &db);

// The selection the criteria ask for, or the message that says why there is none.
std::variant<Seleccion, QString> EligeDetalle(const CriteriosDetalle &c, const QString &tablaSerie);

// An amount in a currency other than the peso is converted with the document's own rate.
bool esMonedaExtranjera(const QString &moneda);
platform::Decimal enPesos(const platform::Decimal &importe, const QString &moneda,
                          const platform::Decimal &tipoCambio);

// The rows of a selection, with the columns its layout binds: for documents STATUS ("A" or
// "C"), FECHA, SERIE, FOLIO, UUID, NOMBRE, SUBTOTAL, DESCUENTO, IVATRAS, IVARET, TOTAL, TIPO,
// METODOPAGO; for payments ESTATUS ("G" or "C"), SERIEPAG, UUID, FOLIOPAG, FECHA, FORMAPAGO,
// MONEDA, TOTALFAC, ABONO, SALDOFAC, NPARCIALIDAD, SERIEFAC, FOLIOFAC, UUIDFACREF, NOMBRE,
// DIRECCION. Amounts are exact decimal texts in pesos. A payment receipt's payments and their
// related documents are joined by the receipt's series and folio and the payment's control
// number. The month's selections need `mes` and `anio`.
struct Parametros {
    int mes = 0;
    int anio = 0;
    CriteriosDetalle detalle;
};
platform::Result<platform::report::DataSet> DatosReporte(platform::db::Db &db, Seleccion s,
                                                         const Parametros &p);

// The layouts with their events: cancelled rows painted light red and left out of the running
// totals, which the report footer prints. Not yet run.
class ReporteMensual {
public:
    static platform::Result<std::unique_ptr<ReporteMensual>> crea(Disposicion d);
    platform::report::Report &reporte() { return *m_reporte; }
    Disposicion disposicion() const { return m_disposicion; }
    // The running totals of the last run (documents: subtotal, discount, transferred, retained,
    // total; payments: invoice totals, amounts paid, balances).
    const QList<platform::Decimal> &totales() const { return m_totales; }

private:
    ReporteMensual(Disposicion d, std::unique_ptr<platform::report::Report> r);
    void detalle();
    void pie();

    Disposicion m_disposicion;
    std::unique_ptr<platform::report::Report> m_reporte;
    QList<platform::Decimal> m_totales;
};

} // namespace reports
