#pragma once

class QCoreApplication;

namespace platform::ui {

// How every combo, number and date box of the program behaves, installed once on the application
// (later calls do nothing):
// - The mouse wheel changes a combo box, a number box or a date box only while it has the focus;
//   over one without focus the wheel scrolls the nearest scrolled panel that holds it, so that
//   scrolling a long form never turns a fiscal value by accident. The wheel never gives such a
//   box the focus (their focus policy loses Qt::WheelFocus when they are polished).
// - A combo box's list opens wide enough for its longest entry (within the screen), instead of
//   cutting entries to the box's own width.
void installControlBehavior(QCoreApplication *app);

} // namespace platform::ui
