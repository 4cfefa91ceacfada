/*
 * Runs the probes and statements of an upgrade step and remembers whether one failed. Each wrapper
 * passes its database error to falla(), which logs it and sets the indicator; the step carries on
 * and later calls revisa(), which turns the indicator into one message. The texto functions build
 * the wording of those messages from one common beginning.
 */
#include "schema/Paso.h"

#include "schema/Tablas.h"

Q_LOGGING_CATEGORY(lcSchema, "telorina.schema")

namespace schema {

using platform::db::ColumnDef;
using platform::db::ColumnInfo;
using platform::db::ColumnType;
using platform::db::TableDef;

// The indicator holds no count and no text: three failures before a check give three log lines and
// one message.
void Paso::falla(const platform::Error &e)
{
    m_fallo = true;
    qCWarning(lcSchema).noquote() << e.text();
}

Sonda Paso::tabla(const QString &nombre)
{
    auto r = m_e.db.tableExists(nombre);
    if (!r) {
        falla(r.error());
        return Sonda::Fallo;
    }
    return *r ? Sonda::Existe : Sonda::Falta;
}

// info is written only when the result is Existe; after Falta or Fallo it keeps what it held
// before.
Sonda Paso::columna(const QString &tabla, const QString &columna, ColumnInfo *info)
{
    auto r = m_e.db.column(tabla, columna);
    if (!r) {
        falla(r.error());
        return Sonda::Fallo;
    }
    if (!r->has_value())
        return Sonda::Falta;
    if (info)
        *info = **r;
    return Sonda::Existe;
}

bool Paso::crea(const QString &nombre)
{
    // The schema:: is needed here, since the method tabla() hides the function of that name.
    return crea(schema::tabla(nombre));
}

bool Paso::crea(const TableDef &def)
{
    if (auto s = m_e.db.createTable(def); !s) {
        falla(s.error());
        return false;
    }
    return true;
}

bool Paso::agrega(const QString &tabla, const ColumnDef &columna)
{
    if (auto s = m_e.db.addColumn(tabla, columna); !s) {
        falla(s.error());
        return false;
    }
    return true;
}

bool Paso::cambiaTipo(const QString &tabla, const QString &columna, const ColumnType &tipo)
{
    ColumnInfo actual;
    // When the probe fails or finds no column, the change is tried all the same. A failed probe
    // leaves the indicator set even if the change then succeeds.
    if (this->columna(tabla, columna, &actual) == Sonda::Existe && actual.type == tipo)
        return true;
    if (auto s = m_e.db.alterColumnType(tabla, columna, tipo); !s) {
        falla(s.error());
        return false;
    }
    return true;
}

bool Paso::ejecuta(const QString &sql, const QVariantList &params)
{
    if (auto r = m_e.db.exec(sql, params); !r) {
        falla(r.error());
        return false;
    }
    return true;
}

bool Paso::borra(const QString &tabla)
{
    if (auto s = m_e.db.dropTable(tabla); !s) {
        falla(s.error());
        return false;
    }
    return true;
}

void Paso::revisa(const char *titulo, const QString &texto)
{
    if (!m_fallo)
        return;
    // Cleared so that the next check reports only what fails after this one.
    m_fallo = false;
    avisa(titulo, texto);
}

void Paso::avisa(const char *titulo, const QString &texto)
{
    m_e.sink.critical(QString::fromLatin1(titulo), texto);
}

namespace texto {

namespace {
const QString kInicio = QStringLiteral("Ha ocurrio un Error al procesar ");
}

QString conexionCreate(const char *a)
{
    return kInicio + QStringLiteral("la conexion a ") + QString::fromUtf8(a) +
           QStringLiteral(" para el Create Table");
}

QString conexionAlter(const char *a)
{
    return kInicio + QStringLiteral("la conexion a ") + QString::fromUtf8(a) +
           QStringLiteral(" para el Alter Table");
}

QString create()
{
    return kInicio + QStringLiteral("el Create Table");
}

QString alter()
{
    return kInicio + QStringLiteral("el Alter Table");
}

QString alterPara(const char *que)
{
    return alter() + QStringLiteral(" para ") + QString::fromUtf8(que);
}

} // namespace texto

} // namespace schema
