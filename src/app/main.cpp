#include "platform/ui/MessageBoxSink.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

// Placeholder start-up until the shell's start-up form and main window are wired in.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZEV"));
    QCoreApplication::setApplicationName(QStringLiteral("ZEV"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("TELORINA"));
    w.setCentralWidget(new QMdiArea(&w));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
