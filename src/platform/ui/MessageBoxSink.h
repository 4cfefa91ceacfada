#pragma once

#include "platform/MessageSink.h"

class QWidget;

namespace platform {

// The program's sink: a modal QMessageBox over the modal window on top, or else the active one.
class MessageBoxSink : public MessageSink {
public:
    explicit MessageBoxSink(QWidget *parent = nullptr) : m_parent(parent) {}
    Answer show(const Message &m) override;
    Answer showUntil(const Message &m, int plazoMs, Answer alVencer) override;

private:
    QWidget *m_parent;
};

} // namespace platform
