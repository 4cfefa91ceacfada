#pragma once

// A form test's context: the program's schema on a fresh database, the administrator signed in,
// a message sink that records and answers, settings and secrets in a temporary folder.

#include "BaseSetup.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

namespace pruebasetup {

class FormSetup : public BaseSetup {
protected:
    void SetUp() override
    {
        BaseSetup::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        settings =
            std::make_unique<platform::settings::Settings>(carpeta.filePath(QStringLiteral("ajustes.ini")));
        ctx = std::make_unique<shell::Contexto>(sink, *settings);
        ctx->cnSistema = scratch().reopen();
        ASSERT_TRUE(ctx->cnSistema);
        ctx->secretos = secretos.get();
        ctx->UsuarioActual = QStringLiteral("ADMIN");
        ctx->NombreEquipo = QStringLiteral("EQUIPO");
    }
    void TearDown() override
    {
        ctx.reset();
        BaseSetup::TearDown();
    }

    // Sets the signed-in operator's flags in the database (the forms reload them).
    void flags(const QString &login, std::initializer_list<const char *> activos, bool todo = false)
    {
        QStringList asignaciones;
        for (const char *c : activos)
            asignaciones << QString::fromLatin1(c) + QStringLiteral(" = 1");
        ejecuta(QStringLiteral("UPDATE USUARIOS SET p_todo = %1 WHERE login = ?").arg(todo ? 1 : 0), {login});
        if (!asignaciones.isEmpty())
            ejecuta(QStringLiteral("UPDATE USUARIOS SET ") + asignaciones.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE login = ?"),
                    {login});
    }
    // An operator with no flag at all, signed in.
    void entraSinPermisos(const QString &login)
    {
        QStringList columnas;
        QStringList ceros;
        auto cols = db().columns(QStringLiteral("USUARIOS"));
        ASSERT_TRUE(cols.ok());
        for (const auto &c : *cols) {
            if (c.name.startsWith(QLatin1String("p_"), Qt::CaseInsensitive) ||
                c.name.compare(QLatin1String("PIMPORTACAT"), Qt::CaseInsensitive) == 0) {
                columnas << c.name;
                ceros << QStringLiteral("0");
            }
        }
        ejecuta(QStringLiteral("INSERT INTO USUARIOS (login, password, nombre, sucursal, activado, %1) "
                               "VALUES (?, 'x', ?, 0, 1, %2)")
                    .arg(columnas.join(QLatin1Char(',')), ceros.join(QLatin1Char(','))),
                {login, login});
        ctx->UsuarioActual = login;
    }

    // A press of the button's key: a mouse click in a check box's middle may miss its box and text.
    static void click(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key_Space);
    }
    // Typed one key at a time, characters outside ASCII (ñ, á) too.
    static void teclea(QWidget *w, const QString &texto)
    {
        for (const QChar c : texto) {
            if (c.unicode() < 128) {
                QTest::keyClick(w, char(c.unicode()));
            } else {
                const auto tecla = Qt::Key(c.toUpper().unicode());
                QTest::sendKeyEvent(QTest::Click, w, tecla, QString(c), Qt::NoModifier);
            }
        }
    }
    static void activa(QWidget *w)
    {
        QEvent e(QEvent::WindowActivate);
        QApplication::sendEvent(w, &e);
    }
    template <typename T> static T *hijo(QWidget *w, const char *nombre)
    {
        auto *h = w->findChild<T *>(QString::fromUtf8(nombre));
        EXPECT_NE(h, nullptr) << nombre;
        return h;
    }

    std::unique_ptr<platform::settings::Settings> settings;
    std::unique_ptr<shell::Contexto> ctx;
};

} // namespace pruebasetup
