#pragma once

#include <QLocale>

#include <memory>

class QTranslator;

namespace platform::ui {

// Makes the program speak Spanish where Qt speaks for it while the object lives: Qt's own
// translations (file dialogs, standard buttons, context menus, driver messages) are installed on
// the application, and Mexican Spanish is the default locale for dates and numbers. The
// application object must exist. The translations need Debian's qt6-translations-l10n; without
// them only the locale changes, and translated() says so.
class SpanishLocale {
public:
    SpanishLocale();
    ~SpanishLocale();
    SpanishLocale(const SpanishLocale &) = delete;
    SpanishLocale &operator=(const SpanishLocale &) = delete;

    bool translated() const { return bool(m_translator); }

private:
    QLocale m_previous;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace platform::ui
