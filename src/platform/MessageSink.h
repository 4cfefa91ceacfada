#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace platform {

// Every message box of the program goes through one sink: the program shows a QMessageBox,
// tests record the message and answer it, so no test ever waits on a dialog.
enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

struct Message {
    QString title;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual Answer show(const Message &m) = 0;
    // A question that answers `alVencer` by itself once `plazoMs` passed unanswered (a question that
    // holds others out may not wait forever). A sink with no screen answers it as any other.
    virtual Answer showUntil(const Message &m, int plazoMs, Answer alVencer)
    {
        Q_UNUSED(plazoMs);
        Q_UNUSED(alVencer);
        return show(m);
    }

    Answer info(const QString &title, const QString &text)
    {
        return show({title, text, Icon::Information, Buttons::Ok});
    }
    Answer warning(const QString &title, const QString &text)
    {
        return show({title, text, Icon::Warning, Buttons::Ok});
    }
    Answer critical(const QString &title, const QString &text)
    {
        return show({title, text, Icon::Critical, Buttons::Ok});
    }
    Answer ask(const QString &title, const QString &text, Buttons b = Buttons::YesNo)
    {
        return show({title, text, Icon::Question, b});
    }
};

// Keeps every message and answers from a queue (default: the first button). For tests and for
// running logic with no screen.
class RecordingSink : public MessageSink {
public:
    Answer show(const Message &m) override
    {
        messages.append(m);
        if (!answers.isEmpty())
            return answers.takeFirst();
        switch (m.buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel: return Answer::Yes;
        case Buttons::RetryCancel: return Answer::Retry;
        default: return Answer::Ok;
        }
    }
    QList<Message> messages;
    QList<Answer> answers;
};

} // namespace platform
