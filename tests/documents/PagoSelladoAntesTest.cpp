// A stamped payment receipt sealed before the writer's rule for CertPago changed (it went out as
// the Base64 of the stored text, where it now goes out as stored) is written again by "Duplicado
// XML" exactly as it was sealed; one whose stored values changed after the seal is refused, and
// its stamped file in the series' folder stays as it was.

#include "support/DocumentosPagos.h"

#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using documents::ui::frmDocumentos;
using pruebapagos::t;

namespace {

const QString kUuidSelladoAntes = QStringLiteral("5B2C3D4E-6F70-4A81-9B2C-3D4E5F607182");

void escribeArchivo(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class PagoSelladoAntesTest : public testsupport::BaseDocumentosPagos {
protected:
    void SetUp() override
    {
        BaseDocumentosPagos::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        duplicado = carpeta.filePath(t("DuplicadoP1.XML"));
    }

    // A receipt for a SPEI transfer, its chain's certificate pasted as the Base64 of a certificate,
    // saved and sealed as the payment form saves it.
    int reciboConCadenaSpei()
    {
        payments::PagoCapturado p = pagoDeHoy();
        p.numOperacion = t("SPEI-4471");
        p.tipoCadPago = t("01");
        p.certPago =
            QString::fromLatin1(pruebacfdi::contenidoPrueba(pruebacfdi::certificadoPrueba()).toBase64());
        p.cadPago = t("||1|17052024|12:00:00|BANXICO|4471||");
        p.selloPago = t("c2VsbG8gU1BFSQ==");
        return guardaPago(p);
    }

    std::unique_ptr<frmDocumentos> abre()
    {
        return BaseDocumentosPagos::abre(kUuidSelladoAntes, [this](const QString &) { return duplicado; });
    }

    void pulsa(frmDocumentos *f, const char *boton)
    {
        testsupport::hijo<QTableWidget>(f, "GridDocumentos")->setCurrentCell(0, 0);
        sink.messages.clear();
        testsupport::hijo<QPushButton>(f, boton)->click();
    }

    bool dijoGenerado() const
    {
        for (const auto &m : sink.messages)
            if (m.text.contains(t("Generado")))
                return true;
        return false;
    }

    QString archivoSerie() const { return carpetaPagos() + t("/P1.xml"); }

    QString duplicado;
};
TELORINA_DB_TEST_SUITE(PagoSelladoAntesTest);

} // namespace

TEST_P(PagoSelladoAntesTest, aReceiptSealedUnderTheEarlierRuleIsWrittenAgainAsSealedOrNotAtAll)
{
    ASSERT_EQ(reciboConCadenaSpei(), 1);
    auto f = abre();
    ASSERT_EQ(f->TablaDocumento(), t("PAGOS"));
    // Stamped through the browser's offer, under the rule in force.
    pulsa(f.get(), "cmdVisualizarPDF");
    const QByteArray vigente = pruebacfdi::leeArchivo(archivoSerie());
    ASSERT_TRUE(vigente.contains("tfd:TimbreFiscalDigital")) << testsupport::mensajes(sink);
    const QString selloVigente =
        valor(t("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = 'P' AND FOLIO = 1")).toString();
    ASSERT_FALSE(selloVigente.isEmpty());

    // The same receipt as the earlier writer sealed and stamped it: CertPago the Base64 of the
    // stored text, the original string the published transformation derives from that file, the
    // seal made with openssl, and the stamp over that seal. The record and the series' copy are
    // put back as the earlier program left them.
    const QString certPago =
        QString::fromLatin1(pruebacfdi::contenidoPrueba(pruebacfdi::certificadoPrueba()).toBase64());
    const QByteArray certPagoAntes = certPago.toLatin1().toBase64();
    const QByteArray atributoVigente = QByteArray("CertPago=\"") + certPago.toLatin1() + '"';
    ASSERT_EQ(vigente.count(atributoVigente), 1);
    QByteArray antes = vigente;
    const QByteArray atributoAntes = QByteArray("CertPago=\"") + certPagoAntes + '"';
    antes.replace(atributoVigente, atributoAntes);
    QTemporaryDir previo;
    const QString sinSello = previo.filePath(t("antes.xml"));
    escribeArchivo(sinSello, antes);
    const QString cadenaAntes = pruebacfdi::cadenaPublicada(sinSello);
    ASSERT_TRUE(cadenaAntes.contains(QString::fromLatin1(certPagoAntes)));
    const QString selloAntes = pruebacfdi::firmaConOpenssl(cadenaAntes);
    ASSERT_FALSE(selloAntes.isEmpty());
    ASSERT_EQ(antes.count(selloVigente.toLatin1()), 2) << "the seal and the stamp's SelloCFD";
    antes.replace(selloVigente.toLatin1(), selloAntes.toLatin1());
    QString timbrado =
        valor(t("SELECT TIMBRADO FROM DATOSELECTRONICA WHERE SERIE = 'P' AND FOLIO = 1")).toString();
    ASSERT_TRUE(timbrado.contains(selloVigente));
    timbrado.replace(selloVigente, selloAntes);
    ejecuta(t("UPDATE DATOSELECTRONICA SET CADENAORIG = ?, SELLO = ?, TIMBRADO = ? WHERE SERIE = 'P' AND "
              "FOLIO = 1"),
            {cadenaAntes, selloAntes, timbrado});
    escribeArchivo(archivoSerie(), antes);
    const auto original = pruebacfdi::satCheck(archivoSerie(), cadenaAntes);
    ASSERT_TRUE(original.ok) << original.salida.toStdString();

    // "Duplicado XML" gives the stamped file byte for byte, and it verifies.
    pulsa(f.get(), "cmdDuplicadoXML");
    ASSERT_TRUE(QFile::exists(duplicado)) << testsupport::mensajes(sink);
    EXPECT_TRUE(pruebacfdi::leeArchivo(duplicado) == antes) << "the duplicate differs from the stamped file";
    const auto copia = pruebacfdi::satCheck(duplicado, cadenaAntes);
    EXPECT_TRUE(copia.ok) << copia.salida.toStdString();
    EXPECT_TRUE(copia.salida.contains(t("seal: ok"))) << copia.salida.toStdString();
    EXPECT_TRUE(dijoGenerado()) << testsupport::mensajes(sink);
    // Written over the series' copy, it leaves the same bytes.
    duplicado = archivoSerie();
    pulsa(f.get(), "cmdDuplicadoXML");
    EXPECT_TRUE(pruebacfdi::leeArchivo(archivoSerie()) == antes) << "the stamped file was replaced\n"
                                                                 << testsupport::mensajes(sink);

    // A stored value changed after the seal: no file, the operator told why, nothing "Generado".
    struct Cambio {
        const char *tabla;
        const char *columna;
        const char *valor;
    };
    const Cambio cambios[] = {
        {"RECEPCION_PAGOS", "NUMOPERACION", "SPEI-4472"},
        {"RECEPCION_PAGOS", "CERTPAGO", "TUlJQg=="},
        {"PAGOS", "NOMBRE", "OTRO CLIENTE"},
    };
    const QString otro = carpeta.filePath(t("OtroP1.XML"));
    for (const auto &c : cambios) {
        SCOPED_TRACE(c.columna);
        const QString donde = t(" WHERE SERIE = 'P' AND FOLIO = 1");
        const QString columna = t(c.columna), tabla = t(c.tabla);
        const QVariant guardado = valor(t("SELECT ") + columna + t(" FROM ") + tabla + donde);
        ejecuta(t("UPDATE ") + tabla + t(" SET ") + columna + t(" = ?") + donde, {t(c.valor)});
        for (const QString &destino : {archivoSerie(), otro}) {
            duplicado = destino;
            pulsa(f.get(), "cmdDuplicadoXML");
            const std::string dicho = testsupport::mensajes(sink);
            EXPECT_FALSE(dijoGenerado()) << dicho;
            EXPECT_NE(dicho.find("Esta versión del programa no escribe el documento P1 como se selló"),
                      std::string::npos)
                << dicho;
            EXPECT_NE(dicho.find("El archivo sellado se guarda en " + archivoSerie().toStdString()),
                      std::string::npos)
                << dicho;
        }
        EXPECT_TRUE(pruebacfdi::leeArchivo(archivoSerie()) == antes) << "the stamped file was replaced";
        EXPECT_FALSE(QFile::exists(otro));
        ejecuta(t("UPDATE ") + tabla + t(" SET ") + columna + t(" = ?") + donde, {guardado});
    }
}
