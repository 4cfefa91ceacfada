#pragma once

// The program's whole schema on a test's fresh database, created and brought up to date as a new
// installation gets it. Header-only: only the test binaries that link the schema include it.

#include "schema/Esquema.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace testsupport {

// A hash stand-in for the administrator: the schema stores whatever hash it is given.
inline const QString kHashPrueba = QStringLiteral("$scrypt$prueba");

inline std::string mensajes(const platform::RecordingSink &sink)
{
    QStringList out;
    for (const auto &m : sink.messages)
        out << m.title + QStringLiteral(": ") + m.text;
    return out.join(QLatin1Char('\n')).toStdString();
}

// The sink holds one message only, an information box with the given text: what a save that
// worked tells the user.
inline ::testing::AssertionResult soloInforma(const platform::RecordingSink &sink, const char *texto)
{
    if (sink.messages.size() == 1 && sink.messages.first().icon == platform::Icon::Information &&
        sink.messages.first().text == QString::fromUtf8(texto))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected only \"" << texto << "\", got:\n" << mensajes(sink);
}

// Creates the schema and runs the start's upgrade steps; fails the test when either says anything.
inline void creaEsquema(platform::db::Db &db, const QString &hash = kHashPrueba)
{
    auto creada = schema::CreaBaseDatos(db, hash);
    ASSERT_TRUE(creada.ok()) << creada.error().text().toStdString();
    platform::RecordingSink pasos;
    schema::Entorno e{db, pasos, [hash] { return hash; }};
    schema::actualizaEsquema(e);
    ASSERT_TRUE(pasos.messages.isEmpty()) << mensajes(pasos);
}

// The whole schema as creaEsquema leaves it, made once per test binary and copied for each test.
// A hash that each process makes anew (a salted one) is named by `clave` instead.
inline Plantilla plantillaEsquema(const QString &hash = kHashPrueba, const QString &clave = {})
{
    return {QStringLiteral("esquema ") + (clave.isEmpty() ? hash : clave),
            [hash](platform::db::Db &db) { creaEsquema(db, hash); }};
}

// A database test on the whole schema, with the helpers every such test uses.
class BaseEsquema : public DbTest {
protected:
    std::optional<Plantilla> estadoInicial() const override { return plantillaEsquema(hashAdministrador()); }
    virtual QString hashAdministrador() const { return kHashPrueba; }

    void ejecuta(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().exec(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString() << "\n" << sql.toStdString();
    }
    QVariant valor(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().scalar(sql, params);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString()) << "\n" << sql.toStdString();
        return r ? *r : QVariant();
    }
    qint64 cuenta(const QString &tabla)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toLongLong();
    }
};

} // namespace testsupport
