#pragma once

#include <QScrollArea>

namespace platform::ui {

// Puts a form's fields (`content`) in a panel that scrolls inside the form, for a form taller
// than a small screen: the form is laid out as the panel beside its buttons, so that when the form
// is given less room than its fields ask for, the fields scroll and the buttons stay in sight. The
// panel asks for the whole size of its fields (a plain scroll area asks for a fixed box) and for
// room for its scroll bar, so that at its full size nothing scrolls and with the bar shown nothing
// is squeezed; it scrolls sideways only on a screen narrower than the fields' narrowest.
// `content` is reparented to the panel; the panel takes `content`'s object name with the
// suffix "Desplazable".
QScrollArea *scrollPanel(QWidget *content);

} // namespace platform::ui
