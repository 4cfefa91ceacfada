// "Generar Documento" in a form opened before its operator was removed, demoted or deactivated:
// the rights are read from the database where the receipt is saved, not at the form's opening.
#include "FormaCaptura.h"

#include <functional>

namespace generaderechos {

class GeneraDerechos : public pruebacaptura::frmFacturarTest {};
TELORINA_DB_TEST_SUITE(GeneraDerechos);

TEST_P(GeneraDerechos, anOperatorWhoLostTheRightMeanwhileIsRefusedAndNothingIsSaved)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    const struct {
        const char *caso;
        const char *sql;
        QString mensaje;
    } casos[] = {
        {"removed", "DELETE FROM USUARIOS WHERE login = 'CAJA1'",
         QStringLiteral("El usuario CAJA1 ya no existe en la base de datos; no se realizó la acción")},
        {"demoted", "UPDATE USUARIOS SET p_todo = 0 WHERE login = 'CAJA1'",
         shell::MensajeSinPermiso(QStringLiteral("CAJA1"))},
        {"deactivated", "UPDATE USUARIOS SET activado = 0 WHERE login = 'CAJA1'",
         QStringLiteral("El usuario CAJA1 fue desactivado; no se realizó la acción")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ejecuta(QString::fromLatin1(c.sql));
        sink.messages.clear();
        QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].text, c.mensaje);
        EXPECT_EQ(forma->FolioDocumento(), 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(), 0);
        // Back as the session began, for the next case.
        ejecuta(QStringLiteral("DELETE FROM USUARIOS WHERE login = 'CAJA1'"));
        ASSERT_TRUE(testsupport::agregaOperador(db(), QStringLiteral("CAJA1"), {shell::Permiso::p_todo}));
    }
    // With the right still held, the same button generates.
    sink.messages.clear();
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    EXPECT_EQ(forma->FolioDocumento(), 1)
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
}

} // namespace generaderechos
