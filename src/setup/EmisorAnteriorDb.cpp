/*
 * Looks for the issuer data of one RFC in the databases that sit beside the one in use.
 * BuscaEmisorAnterior builds a list of connections, the current one first, from the SQLite files
 * of its folder or from the database names of its server. It then opens them in turn until a
 * VARSIS row matches. A database that cannot be opened or queried is passed over just like one
 * without the row, so the caller gets a result or nothing, not an error.
 */
#include "setup/EmisorAnterior.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace setup {

namespace {

// Database names of the earlier editions (and of this one) whose issuer a set-up may take over.
bool deEdicionAnterior(const QString &nombre)
{
    for (const char *prefijo : {"ZUVORIZ", "CBBELEC", "VIDUVUZO", "ZEZURORI"})
        if (nombre.startsWith(QLatin1String(prefijo), Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<EmisorAnterior> leeEmisor(platform::db::Db &db, const QString &rfc)
{
    auto filas =
        db.query(QStringLiteral("SELECT contribuyente, direccion, colonia, ciudad, delegacion, estado, pais, "
                                "cp, remitente FROM VARSIS WHERE RFC = ?"),
                 {rfc});
    // A failed query counts as no match: a database chosen by its name alone may lack VARSIS or
    // one of these columns, and the search must go on.
    if (!filas || filas->isEmpty())
        return std::nullopt;
    const auto &f = filas->first();
    const auto t = [&f](const char *c) { return f.text(QString::fromLatin1(c)); };
    return EmisorAnterior{t("contribuyente"), t("direccion"), t("colonia"), t("ciudad"),   t("delegacion"),
                          t("estado"),        t("pais"),      t("cp"),      t("remitente")};
}

std::optional<EmisorAnterior> buscaEn(const platform::db::ConnSettings &conexion, const QString &rfc)
{
    auto db = platform::db::Db::open(conexion);
    if (!db)
        return std::nullopt;
    return leeEmisor(**db, rfc);
}

} // namespace

platform::Result<QStringList> ListaBasesPostgres(platform::db::Db &servidor)
{
    auto filas = servidor.query(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate AND "
                                               "datname <> 'postgres' ORDER BY datname"));
    if (!filas)
        return filas.error();
    QStringList out;
    for (const auto &f : *filas)
        out << f.text(QStringLiteral("datname"));
    return out;
}

QStringList ListaBasesSqlite(const QString &carpeta)
{
    QStringList out;
    const auto archivos = QDir(carpeta).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const auto &fi : archivos) {
        QFile f(fi.absoluteFilePath());
        // The literal has 15 characters; the length 16 takes in its closing zero byte, which is
        // part of the header. A file shorter than 16 bytes gives a shorter array and does not
        // match.
        if (f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3", 16))
            out << fi.fileName();
    }
    return out;
}

std::optional<EmisorAnterior> BuscaEmisorAnterior(const platform::db::ConnSettings &actual,
                                                  const QString &rfc)
{
    // A blank RFC would match rows whose RFC is empty, so the search is not started.
    if (rfc.trimmed().isEmpty())
        return std::nullopt;
    // The running database goes first and needs no known prefix: its row wins over those of the
    // others.
    QList<platform::db::ConnSettings> candidatas{actual};
    if (actual.engine == platform::db::Engine::SQLite) {
        const QFileInfo propia(actual.path);
        // Opening a missing file would create it; only files that are there are read.
        if (!propia.isFile())
            candidatas.clear();
        // The folder is searched even when the running file does not exist yet.
        for (const auto &archivo : ListaBasesSqlite(propia.absolutePath())) {
            const QFileInfo fi(propia.absoluteDir().filePath(archivo));
            // The running file is already in the list. completeBaseName drops only the last
            // suffix, so the prefix is compared without the path.
            if (fi.absoluteFilePath() != propia.absoluteFilePath() &&
                deEdicionAnterior(fi.completeBaseName())) {
                auto c = actual;
                c.path = fi.absoluteFilePath();
                candidatas << c;
            }
        }
    } else if (auto servidor = platform::db::Db::open(actual)) {
        // If the server cannot be opened or listed, the current connection stays as the only
        // candidate.
        if (auto bases = ListaBasesPostgres(**servidor))
            for (const auto &nombre : *bases)
                if (nombre != actual.database && deEdicionAnterior(nombre)) {
                    auto c = actual;
                    c.database = nombre;
                    // The schema was set for the running database, so it is not carried over to
                    // another one.
                    c.schema.clear();
                    candidatas << c;
                }
    }
    for (const auto &c : candidatas)
        if (auto e = buscaEn(c, rfc))
            return e;
    return std::nullopt;
}

} // namespace setup
