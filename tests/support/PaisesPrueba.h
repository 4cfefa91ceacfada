#pragma once

// The country catalog as the catalog import takes it from the workbook's c_Pais sheet: each
// country with the authority's pattern of its tax registration numbers (MEX and DEU without one,
// ZZZ with one that is no regular expression). For the tests of a foreign receiver's number.

#include "masterdata/ImportaCatalogos.h"
#include "platform/WorkbookTestWriter.h"
#include "shell/Restauracion.h"

#include <QDir>

#include <gtest/gtest.h>

namespace testsupport {

// Writes the sheet into `carpeta`; the workbook's path.
inline QString libroPaises(const QString &carpeta)
{
    using testwb::e;
    using testwb::t;
    const QString libro = QDir(carpeta).filePath(QStringLiteral("paises.xlsx"));
    const QList<testwb::Sheet> hojas = {
        {QStringLiteral("c_Pais"),
         {{t("C_PAIS"), t("DESCRIPCION"), t("Formato de Registro de Identidad Tributaria")},
          {t("MEX"), t("México"), e()},
          {t("USA"), t("Estados Unidos (los)"), t("[0-9]{9}")},
          {t("CAN"), t("Canadá"), t("[0-9]{9}")},
          {t("DEU"), t("Alemania"), e()},
          {t("ZZZ"), t("País roto"), t("[0-9")}}}};
    const auto escrito = testwb::writeXlsx(libro, hojas);
    EXPECT_TRUE(escrito.ok()) << (escrito ? "" : escrito.error().text().toStdString());
    return escrito.ok() ? libro : QString();
}

// Writes the sheet into `carpeta` and imports it through the import form's entry, as the
// administrator; true when the import took it.
inline bool importaPaisesConFormato(platform::db::Db &db, platform::MessageSink &sink, const QString &carpeta)
{
    const QString libro = libroPaises(carpeta);
    const shell::Guardante admin{QStringLiteral("ADMIN"), shell::MarcaLectura(db)};
    masterdata::ContextoImportacion ctx{db, sink, admin};
    return !libro.isEmpty() && masterdata::ImportaCatalogo(ctx, libro, QStringLiteral("Pais"));
}

} // namespace testsupport
