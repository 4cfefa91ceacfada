/*
 * Fixture that fills a test database with CFDI 3.3 documents and takes them to the state they had
 * once stamped. SetUp prepares the catalogs, documento33 stores a receipt whose catalog fields
 * hold descriptions, and sellaYTimbra writes its XML, signs it and saves seal and stamp in
 * DATOSELECTRONICA. The document rows have to exist before sellaYTimbra runs, because it works
 * from the file that the writer produces from them. Writers are passed as Escritor functions, so
 * receipts and payments share the same sealing path.
 */
#pragma once

// Documents stamped as CFDI 3.3 in the database, for the tests of their writers and of what is
// added to them afterwards (addenda).

#include "cfdi/BaseCfdi40.h"
#include "cfdi/Sello.h"
#include "cfdi/TimbradoPrueba.h"
#include "cfdi33/XmlTimbrado33.h"

#include <functional>

namespace pruebacfdi33 {

using pruebacfdi::t;

// A null that still carries the QString type, so a column can be set to NULL, which is not the
// same as an empty text.
inline QVariant nulo()
{
    return QVariant(QMetaType(QMetaType::QString));
}

// The folio fills the last group, padded with zeros to its 12 digits: folio 7 ends in
// 000000000007. The same folio gives the same UUID, so a test can work out the expected value
// without reading it back.
inline QString uuidDe(int folio)
{
    return QStringLiteral("9A1B2C3D-3651-4370-BC2C-%1").arg(folio, 12, 10, QLatin1Char('0'));
}

// Documents store these texts in place of the codes, so each must match its catalog description
// letter for letter, accents included; change both together.
inline const QString kFormaTransferencia = t("Transferencia electrónica de fondos");
inline const QString kPesoMexicano = t("Peso Mexicano");
inline const QString kUnaExhibicion = t("Pago en una sola exhibición");
inline const QString kParcialidades = t("Pago en parcialidades o diferido");
inline const QString kRenta = t("Arrendamiento de propiedades");
inline const QString kUnidadServicio = t("Unidad de servicio");

// A 3.3 lease receipt stored as the program stored them, its catalogs with their descriptions, and
// the sealing and stamping it went through in its day.
class BaseCfdi33 : public pruebacfdi::BaseCfdi40 {
public:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // statements below would run with the base setup incomplete.
        if (IsSkipped())
            return;
        // A 3.3 document keeps catalog descriptions: the catalogs need theirs.
        const struct {
            const char *tabla, *codigo, *clave, *descripcion;
        } descripciones[] = {
            {"CAT_FORMAPAGO", "C_FORMAPAGO", "03", "Transferencia electrónica de fondos"},
            {"CAT_FORMAPAGO", "C_FORMAPAGO", "01", "Efectivo"},
            {"CAT_MONEDA", "C_MONEDA", "MXN", "Peso Mexicano"},
            {"CAT_MONEDA", "C_MONEDA", "USD", "Dolar americano"},
            {"CAT_MONEDA", "C_MONEDA", "JPY", "Yen"},
            {"CAT_TIPODECOMPROBANTE", "C_TIPODECOMPROBANTE", "I", "Ingreso"},
            {"CAT_TIPODECOMPROBANTE", "C_TIPODECOMPROBANTE", "T", "Traslado"},
            {"CAT_TIPODECOMPROBANTE", "C_TIPODECOMPROBANTE", "P", "Pago"},
            {"CAT_METODOPAGO", "C_METODOPAGO", "PUE", "Pago en una sola exhibición"},
            {"CAT_METODOPAGO", "C_METODOPAGO", "PPD", "Pago en parcialidades o diferido"},
            {"CAT_REGIMENFISCAL", "C_REGIMENFISCAL", "601", "General de Ley Personas Morales"},
            {"CAT_CLAVEPRODSERV", "C_CLAVEPRODSERV", "80131500", "Arrendamiento de propiedades"},
            {"CAT_IMPUESTO", "C_IMPUESTO", "001", "ISR"},
            {"CAT_IMPUESTO", "C_IMPUESTO", "002", "IVA"},
        };
        // Table and column names cannot be bound as parameters, so they go into the SQL text,
        // while the description and the code are bound. An UPDATE creates no rows: the codes must
        // already be in the catalogs.
        for (const auto &d : descripciones)
            ejecuta(QStringLiteral("UPDATE %1 SET DESCRIPCION = ? WHERE %2 = ?")
                        .arg(QString::fromLatin1(d.tabla), QString::fromLatin1(d.codigo)),
                    {t(d.descripcion), t(d.clave)});
        ejecuta(QStringLiteral("UPDATE CAT_CLAVEUNIDAD SET NOMBRE = ? WHERE C_CLAVEUNIDAD = 'E48'"),
                {kUnidadServicio});
        ejecuta(QStringLiteral("UPDATE CAT_MONEDA SET DESCRIPCION = 'Sin moneda' WHERE C_MONEDA = 'XXX'"));
        for (const auto &[codigo, descripcion] :
             {std::pair{"G03", "Gastos en general"}, std::pair{"P01", "Por definir"}})
            ejecuta(QStringLiteral("INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES (?, ?)"),
                    {t(codigo), t(descripcion)});
        for (const auto &[codigo, descripcion] :
             {std::pair{"01", "Nota de crédito de los documentos relacionados"},
              std::pair{"04", "Sustitución de los CFDI previos"}})
            ejecuta(
                QStringLiteral("INSERT INTO CAT_TIPORELACION (C_TIPORELACION, DESCRIPCION) VALUES (?, ?)"),
                {t(codigo), t(descripcion)});
        ejecuta(QStringLiteral(
            "INSERT INTO CAT_TIPOCADENAPAGO (C_TIPOCADENA, DESCRIPCION) VALUES ('01', 'SPEI')"));
        // The issuer's RFC is written as stored in 3.3.
        ejecuta(QStringLiteral("UPDATE VARSIS SET RFC = 'EKU9003173C9'"));
        // Series P is the one pago() writes with. The folder is stored with its final slash, and
        // archivo() looks for the files in that same folder.
        ejecuta(
            QStringLiteral("INSERT INTO CLAFIEL (serie, TIPO_DOCUMENTO, SUCURSAL, CERTIFICADO, archivocer, "
                           "ruta) VALUES ('P', 'Pagos', 'MATRIZ', '30001000000500003416', ?, ?)"),
            {pruebacfdi::certificadoPrueba(), QString(carpeta.path() + QLatin1Char('/'))});
    }

