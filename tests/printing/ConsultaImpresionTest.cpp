/*
 * Runs the statements built for printed receipts against a test database and checks the rows that
 * come back, along with the CFDI 3.3 reader and the clean-up after a preview. A test stores a
 * Recibo with guarda, bends single columns with ejecuta or adds rows with inserta, and only then
 * queries, because the database is what links the two steps. Rows are read by column name through
 * Record, which works on a shared DataSet.
 */
#include "printing/ConsultaImpresion.h"
#include "printing/BaseImpresion.h"
#include "printing/ConsultasReporte.h"

using platform::report::DataSet;
using platform::report::queryDataSet;
using platform::report::Record;
using printing::ConsultaImpresion;
using pruebaimpresion::Recibo;

class ConsultaImpresionTest : public pruebaimpresion::BaseImpresion {
protected:
    // Reports a failed statement with EXPECT because a fatal ASSERT cannot be used in a function
    // that returns a value. The empty DataSet returned then would satisfy a test that wants no
    // rows, but the EXPECT has already marked that test as failed.
    DataSet filas(const printing::Consulta &c)
    {
        auto d = queryDataSet(db(), c.sql, c.params);
        EXPECT_TRUE(d.ok()) << (d ? "" : d.error().text().toStdString());
        return d ? *d : DataSet();
    }
    // The defaults are the series and folio a Recibo has when a test leaves them alone.
    DataSet honorarios(int folio = 125, const QString &serie = QStringLiteral("A"))
    {
        return filas(ConsultaImpresion(db(), serie, folio, QStringLiteral("HONORARIOS"),
                                       QStringLiteral("DETHONORARIOS")));
    }
};
TELORINA_DB_TEST_SUITE(ConsultaImpresionTest);

TEST_P(ConsultaImpresionTest, oneRowPerLineWithTheStamp)
{
    Recibo r;
    pruebaimpresion::Linea a, b, c;
    a.descripcion = QStringLiteral("PRIMERA");
    b.descripcion = QStringLiteral("SEGUNDA");
    c.descripcion = QStringLiteral("TERCERA");
    r.lineas = {a, b, c};
    guarda(r);
    // No WHERE is needed with one receipt stored. The column holds just CENTRO; the DELEG. in
    // front of it in the check below comes from the query.
    ejecuta(QStringLiteral("UPDATE HONORARIOS SET DELEGACION='CENTRO'"));
    // The series goes in with a blank after it and must still find the receipt stored under A.
    const auto d = std::make_shared<const DataSet>(honorarios(125, QStringLiteral("A ")));
    ASSERT_EQ(d->size(), 3);
    QStringList orden;
    for (int i = 0; i < 3; ++i)
        orden << Record(d, i).text(QStringLiteral("descripcion"));
    EXPECT_EQ(orden,
              (QStringList{QStringLiteral("PRIMERA"), QStringLiteral("SEGUNDA"), QStringLiteral("TERCERA")}));
    // Reads the last of the three rows, since header and stamp columns have to be repeated on each
    // line and not just on the first.
    const Record f(d, 2);
    // The parts between the bars are version, UUID, stamping time, PAC RFC, issuer's seal and
    // certificate number. The seal is 11 letters repeated 30 times, 330 characters, so a seal cut
    // at 255 would fail here.
    EXPECT_EQ(f.text(QStringLiteral("CADENATIMBRE")),
              QStringLiteral("||1.1|") + r.uuid + QStringLiteral("|2024-01-15T10:31:00|SPR190613I52|") +
                  QString(QStringLiteral("SELLOEMISOR")).repeated(30) +
                  QStringLiteral("|30001000000400002495||"));
    EXPECT_EQ(f.text(QStringLiteral("UUID")), r.uuid);
    EXPECT_EQ(f.text(QStringLiteral("CERTIFICADO")), QStringLiteral("30001000000500003416"));
    EXPECT_EQ(f.text(QStringLiteral("CERTI")), QStringLiteral("MIIcertificado"));
    EXPECT_EQ(f.text(QStringLiteral("DELEGACION")), QStringLiteral("DELEG. CENTRO"));
    // Two columns have almost the same name: this one comes back empty and the next holds the
    // type. QString() equals an empty string too, so the check does not tell null from empty.
    EXPECT_EQ(f.text(QStringLiteral("TIPOCOMPROBANTE")), QString());
    EXPECT_EQ(f.text(QStringLiteral("TIPODECOMPROBANTE")), QStringLiteral("I"));
    EXPECT_EQ(f.text(QStringLiteral("PORIEPS")), QStringLiteral("IEPS  %"));
    // The header's addenda text is there, but a look-up by name finds the empty column first.
    EXPECT_EQ(f.text(QStringLiteral("ADDENDA")), QString());
    EXPECT_EQ(f.decimal(QStringLiteral("TOTAL")), platform::Decimal(11600));
    EXPECT_FALSE(f.value(QStringLiteral("IMGCBBPAC")).toByteArray().isEmpty());
}

