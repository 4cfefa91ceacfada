#include "masterdata/ImportaCatalogos.h"
#include "platform/text/Decimal.h"
#include "schema/Esquema.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace masterdata {

using platform::db::ColumnInfo;
using platform::db::SqlType;

namespace {

QString nombreIndice(const Catalogo &cat, int i)
{
    return schema::nombreIndiceCatalogo(cat.tabla, i);
}

} // namespace

platform::Result<QList<ColumnInfo>> columnasTabla(platform::db::Db &db, const QString &tabla)
{
    return db.columns(tabla);
}

EscritorCatalogo::EscritorCatalogo(platform::db::Db &db, const Catalogo &cat, const shell::Guardante &quien)
    : m_db(db), m_cat(cat), m_quien(quien)
{
    m_estado = empieza();
}

EscritorCatalogo::~EscritorCatalogo()
{
    m_carga.reset(); // before the transaction, which rolls back when it was not committed
}

platform::Status EscritorCatalogo::empieza()
{
    m_tx.emplace(m_db);
    if (!m_tx->begun())
        return m_tx->begun();
    // Identifiers come from the catalog table above, never from the workbook or the operator.
    // The catalog's own indexes are built after its rows, once, rather than kept up row by row.
    for (int i = 0; i < m_cat.indices.size(); ++i) {
        auto existe = m_db.indexExists(nombreIndice(m_cat, i));
        if (!existe)
            return existe.error();
        if (*existe)
            if (auto r = m_db.exec(QStringLiteral("DROP INDEX ") + nombreIndice(m_cat, i)); !r)
                return r.error();
    }
    if (auto r = m_db.exec(QStringLiteral("DELETE FROM ") + m_cat.tabla); !r)
        return r.error();
    QStringList nombres;
    for (const ColumnaCatalogo &c : m_cat.columnas)
        nombres << c.columna;
    auto carga = m_db.bulkInsert(m_cat.tabla, nombres);
    if (!carga)
        return carga.error();
    m_carga = std::move(*carga);
    return {};
}

void EscritorCatalogo::escribe(const BloqueFilas &bloque)
{
    if (!m_estado)
        return;
    platform::db::BulkInsert &ins = *m_carga;
    const size_t n = m_cat.columnas.size();
    for (int r = 0; r < bloque.filas; ++r) {
        for (size_t k = 0; k < n; ++k) {
            const BloqueFilas::Valor &v = bloque.valores[size_t(r) * n + k];
            if (v.inicio < 0)
                ins.integer(v.numero);
            else
                ins.utf8(QByteArrayView(bloque.textos.constData() + v.inicio, v.largo));
        }
        if (auto st = ins.endRow(); !st) {
            m_estado = st;
            return;
        }
    }
}

platform::Status EscritorCatalogo::termina()
{
    if (!m_estado)
        return m_estado;
    if (auto st = m_carga->finish(); !st)
        return m_estado = st;
    // The reading may take long: the standing that counts is the one at the commit (the rows
    // loaded go back with the transaction).
    if (auto st = shell::CompruebaGuardado(m_db, m_quien, std::nullopt); !st) {
        m_rechazado = true;
        return m_estado = st;
    }
    for (int i = 0; i < m_cat.indices.size(); ++i)
        if (auto st = schema::creaIndice(m_db, nombreIndice(m_cat, i), m_cat.tabla, m_cat.indices[i]); !st)
            return m_estado = st;
    return m_estado = m_tx->commit();
}

} // namespace masterdata
