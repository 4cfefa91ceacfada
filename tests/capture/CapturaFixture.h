/*
 * Gives tests of capture lines a database on the program's schema, filled with a small set of tax,
 * product, unit and customs rows, and builders for the values those tests pass in. SetUp inserts
 * the rows through exec once the base fixture has its database, so a test body finds them in
 * place. The static builders never touch the database: impuesto makes one tax, nueva puts such
 * taxes on a line and has its amounts computed, and pesos gives the matching parameters for
 * totals.
 */
#pragma once

#include "capture/PartidasCaptura.h"
#include "platform/MessageSink.h"
#include "platform/db/Db.h"
#include "schema/Esquema.h"
#include "support/BaseEsquema.h"
#include "support/Literales.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace capturatest {

using testsupport::d;

// Keeps the order and any duplicates; an empty list gives an empty QStringList.
inline QStringList lista(std::initializer_list<const char *> textos)
{
    QStringList out;
    for (const char *t : textos)
        out << QString::fromUtf8(t);
    return out;
}

// A database with the program's schema and the few catalog rows a lease-receipt line needs.
class CapturaTest : public testsupport::DbTest {
protected:
    // The starting state carries the schema; SetUp adds the catalog rows on top of it.
    std::optional<testsupport::Plantilla> estadoInicial() const override
    {
        return testsupport::plantillaEsquema(QStringLiteral("$prueba"));
    }

    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // again here before the inserts.
        if (IsSkipped())
            return;
        const char *objetos[][2] = {{"01", "No objeto de impuesto."}, {"02", "Sí objeto de impuesto."}};
        for (const auto &o : objetos)
            exec("INSERT INTO CAT_OBJETOIMP (C_OBJETOIMP, DESCRIPCION) VALUES (?, ?)", {u8(o[0]), u8(o[1])});
        const char *impuestos[][2] = {{"001", "ISR"}, {"002", "IVA"}, {"003", "IEPS"}};
        for (const auto &i : impuestos)
            exec("INSERT INTO CAT_IMPUESTO (C_IMPUESTO, DESCRIPCION) VALUES (?, ?)", {u8(i[0]), u8(i[1])});
        for (const char *f : {"Tasa", "Cuota", "Exento"})
            exec("INSERT INTO CAT_TIPOFACTOR (C_TIPOFACTOR) VALUES (?)", {u8(f)});
        // Columns follow the INSERT below. The tax goes by its name, as in CAT_IMPUESTO's
        // DESCRIPCION, not by its key: "IVA", not "002". Rates are fractions, so 16% is 0.160000.
        const char *tasas[][6] = {
            {"Fijo", "0.160000", "IVA", "Tasa", "Sí", "No"},
            {"Fijo", "0.080000", "IVA", "Tasa", "Sí", "No"},
            {"Rango", "0.160000", "IVA", "Tasa", "No", "Sí"},
            {"Fijo", "0.000000", "IVA", "Exento", "Sí", "No"},
            {"Rango", "0.350000", "ISR", "Tasa", "No", "Sí"},
        };
        for (const auto &t : tasas)
            exec("INSERT INTO CAT_TASAOCUOTA (RANGOOFIJO, C_TASAOCUOTA_VALORMAXIMO, IMPUESTO, FACTOR, "
                 "TRASLADO, "
                 "RETENCION) VALUES (?, ?, ?, ?, ?, ?)",
                 {u8(t[0]), u8(t[1]), u8(t[2]), u8(t[3]), u8(t[4]), u8(t[5])});
        exec("INSERT INTO CAT_CLAVEPRODSERV (C_CLAVEPRODSERV, DESCRIPCION) VALUES (?, ?)",
             {u8("80131500"), u8("Alquiler de propiedades")});
        exec("INSERT INTO CAT_CLAVEUNIDAD (C_CLAVEUNIDAD, NOMBRE) VALUES (?, ?)",
             {u8("E48"), u8("Unidad de servicio")});
        exec("INSERT INTO CAT_ADUANA (C_ADUANA, DESCRIPCION) VALUES (?, ?)", {u8("47"), u8("AEROPUERTO")});
        exec("INSERT INTO CAT_ADUANA (C_ADUANA, DESCRIPCION) VALUES (?, ?)", {u8("20"), u8("MANZANILLO")});
        for (const char *p : {"3429", "1234"})
            exec("INSERT INTO CAT_PATENTEADUANAL (C_PATENTEADUANAL) VALUES (?)", {u8(p)});
        // The one pair registered: 47 with 3429. Customs office 20 and patent 1234 exist in their
        // own catalogs, yet 47 with 1234 or 20 with 3429 has no row here.
        exec("INSERT INTO CAT_NUMPEDIMENTOADUANA (C_ADUANA, PATENTE) VALUES (?, ?)", {u8("47"), u8("3429")});
    }

    static QString u8(const char *s) { return QString::fromUtf8(s); }

    // A failed assertion leaves only this helper; the caller runs on, with the test already marked
    // as failed.
    void exec(const char *sql, const QVariantList &params = {})
    {
        auto r = db().exec(QString::fromUtf8(sql), params);
        ASSERT_TRUE(r.ok()) << sql << ": " << r.error().text().toStdString();
    }

    qint64 cuenta(const QString &sql, const QVariantList &params = {})
    {
        auto n = db().scalar(sql, params);
        EXPECT_TRUE(n.ok()) << sql.toStdString();
        // A failed query gives -1, which no real count can equal.
        return n ? n->toLongLong() : -1;
    }

    // The factor is fixed to "Tasa", and the article is the same "RENTA" that nueva gives its
    // line. Base and amount are stored as passed, not derived from each other.
    static capture::ImpuestoPartida impuesto(const char *tipo, const char *nombre, const char *tasa,
                                             const char *base, const char *importe)
    {
        capture::ImpuestoPartida i;
        i.articulo = QStringLiteral("RENTA");
        i.tipo = u8(tipo);
        i.impuesto = u8(nombre);
        i.factor = QStringLiteral("Tasa");
        i.tasa = d(tasa);
        i.base = d(base);
        i.importe = d(importe);
        return i;
    }

    // A new line of quantity x price with the given taxes, its amounts computed as the editor does.
    static capture::EdicionPartida nueva(const char *cantidad, const char *precio,
                                         QList<capture::ImpuestoPartida> impuestos,
                                         const char *objetoImp = "02")
    {
        capture::EdicionPartida e;
        e.linea.articulo = QStringLiteral("RENTA");
        e.linea.descripcion = QStringLiteral("RENTA DE LOCAL");
        e.linea.unidad = QStringLiteral("SERV");
        e.linea.cantidad = d(cantidad);
        e.linea.precio = d(precio);
        // A percentage, unlike the catalog's fractions: 16 here, 0.160000 there.
        e.linea.porcentajeIva = d("16");
        e.linea.claveProdServ = QStringLiteral("80131500");
        e.linea.claveUnidad = QStringLiteral("E48");
        e.linea.objetoImp = u8(objetoImp);
        e.impuestos = std::move(impuestos);
        // Comes last, since it works on the quantity, price and taxes set above; the taxes are
        // read from e because the parameter has been moved from.
        capture::CalcularValores(e.linea, e.impuestos);
        return e;
    }

    static capture::ParametrosTotales pesos()
    {
        capture::ParametrosTotales p;
        // Key and description together, not the bare key "MXN".
        p.moneda = QStringLiteral("MXN - Peso Mexicano");
        p.porcentajeIva = d("16");
        return p;
    }
};

} // namespace capturatest
