#include "platform/ui/SpanishLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform::ui {

SpanishLocale::SpanishLocale()
{
    const QLocale mexico(QLocale::Spanish, QLocale::Mexico);
    QLocale::setDefault(mexico);
    auto t = std::make_unique<QTranslator>();
    // "qt_es" gathers the catalogues of every Qt module; es_MX falls back to it.
    if (t->load(mexico, QStringLiteral("qt"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(t.get()))
        m_translator = std::move(t);
}

SpanishLocale::~SpanishLocale()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    QLocale::setDefault(m_previous);
}

} // namespace platform::ui
