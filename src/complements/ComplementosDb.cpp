/*
 * Holds a capture's complement data in staging tables keyed by operator and capture, and copies it
 * to the final tables when the document is saved. Rows are staged with staging::reemplaza, which
 * also keeps the capture's in-memory copy current, and are read back with staging::lee. At the
 * save ReponComplementos puts that copy back into staging and GuardaComplementos then copies
 * staging to the final tables, so the first must run before the second. BorraComplementos empties
 * staging once the capture is done. The kTablas list decides what is copied and deleted, and which
 * table names may be joined into a statement.
 */
#include "complements/Complementos.h"

#include "platform/db/Db.h"
#include "platform/db/Values.h"
#include "shell/CalleNumeros.h"

namespace complements {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Row;
using platform::db::SqlType;
using platform::db::Transaction;

namespace {

// A staging table, its final twin and the columns copied between them (SERIE and FOLIO aside).
struct Tabla {
    const char *staging;
    const char *final;
    // The same list names the INSERT's columns and the SELECT's, so each name must exist in the
    // staging table and in its final twin. A staging column left out here never reaches the saved
    // document.
    const char *columnas;
    // ORDER BY of the copy; empty for none. Sellers and buyers sort by kind before PARTIDA because
    // each of the two lists is numbered from 1.
    const char *orden;
    bool documento = true; // the staging table has SERIE and FOLIO (the notaries' have not)
};

// In the order the document's complements are written; the notaries' rows after their header.
const Tabla kTablas[] = {
    {"TEMP_IMPLOCALES", "IMPLOCALES",
     "VERSION, TOTALTRASLADADOS, IMPORTETRASLADADOS, TASATRASLADADOS, DESCTRASLADADOS, TOTALRETENCIONES, "
     "IMPORTERETENCIONES, TASARETENCIONES, DESCRETENCIONES",
     ""},
    {"TEMP_REGINE", "REGINE",
     "PARTIDA, TIPOPROCESO, TIPOCOMITE, CONTABILIDAD, CLAVEENTIDAD, AMBITO, IDCONTABILIDAD", "PARTIDA"},
    {"TEMP_COMERCIOEXTERIOR", "COMERCIOEXTERIOR",
     "VERSION, MOTIVOTRASLADO, TIPOOPERACION, CLAVEDEPEDIMENTO, CERTIFICADOORIGEN, NUMEROCERTIFICADOORIGEN, "
     "NUMEROEXPORTADORCONFIABLE, INCOTERM, SUBDIVISION, OBSERVACIONES, TIPOCAMBIOUSD, TOTALUSD, ECURP, "
     "ECALLE, "
     "ENUMEXTERIOR, ENUMINTERIOR, ECOLONIA, ELOCALIDAD, EREFERENCIA, EMUNICIPIO, EESTADO, EPAIS, "
     "ECODIGOPOSTAL, "
     "PNUMREGIDTRIB, PRESIDENCIAFISCAL, RNUMREGIDTRIB, RCALLE, RNUMEROEXTERIOR, RNUMEROINTERIOR, RCOLONIA, "
     "RLOCALIDAD, RREFERENCIA, RMUNICIPIO, RESTADO, RPAIS, RCODIGOPOSTAL, DNUMREGIDTRIB, DNOMBRE, DCALLE, "
     "DNUMEROEXTERIOR, DNUMEROINTERIOR, DCOLONIA, DLOCALIDAD, DREFERENCIA, DMUNICIPIO, DESTADO, DPAIS, "
     "DCODIGOPOSTAL",
     ""},
    {"TEMP_CE_MERCANCIA", "COMERCIOEXTERIORMERCANCIA",
     "PARTIDA, NOIDENTIFICACION, FRACCIONARANCELARIA, CANTIDADADUANA, UNIDADADUANA, VALORUNITARIOADUANA, "
     "VALORDOLARES",
     "PARTIDA"},
    {"TEMP_CE_DESCESPECIFICAS", "DESCRIPCIONESESPECIFICAS",
     "PARTIDA, NOIDENTIFICACION, MARCA, MODELO, SUBMODELO, NUMEROSERIE", "PARTIDA"},
    {"TEMP_NOTARIOSPUBLICOS", "NOTARIOSPUBLICOS",
     "VERSION, NUMINSTRUMENTONOTARIAL, FECHAINSTNOTARIAL, MONTOOPERACION, SUBTOTAL, IVA, CURP, NUMNOTARIA, "
     "ENTIDADFEDERATIVA, ADSCRIPCION, COPROPIEDADENAJENANTE, COPROPIEDADADQUIRIENTE",
     "", false},
    {"TEMP_DESCINMUEBLES", "DESCINMUEBLES",
     "PARTIDA, TIPOINMUEBLE, CALLE, NOEXTERIOR, NOINTERIOR, COLONIA, LOCALIDAD, REFERENCIA, MUNICIPIO, "
     "ESTADO, "
     "PAIS, CODIGOPOSTAL",
     "PARTIDA", false},
    {"TEMP_ENAJENANTESYADQUIRIENTES", "ENAJENANTESYADQUIRIENTES",
     "PARTIDA, ENAJENANTEOADQUIRIENTE, NOMBRE, APELLIDOPATERNO, APELLIDOMATERNO, RFC, CURP, PORCENTAJE",
     "ENAJENANTEOADQUIRIENTE, PARTIDA", false},
    {"TEMP_REGSPCONSTRUCCION", "REGSPCONSTRUCCION",
     "VERSION, NUMPERLICOAUT, IMBCALLE, IMBNUMEXTERIOR, IMBNUMINTERIOR, IMBCOLONIA, IMBLOCALIDAD, "
     "IMBREFERENCIA, "
     "IMBMUNICIPIO, IMBESTADO, IMBCODIGOPOSTAL",
     ""},
    {"TEMP_REGIEDU", "REGIEDU", "VERSION, NOMBREALUMNO, CURP, NIVELEDUCATIVO, AUTRVOE, RFCPAGO", ""},
};

// The placeholders are positional: callers bind CAPTURA first and QUIEN second, after the values
// of any placeholder that stands earlier in the statement.
QString filtro(Db &db)
{
    return QStringLiteral(" WHERE CAPTURA = ? AND ") +
           db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?"));
}

using platform::db::execute;

Error sinCaptura()
{
    return Error{ErrorKind::Validation,
                 QStringLiteral("complements.captura"),
                 QStringLiteral(
                     "El complemento no pertenece a ninguna captura; ábralo desde la captura del documento."),
                 {}};
}

// The match is exact, letter case included, so "temp_regine" gives nullptr. The pointer leads into
// kTablas and stays valid for the whole run.
const Tabla *tablaStaging(const QString &tabla)
{
    for (const Tabla &t : kTablas)
        if (tabla == QLatin1String(t.staging))
            return &t;
    return nullptr;
}

bool esStaging(const QString &tabla)
{
    return tablaStaging(tabla) != nullptr;
}

// An empty text is stored as '' (a null QString would bind NULL).
QVariant valorTexto(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QStringLiteral("");
    return v;
}

} // namespace

Status GuardaComplementos(Db &db, const ClaveCaptura &clave, const QString &serie, int folio,
                          const ReceptorCaptura &receptor)
{
    // No rows can be staged under an invalid key, since reemplaza refuses it, so the document's
    // save simply goes on without complements.
    if (!clave.valida())
        return {};
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    for (const Tabla &t : kTablas) {
        const QString columnas = QString::fromLatin1(t.columnas);
        // The two placeholders after SELECT stamp the document's own series and folio on each row,
        // in place of the '' and 0 it was staged with. For series A and folio 15, three staged
        // goods become three COMERCIOEXTERIORMERCANCIA rows under A and 15. The values are
        // therefore bound as series, folio, CAPTURA, QUIEN.
        QString sql = QStringLiteral("INSERT INTO %1 (SERIE, FOLIO, %2) SELECT ?, ?, %2 FROM %3")
                          .arg(QString::fromLatin1(t.final), columnas, QString::fromLatin1(t.staging)) +
                      filtro(db);
        if (*t.orden)
            sql += QStringLiteral(" ORDER BY ") + QString::fromLatin1(t.orden);
        if (auto s = execute(db, sql, {serie, folio, clave.captura, clave.quien}); !s)
            return s;
    }
    // The receiver's tax number and address travel from the document to the foreign-trade header.
    // A street kept with its numbers joined in gives them apart; the numbers typed in the
    // complement's own boxes come first.
    const shell::CalleYNumeros calle = shell::SeparaCalle(receptor.calle);
    // This must follow the loop, which inserts the header row updated here; with no header under
    // that series and folio it changes nothing. If the street gives exterior number 45, a staged
    // RNUMEROEXTERIOR of 12 stays 12, while an empty one becomes 45.
    if (auto s = execute(
            db,
            QStringLiteral("UPDATE COMERCIOEXTERIOR SET RNUMREGIDTRIB = ?, RCALLE = ?, RCOLONIA = ?, "
                           "RLOCALIDAD = ?, RMUNICIPIO = ?, RESTADO = ?, RPAIS = ?, RCODIGOPOSTAL = ?, "
                           "RNUMEROEXTERIOR = CASE WHEN RNUMEROEXTERIOR IS NULL OR RNUMEROEXTERIOR = '' "
                           "THEN ? ELSE RNUMEROEXTERIOR END, "
                           "RNUMEROINTERIOR = CASE WHEN RNUMEROINTERIOR IS NULL OR RNUMEROINTERIOR = '' "
                           "THEN ? ELSE RNUMEROINTERIOR END "
                           "WHERE SERIE = ? AND FOLIO = ?"),
            {receptor.numRegIdTrib, calle.calle.trimmed(), receptor.colonia, receptor.localidad,
             receptor.municipio, receptor.estado, receptor.pais, receptor.codigoPostal,
             calle.numExterior.trimmed(), calle.numInterior.trimmed(), serie, folio});
        !s)
        return s;
    return tx.commit();
}

Status BorraComplementos(Db &db, const ClaveCaptura &clave)
{
    if (!clave.valida())
        return {};
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    // Only database rows go. The lists in clave.copia stay, so a later ReponComplementos with the
    // same key would stage them again.
    for (const Tabla &t : kTablas)
        if (auto s = execute(db, QStringLiteral("DELETE FROM ") + QString::fromLatin1(t.staging) + filtro(db),
                             {clave.captura, clave.quien});
            !s)
            return s;
    return tx.commit();
}

Status ReponComplementos(Db &db, const ClaveCaptura &clave)
{
    // A capture that keeps no copy is saved from whatever its staging tables hold at that moment.
    if (!clave.valida() || !clave.copia)
        return {};
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    // The key is passed on without its copy. Otherwise reemplaza would insert into the very hash
    // this loop walks, while still reading the rows it was handed by reference from it.
    const ClaveCaptura sinCopia{clave.quien, clave.captura};
    // An entry with an empty list matters too: reemplaza then deletes and inserts nothing, so a
    // complement the operator emptied does not come back. Tables with no entry in the copy are not
    // touched.
    for (auto it = clave.copia->cbegin(); it != clave.copia->cend(); ++it)
        if (auto s = staging::reemplaza(db, it.key(), sinCopia, it.value()); !s)
            return s;
    return tx.commit();
}

Result<bool> hayStaging(Db &db, const QString &tabla, const ClaveCaptura &clave)
{
    // A table name cannot be bound as a parameter and is joined into the SQL as text, so only the
    // names in kTablas get past this point.
    if (!esStaging(tabla))
        return Error{ErrorKind::Internal, QStringLiteral("complements.tabla"),
                     QStringLiteral("Tabla desconocida"), tabla};
    auto n =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabla + filtro(db), {clave.captura, clave.quien});
    if (!n)
        return n.error();
    return n->toLongLong() > 0;
}

