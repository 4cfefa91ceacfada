#include "setup/SecretosAnteriores.h"

#include "shell/Base64.h"

namespace setup {

using platform::Result;
using platform::db::Db;
using platform::db::Transaction;
using platform::settings::SecretStore;

namespace {

struct ColumnaSecreta {
    const char *tabla;
    const char *columna;
    bool base64; // the clear value is the password in Base64
};

const ColumnaSecreta kColumnas[] = {
    {"VARSIS", "PASSWORDCORREO", false},    {"VARSIS", "PASSWORDPAC", false}, {"PACS", "PASSWORDPAC", false},
    {"USUARIOSPACS", "PASSWORDPAC", false}, {"CLAFIEL", "CLAVE", true},
};

} // namespace

Result<int> SellaSecretosAnteriores(Db &db, const SecretStore &secretos)
{
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    int sellados = 0;
    for (const auto &c : kColumnas) {
        const QString tabla = QString::fromLatin1(c.tabla);
        const QString columna = QString::fromLatin1(c.columna);
        auto existe = db.column(tabla, columna);
        if (!existe)
            return existe.error();
        if (!existe->has_value())
            continue;
        auto valores = db.query(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL AND %1 <> ''")
                                    .arg(columna, tabla));
        if (!valores)
            return valores.error();
        for (const auto &fila : std::as_const(*valores)) {
            const QString guardado = fila.value(0).toString();
            if (SecretStore::isSealed(guardado))
                continue;
            QString claro = c.base64 ? shell::DecodificaBase64(guardado) : guardado;
            auto sellado = secretos.encrypt(claro);
            claro.fill(QChar(0));
            if (!sellado)
                return sellado.error();
            if (auto r = db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(tabla, columna),
                                 {*sellado, guardado});
                !r)
                return r.error();
            ++sellados;
        }
    }
    if (auto s = tx.commit(); !s)
        return s.error();
    return sellados;
}

} // namespace setup
