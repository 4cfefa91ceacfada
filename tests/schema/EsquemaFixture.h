/*
 * Gives the schema tests their common ground: a textual listing of a database's tables and
 * columns, and a fixture that creates and upgrades a database. A live database and the golden file
 * are both brought to the same form, a table name mapped to its column lines in order, and then
 * compared as text. The fixture hands the upgrade steps an environment made of the database, a
 * sink that records their messages and a callback for the administrator's hash. Tests judge a step
 * by what remains in those three: the tables, the messages and the number of hash requests.
 */
#pragma once

#include "schema/Esquema.h"
#include "support/TestDb.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace schematest {

using Listado = QMap<QString, QStringList>; // TABLE -> "COLUMN type [NOT NULL]" in column order

// A column as the steps' probes see it, in SQL Server's terms.
inline QString describe(const platform::db::ColumnInfo &c)
{
    // Yields lines such as "CANTIDAD decimal(19,6)" or "SERIE varchar(10) NOT NULL". A negative
    // length stands for (max). Names are put in capitals and types in lower case, so the engines'
    // different spelling does not show as a difference.
    const QString tipo = c.typeName.toLower();
    QString s = c.name.toUpper() + QLatin1Char(' ') + tipo;
    if (tipo == QLatin1String("varchar") || tipo == QLatin1String("char"))
        s += c.maxLength < 0 ? QStringLiteral("(max)") : QStringLiteral("(%1)").arg(c.maxLength);
    else if (tipo == QLatin1String("decimal"))
        s += QStringLiteral("(%1,%2)").arg(c.precision).arg(c.scale);
    if (!c.nullable)
        s += QStringLiteral(" NOT NULL");
    return s;
}

inline Listado listado(platform::db::Db &db)
{
    Listado out;
    auto tablas = db.tables();
    EXPECT_TRUE(tablas.ok()) << (tablas ? "" : tablas.error().text().toStdString());
    if (!tablas)
        return out;
    for (const auto &t : *tablas) {
        // A table whose columns cannot be read is recorded as a failure and left out, so the
        // comparison goes on with the others.
        auto cols = db.columns(t);
        EXPECT_TRUE(cols.ok()) << t.toStdString();
        if (!cols)
            continue;
        QStringList lineas;
        for (const auto &c : *cols)
            lineas.append(describe(c));
        out.insert(t.toUpper(), lineas);
    }
    return out;
}

// tests/data/schema/golden.txt: a table name at the start of a line, its columns indented
// below; "#" starts a comment.
inline Listado listadoReferencia()
{
    Listado out;
    QFile f(testsupport::dataDir() + QStringLiteral("/schema/golden.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    QString tabla;
    static const QRegularExpression espacios(QStringLiteral("\\s+"));
    for (const QString &raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString linea = raw.section(QLatin1Char('#'), 0, 0);
        if (linea.trimmed().isEmpty())
            continue;
        // The first character decides: a line that begins without a blank opens a table, and the
        // indented ones that follow belong to it until the next such line.
        if (!linea.at(0).isSpace()) {
            tabla = linea.trimmed().toUpper();
            out.insert(tabla, {});
            continue;
        }
        // Runs of blanks shrink to one, so the file may align its columns freely. Only the column
        // name is put in capitals; the type must be written as describe() gives it.
        QStringList partes = linea.trimmed().split(espacios);
        partes[0] = partes[0].toUpper();
        out[tabla].append(partes.join(QLatin1Char(' ')));
    }
    return out;
}

// The differences between two listings, one per line; empty when they agree.
inline QString diferencias(const Listado &esperado, const Listado &real)
{
    QStringList out;
    for (auto it = esperado.begin(); it != esperado.end(); ++it) {
        if (!real.contains(it.key())) {
            out << QStringLiteral("falta la tabla ") + it.key();
            continue;
        }
        const QStringList &e = it.value();
        const QStringList &r = real.value(it.key());
        // Columns are compared by position, so order counts. If A, B, C is expected and the table
        // has A, C, the report shows #2 as C instead of B and #3 as (nada) instead of C.
        for (qsizetype i = 0; i < std::max(e.size(), r.size()); ++i) {
            const QString a = i < e.size() ? e.at(i) : QStringLiteral("(nada)");
            const QString b = i < r.size() ? r.at(i) : QStringLiteral("(nada)");
            if (a != b)
                out << QStringLiteral("%1 #%2: se esperaba «%3», hay «%4»")
                           .arg(it.key())
                           .arg(i + 1)
                           .arg(a, b);
        }
    }
    // The loop above starts from the expected tables and cannot see extra ones; this one finds
    // them.
    for (auto it = real.begin(); it != real.end(); ++it)
        if (!esperado.contains(it.key()))
            out << QStringLiteral("tabla de más ") + it.key();
    return out.join(QLatin1Char('\n'));
}

inline std::string textos(const platform::RecordingSink &sink)
{
    QStringList out;
    for (const auto &m : sink.messages)
        out << m.title + QStringLiteral(": ") + m.text;
    return out.join(QLatin1Char('\n')).toStdString();
}

// The name of every index the upgrade keeps.
inline QStringList indicesDelEsquema()
{
    QStringList n;
    for (const auto *lista : {&schema::indicesEsquema(), &schema::indicesPagos()})
        for (const auto &i : *lista)
            n << QString::fromLatin1(i.nombre);
    // A catalog has one index for each of its expressions, and its name is built from the table
    // and the expression's position.
    for (const auto &c : schema::indicesCatalogos())
        for (int i = 0; i < c.expresiones.size(); ++i)
            n << schema::nombreIndiceCatalogo(QString::fromLatin1(c.tabla), i);
    return n;
}

// The indexes of indicesDelEsquema() that the database lacks.
inline QStringList indicesQueFaltan(platform::db::Db &db)
{
    QStringList faltan;
    for (const QString &nombre : indicesDelEsquema()) {
        auto existe = db.indexExists(nombre);
        EXPECT_TRUE(existe.ok()) << nombre.toStdString();
        // A probe that fails counts as a missing index, besides being recorded.
        if (!existe.valueOr(false))
            faltan << nombre;
    }
    return faltan;
}

// A hash stand-in: the schema stores whatever hash it is given.
inline const QString kHashPrueba = QStringLiteral("$scrypt$prueba");

// A database test with a message sink and the environment of the steps.
class EsquemaTest : public testsupport::DbTest {
protected:
    // The callback counts its calls, which lets tests prove when the operators table was rebuilt
    // and when it was left alone. It captures this, so the environment must not outlive the
    // fixture.
    schema::Entorno entorno()
    {
        return schema::Entorno{db(), sink, [this] {
                                   ++hashesPedidos;
                                   return hash;
                               }};
    }
    // Creation and one start, as a new installation goes.
    void creaYActualiza()
    {
        auto creada = schema::CreaBaseDatos(db(), kHashPrueba);
        ASSERT_TRUE(creada.ok()) << creada.error().text().toStdString();
        // A false value would mean that the database already existed, and the test would not be
        // starting from a new one.
        ASSERT_TRUE(*creada);
        auto e = entorno();
        schema::actualizaEsquema(e);
    }
    qint64 cuenta(const QString &tabla)
    {
        auto n = db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabla);
        EXPECT_TRUE(n.ok()) << tabla.toStdString();
        // No table can have -1 rows, so a failed count never passes for an empty table.
        return n ? n->toLongLong() : -1;
    }

    platform::RecordingSink sink;
    QString hash = kHashPrueba;
    int hashesPedidos = 0;
};

} // namespace schematest