    // A 3.3 lease receipt of one line of 1000 with IVA 16 %, its catalog values as descriptions.
    void documento33(int folio, const QVariantMap &cambios = {})
    {
        QVariantMap h{{QStringLiteral("FORMAPAGO"), kFormaTransferencia},
                      {QStringLiteral("MONEDA"), kPesoMexicano},
                      {QStringLiteral("METODOPAGO"), kUnaExhibicion},
                      {QStringLiteral("REGIMEN"), t("General de Ley Personas Morales")},
                      {QStringLiteral("TIPODECOMPROBANTE"), t("Ingreso")},
                      {QStringLiteral("USOCFDI"), t("Gastos en general")},
                      {QStringLiteral("INGRESOPOR"), t("RENTA")},
                      {QStringLiteral("VersionCFDI"), nulo()},
                      {QStringLiteral("Exportacion"), nulo()},
                      {QStringLiteral("RegimenFiscalReceptor"), nulo()}};
        // insert replaces the value of an existing key, so cambios wins over the defaults: passing
        // METODOPAGO with kParcialidades changes that field and leaves the others as they are.
        for (auto it = cambios.begin(); it != cambios.end(); ++it)
            h.insert(it.key(), it.value());
        encabezado(folio, h);
        linea(folio, 1,
              {{QStringLiteral("CLAVEPRODSERV"), kRenta}, {QStringLiteral("CLAVEUNIDAD"), kUnidadServicio}});
        // Base 1000 at rate 0.16 gives the 160 of tax; the three figures are written by hand, so
        // they have to be changed together.
        impuesto(folio, 1, "Traslado", "IVA", "Tasa", pruebacfdi::dec("1000"), pruebacfdi::dec("0.16"),
                 pruebacfdi::dec("160"));
    }

