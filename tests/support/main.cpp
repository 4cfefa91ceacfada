#include "platform/ui/Controls.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test binary runs with a QApplication so that forms and fonts work offscreen.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZEV-test"));
    // As the program does at start: every form's boxes behave as they do for the operator.
    platform::ui::installControlBehavior(&app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
