// The cancellation browser names its customer as the other browsers do: a name or RFC typed and
// Enter (or an item chosen) fills the other box with the customer's stored value.

#include "FormaCancelacionPrueba.h"
#include "cancellation/ui/frmCancelacionV20.h"
#include "support/TecleaCliente.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

class ClienteTecleadoTest : public pruebapac::BaseFormaCancelacion {};
TELORINA_DB_TEST_SUITE(ClienteTecleadoTest);

} // namespace

TEST_P(ClienteTecleadoTest, aNameOrRfcTypedAndEnterFillsTheOtherBox)
{
    ejecuta(QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC) VALUES ('ACEROS DEL NORTE', "
                           "'ANO010101AB1'), ('ACME', 'ACM010101AB2')"));
    const testsupport::ClienteTecleado casos[] = {
        {"txtNombreCliente", "acm", "txtRFC", "ACM010101AB2"},
        {"txtRFC", "ano", "txtNombreCliente", "ACEROS DEL NORTE"},
    };
    for (const auto &c : casos) {
        cancellation::ui::frmCancelacionV20 forma(*ctx, config, {}, {});
        forma.show();
        EXPECT_EQ(testsupport::tecleaCliente(&forma, c), QString::fromLatin1(c.esperado)) << c.caja;
        EXPECT_TRUE(sink.messages.isEmpty()) << c.caja;
    }
}
