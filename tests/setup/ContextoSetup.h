#pragma once

// A form test's context: the program's schema on a fresh database, the administrator signed in,
// a message sink that records and answers, settings and secrets in a temporary folder.

#include "BaseSetup.h"
#include "support/ContextoForma.h"

#include <QAbstractButton>
#include <QTest>

namespace pruebasetup {

class FormSetup : public BaseSetup {
protected:
    void SetUp() override
    {
        BaseSetup::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QStringLiteral("ADMIN"));
        settings = estacion->settings.get();
        ctx = estacion->ctx.get();
        ctx->secretos = secretos.get();
        ctx->NombreEquipo = QStringLiteral("EQUIPO");
    }
    void TearDown() override
    {
        ctx = nullptr;
        settings = nullptr;
        estacion.reset();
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
    static void activa(QWidget *w) { testsupport::activa(w); }
    template <typename T> static T *hijo(QWidget *w, const char *nombre)
    {
        return testsupport::hijo<T>(w, nombre);
    }

    std::unique_ptr<testsupport::ContextoForma> estacion;
    platform::settings::Settings *settings = nullptr;
    shell::Contexto *ctx = nullptr;
};

} // namespace pruebasetup