TEST_P(ConsultaImpresionTest, documentsThatGiveNoRows)
{
    Recibo sinLineas;
    sinLineas.folio = 1;
    sinLineas.lineas.clear();
    guarda(sinLineas);
    Recibo sinSucursal;
    sinSucursal.folio = 2;
    guarda(sinSucursal);
    // Just the branch code changes, so lines and stamp data are still there and the branch alone
    // makes the row vanish.
    ejecuta(QStringLiteral("UPDATE HONORARIOS SET SUCURSAL='9' WHERE FOLIO=2"));
    Recibo sinDatos;
    sinDatos.folio = 3;
    guarda(sinDatos);
    ejecuta(QStringLiteral("DELETE FROM DATOSELECTRONICA WHERE FOLIO=3"));
    // Folio 1 has no lines, 2 a branch changed to 9, 3 no DATOSELECTRONICA row, and 4 was not
    // stored. filas also expects each statement to succeed, so an SQL error cannot pass as an
    // empty result.
    for (int folio : {1, 2, 3, 4})
        EXPECT_TRUE(honorarios(folio).isEmpty()) << folio;

    // Unknown table names give no statement at all.
    EXPECT_TRUE(ConsultaImpresion(db(), QStringLiteral("A"), 1, QStringLiteral("honorarios"),
                                  QStringLiteral("DETHONORARIOS"))
                    .isEmpty());
    // A table name cannot be bound as a parameter, so it has to match a known name exactly. The
    // lower-case name above is refused for its case alone, and here for the text after the name.
    EXPECT_TRUE(ConsultaImpresion(db(), QStringLiteral("A"), 1, QStringLiteral("HONORARIOS"),
                                  QStringLiteral("DETHONORARIOS; DROP TABLE VARSIS"))
                    .isEmpty());
}

TEST_P(ConsultaImpresionTest, stampStringIsNullWithoutStampAndTakesThePacRfcAsAValue)
{
    Recibo sinTimbre;
    sinTimbre.timbrado = false;
    guarda(sinTimbre);
    auto d = std::make_shared<const DataSet>(honorarios());
    ASSERT_EQ(d->size(), 1);
    // The row itself must survive without a stamp. isNull is asked because comparing the text with
    // an empty string would not show that the value is null.
    EXPECT_TRUE(Record(d, 0).isNull(QStringLiteral("CADENATIMBRE")));

    // A stamp whose PAC RFC carries SQL text changes nothing but the string.
    Recibo r;
    r.folio = 126;
    guarda(r);
    // Replaces the whole stamp with one that has a single attribute. Were the RFC pasted into the
    // statement, its quote would end the literal and the SELECT would run; taken as a value it
    // stays plain text.
    ejecuta(
        QStringLiteral("UPDATE DATOSELECTRONICA SET TIMBRADO=? WHERE FOLIO=126"),
        {QStringLiteral("<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
                        "RfcProvCertif=\"X'||(SELECT EMPRESA FROM VARSIS)||'\"/>")});
    d = std::make_shared<const DataSet>(honorarios(126));
    ASSERT_EQ(d->size(), 1);
    EXPECT_TRUE(
        Record(d, 0).text(QStringLiteral("CADENATIMBRE")).contains(QStringLiteral("|X'||(SELECT EMPRESA")));
}