Result<shell::Revision> revisaLongitudes(Db &db, const QString &tabla, const Fila &fila,
                                         const QList<QPair<QString, QString>> &controles)
{
    auto columnas = db.columns(tabla);
    if (!columnas)
        return columnas.error();
    for (const auto &[columna, valor] : fila) {
        if (valor.typeId() != QMetaType::QString)
            continue;
        // Column names are compared without regard to case. A value whose column the table lacks
        // matches nothing here and passes without a finding.
        for (const auto &c : *columnas) {
            if (c.name.compare(columna, Qt::CaseInsensitive) != 0)
                continue;
            const bool texto = c.type.type == SqlType::VarChar || c.type.type == SqlType::Char ||
                               c.type.type == SqlType::NVarChar;
            // The break leaves only the search through the columns, and the check goes on with the
            // row's next value. A text that just fits passes: with a length of 10, 10 characters
            // are accepted and 11 give the warning. QString counts UTF-16 units, so an emoji
            // counts as two.
            if (!texto || c.type.length <= 0 || valor.toString().size() <= c.type.length)
                break;
            QString control = columna;
            for (const auto &k : controles)
                if (k.first.compare(columna, Qt::CaseInsensitive) == 0)
                    control = k.second;
            return shell::Revision(
                shell::Aviso{control,
                             QStringLiteral("El campo %1 admite %2 caracteres como máximo.")
                                 .arg(shell::nombreCampo(control))
                                 .arg(c.type.length),
                             QStringLiteral("TELORIN")});
        }
    }
    return shell::Revision();
}