    // The electronic record as saving the document left it: number and certificate of the CSD
    // that sealed it, no seal yet.
    void registroElectronico(int folio, const char *serie = "A")
    {
        auto cert = platform::pki::Certificate::fromFile(pruebacfdi::certificadoPrueba());
        // A failed ASSERT leaves only this function: the record is not inserted, but the caller
        // goes on.
        ASSERT_TRUE(cert.ok());
        fila("DATOSELECTRONICA",
             {{QStringLiteral("NOCERTIFICADO"), cert->number()},
              {QStringLiteral("CERTIFICADO"), QString::fromLatin1(cert->der().toBase64())},
              {QStringLiteral("SELLO"), QString()},
              {QStringLiteral("CADENAORIG"), QString()}},
             folio, serie);
    }

    QString ruta(const QString &nombre) const { return carpeta.path() + QLatin1Char('/') + nombre; }
    QString archivo(int folio, const char *serie = "A") const
    {
        // Series and folio are joined without a separator: series A and folio 7 give A7.xml.
        return ruta(QStringLiteral("%1%2.xml").arg(t(serie)).arg(folio));
    }

    using Escritor = std::function<platform::Result<std::optional<cfdi::ArchivoTimbrado>>(int)>;
    // The function captures this and asks for db() on each call, so it must not outlive the
    // fixture. Its series is fixed at A, the default of sellaYTimbra.
    Escritor documento()
    {
        return [this](int folio) { return cfdi::GeneraXMLTimbrado33(db(), QStringLiteral("A"), folio); };
    }
    // Its series is fixed at P, so sellaYTimbra needs "P" as its third argument with this writer;
    // otherwise the record and the file name would be those of series A.
    Escritor pago()
    {
        return
            [this](int folio) { return cfdi::GeneraXMLTimbrado33Pagos10(db(), QStringLiteral("P"), folio); };
    }

    // The sealing and stamping the document went through in its day: the published
    // transformation's original string of its file, signed with the test CSD, stored with the
    // stamp. Returns that string.
    QString sellaYTimbra(int folio, const Escritor &escribe, const char *serie = "A")
    {
        registroElectronico(folio, serie);
        // Here escribe is the parameter, which hides the method of the same name. This first pass
        // puts on disk the file from which the original string is taken.
        auto previo = escribe(folio);
        EXPECT_TRUE(previo.ok() && previo->has_value())
            << (previo ? "" : previo.error().text().toStdString());
        const QString cadena = pruebacfdi::cadenaPublicada(archivo(folio, serie));
        platform::RecordingSink sink;
        const QString sello =
            cfdi::FirmaCadenaArchivo(sink, cadena, pruebacfdi::kContrasenaPrueba, pruebacfdi::llavePrueba());
        EXPECT_FALSE(sello.isEmpty());
        // The stamp carries the same UUID and seal as the columns beside it. The file on disk is
        // still the one from before sealing; the writer has to be called again to get one from the
        // updated record.
        ejecuta(
            QStringLiteral("UPDATE DATOSELECTRONICA SET SELLO = ?, CADENAORIG = ?, UUID = ?, TIMBRADO = ? "
                           "WHERE SERIE = ? AND FOLIO = ?"),
            {sello, cadena, uuidDe(folio), pruebacfdi::timbreFiscal(uuidDe(folio), sello), t(serie), folio});
        return cadena;
    }

    // An error from the writer fails the test and gives nullopt. A nullopt without a failure means
    // the writer succeeded but returned no file.
    std::optional<cfdi::ArchivoTimbrado> escribe(const Escritor &e, int folio)
    {
        auto r = e(folio);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text().toStdString());
        return r.ok() ? *r : std::nullopt;
    }
};

} // namespace pruebacfdi33
