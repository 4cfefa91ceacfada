#include "masterdata/ImportaCatalogos.h"
#include "platform/text/Decimal.h"
#include "schema/Esquema.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace masterdata {

using platform::db::ColumnInfo;
using platform::db::SqlType;

namespace {

platform::Error rechazo(const Catalogo &cat, const QString &detalle)
{
    return platform::Error{platform::ErrorKind::Validation, QStringLiteral("catalogo.valor"),
                           QStringLiteral("Valor no admitido en el catálogo %1").arg(cat.nombre), detalle};
}

// How SQL Server's default collation compares the look-up values: without regard to letter
// case and to blanks at the end.
QString formaComparable(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.left(e).toLower();
}

bool esEnteroTexto(const QString &s)
{
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return false;
    return true;
}

// A value as its column stores it: a whole number or a text.
struct ValorFila {
    bool entero = false;
    qint64 numero = 0;
    QString texto;

    void ponTexto(QString s)
    {
        entero = false;
        texto = std::move(s);
    }
    void ponEntero(qint64 n)
    {
        entero = true;
        numero = n;
    }
};

// One buffer value in the form its column stores it, and, when asked, the form the duplicate
// check compares.
platform::Status valorColumna(const Catalogo &cat, const ColumnaCatalogo &col, const ColumnInfo *info,
                              const Celda &celda, int fila, ValorFila &valor, QString *comparable)
{
    const auto donde = [&] { return QStringLiteral("%1, fila %2").arg(col.columna).arg(fila); };
    switch (col.valor) {
    case Valor::Texto: {
        const QString s = col.mascara.isEmpty() ? valorPlano(celda) : conMascara(celda, col.mascara);
        const int ancho = info ? info->type.length : 0;
        if ((info && (info->type.type == SqlType::VarChar || info->type.type == SqlType::Char ||
                      info->type.type == SqlType::NVarChar)) &&
            ancho > 0 && s.size() > ancho)
            return rechazo(
                cat, QStringLiteral("%1: «%2» excede %3 caracteres").arg(donde(), s.left(60)).arg(ancho));
        // An empty cell is stored as the empty text, never as NULL.
        if (comparable)
            *comparable = formaComparable(s);
        valor.ponTexto(s);
        return {};
    }
    case Valor::EnteroSinComillas: {
        const auto n = leeNumero(celda);
        const auto v = n ? enteroTruncado(*n) : std::nullopt;
        if (!v || *v < INT32_MIN || *v > INT32_MAX)
            return rechazo(
                cat,
                QStringLiteral("%1: «%2» no es un número entero").arg(donde(), valorPlano(celda).left(60)));
        valor.ponEntero(*v);
        if (comparable)
            *comparable = QString::number(*v);
        return {};
    }
    case Valor::EnteroEntreComillas: {
        const QString s = recortaBlancos(valorPlano(celda));
        qint64 v = 0;
        bool ok = s.isEmpty(); // SQL Server converts the empty text to 0
        if (!ok && esEnteroTexto(s) && s.size() <= 12) {
            v = s.toLongLong(&ok);
            ok = ok && v >= INT32_MIN && v <= INT32_MAX;
        }
        if (!ok)
            return rechazo(cat, QStringLiteral("%1: «%2» no es un número entero").arg(donde(), s.left(60)));
        valor.ponEntero(v);
        if (comparable)
            *comparable = QString::number(v);
        return {};
    }
    case Valor::DecimalSinComillas: {
        const auto n = leeNumero(celda);
        auto d = n ? platform::Decimal::parse(textoDecimal(*n))
                   : platform::Result<platform::Decimal>(rechazo(cat, {}));
        if (!d)
            return rechazo(
                cat, QStringLiteral("%1: «%2» no es un número").arg(donde(), valorPlano(celda).left(60)));
        if (info && info->type.type == SqlType::Decimal && info->type.precision > 0) {
            const int enteros = info->type.precision - info->type.scale;
            const platform::Decimal d2 = d->round(info->type.scale);
            const QString digitos = d2.abs().toString().section(QLatin1Char('.'), 0, 0);
            if (digitos != QLatin1String("0") && digitos.size() > enteros)
                return rechazo(
                    cat,
                    QStringLiteral("%1: %2 excede la precisión de la columna").arg(donde(), d2.toString()));
            d = d2;
        }
        valor.ponTexto(d->toString());
        if (comparable)
            *comparable = valor.texto;
        return {};
    }
    }
    return {};
}

QString nombreIndice(const Catalogo &cat, int i)
{
    return schema::nombreIndiceCatalogo(cat.tabla, i);
}

} // namespace

