/*
 * Gives the catalog import tests their ground: a test writes template sheets to a workbook in a
 * temporary folder, imports it with the context from ctx(), and reads the tables back as text to
 * compare. SetUp has to fill administrador before ctx() is called, since the context carries it
 * beside the database and the sink. Messages gather in that sink, and textos joins them into one
 * string.
 */
#pragma once

#include "masterdata/CatalogoPlantilla.h"
#include "masterdata/ImportaCatalogos.h"
#include "platform/text/Decimal.h"
#include "schema/Esquema.h"
#include "shell/Restauracion.h"
#include "support/BaseEsquema.h"
#include "support/TestDb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace catalogotest {

inline std::string textos(const platform::RecordingSink &sink)
{
    QStringList out;
    for (const auto &m : sink.messages)
        out << m.title + QStringLiteral(": ") + m.text;
    return out.join(QLatin1Char('\n')).toStdString();
}

// A database with the program's schema, a recording message sink and a folder for workbooks.
class CatalogoTest : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        // A skip or fatal failure in the base SetUp returns here like a success, so both are asked
        // before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        administrador = {QStringLiteral("ADMIN"), shell::MarcaLectura(db())};
    }

    // The administrator imports, as the import form's operator.
    shell::Guardante administrador;
    masterdata::ContextoImportacion ctx() { return {db(), sink, administrador}; }

    // Writes the sheets as "<name>.xls" or "<name>.xlsx".
    QString libro(const QString &nombre, const QList<Sheet> &hojas, bool xls)
    {
        const QString ruta = dir.filePath(nombre + (xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx")));
        if (xls)
            EXPECT_TRUE(testwb::writeXls(ruta, hojas));
        else
            EXPECT_TRUE(testwb::writeXlsx(ruta, hojas).ok());
        return ruta;
    }

    // The rows of a table, each "v1|v2|...", sorted so that the engines and the formats compare.
    QStringList volcado(const QString &tabla)
    {
        // Types are matched to values by position, so this counts on SELECT * giving the columns
        // in the order of columns().
        auto cols = db().columns(tabla);
        auto filas = db().query(QStringLiteral("SELECT * FROM ") + tabla);
        EXPECT_TRUE(filas.ok() && cols.ok()) << tabla.toStdString();
        QStringList out;
        // EXPECT_TRUE does not stop the test, so a failed read leaves here before either result is
        // dereferenced.
        if (!filas || !cols)
            return out;
        for (const auto &f : *filas) {
            QStringList v;
            for (int i = 0; i < f.count(); ++i) {
                const auto tipo = cols->value(i).type.type;
                const QVariant valor = f.value(i);
                if (valor.isNull())
                    v << QStringLiteral("NULL");
                else if (tipo == platform::db::SqlType::Decimal)
                    v << platform::Decimal::fromVariant(valor).valueOr(platform::Decimal()).toString();
                else if (tipo == platform::db::SqlType::VarChar || tipo == platform::db::SqlType::Char)
                    v << valor.toString();
                else
                    v << platform::db::numericText(valor);
            }
            out << v.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }

    qint64 cuenta(const QString &tabla)
    {
        auto n = db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabla);
        EXPECT_TRUE(n.ok()) << tabla.toStdString();
        // -1 can't be a count, so a failed query is not taken for an empty table.
        return n ? n->toLongLong() : -1;
    }

    platform::RecordingSink sink;
    QTemporaryDir dir;
};

} // namespace catalogotest
