// The yardstick of the start-up benchmark: the least a Qt Widgets program does to put a main window on
// the screen, linked to nothing but Qt Widgets. It takes the whole screen as the program's main window
// does, so both draw and send the display the same area. With "--texto" the window also holds a label
// and a line edit, the least a sign-in shows: the first text a program draws loads its fonts, and
// the first widget with text joins the desktop's accessibility bus.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>

#include <cstring>

int main(int argc, char **argv)
{
    const bool texto = argc > 1 && std::strcmp(argv[1], "--texto") == 0;
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("VENTANA MINIMA"));
    if (texto) {
        auto *centro = new QWidget;
        auto *capas = new QVBoxLayout(centro);
        capas->addWidget(new QLabel(QStringLiteral("Usuario:")));
        capas->addWidget(new QLineEdit);
        capas->addStretch();
        w.setCentralWidget(centro);
    }
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        w.setGeometry(pantalla->availableGeometry());
    w.showMaximized();
    return app.exec();
}
