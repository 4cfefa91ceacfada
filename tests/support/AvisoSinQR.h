#pragma once

// "Generar" pressed on a form whose series no branch names: the receipt is stamped without its QR,
// so without its PDF, and the form says so once, naming the receipt by its series and folio.

#include "support/BaseEsquema.h"

#include <QAbstractButton>
#include <QTest>

namespace testsupport {

// Presses `generar` and checks the one notice: `documento` as the office names it ("El recibo A1")
// and the series no branch names.
inline void generaSinQR(QAbstractButton *generar, platform::RecordingSink &sink, const QString &documento,
                        const QString &serie)
{
    sink.messages.clear();
    QTest::mouseClick(generar, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1) << mensajes(sink);
    const QString aviso = sink.messages[0].text;
    EXPECT_TRUE(aviso.startsWith(documento + QStringLiteral(" quedó timbrado y su XML guardado.")))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("ninguna sucursal tiene la serie ") + serie))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("Visualizar PDF"))) << aviso.toStdString();
}

} // namespace testsupport
