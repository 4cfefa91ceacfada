#include "platform/ui/MessageBoxSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTimer>

namespace platform {

namespace {
// What a title bar takes besides its text: the icon and the close button, with margins.
constexpr int kTitleFrame = 120;
} // namespace

Answer MessageBoxSink::show(const Message &m)
{
    return showUntil(m, 0, Answer::Ok);
}

Answer MessageBoxSink::showUntil(const Message &m, int plazoMs, Answer alVencer)
{
    // Over the modal window on top (a progress window of long work asking a question midway) when
    // there is one: owned by the window behind it, the box would open out of sight.
    QWidget *owner = m_parent;
    if (!owner)
        owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    QMessageBox box(owner);
    box.setWindowTitle(m.title.isEmpty() ? QStringLiteral("TELORINA") : m.title);
    box.setText(m.text);
    switch (m.icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: break;
    }
    switch (m.buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    // The program speaks Spanish whatever translations the system has.
    const std::pair<QMessageBox::StandardButton, const char *> captions[] = {
        {QMessageBox::Ok, "Aceptar"}, {QMessageBox::Cancel, "Cancelar"},  {QMessageBox::Yes, "Sí"},
        {QMessageBox::No, "No"},      {QMessageBox::Retry, "Reintentar"},
    };
    for (const auto &[button, caption] : captions)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf8(caption));
    // A box never narrower than its title, which the window manager would otherwise cut.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleFrame;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    bool vencida = false;
    if (plazoMs > 0)
        QTimer::singleShot(plazoMs, &box, [&box, &vencida] {
            vencida = true;
            box.done(QMessageBox::NoButton);
        });
    const int respuesta = box.exec();
    if (vencida)
        return alVencer;
    switch (respuesta) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Retry: return Answer::Retry;
    default: return Answer::Ok;
    }
}

} // namespace platform
