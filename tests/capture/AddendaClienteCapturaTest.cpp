// A customer's addendum captured with the receipt, through the capture form and the customer's own
// form: what the stamped file could not carry is refused before the folio naming its field, and
// the customer's fragment built by its form is saved, stamped and written with the receipt.

#include "FormaCaptura.h"
#include "addenda/ui/frmAddendaCliente.h"
#include "shell/ui/Formularios.h"
#include "support/ContextoForma.h"

#include <QCoreApplication>
#include <QPointer>

namespace addenda::ui {
void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e);
}

using testsupport::hijo;

namespace addendacaptura {

QString t(const char *s)
{
    return QString::fromUtf8(s);
}

class AddendaClienteCapturaTest : public pruebacaptura::frmFacturarTest {
protected:
    void SetUp() override
    {
        frmFacturarTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's own registration of the addendum forms.
        const shell::ui::EntornoFormularios entorno{*ctx, {}, nullptr};
        addenda::ui::registraFormularios(formas, entorno);
        reabre({[this](const QString &nombre) -> QWidget * {
                    const auto crea = formas.value(nombre);
                    QWidget *w = crea ? crea() : nullptr;
                    if (w)
                        w->show();
                    return w;
                },
                [this](const QString &nombre) { return formas.contains(nombre); }, nullptr});
    }

    int honorarios() { return valor(t("SELECT COUNT(*) FROM HONORARIOS")).toInt(); }
    QString ultimo() const { return sink.messages.isEmpty() ? QString() : sink.messages.last().text; }

    shell::ui::Formularios formas;
};
TELORINA_DB_TEST_SUITE(AddendaClienteCapturaTest);

TEST_P(AddendaClienteCapturaTest, aCustomerAddendumIsRefusedBeforeTheFolioThenStampedWithTheReceipt)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    forma->chkAddenda->click();

    // The customer's word typed as the title and its data typed as the grid's fields: the file
    // would carry no addendum, so the receipt takes no folio and the grid is named.
    forma->txtTitulo->setEditText(t("FEMSA"));
    forma->txtNombreCampo->setText(t("Proveedor"));
    forma->txtValorCampo->setText(t("88123"));
    hijo<QPushButton>(forma.get(), "cmdAgregaCampo")->click();
    EXPECT_FALSE(forma->GenerarDocumento());
    EXPECT_EQ(ultimo(), t("La Addenda FEMSA no es un XML válido: revise el Contenido de la fila 1 (cada fila "
                          "es una línea del XML del cliente)."));
    EXPECT_FALSE(forma->MSFGaddenda->styleSheet().isEmpty()) << "the grid is painted";
    EXPECT_EQ(honorarios(), 0) << "no folio taken";

    // The customer's form, chosen from the list, builds the fragment for this capture; a required
    // field left empty is named and nothing is handed over.
    forma->txtTitulo->setCurrentText(t("FEMSA"));
    emit forma->txtTitulo->activated(forma->txtTitulo->currentIndex());
    QPointer<addenda::ui::frmAddendaCliente> f;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<addenda::ui::frmAddendaCliente *>(w); c && c->isVisible())
            f = c;
    ASSERT_TRUE(f) << "the Femsa form opens";
    for (const auto &[campo, texto] :
         {std::pair{"TxtNumeroDeSociedad", "2010"}, std::pair{"TxtNumeroDePedido", "4500012345"},
          std::pair{"TxtNumeroDeEntrada", "5000123"}, std::pair{"TxtNumeroDeRemision", "R-77"},
          std::pair{"TxtNumeroDeSocio", "0"}, std::pair{"TxtCentroDeCosto", "CC-10"}})
        hijo<QLineEdit>(f, campo)->setText(t(texto));
    hijo<QComboBox>(f, "CmbClaseDeDocumento")->setCurrentIndex(0);
    hijo<QComboBox>(f, "CmbMoneda")->setCurrentText(t("MXN"));
    hijo<QPushButton>(f, "cmdAlmacenar")->click();
    EXPECT_EQ(ultimo(), t("El \"Número de Proveedor\" es requerido"));
    EXPECT_EQ(forma->PartidaAddenda, 1) << "nothing handed over";
    ASSERT_TRUE(f);
    hijo<QLineEdit>(f, "TxtNumeroDeProveedor")->setText(t("88123"));
    hijo<QPushButton>(f, "cmdAlmacenar")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull() || !f->isVisible()) << "the form closes once it handed the fragment over";
    EXPECT_EQ(forma->txtTitulo->currentText(), t("FEMSA"));
    EXPECT_EQ(forma->PartidaAddenda, 20) << "one row per line of the fragment";

    sink.messages.clear();
    ASSERT_TRUE(forma->GenerarDocumento()) << ultimo().toStdString();
    ASSERT_TRUE(forma->TimbradoExitoso()) << ultimo().toStdString();
    QFile archivo(carpeta.filePath(t("A1.xml")));
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QByteArray xml = archivo.readAll();
    const qsizetype addenda = xml.indexOf("<cfdi:Addenda>");
    ASSERT_GE(addenda, 0) << xml.toStdString();
    EXPECT_GT(xml.indexOf("<noProveedor>88123</noProveedor>", addenda), addenda) << xml.toStdString();
    EXPECT_GT(xml.indexOf("</FacturaFemsa>", addenda), addenda);
    for (const auto &m : sink.messages)
        EXPECT_FALSE(m.text.contains(t("no se incluyó"))) << "no addendum left out after the stamp";
    const auto check = pruebacfdi::satCheckSinAddenda(
        xml, valor(t("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 1")).toString());
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
}

} // namespace addendacaptura
