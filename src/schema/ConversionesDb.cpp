// Steps 23 to 25: the series and branch data of an earlier edition brought to what the CFDI 4.0
// forms expect. Each step is one transaction: a failure leaves every row as it was.
#include "schema/Conversiones.h"
#include "schema/Esquema.h"

namespace schema {

using platform::db::Db;
using platform::db::Transaction;

namespace {

void registra(const platform::Error &e)
{
    qCWarning(lcSchema).noquote() << e.text();
}

// Trim as the original did: blanks only.
QString quitaBlancos(const QString &s)
{
    qsizetype i = 0;
    qsizetype j = s.size();
    while (i < j && s.at(i) == QLatin1Char(' '))
        ++i;
    while (j > i && s.at(j - 1) == QLatin1Char(' '))
        --j;
    return s.mid(i, j - i);
}

} // namespace

QString pliegaTexto(const QString &s)
{
    // Trailing blanks do not count in the server's comparisons, nor do case and accents here.
    QString t = s;
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    const QString d = t.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (const QChar ch : d) {
        if (ch.category() != QChar::Mark_NonSpacing)
            out.append(ch);
    }
    return out.toCaseFolded();
}

platform::Result<QString> claveRegimenFiscal(Db &db, const QString &texto)
{
    auto filas = db.query(QStringLiteral("SELECT C_REGIMENFISCAL, DESCRIPCION FROM CAT_REGIMENFISCAL"));
    if (!filas)
        return filas.error();
    const QString buscado = pliegaTexto(texto);
    for (const auto &f : *filas) {
        if (pliegaTexto(f.text(QStringLiteral("C_REGIMENFISCAL"))) == buscado ||
            pliegaTexto(f.text(QStringLiteral("DESCRIPCION"))) == buscado)
            return f.text(QStringLiteral("C_REGIMENFISCAL"));
    }
    return QString();
}

void AsignaTipoDocumentoSerie(Entorno &e)
{
    Transaction tx(e.db);
    auto series = e.db.query(QStringLiteral("SELECT SUCURSAL, SERIE, TIPO_DOCUMENTO FROM CLAFIEL"));
    if (!series)
        return registra(series.error());
    auto sucursales = e.db.query(QStringLiteral("SELECT SUCURSAL, SERIEFACTURA FROM SUCURSALES"));
    if (!sucursales)
        return registra(sucursales.error());
    for (const auto &s : *series) {
        if (!s.text(QStringLiteral("TIPO_DOCUMENTO")).isEmpty())
            continue;
        const QString serie = s.text(QStringLiteral("SERIE"));
        const QString buscada = quitaBlancos(serie);
        // The series is the invoice series of a branch: the last branch read that names it wins.
        std::optional<QString> sucursal;
        for (const auto &b : *sucursales) {
            if (b.text(QStringLiteral("SERIEFACTURA")) == buscada)
                sucursal = b.text(QStringLiteral("SUCURSAL"));
        }
        if (!sucursal)
            continue;
        if (auto r =
                e.db.exec(QStringLiteral("UPDATE CLAFIEL SET TIPO_DOCUMENTO=?, SUCURSAL=? WHERE SERIE=?"),
                          {QStringLiteral("Arrendamientos"), *sucursal, serie});
            !r)
            return registra(r.error());
    }
    if (auto c = tx.commit(); !c)
        registra(c.error());
}

void ActualizaCertificadoSerie(Entorno &e)
{
    Transaction tx(e.db);
    QString numero;
    auto aprobacion = e.db.tableExists(QStringLiteral("APROBACION"));
    if (!aprobacion)
        return registra(aprobacion.error());
    if (*aprobacion) {
        // The newest active certificate; rows without a date come last, as they did.
        auto r =
            e.db.query(e.db.limit(QStringLiteral("SELECT CERTIFICADO FROM APROBACION WHERE ACTIVO=? ORDER BY "
                                                 "CASE WHEN CUANDO IS NULL THEN 1 ELSE 0 END, CUANDO DESC"),
                                  1),
                       {1});
        if (!r)
            return registra(r.error());
        if (!r->isEmpty())
            numero = r->first().text(QStringLiteral("CERTIFICADO"));
    }
    auto columna = e.db.column(QStringLiteral("CLAFIEL"), QStringLiteral("CERTIFICADO"));
    if (!columna)
        return registra(columna.error());
    if (!columna->has_value())
        return;
    auto primera = e.db.query(e.db.limit(QStringLiteral("SELECT CERTIFICADO FROM CLAFIEL"), 1));
    if (!primera)
        return registra(primera.error());
    if (!primera->isEmpty() && !primera->first().text(QStringLiteral("CERTIFICADO")).isEmpty())
        numero = primera->first().text(QStringLiteral("CERTIFICADO"));
    if (auto r = e.db.exec(QStringLiteral("UPDATE CLAFIEL SET CERTIFICADO=?"), {numero}); !r)
        return registra(r.error());
    if (auto c = tx.commit(); !c)
        registra(c.error());
}

void ConvierteRegimenSucursal(Entorno &e)
{
    Transaction tx(e.db);
    auto sucursales = e.db.query(QStringLiteral("SELECT SUCURSAL, REGIMEN FROM SUCURSALES"));
    if (!sucursales)
        return registra(sucursales.error());
    for (const auto &s : *sucursales) {
        // A branch without a regime has nothing to convert; the next branch is still converted.
        if (s.isNull(QStringLiteral("REGIMEN")))
            continue;
        const QString regimen = s.text(QStringLiteral("REGIMEN"));
        auto clave = claveRegimenFiscal(e.db, regimen);
        if (!clave)
            return registra(clave.error());
        // A regime the catalog does not know keeps its text.
        if (clave->isEmpty() || *clave == regimen)
            continue;
        if (auto r = e.db.exec(QStringLiteral("UPDATE SUCURSALES SET REGIMEN=? WHERE SUCURSAL=?"),
                               {*clave, s.value(QStringLiteral("SUCURSAL"))});
            !r)
            return registra(r.error());
    }
    if (auto c = tx.commit(); !c)
        registra(c.error());
}

} // namespace schema