TEST_P(ConsultaImpresionTest, paymentReceiptRepeatsTheLineForEveryPayment)
{
    inserta("PAGOS",
            {{"SUCURSAL", QStringLiteral("1")}, {"SERIE", QStringLiteral("P")}, {"FOLIO", 7}, {"TOTAL", 0}});
    inserta("DETPAGOS", {{"SERIE", QStringLiteral("P")},
                         {"FOLIO", 7},
                         {"PARTIDA", 1},
                         {"DESCRIPCION", QStringLiteral("Pago")}});
    inserta("DATOSELECTRONICA",
            {{"SERIE", QStringLiteral("P")}, {"FOLIO", 7}, {"UUID", QStringLiteral("U")}});
    // One line joined with two payments gives 1 x 2 = 2 rows, each with its own MONTO and the same
    // DESCRIPCION.
    for (const char *monto : {"100", "250"})
        inserta("RECEPCION_PAGOS",
                {{"SERIE", QStringLiteral("P")}, {"FOLIO", 7}, {"MONTO", QString::fromLatin1(monto)}});
    const auto d = std::make_shared<const DataSet>(filas(ConsultaImpresion(
        db(), QStringLiteral("P"), 7, QStringLiteral("PAGOS"), QStringLiteral("DETPAGOS"))));
    ASSERT_EQ(d->size(), 2);
    QStringList montos = {Record(d, 0).text(QStringLiteral("MONTO")),
                          Record(d, 1).text(QStringLiteral("MONTO"))};
    // The order of the payments is not part of the check, so the amounts are sorted first.
    montos.sort();
    EXPECT_EQ(montos, (QStringList{QStringLiteral("100"), QStringLiteral("250")}));
    EXPECT_EQ(Record(d, 0).text(QStringLiteral("DESCRIPCION")), QStringLiteral("Pago"));
}

TEST_P(ConsultaImpresionTest, cfdi33RowsKeepOnlyTextsTheCatalogsKnow)
{
    auto d33 = [this](int folio) {
        auto r = printing::LeeImpresion33(db(), QStringLiteral("A"), folio);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        return r ? *r : DataSet();
    };
    // Stores a receipt with catalog descriptions where the keys would otherwise stand and with the
    // version cleared. Its two lines are copies that differ only in the unit.
    auto tresTres = [this](int folio) {
        Recibo r;
        r.folio = folio;
        r.version.clear();
        r.moneda = QStringLiteral("PESO MEXICANO"); // accents and case do not count
        r.formaPago = QStringLiteral("Transferencia electronica de fondos");
        r.metodoPago = QStringLiteral("Pago en una sola exhibicion ");
        pruebaimpresion::Linea conocida;
        conocida.claveUnidad = QStringLiteral("unidad de servicio");
        conocida.claveProdServ = QStringLiteral("Alquiler de edificios");
        pruebaimpresion::Linea desconocida = conocida;
        desconocida.claveUnidad = QStringLiteral("Pieza");
        r.lineas = {conocida, desconocida};
        guarda(r);
        ejecuta(QStringLiteral(
                    "UPDATE HONORARIOS SET USOCFDI='Gastos en general', REGIMEN='General de Ley Personas "
                    "Morales' WHERE FOLIO=?"),
                {folio});
    };
    tresTres(500);
    // The line with a unit the catalog does not have is lost; the other prints.
    const DataSet d = d33(500);
    ASSERT_EQ(d.size(), 1);
    // A currency the catalog does not describe loses the whole document.
    tresTres(501);
    // The currency belongs to the header and so counts for both lines: even the line with the
    // known unit disappears.
    ejecuta(QStringLiteral("UPDATE HONORARIOS SET MONEDA='Pesos' WHERE FOLIO=501"));
    EXPECT_TRUE(d33(501).isEmpty());
}

TEST_P(ConsultaImpresionTest, previewCleanUpIsAllOrNothing)
{
    Recibo r;
    guarda(r);
    // This row is not deleted but blanked: after the clean-up it is found under series '' and
    // folio 0.
    inserta("TEMP_ADDENDA",
            {{"SERIE", QStringLiteral("A")}, {"FOLIO", 125}, {"QUIEN", QStringLiteral("ADMIN")}});
    inserta("INFORMACIONGLOBAL", {{"Serie", QStringLiteral("A")}, {"Folio", 125}});
    // Without the global information (the CFDI 3.3 list) its row stays.
    ASSERT_TRUE(printing::BorraDocumentoPreliminar(db(), QStringLiteral("A"), 125, false).ok());
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM INFORMACIONGLOBAL")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_ADDENDA WHERE SERIE='' AND FOLIO=0")), 1);

    // A failing statement leaves every row in place.
    guarda(r);
    // Makes the clean-up fail by removing a table it needs. The counts below show that no deletion
    // outlasts the failure. INFORMACIONGLOBAL still holds the row the first call left, and true
    // asks for its removal as well.
    ejecuta(QStringLiteral("DROP TABLE IMPLOCALES"));
    EXPECT_FALSE(printing::BorraDocumentoPreliminar(db(), QStringLiteral("A"), 125, true).ok());
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM DETHONORARIOS")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM INFORMACIONGLOBAL")), 1);
}
