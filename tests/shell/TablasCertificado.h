/*
 * A database fixture that creates the CLAFIEL, APROBACION, VARSIS and DATOSELECTRONICA tables
 * empty before each test. Tests derive from it and add their own rows through ejecuta, which fails
 * with the database's error text.
 */
#pragma once

// The shell sits below the schema subsystem, so its tests make by hand the few columns of the
// tables the certificate check and the stamp reading look at, with the schema's types.

#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace pruebapki {

class TablasCertificado : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base does not stop this function, so it must return before using db().
        if (IsSkipped())
            return;
        using platform::db::ColumnDef;
        using platform::db::ColumnType;
        using platform::db::SqlType;
        // Columns accept NULL unless the last argument says otherwise.
        const auto v = [](const char *n, int largo, bool nulo = true) {
            return ColumnDef{QString::fromLatin1(n), ColumnType::varchar(largo), nulo, false, false, {}};
        };
        const auto de = [](const char *n, SqlType t, bool nulo = true) {
            return ColumnDef{QString::fromLatin1(n), ColumnType::of(t), nulo, false, false, {}};
        };
        // The columns named in a table's last list are the ones declared not null above it; keep
        // the two in step when adding one.
        const platform::db::TableDef tablas[] = {
            {QStringLiteral("CLAFIEL"),
             {v("SERIE", 10), v("ARCHIVO", 100), v("ARCHIVOCER", 100), v("CLAVE", 50),
              de("DATOSLLAVE", SqlType::Image), de("DATOSCER", SqlType::Image)},
             {}},
            {QStringLiteral("APROBACION"),
             {v("SERIE", 10, false), de("ANIOAPROB", SqlType::Int, false), v("NOAPROB", 50, false),
              v("ARCHCERTIFCADO", 300), de("ACTIVO", SqlType::Bit)},
             {QStringLiteral("SERIE"), QStringLiteral("ANIOAPROB"), QStringLiteral("NOAPROB")}},
            {QStringLiteral("VARSIS"),
             {de("LIMITEDIAARCHIVO", SqlType::Int), v("MENSAJECERTIFICADO", 200)},
             {}},
            {QStringLiteral("DATOSELECTRONICA"),
             {de("FOLIO", SqlType::Int, false), v("SERIE", 10, false), v("TIMBRADO", 8000)},
             {QStringLiteral("FOLIO"), QStringLiteral("SERIE")}},
        };
        for (const auto &t : tablas) {
            const auto creada = db().createTable(t);
            ASSERT_TRUE(creada.ok()) << creada.error().text().toStdString();
        }
    }

    // A failed statement ends only this helper, not the calling test, because ASSERT returns from
    // the function it stands in.
    void ejecuta(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().exec(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }
};

} // namespace pruebapki
