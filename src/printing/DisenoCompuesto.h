#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace printing {

// Reads the stored text of a layout by its name ("ArFactura33").
using LectorDiseno = std::function<platform::Result<QByteArray>(const QString &nombre)>;

// A layout file that borrows from others instead of copying them. Besides the plain layout keys it
// may hold:
//   "base": "ArFactura33"       start from that layout, whole; its own keys then change it
//   "sections": [{"use": "ArFactura33/ReportHeader", "height": 4545, ...}, ...]
//                               a band of another layout, with any of its section keys replaced
//   "sectionSet": {"Detail": {"height": 195}}   section keys replaced
//   "set": {"Field52": {"name": "Field83", "top": 90}}   control keys replaced (a new name too)
//   "remove": ["Label13"]       controls dropped
//   "add": {"Detail": [{...control...}]}        controls appended to a section
//   {"useControls": "ArFactura33/GroupFooter4", "only": [...], "except": [...], "dx": 0, "dy": 3735}
//                               in a list of controls: the controls of another layout's band, moved
//   "modes": {"preview": {any of caption, sectionSet, set, remove, add}}
// A mode is one of the layout's twins (the preview of a printout): the layout applies it last.
// Fails naming the layout when a borrowed band, a control or a mode is missing, or when layouts
// borrow from each other in a circle.
platform::Result<QJsonObject> ComponeDiseno(const QString &nombre, const QString &modo,
                                            const LectorDiseno &lee);

} // namespace printing
