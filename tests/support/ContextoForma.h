#pragma once

// What a form test lends its forms: settings and secrets in a temporary folder, the test's
// recording sink, and the program's context on a second connection to the test's database (as
// the program holds its own). Header-only, for the binaries that link the shell.

#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace testsupport {

class ContextoForma {
public:
    // Messages go to `sink` (the test's own). The secrets' folder holds the key file `llave` when
    // one is given (another workstation's, copied there before the start), else a key of its own.
    explicit ContextoForma(platform::RecordingSink &sink, const QString &llave = {}) : m_sink(sink)
    {
        settings =
            std::make_unique<platform::settings::Settings>(carpeta.filePath(QStringLiteral("ajustes.ini")));
        const QString datos = carpeta.filePath(QStringLiteral("secretos"));
        if (!llave.isEmpty()) {
            const QString destino =
                QDir(datos).filePath(QString::fromLatin1(platform::settings::SecretStore::kKeyFileName));
            EXPECT_TRUE(QDir().mkpath(datos) && QFile::copy(llave, destino)) << destino.toStdString();
            QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        auto s = platform::settings::SecretStore::open(datos);
        EXPECT_TRUE(s.ok());
        if (s)
            secretos.emplace(std::move(*s));
        ctx = std::make_unique<shell::Contexto>(m_sink, *settings);
        ctx->secretos = secretos ? &*secretos : nullptr;
    }
    // Connected to the test's database, `usuario` signed in.
    ContextoForma(platform::RecordingSink &sink, const ScratchDb &base, const QString &usuario)
        : ContextoForma(sink)
    {
        ctx->cnSistema = base.reopen();
        EXPECT_TRUE(ctx->cnSistema);
        ctx->UsuarioActual = usuario;
    }
    QString ruta(const char *nombre) const { return carpeta.filePath(QString::fromLatin1(nombre)); }

    QTemporaryDir carpeta;
    std::unique_ptr<platform::settings::Settings> settings;
    std::optional<platform::settings::SecretStore> secretos;
    std::unique_ptr<shell::Contexto> ctx;

private:
    platform::RecordingSink &m_sink;
};

// Typed key by key as the operator does, letters outside ASCII (ñ, á) too, which the test
// library's key clicks do not know.
inline void teclea(QWidget *w, const QString &texto)
{
    for (const QChar c : texto) {
        QKeyEvent pulsa(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &pulsa);
        QKeyEvent suelta(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &suelta);
    }
}

// An office's way into a catalog box that shows an entry: a click at the end of its text, the
// text typed, Enter (or, with `sale`, the box left with Tab).
inline void entraYTeclea(QComboBox *caja, const QString &texto, bool sale = false)
{
    QWidget *ventana = caja->window();
    ventana->show();
    ventana->activateWindow();
    QApplication::setActiveWindow(ventana);
    // Entered from elsewhere.
    if (caja->hasFocus())
        caja->clearFocus();
    QLineEdit *linea = caja->lineEdit();
    QTest::mouseClick(linea, Qt::LeftButton, {}, QPoint(linea->width() - 2, linea->height() / 2));
    QApplication::processEvents();
    teclea(linea, texto);
    if (sale)
        QTest::keyClick(linea, Qt::Key_Tab);
    else
        QTest::keyClick(linea, Qt::Key_Return);
}

// The window became the active one (forms that query again on activation).
inline void activa(QWidget *w)
{
    QEvent e(QEvent::WindowActivate);
    QApplication::sendEvent(w, &e);
}

// A control by its name; a test failure when it is missing.
template <typename T> T *hijo(QWidget *w, const char *nombre)
{
    auto *h = w->findChild<T *>(QString::fromUtf8(nombre));
    EXPECT_NE(h, nullptr) << nombre;
    return h;
}

} // namespace testsupport
