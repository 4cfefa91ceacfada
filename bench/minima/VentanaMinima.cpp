// The yardstick of the start-up benchmark: the least a Qt Widgets program does to put a main window on
// the screen, linked to nothing but Qt Widgets. It takes the whole screen as the program's main window
// does, so both draw and send the display the same area.

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("VENTANA MINIMA"));
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        w.setGeometry(pantalla->availableGeometry());
    w.showMaximized();
    return app.exec();
}