platform::Result<QStringList> columnasTabla(platform::db::Db &db, const QString &tabla)
{
    auto cols = db.columns(tabla);
    if (!cols)
        return cols.error();
    QStringList nombres;
    for (const ColumnInfo &c : std::as_const(*cols))
        nombres << c.name.toUpper();
    return nombres;
}

platform::Status GuardaCatalogo(platform::db::Db &db, const Catalogo &cat, const BufferCatalogo &buffer)
{
    auto cols = db.columns(cat.tabla);
    if (!cols)
        return cols.error();
    QHash<QString, ColumnInfo> info;
    for (const ColumnInfo &c : std::as_const(*cols))
        info.insert(c.name.toUpper(), c);

    const int n = int(cat.columnas.size());
    std::vector<const ColumnInfo *> infoColumna(size_t(n), nullptr);
    QStringList nombres;
    for (int k = 0; k < n; ++k) {
        const QString &c = cat.columnas[size_t(k)].columna;
        const auto it = info.constFind(c);
        infoColumna[size_t(k)] = it == info.cend() ? nullptr : &*it;
        nombres << c;
    }

    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // Identifiers come from the catalog table above, never from the workbook or the operator.
    // The catalog's own indexes are built after its rows, once, rather than kept up row by row.
    for (int i = 0; i < cat.indices.size(); ++i) {
        auto existe = db.indexExists(nombreIndice(cat, i));
        if (!existe)
            return existe.error();
        if (*existe)
            if (auto r = db.exec(QStringLiteral("DROP INDEX ") + nombreIndice(cat, i)); !r)
                return r.error();
    }
    if (auto r = db.exec(QStringLiteral("DELETE FROM ") + cat.tabla); !r)
        return r.error();
    auto carga = db.bulkInsert(cat.tabla, nombres);
    if (!carga)
        return carga.error();
    platform::db::BulkInsert &ins = **carga;

    const bool conLlave = cat.sinDuplicados();
    QSet<QString> vistas;
    if (conLlave)
        vistas.reserve(buffer.filas());
    std::vector<ValorFila> valores(static_cast<size_t>(n));
    QString llave, parte;
    for (int r = 1; r <= buffer.filas(); ++r) {
        llave.clear();
        for (int k = 0; k < n; ++k) {
            const ColumnaCatalogo &col = cat.columnas[size_t(k)];
            if (auto st = valorColumna(cat, col, infoColumna[size_t(k)], buffer.lee(r, k + 1), r,
                                       valores[size_t(k)], conLlave && col.enLlave ? &parte : nullptr);
                !st)
                return st;
            if (conLlave && col.enLlave) {
                llave += parte;
                llave += QChar(0x1F);
            }
        }
        if (conLlave) {
            const qsizetype antes = vistas.size();
            vistas.insert(llave);
            if (vistas.size() == antes)
                continue; // repeats an earlier row's key
        }
        for (const ValorFila &v : valores) {
            if (v.entero)
                ins.integer(v.numero);
            else
                ins.text(v.texto);
        }
        if (auto st = ins.endRow(); !st)
            return st;
    }
    if (auto st = ins.finish(); !st)
        return st;
    for (int i = 0; i < cat.indices.size(); ++i)
        if (auto st = schema::creaIndice(db, nombreIndice(cat, i), cat.tabla, cat.indices[i]); !st)
            return st;
    return tx.commit();
}

} // namespace masterdata
