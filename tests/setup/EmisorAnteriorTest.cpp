/*
 * Checks that an issuer can be recovered by RFC from a database lying in the same folder as the
 * one in use. Each test builds small SQLite files in a temporary folder with base(), then searches
 * from the path of VEDUDADIR.sqlite. The first test calls setup::BuscaEmisorAnterior directly,
 * while the others go through CmdRFC_Click on the set-up dialog and look at its boxes, its focus
 * and the messages caught by the station's sink. The files have to exist before the search runs,
 * because their names and contents decide what it may find.
 */
#include "setup/EmisorAnterior.h"
#include "SetupPrueba.h"
#include "platform/db/Db.h"
#include "setup/ui/frmAltaAteb.h"
#include "shell/ui/MarcoConexion.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An SQLite database in `carpeta` whose VARSIS holds the given rows (RFC, name, LADA).
void base(const QTemporaryDir &carpeta, const char *archivo, const QList<QStringList> &filas)
{
    platform::db::ConnSettings c;
    c.path = carpeta.filePath(QString::fromLatin1(archivo));
    auto db = platform::db::Db::open(c);
    // An ASSERT in a helper returns only from the helper, so after a failure here the calling test
    // is marked failed but goes on running.
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(
        (*db)
            ->exec(QStringLiteral("CREATE TABLE VARSIS (EMPRESA TEXT, CONTRIBUYENTE TEXT, DIRECCION TEXT, "
                                  "COLONIA TEXT, CIUDAD TEXT, DELEGACION TEXT, ESTADO TEXT, PAIS TEXT, CP "
                                  "TEXT, LADA TEXT, TELEFONO TEXT, TELEFONO2 TEXT, FAX TEXT, RFC TEXT, "
                                  "REMITENTE TEXT)"))
            .ok());
    // A row may be given with two items only: f.value(2) is then empty and LADA is bound as NULL.
    // Columns the INSERT does not name, such as COLONIA, are NULL too, which the tests use to
    // check how NULLs are read.
    for (const auto &f : filas)
        ASSERT_TRUE((*db)
                        ->exec(QStringLiteral("INSERT INTO VARSIS (RFC, CONTRIBUYENTE, LADA, DIRECCION, CP, "
                                              "REMITENTE) VALUES (?, ?, ?, 'CALLE 1', '06000', 'a@b.mx')"),
                               {f.at(0), f.at(1), f.value(2).isEmpty() ? QVariant() : QVariant(f.value(2))})
                        .ok());
}

} // namespace

TEST(EmisorAnterior, takesTheIssuerOfAnEarlierEditionsDatabase)
{
    QTemporaryDir carpeta;
    const QString rfc = QStringLiteral("EKU9003173C9");
    base(carpeta, "VEDUDADIR.sqlite", {{QStringLiteral("AAA010101AAA"), QStringLiteral("OTRO EMISOR")}});
    // This file holds the same RFC under another name, so the name that comes back tells which
    // file the search accepted. The expected one is the name in ZUVORIZM.db.
    base(carpeta, "AJENA.db", {{rfc, QStringLiteral("DE UNA BASE AJENA")}});
    // A missing LADA no longer makes the row unusable.
    base(carpeta, "ZUVORIZM.db", {{rfc, QStringLiteral("ESCUELA KEMPER URGATE")}});
    platform::db::ConnSettings actual;
    actual.path = carpeta.filePath(QStringLiteral("VEDUDADIR.sqlite"));

    struct Caso {
        QString rfc;
        QString nombre;
        const char *porque;
    };
    // An empty nombre stands for "no issuer expected", and the loop derives the has_value() check
    // from it.
    const Caso casos[] = {
        {rfc, QStringLiteral("ESCUELA KEMPER URGATE"),
         "found in an earlier edition's database, NULLs read as empty"},
        {QStringLiteral("AAA010101AAA"), QStringLiteral("OTRO EMISOR"), "found in the running database"},
        {QStringLiteral("XAXX010101000"), {}, "in no database"},
        {QStringLiteral("' OR 1=1 --"), {}, "the RFC is a value, never SQL"},
    };
    for (const auto &c : casos) {
        const auto e = setup::BuscaEmisorAnterior(actual, c.rfc);
        EXPECT_EQ(e.has_value(), !c.nombre.isEmpty()) << c.porque;
        if (e) {
            EXPECT_EQ(e->contribuyente, c.nombre) << c.porque;
            EXPECT_EQ(e->direccion, QStringLiteral("CALLE 1"));
            EXPECT_EQ(e->cp, QStringLiteral("06000"));
            EXPECT_EQ(e->remitente, QStringLiteral("a@b.mx"));
            // COLONIA was never inserted, so this is a NULL that must arrive as an empty text.
            EXPECT_TRUE(e->colonia.isEmpty());
        }
    }
    // base() made three files, and four searches later there must still be three. Opening an
    // SQLite path that does not exist can create it, which is what this count would reveal.
    EXPECT_EQ(QDir(carpeta.path())
                  .entryList({QStringLiteral("*.db"), QStringLiteral("*.sqlite")}, QDir::Files)
                  .size(),
              3)
        << "the search creates no database";
}

