#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

// The type-ahead's completion: the first item that begins with the text, letter case aside;
// nothing when no item does (or the text is empty).
std::optional<QString> CompletaDeLista(const QStringList &items, const QString &texto);

} // namespace shell
