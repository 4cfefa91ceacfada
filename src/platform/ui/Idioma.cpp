#include "platform/ui/Idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform::ui {

Espanol::Espanol()
{
    const QLocale mexico(QLocale::Spanish, QLocale::Mexico);
    QLocale::setDefault(mexico);
    auto t = std::make_unique<QTranslator>();
    // "qt_es" gathers the catalogues of every Qt module; es_MX falls back to it.
    if (t->load(mexico, QStringLiteral("qt"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(t.get()))
        m_traductor = std::move(t);
}

Espanol::~Espanol()
{
    if (m_traductor)
        QCoreApplication::removeTranslator(m_traductor.get());
    QLocale::setDefault(m_anterior);
}

} // namespace platform::ui
