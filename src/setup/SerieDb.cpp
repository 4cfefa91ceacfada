/*
 * Lists, reads, deletes and saves the series kept in CLAFIEL, whose rows can hold the names, bytes
 * and password of the CSD. The readers run one query and, where the password is wanted, open it
 * with the SERIE of the same row. A save settles permission, entry and files first; then a
 * transaction locks the company key's record, asks for the permission again and writes. A refusal
 * is shown through the sink and comes back as false, while a database failure comes back as an
 * error, so callers must tell the two apart. Changes last only once the transaction commits.
 */
#include "setup/Serie.h"

#include "cfdi/ValidaCertificados.h"
#include "companykey/LlaveEmpresa.h"
#include "platform/db/Values.h"
#include "platform/pki/Secret.h"
#include "platform/settings/SecretStore.h"
#include "shell/ArchivosCsd.h"
#include "shell/Titulos.h"

#include <QFile>
#include <QFileInfo>

namespace setup {

using platform::Error;
using platform::ErrorKind;
using platform::MessageSink;
using platform::Result;
using platform::db::Db;
using platform::db::Rows;
using shell::Permiso;

namespace {

using shell::kTituloTelorina;
// Title of the warnings about the series name itself: not allowed, already taken or not found.
// Refusals about the files use kTituloTelorina.
const QString kTituloFolios = QStringLiteral("TELORIN (validando folios)");

// Condition with one placeholder that finds a series whatever its letter case: "a" finds the row
// stored as "A". It does not trim, so a caller that wants that trims the value it binds.
QString serieIgual(const Db &db)
{
    return db.ciEquals(QStringLiteral("SERIE"), QStringLiteral("?"));
}

// An empty box is written as an empty text, never as NULL.
using platform::db::notNullText;

// Keeps a NULL column apart from an empty text, a difference the editor's optional fields carry
// on.
std::optional<QString> opcional(const platform::db::Row &r, const QString &columna)
{
    if (r.isNull(columna))
        return std::nullopt;
    return r.text(columna);
}

Permiso permisoDeSerie(AccionSerie accion)
{
    // Eliminar leaves the switch for the last return, so every path gives a value, and a value
    // outside the enum asks for the delete permission.
    switch (accion) {
    case AccionSerie::Agregar: return Permiso::p_agregar_series;
    case AccionSerie::Modificar: return Permiso::p_modificar_series;
    case AccionSerie::Eliminar: break;
    }
    return Permiso::p_eliminar_series;
}

// Declared ahead because eliminaSerie needs it before its definition. Both unnamed namespaces are
// the same one within this source, so this is the function defined further down.
Result<bool> vigente(Db &db, MessageSink &sink, const SesionUsuario &sesion, AccionSerie accion);

// A refusal the operator can act on is shown; a failure of the database goes up.
Result<bool> refusa(MessageSink &sink, const Error &error)
{
    // Only these two kinds go up as errors. Any other, such as the Io and Validation errors of
    // datosCsd, becomes a warning and a false.
    if (error.kind == ErrorKind::Database || error.kind == ErrorKind::Connection)
        return error;
    sink.warning(kTituloTelorina, error.message);
    return false;
}

// The bytes of a file chosen in the editor, or else of the file a stored series keeps under that
// name (one CSD serves every series, so a new series starts with the first one's).
Result<QByteArray> datosCsd(Db &db, const QString &elegido, const QString &nombre, shell::ArchivoCsd cual,
                            const OpcionesSerie &opciones)
{
    // A chosen file wins over the stored name. If it cannot be read the save is refused, with no
    // fall back to the stored bytes, which could belong to another CSD.
    if (!elegido.isEmpty()) {
        QFile f(elegido);
        QByteArray datos = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        // An empty file is treated like one that does not open, since neither gives a key or a
        // certificate.
        if (datos.isEmpty())
            return Error{ErrorKind::Io, QStringLiteral("setup.csd.lee"),
                         QStringLiteral("No se pudo leer el archivo ") + elegido, f.errorString()};
        return datos;
    }
    const QString columna =
        cual == shell::ArchivoCsd::Llave ? QStringLiteral("ARCHIVO") : QStringLiteral("ARCHIVOCER");
    // Several rows can keep the same file name, and the order makes the choice repeatable: when
    // series "A" and "B" both keep "csd.key", the row of "A" is the one read.
    auto filas = db.query(db.limit(QStringLiteral("SELECT SERIE FROM CLAFIEL WHERE ") + columna +
                                       QStringLiteral(" = ? ORDER BY SERIE"),
                                   1),
                          {nombre.trimmed()});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return Error{ErrorKind::Validation,
                     QStringLiteral("setup.csd.falta"),
                     QStringLiteral("Ninguna serie guarda el archivo ") + nombre.trimmed() +
                         QStringLiteral(": elíjalo con su botón antes de guardar."),
                     {}};
    // The row found only tells which series to ask for. LeeArchivoCsd fetches the contents, and it
    // gets the folder where series registered earlier kept their files.
    return shell::LeeArchivoCsd(db, filas->first().text(QStringLiteral("SERIE")), cual, opciones.carpeta);
}

} // namespace

Result<Rows> buscaSeries(Db &db, CriterioSeries criterio, const QString &texto)
{
    const QString columna =
        criterio == CriterioSeries::Serie ? QStringLiteral("SERIE") : QStringLiteral("TIPO_DOCUMENTO");
    // Only the kind is trimmed: " Pagos " searches for "Pagos", while a series name is compared as
    // typed. A name of blanks alone takes the unfiltered query below; a blank kind still filters.
    const QString valor = criterio == CriterioSeries::Serie ? texto : texto.trimmed();
    if (criterio == CriterioSeries::Serie && valor.trimmed().isEmpty())
        return db.query(
            QStringLiteral("SELECT SUCURSAL, TIPO_DOCUMENTO, SERIE, RUTA FROM CLAFIEL ORDER BY SERIE"));
    return db.query(QStringLiteral("SELECT SUCURSAL, TIPO_DOCUMENTO, SERIE, RUTA FROM CLAFIEL WHERE ") +
                        db.ciEquals(columna, QStringLiteral("?")) + QStringLiteral(" ORDER BY SERIE"),
                    {valor});
}

Result<Rows> nombresSeries(Db &db)
{
    return db.query(QStringLiteral("SELECT SERIE FROM CLAFIEL"));
}

Result<bool> eliminaSerie(Db &db, MessageSink &sink, const SesionUsuario &sesion, const QString &serie)
{
    // The transaction opens before the permission is read, so that the check and the delete belong
    // together. Each return ahead of the commit leaves the delete unconfirmed.
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    // The standing the database holds now, not the flags the session read when it opened.
    if (auto v = vigente(db, sink, sesion, AccionSerie::Eliminar); !v || !*v)
        return v;
    // The number of rows deleted is not looked at, so a series that is already gone also ends in
    // true.
    auto hecho = db.exec(QStringLiteral("DELETE FROM CLAFIEL WHERE ") + serieIgual(db), {serie});
    if (!hecho)
        return hecho.error();
    if (auto s = tx.commit(); !s)
        return s.error();
    return true;
}

Result<QStringList> leeSucursales(Db &db)
{
    auto rows =
        db.query(QStringLiteral("SELECT ") + db.coalesce(QStringLiteral("SUCURSAL"), QStringLiteral("''")) +
                 QStringLiteral(" AS SUCURSAL FROM SUCURSALES"));
    if (!rows)
        return rows.error();
    QStringList out;
    for (const auto &r : *rows)
        out << r.text(QStringLiteral("SUCURSAL"));
    return out;
}

Result<std::optional<CsdSerie>> leeCsdPrimeraSerie(Db &db, const platform::settings::SecretStore *secretos)
{
    // SERIE is read along with CLAVE because the password opens only for the row it was sealed
    // for. There is no ORDER BY, so which row comes first is up to the database.
    auto rows = db.query(
        db.limit(QStringLiteral("SELECT ARCHIVO, ARCHIVOCER, CERTIFICADO, CLAVE, SERIE FROM CLAFIEL"), 1));
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<CsdSerie>();
    const auto &r = rows->first();
    CsdSerie csd{r.text(QStringLiteral("ARCHIVO")),
                 r.text(QStringLiteral("ARCHIVOCER")),
                 r.text(QStringLiteral("CERTIFICADO")),
                 {}};
    // A failure to open the password is dropped here on purpose: the file names and the number are
    // still useful, and the operator can type the password again.
    csd.contrasena =
        contrasenaDeClave(db, r.text(QStringLiteral("CLAVE")), r.text(QStringLiteral("SERIE")), secretos)
            .valueOr({});
    return std::optional<CsdSerie>(std::move(csd));
}

Result<std::optional<SerieGuardada>> leeSerie(Db &db, const QString &serie,
                                              const platform::settings::SecretStore *secretos)
{
    auto rows =
        db.query(QStringLiteral("SELECT SUCURSAL, TIPO_DOCUMENTO, SERIE, ARCHIVO, CERTIFICADO, ARCHIVOCER, "
                                "CLAVE, RUTA FROM CLAFIEL WHERE ") +
                     serieIgual(db),
                 {serie.trimmed()});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<SerieGuardada>();
    const auto &r = rows->first();
    // SUCURSAL, TIPO_DOCUMENTO and SERIE are read as plain text; the fields filled through
    // opcional keep NULL apart from an empty text.
    SerieGuardada s;
    s.sucursal = r.text(QStringLiteral("SUCURSAL"));
    s.tipoDocumento = r.text(QStringLiteral("TIPO_DOCUMENTO"));
    s.serie = r.text(QStringLiteral("SERIE"));
    s.archivoLlave = opcional(r, QStringLiteral("ARCHIVO"));
    s.archivoCertificado = opcional(r, QStringLiteral("ARCHIVOCER"));
    s.certificado = opcional(r, QStringLiteral("CERTIFICADO"));
    // Uses s.serie, the name as stored, and so must come after it is filled. The `serie` asked for
    // may differ in letter case, and the sealed value belongs to the stored spelling.
    s.contrasena = contrasenaDeClave(db, r.text(QStringLiteral("CLAVE")), s.serie, secretos).valueOr({});
    s.ruta = opcional(r, QStringLiteral("RUTA"));
    return std::optional<SerieGuardada>(std::move(s));
}

Result<QString> ClaveLlaveSerie(Db &db, const platform::settings::SecretStore *secretos, const QString &serie)
{
    auto rows = db.query(QStringLiteral("SELECT CLAVE, SERIE FROM CLAFIEL WHERE ") + serieIgual(db), {serie});
    if (!rows)
        return rows.error();
    // A missing row is an error here, unlike in leeSerie, because whoever needs the key's password
    // cannot go on without it.
    if (rows->isEmpty())
        return Error{ErrorKind::Validation, QStringLiteral("setup.serie"),
                     QStringLiteral("La serie ") + serie +
                         QStringLiteral(" no tiene certificado ni archivo key"),
                     QStringLiteral("CLAFIEL sin renglón")};
    QString clave = rows->first().text(QStringLiteral("CLAVE"));
    // Unlike the editor's readers, this passes on the failure to open the password. The result is
    // held in a local because `clave` is wiped before returning and has to be read first.
    auto contrasena = contrasenaDeClave(db, clave, rows->first().text(QStringLiteral("SERIE")), secretos);
    platform::pki::wipe(clave);
    return contrasena;
}

Result<EmisorCertificado> leeEmisorCertificado(Db &db)
{
    auto rows = db.query(db.limit(QStringLiteral("SELECT RFC, CONTRIBUYENTE FROM VARSIS"), 1));
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return EmisorCertificado{};
    return EmisorCertificado{rows->first().text(QStringLiteral("RFC")),
                             rows->first().text(QStringLiteral("CONTRIBUYENTE"))};
}

namespace {

// The key and certificate a save stores, checked against each other, and the names it keeps.
struct CsdAGuardar {
    // The bytes go into DATOSLLAVE and DATOSCER, the names into ARCHIVO and ARCHIVOCER, and the
    // number into CERTIFICADO. leeCsdAGuardar fills the whole struct only after the key and
    // certificate have passed their check.
    QByteArray llave;
    QByteArray certificado;
    QString numero;
    QString archivoLlave;
    QString archivoCertificado;
};

// The operator's standing for the action as the database holds it now; false after the message.
// Read before the files are, and again in the transaction that writes.
Result<bool> vigente(Db &db, MessageSink &sink, const SesionUsuario &sesion, AccionSerie accion)
{
    const auto v = shell::CompruebaPermiso(db, sesion.usuario, permisoDeSerie(accion),
                                           shell::MensajeSinPermiso(sesion.usuario));
    if (v)
        return true;
    // A Validation error is the answer "no permission" and ends in a message and false. Any other
    // kind means the permission could not be read, which must not be shown as a refusal.
    if (v.error().kind != ErrorKind::Validation)
        return v.error();
    // The series' editor and list have said these words for every refusal.
    sink.info(QStringLiteral("TELORIN"), shell::MensajeSinPermiso(sesion.usuario));
    return false;
}

// What is refused before any file is read: a series name that can be part of a file name, file
// names without a folder. False after the message.
bool entradaAceptada(MessageSink &sink, const EntradaSerie &e)
{
    // The name is checked as typed, not trimmed, so a control character at its end is refused as
    // well.
    if (!nombreSerieValido(e.serie)) {
        sink.warning(kTituloFolios, QStringLiteral("La Serie ") + e.serie.trimmed() +
                                        QStringLiteral(" contiene caracteres no permitidos"));
        return false;
    }
    // The names are shown by the editor and find the files a series kept before.
    if ((e.rutaLlave.isEmpty() && !nombreArchivoValido(e.archivoLlave)) ||
        (e.rutaCertificado.isEmpty() && !nombreArchivoValido(e.archivoCertificado))) {
        // A blank box with no file chosen also ends here, as nombreArchivoValido refuses an empty
        // name. When a file was chosen its box is not checked, because leeCsdAGuardar takes the
        // name from the path.
        sink.warning(kTituloTelorina,
                     QStringLiteral("El archivo de llave y el de certificado se eligen con su botón \"...\"; "
                                    "en la caja queda sólo el nombre del archivo, sin carpeta."));
        return false;
    }
    return true;
}

// The files chosen in this opening, else the ones the database keeps under those names, checked
// against each other. None after a refusal was shown.
Result<std::optional<CsdAGuardar>> leeCsdAGuardar(Db &db, MessageSink &sink, const EntradaSerie &e,
                                                  const OpcionesSerie &opciones)
{
    // Turns a failed read into one of two results: an error when the database failed, or an empty
    // optional once the warning has been shown. guardaSerie tells them apart and answers with an
    // error or with false.
    const auto rechazo = [&sink](const Error &error) -> Result<std::optional<CsdAGuardar>> {
        auto r = refusa(sink, error);
        if (!r)
            return r.error();
        return std::optional<CsdAGuardar>();
    };
    // The key and the certificate are resolved separately, so a newly chosen certificate can be
    // combined with the stored key. The check further down decides whether they belong together.
    auto datosLlave = datosCsd(db, e.rutaLlave, e.archivoLlave, shell::ArchivoCsd::Llave, opciones);
    if (!datosLlave)
        return rechazo(datosLlave.error());
    auto datosCertificado =
        datosCsd(db, e.rutaCertificado, e.archivoCertificado, shell::ArchivoCsd::Certificado, opciones);
    if (!datosCertificado)
        return rechazo(datosCertificado.error());
    // The password goes in as typed, since it is sealed only later, inside the transaction. The
    // check receives the sink, so no further message is added here.
    if (!cfdi::ValidaLlaveCertificadoDatos(sink, *datosCertificado, *datosLlave, e.contrasena))
        return std::optional<CsdAGuardar>();
    // The number the documents carry must be the certificate's own, and the names stored those
    // of the files chosen.
    CsdAGuardar csd;
    // Taken from the bytes and not from e.certificado, the number the editor shows, which the save
    // does not use. It has to be read before the bytes are moved out below.
    csd.numero = NumeroCertificadoDatos(*datosCertificado);
    // For a chosen "/csd/nueva.key" the name kept is "nueva.key", whatever the box says; with no
    // file chosen, the name in the box stays.
    csd.archivoLlave = e.rutaLlave.isEmpty() ? e.archivoLlave : QFileInfo(e.rutaLlave).fileName();
    csd.archivoCertificado =
        e.rutaCertificado.isEmpty() ? e.archivoCertificado : QFileInfo(e.rutaCertificado).fileName();
    csd.llave = std::move(*datosLlave);
    csd.certificado = std::move(*datosCertificado);
    return std::optional<CsdAGuardar>(std::move(csd));
}

// Without a store no password can be kept.
Error sinAlmacen()
{
    return Error{ErrorKind::Crypto, QStringLiteral("setup.secretos"),
                 QStringLiteral("No se puede guardar la contraseña de la llave privada"),
                 QStringLiteral("sin almacén de secretos")};
}

// The key password sealed for the CLAFIEL row of `fila`: a value copied to another row or column
// does not open there.
Result<QString> claveSellada(Db &db, const OpcionesSerie &opciones, const QString &contrasena,
                             const QString &fila)
{
    // OpcionesSerie may come without a store, and this test has to precede the dereference below.
    if (opciones.secretos == nullptr)
        return sinAlmacen();
    return companykey::SellaSecretoEmpresa(db, *opciones.secretos, contrasena,
                                           companykey::LugarClaveSerie(fila));
}

// A new series; refused when its name is taken.
Result<bool> agregaSerie(Db &db, MessageSink &sink, const EntradaSerie &e, const CsdAGuardar &csd,
                         const OpcionesSerie &opciones)
{
    const QString serie = e.serie.trimmed();
    // The trimmed name is compared without regard to letter case, so " a " is refused when "A"
    // exists. The lookup shares the transaction of the insert and runs after guardaSerie has
    // locked the key's record.
    auto existe = db.query(QStringLiteral("SELECT SERIE FROM CLAFIEL WHERE ") + serieIgual(db), {serie});
    if (!existe)
        return existe.error();
    if (!existe->isEmpty()) {
        sink.warning(kTituloFolios, QStringLiteral("Ya existe una Serie ") + serie);
        return false;
    }
    // Sealed for e.serie exactly as the insert writes it. The readers open the password with the
    // stored SERIE, so sealing for another spelling, such as the trimmed one, could leave it
    // unreadable.
    auto clave = claveSellada(db, opciones, e.contrasena, e.serie);
    if (!clave)
        return clave.error();
    // The values follow the order of the column list, and both must change together. The path is
    // bound twice, sixth for RUTA and eighth for SERVIDOR, so the two columns hold the same text.
    auto hecho = db.exec(
        QStringLiteral("INSERT INTO CLAFIEL (SUCURSAL, TIPO_DOCUMENTO, ARCHIVO, ARCHIVOCER, CLAVE, "
                       "RUTA, SERIE, SERVIDOR, CERTIFICADO, DATOSLLAVE, DATOSCER) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
        {notNullText(e.sucursal), notNullText(e.tipoDocumento), notNullText(csd.archivoLlave),
         notNullText(csd.archivoCertificado), *clave, notNullText(e.ruta.trimmed()), notNullText(e.serie),
         notNullText(e.ruta.trimmed()), notNullText(csd.numero), csd.llave, csd.certificado});
    if (!hecho)
        return hecho.error();
    return true;
}

// The series' own values, then the CSD and its password of every series: one CSD serves them all.
Result<bool> modificaSerie(Db &db, MessageSink &sink, const EntradaSerie &e, const CsdAGuardar &csd,
                           const OpcionesSerie &opciones)
{
    // claveSellada tests this too, but only after the two updates below. Testing it first ends the
    // save before any row is touched.
    if (opciones.secretos == nullptr)
        return sinAlmacen();
    const QString serie = e.serie.trimmed();
    // SERIE only serves to find the row and is not among the columns set, so a series is not
    // renamed here.
    auto hecho = db.exec(QStringLiteral("UPDATE CLAFIEL SET SUCURSAL = ?, TIPO_DOCUMENTO = ?, SERVIDOR = ?, "
                                        "RUTA = ? WHERE ") +
                             serieIgual(db),
                         {notNullText(e.sucursal.trimmed()), notNullText(e.tipoDocumento.trimmed()),
                          notNullText(e.ruta.trimmed()), notNullText(e.ruta.trimmed()), notNullText(serie)});
    if (!hecho)
        return hecho.error();
    // Comes before the update of the shared CSD, so an unknown name is refused with every series
    // still untouched.
    if (*hecho == 0) {
        sink.warning(kTituloFolios, QStringLiteral("No existe la Serie ") + serie);
        return false;
    }
    // There is no WHERE because every row takes the new CSD. Limiting it to one series would leave
    // the others with the old key, while the loop below gives them the password of the new one.
    hecho = db.exec(QStringLiteral("UPDATE CLAFIEL SET ARCHIVO = ?, ARCHIVOCER = ?, CERTIFICADO = ?, "
                                   "DATOSLLAVE = ?, DATOSCER = ?"),
                    {notNullText(csd.archivoLlave.trimmed()), notNullText(csd.archivoCertificado.trimmed()),
                     notNullText(csd.numero), csd.llave, csd.certificado});
    if (!hecho)
        return hecho.error();
    // A NULL SERIE is read as an empty text, and the loop's WHERE applies the same coalesce. A
    // plain SERIE = ? would miss such a row and leave it with its former password.
    auto filas =
        db.query(QStringLiteral("SELECT ") + db.coalesce(QStringLiteral("SERIE"), QStringLiteral("''")) +
                 QStringLiteral(" AS SERIE FROM CLAFIEL"));
    if (!filas)
        return filas.error();
    // One UPDATE cannot serve all the rows, since each password is sealed for its own SERIE. With
    // series "A" and "B" the same password is sealed twice, and each value is written only to its
    // own row.
    for (const auto &f : std::as_const(*filas)) {
        const QString fila = f.text(QStringLiteral("SERIE"));
        auto clave = claveSellada(db, opciones, e.contrasena, fila);
        if (!clave)
            return clave.error();
        hecho =
            db.exec(QStringLiteral("UPDATE CLAFIEL SET CLAVE = ? WHERE ") +
                        db.coalesce(QStringLiteral("SERIE"), QStringLiteral("''")) + QStringLiteral(" = ?"),
                    {*clave, fila});
        // A failure halfway returns with some rows already resealed. guardaSerie then leaves
        // without committing, and this function relies on that to keep the series alike.
        if (!hecho)
            return hecho.error();
    }
    return true;
}

} // namespace

Result<bool> guardaSerie(Db &db, MessageSink &sink, const SesionUsuario &sesion, AccionSerie accion,
                         const EntradaSerie &e, const OpcionesSerie &opciones)
{
    // A first check that spares the operator the file questions when the permission is missing. It
    // does not replace the one inside the transaction.
    if (auto v = vigente(db, sink, sesion, accion); !v || !*v)
        return v;
    if (!entradaAceptada(sink, e))
        return false;
    // Files are read and checked before the transaction begins, so the lock on the key's record is
    // not held during slow disk reads or the check of the key.
    auto csd = leeCsdAGuardar(db, sink, e, opciones);
    if (!csd)
        return csd.error();
    // The reason has already been shown by leeCsdAGuardar, so a second message here would repeat
    // it.
    if (!*csd)
        return false;

    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    // Must stay ahead of the second permission check and of the writes: taken later, another
    // workstation could change things between the check and the lock.
    if (auto s = companykey::ApartaLlaveEmpresa(db); !s)
        return s.error();
    // Again here, the key's record locked first as every writer locks it: the operator may have
    // been changed at another workstation since.
    if (auto v = vigente(db, sink, sesion, accion); !v || !*v)
        return v;
    // Starts as false so that an action outside the three cases writes nothing and leaves before
    // the commit.
    Result<bool> hecho = false;
    switch (accion) {
    case AccionSerie::Agregar: hecho = agregaSerie(db, sink, e, **csd, opciones); break;
    case AccionSerie::Modificar: hecho = modificaSerie(db, sink, e, **csd, opciones); break;
    case AccionSerie::Eliminar:
        // Works like eliminaSerie but trims the name, and shares this function's lock and
        // transaction. Here too, a name with no row counts as done.
        if (auto borrada =
                db.exec(QStringLiteral("DELETE FROM CLAFIEL WHERE ") + serieIgual(db), {e.serie.trimmed()});
            !borrada)
            return borrada.error();
        hecho = true;
        break;
    }
    // An error and a refusal both leave here without a commit, each handed to the caller as it
    // came.
    if (!hecho || !*hecho)
        return hecho;
    // A failed commit is reported as an error, so true means that the database has accepted the
    // whole change.
    if (auto s = tx.commit(); !s)
        return s.error();
    return true;
}

} // namespace setup
