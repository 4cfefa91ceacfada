#pragma once

// A lease receipt typed on the capture form as its operator fills it, and an administrator's sign-in
// on the window a refusal brings up, for the tests of a workstation left behind by a change made at
// another. Header-only, for the binaries that link the capture's forms.

#include "capture/EditorPartida.h"
#include "capture/Partida.h"
#include "capture/ui/DetalleArticulos.h"
#include "capture/ui/frmFacturar.h"
#include "shell/EsperaRespuesta.h"
#include "shell/ui/frmSplash.h"
#include "support/BaseEstaciones.h"
#include "support/Literales.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace testsupport {

// The customer, the header and one line of rent of `precio` with IVA 16 %; with `aduanas` the line
// carries a customs entry.
inline void llenaReciboRenta(capture::ui::frmFacturar &f, const char *precio, bool aduanas = false)
{
    f.txtRFC->setEditText(QStringLiteral("URE180429TM6"));
    f.txtNombreCliente->setEditText(QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
    f.txtCodigoPostal->setText(QStringLiteral("86991"));
    f.txtDireccion->setText(QStringLiteral("av. central 10"));
    f.txtRegimenFiscalReceptor->setCurrentText(QStringLiteral("601"));
    f.txtUsoCFDI->setCurrentText(QStringLiteral("G03 - Gastos en general"));
    f.txtMetodoPago->setCurrentText(QStringLiteral("PUE"));
    f.txtFormaPago->setCurrentText(QStringLiteral("03"));
    f.txtMoneda->setCurrentText(QStringLiteral("MXN"));
    f.txtExportacion->setCurrentText(QStringLiteral("01"));
    f.txtTipoDeComprobante->setCurrentText(QStringLiteral("I - Ingreso"));
    capture::EdicionPartida e;
    e.linea.articulo = QStringLiteral("RENTA");
    e.linea.descripcion = QStringLiteral("Renta del local");
    e.linea.unidad = QStringLiteral("SERV");
    e.linea.cantidad = d("1");
    e.linea.precio = d(precio);
    e.linea.porcentajeIva = d("16");
    e.linea.claveProdServ = QStringLiteral("80131500");
    e.linea.claveUnidad = QStringLiteral("E48");
    e.linea.objetoImp = QStringLiteral("02");
    e.impuestos = {capture::ImpuestoPartida{QStringLiteral("RENTA"),
                                            QStringLiteral("Traslado"),
                                            QStringLiteral("IVA"),
                                            QStringLiteral("Tasa"),
                                            {},
                                            d("0.16"),
                                            {},
                                            std::nullopt}};
    if (aduanas)
        e.aduanas = {capture::AduanaPartida{QStringLiteral("RENTA"), QDate(2026, 3, 2),
                                            QStringLiteral("AEROPUERTO"), QStringLiteral("3429"),
                                            QStringLiteral("6001234"), std::nullopt}};
    CalcularValores(e.linea, e.impuestos);
    auto r = f.detalle->partidas().acepta(e, f.detalle->parametros());
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    ASSERT_TRUE(f.detalle->recalcula().ok());
}

// `login` signs in with `clave` on the sign-in window that comes up once the refusal has ended;
// whether it was accepted. The window is never left waiting on a test.
inline bool firmaAlAparecer(const QString &login, const QString &clave)
{
    bool firmado = false;
    QTimer::singleShot(0, [&] {
        auto *inicio = qobject_cast<shell::ui::frmSplash *>(QApplication::activeModalWidget());
        if (!inicio)
            return;
        QTest::keyClicks(inicio->txtUserName, login);
        QTest::keyClicks(inicio->txtPassword, clave);
        inicio->cmdAccept_Click();
        pruebas::esperaRespuesta(*inicio);
        firmado = inicio->result() == QDialog::Accepted;
        if (inicio->isVisible())
            inicio->lblCancelar_Click();
    });
    QTest::qWait(50);
    return firmado;
}

// The fixture of the workstations that type lease receipts on the capture form: the branch's IVA of
// 16 % and its regime, the receipt's use G03 in the catalog; every window closed at the end.
class BaseCapturaRenta : public BaseEstaciones {
protected:
    void SetUp() override
    {
        BaseEstaciones::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecuta(QStringLiteral("UPDATE SUCURSALES SET IVA = 16, REGIMEN = '601'"));
        ejecuta(QStringLiteral(
            "INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('G03', 'Gastos en general')"));
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        BaseEstaciones::TearDown();
    }
};

} // namespace testsupport
