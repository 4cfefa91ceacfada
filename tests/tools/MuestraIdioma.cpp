// Shows at once, with the program's own Spanish set-up, what Qt says for the program: its file
// dialog, a question's and a warning's standard buttons, and dates in a date box, its calendar
// and a long date. Stays until closed; for a screenshot on a virtual display.

#include "platform/ui/SpanishLocale.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const platform::ui::SpanishLocale espanol;
    if (!espanol.translated())
        qWarning("Qt's Spanish translations are missing (Debian qt6-translations-l10n)");

    QFileDialog archivo(nullptr, QString(), QDir::homePath(),
                        QStringLiteral("Libros de Excel (*.xls *.xlsx)"));
    archivo.setOption(QFileDialog::DontUseNativeDialog);
    archivo.setGeometry(10, 30, 640, 420);
    archivo.show();

    QMessageBox pregunta(QMessageBox::Question, QStringLiteral("TELORINA"),
                         QStringLiteral("¿Desea continuar?"), QMessageBox::Yes | QMessageBox::No);
    pregunta.move(700, 30);
    pregunta.show();
    QMessageBox aviso(QMessageBox::Warning, QStringLiteral("TELORINA"),
                      QStringLiteral("Se guardará el documento."),
                      QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Close);
    aviso.move(700, 220);
    aviso.show();

    const QDate dia(2026, 12, 13);
    QWidget fechas;
    fechas.setWindowTitle(QStringLiteral("Fechas"));
    auto *capa = new QVBoxLayout(&fechas);
    auto *caja = new QDateEdit(dia, &fechas);
    caja->setCalendarPopup(true);
    capa->addWidget(caja);
    capa->addWidget(new QLabel(QLocale().toString(dia, QLocale::LongFormat), &fechas));
    capa->addWidget(new QLabel(QLocale().toString(1234567.891, 'f', 2), &fechas));
    auto *calendario = new QCalendarWidget(&fechas);
    calendario->setSelectedDate(dia);
    capa->addWidget(calendario);
    fechas.move(10, 480);
    fechas.show();
    return app.exec();
}
