#pragma once

#include "platform/MessageSink.h"
#include "platform/db/Db.h"

#include <QLoggingCategory>
#include <QString>
#include <QVariantList>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcSchema)

namespace schema {

// What every schema step works with.
struct Entorno {
    platform::db::Db &db;
    platform::MessageSink &sink;
    // The hash stored as the administrator's password when the operators table is created or
    // rebuilt. Asked only then: a slow hash at every start would cost the start its budget.
    std::function<QString()> hashAdministrador;
};

// What a catalog probe found. A probe that fails counts as missing for the statements it
// guards, as the original steps did; the failure itself is reported at the step's next check.
enum class Sonda { Existe, Falta, Fallo };

// The idiom of the upgrade steps: probes and statements that never stop the step, and an error
// indicator that the step's checks turn into one message each and then clear.
class Paso {
public:
    explicit Paso(Entorno &e) : m_e(e) {}

    platform::db::Db &db() { return m_e.db; }
    Entorno &entorno() { return m_e; }

    Sonda tabla(const QString &nombre);
    Sonda columna(const QString &tabla, const QString &columna, platform::db::ColumnInfo *info = nullptr);

    // Each returns false and sets the indicator when its statement fails.
    bool crea(const QString &nombre); // with its layout from schema::tabla()
    bool crea(const platform::db::TableDef &def);
    bool agrega(const QString &tabla, const platform::db::ColumnDef &columna);
    // SQL Server leaves a column that already has the type as it is; so does this, without a
    // statement (SQLite would rebuild the table for nothing).
    bool cambiaTipo(const QString &tabla, const QString &columna, const platform::db::ColumnType &tipo);
    bool ejecuta(const QString &sql, const QVariantList &params = {});
    bool borra(const QString &tabla);

    bool fallo() const { return m_fallo; }
    void falla(const platform::Error &e);
    // A check: when something failed since the previous check, the critical message with an OK
    // button; then the indicator is clear again.
    void revisa(const char *titulo, const QString &texto);
    // The same message at once, for the checks that look only at the statement just made.
    void avisa(const char *titulo, const QString &texto);
    void limpia() { m_fallo = false; }

private:
    Entorno &m_e;
    bool m_fallo = false;
};

// The texts of the steps' messages.
namespace texto {
// "Ha ocurrio un Error al procesar la conexion a <a> para el Create Table"
QString conexionCreate(const char *a);
// "Ha ocurrio un Error al procesar la conexion a <a> para el Alter Table"
QString conexionAlter(const char *a);
QString create();                   // "Ha ocurrio un Error al procesar el Create Table"
QString alter();                    // "Ha ocurrio un Error al procesar el Alter Table"
QString alterPara(const char *que); // ... "el Alter Table para <que>"
} // namespace texto

// The edition words that title the messages.
namespace titulo {
inline constexpr const char *VARNEL = "VARNEL";
inline constexpr const char *VARNELF = "VARNELF";
inline constexpr const char *VARNEM = "VARNEM";
inline constexpr const char *TELORIN = "TELORIN";
inline constexpr const char *TELORINR = "TELORINR";
inline constexpr const char *TELORFIN = "TELORFIN";
inline constexpr const char *TELORFINR = "TELORFINR";
inline constexpr const char *ZEV = "ZEV";
} // namespace titulo

// The steps' table and column names, written in the source as UTF-8 literals.
inline QString q(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace schema