namespace staging {

Status reemplaza(Db &db, const QString &tabla, const ClaveCaptura &clave, const QList<Fila> &filas,
                 const QString &filtroExtra, const QVariantList &paramsExtra)
{
    // Unlike the save and the delete, which quietly do nothing, staging under an invalid key is an
    // error, because GuardaComplementos would skip those rows and the operator's data would be
    // missing from the document.
    if (!clave.valida())
        return sinCaptura();
    if (!esStaging(tabla))
        return Error{ErrorKind::Internal, QStringLiteral("complements.tabla"),
                     QStringLiteral("Tabla desconocida"), tabla};
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    // filtroExtra is joined straight after the key's filter, so it has to bring its own
    // connective, as in " AND PARTIDA = ?", and its values are bound after the key's two.
    QVariantList params{clave.captura, clave.quien};
    params += paramsExtra;
    if (auto s = execute(db, QStringLiteral("DELETE FROM ") + tabla + filtro(db) + filtroExtra, params); !s)
        return s;
    // The pointer cannot be null here, since esStaging has accepted the name. The notaries' tables
    // have no SERIE or FOLIO, and an INSERT naming those columns would fail on them.
    const bool documento = tablaStaging(tabla)->documento;
    for (const Fila &f : filas) {
        QStringList nombres{QStringLiteral("QUIEN"), QStringLiteral("CAPTURA")};
        QVariantList valores{clave.quien, clave.captura};
        if (documento) {
            nombres << QStringLiteral("SERIE") << QStringLiteral("FOLIO");
            valores << QStringLiteral("") << 0;
        }
        for (const auto &[columna, valor] : f) {
            nombres << columna;
            valores << valorTexto(valor);
        }
        QStringList marcas;
        // One placeholder for each name; nombres and valores must grow together, or values would
        // land in the wrong columns.
        for (qsizetype i = 0; i < nombres.size(); ++i)
            marcas << QStringLiteral("?");
        if (auto s = execute(
                db,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(tabla, nombres.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                valores);
            !s)
            return s;
    }
    if (auto s = tx.commit(); !s)
        return s;
    if (!clave.copia)
        return {};
    // The copy changes only after a successful commit, so a failed write leaves it at the last
    // state stored. Without an extra filter the rows given are everything the capture has in this
    // table, and they replace the entry whole.
    if (filtroExtra.isEmpty()) {
        clave.copia->insert(tabla, filas);
        return {};
    }
    // Part of the table was replaced: the copy is what the table holds now.
    auto todas = lee(db, tabla, clave);
    if (!todas)
        return todas.error();
    QList<Fila> copia;
    for (const QVariantMap &m : std::as_const(*todas)) {
        Fila f;
        // reemplaza adds these four columns itself, so keeping them would name them twice in the
        // INSERT when the copy is staged again. The exact comparison works because lee returns its
        // keys in upper case.
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (!QStringList{QStringLiteral("QUIEN"), QStringLiteral("CAPTURA"), QStringLiteral("SERIE"),
                             QStringLiteral("FOLIO")}
                     .contains(it.key()))
                f.append({it.key(), it.value()});
        copia.append(f);
    }
    clave.copia->insert(tabla, copia);
    return {};
}

Result<QList<QVariantMap>> lee(Db &db, const QString &tabla, const ClaveCaptura &clave, const QString &orden)
{
    if (!esStaging(tabla))
        return Error{ErrorKind::Internal, QStringLiteral("complements.tabla"),
                     QStringLiteral("Tabla desconocida"), tabla};
    QString sql = QStringLiteral("SELECT * FROM ") + tabla + filtro(db);
    if (!orden.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orden;
    auto filas = db.query(sql, {clave.captura, clave.quien});
    if (!filas)
        return filas.error();
    QList<QVariantMap> out;
    for (const Row &r : *filas) {
        QVariantMap m;
        const QStringList columnas = r.columns();
        // Upper-case keys let callers look a column up by one spelling, whatever case the database
        // reports it in.
        for (int i = 0; i < columnas.size(); ++i)
            m.insert(columnas.at(i).toUpper(), r.value(i));
        out.append(m);
    }
    return out;
}

} // namespace staging

} // namespace complements
