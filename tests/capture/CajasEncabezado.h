#pragma once

// The capture form of the tests of its header's catalog boxes: the catalogs' own names put in
// first (each test's slice), the form opened again over them, customers as the customer form keeps
// them, and what the operator does there (types over a box, chooses a customer by his RFC).

#include "FormaCaptura.h"

#include <vector>

namespace pruebacaptura {

inline QString u(const char *s)
{
    return QString::fromUtf8(s);
}

class CajasEncabezado : public frmFacturarTest {
protected:
    void SetUp() override
    {
        frmFacturarTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *s : catalogos())
            ejecuta(u(s));
        antesDeAbrir();
        reabre();
        alAbrir();
    }

    // The statements that give the catalogs the names these tests type.
    virtual std::vector<const char *> catalogos() const = 0;
    // What the database holds besides when the form opens again, and what the open form is given.
    virtual void antesDeAbrir() {}
    virtual void alAbrir() {}

    // A customer as the customer form keeps him: the country and the payment form as typed there.
    void clienteGuardado(const char *rfc, const char *nombre, const char *pais, const char *regimen,
                         const char *formaPago, const char *cp)
    {
        inserta(u("CLIENTES"), {{u("RFC"), u(rfc)},
                                {u("CONTRIBUYENTE"), u(nombre)},
                                {u("DIRECCION"), u("AV. CENTRAL 10")},
                                {u("PAIS"), u(pais)},
                                {u("CP"), u(cp)},
                                {u("METODOPAGO"), u(formaPago)},
                                {u("REGIMENFISCALRECEPTOR"), u(regimen)}});
    }

    int recibos() { return valor(u("SELECT COUNT(*) FROM HONORARIOS")).toInt(); }
    std::string ultimo() const
    {
        return sink.messages.isEmpty() ? std::string() : sink.messages.last().text.toStdString();
    }

    // The operator types into a box over what it shows and presses Enter.
    static void teclea(QComboBox *caja, const QString &texto)
    {
        caja->setFocus();
        caja->lineEdit()->selectAll();
        testsupport::teclea(caja->lineEdit(), texto);
        QTest::keyClick(caja->lineEdit(), Qt::Key_Return);
    }
    static void teclea(QComboBox *caja, const char *texto) { teclea(caja, u(texto)); }

    // The operator types the customer's RFC and leaves the box.
    void eligeCliente(const char *rfc)
    {
        forma->txtRFC->setEditText(u(rfc));
        foco(forma->txtRFC, QEvent::FocusOut);
    }
};

} // namespace pruebacaptura