TEST(EmisorAnterior, theSetUpDialogFillsTheIssuerFromTheSearch)
{
    pruebas::Estacion estacion;
    QTemporaryDir carpeta;
    // The running database has the table but no rows, so a match can come only from ZUVORIZM.db.
    base(carpeta, "VEDUDADIR.sqlite", {});
    base(carpeta, "ZUVORIZM.db", {{QStringLiteral("EKU9003173C9"), QStringLiteral("ESCUELA KEMPER URGATE")}});
    setup::ui::frmAltaAteb d(*estacion.ctx);
    // The dialog takes the starting point of its search from this box, so it must be set before
    // CmdRFC_Click.
    d.Frame1->txtArchivo->setText(carpeta.filePath(QStringLiteral("VEDUDADIR.sqlite")));
    d.txtNumExterior->setText(QStringLiteral("12"));
    d.txtanombrede->setText(QStringLiteral("LO QUE ESCRIBIO"));

    d.txtRFC->setText(QStringLiteral("AAA010101AAA"));
    d.CmdRFC_Click();
    EXPECT_EQ(d.txtanombrede->text(), QStringLiteral("LO QUE ESCRIBIO")) << "not found: nothing changes";

    d.txtRFC->setText(QStringLiteral("EKU9003173C9"));
    d.CmdRFC_Click();
    EXPECT_EQ(d.txtanombrede->text(), QStringLiteral("ESCUELA KEMPER URGATE"));
    EXPECT_EQ(d.txtDireccion->text(), QStringLiteral("CALLE 1"));
    EXPECT_EQ(d.txtCodigoPostal->text(), QStringLiteral("06000"));
    EXPECT_EQ(d.txtEmail->text(), QStringLiteral("a@b.mx"));
    EXPECT_EQ(d.txtNumExterior->text(), QStringLiteral("12")) << "numbers not found are left as typed";
    EXPECT_EQ(d.txtRFC->text(), QStringLiteral("EKU9003173C9"));
}

// "Buscar" with no RFC asks for one; what the search finds goes each to its box (the street apart
// from its numbers), and a box it leaves empty is named and focused for the operator to type.
TEST(EmisorAnterior, theSearchAsksForWhatItCannotFill)
{
    pruebas::Estacion estacion;
    QTemporaryDir carpeta;
    base(carpeta, "VEDUDADIR.sqlite", {});
    base(carpeta, "ZUVORIZM.db", {{QStringLiteral("EKU9003173C9"), QStringLiteral("ESCUELA KEMPER URGATE")}});
    {
        // The stored row is changed so that street and exterior number share one column and the
        // sender is NULL. The first exercises the splitting of the address, the second leaves one
        // box for the operator.
        platform::db::ConnSettings c;
        c.path = carpeta.filePath(QStringLiteral("ZUVORIZM.db"));
        auto db = platform::db::Db::open(c);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)
                        ->exec(QStringLiteral("UPDATE VARSIS SET DIRECCION = 'AVENIDA JUAREZ Num. Ext.120', "
                                              "REMITENTE = NULL"))
                        .ok());
    }
    setup::ui::frmAltaAteb d(*estacion.ctx);
    d.Frame1->txtArchivo->setText(carpeta.filePath(QStringLiteral("VEDUDADIR.sqlite")));

    // No RFC has been typed yet, so this click must end in a request for one, with the focus on
    // its box.
    d.CmdRFC_Click();
    ASSERT_EQ(estacion.sink.messages.size(), 1);
    EXPECT_TRUE(estacion.sink.messages[0].text.contains(QStringLiteral("RFC")));
    EXPECT_NE(estacion.sink.messages[0].text, QStringLiteral("Configuracíon del RFC no valida"));
    EXPECT_EQ(d.focusWidget(), d.txtRFC);

    // The sink accumulates messages. Without this the count of one below would include the message
    // of the first click.
    estacion.sink.messages.clear();
    d.txtRFC->setText(QStringLiteral("EKU9003173C9"));
    // The row has NULL in these columns. Typing them beforehand leaves the mail as the box the
    // message has to name, and shows that a NULL does not wipe typed text.
    d.txtColonia->setText(QStringLiteral("CENTRO"));
    d.txtCiudad->setText(QStringLiteral("CDMX"));
    d.txtDelegacion->setText(QStringLiteral("CUAUHTEMOC"));
    d.txtEstado->setText(QStringLiteral("CDMX"));
    d.txtPais->setText(QStringLiteral("MEXICO"));
    d.CmdRFC_Click();
    // 'AVENIDA JUAREZ Num. Ext.120' is split at its label: the street keeps 'AVENIDA JUAREZ' and
    // the exterior number gets '120'.
    EXPECT_EQ(d.txtDireccion->text(), QStringLiteral("AVENIDA JUAREZ"));
    EXPECT_EQ(d.txtNumExterior->text(), QStringLiteral("120"));
    EXPECT_EQ(d.txtColonia->text(), QStringLiteral("CENTRO")) << "what was typed stays when nothing is found";
    ASSERT_EQ(estacion.sink.messages.size(), 1);
    EXPECT_TRUE(estacion.sink.messages[0].text.contains(QStringLiteral("Correo")))
        << estacion.sink.messages[0].text.toStdString();
    EXPECT_EQ(d.focusWidget(), d.txtEmail);
}
