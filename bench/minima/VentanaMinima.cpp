// The yardstick of the start-up benchmark: the least a Qt Widgets program does to put a main window on
// the screen, linked to nothing but Qt Widgets.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("VENTANA MINIMA"));
    w.resize(800, 600);
    w.show();
    return app.exec();
}
