#include "capture/PartidasCaptura.h"
#include "complements/Complementos.h"

#include "capture/TotalesCaptura.h"
#include "masterdata/ArticuloDb.h"
#include "platform/db/Db.h"
#include "platform/db/Values.h"

#include <QUuid>

#include <algorithm>

namespace capture {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Row;
using platform::db::Transaction;

namespace {

const QString kTablaImpuestos = QStringLiteral("TEMP_IMPUESTOS");
const QString kTablaAduanas = QStringLiteral("TEMP_DATOSADUANALES");

using platform::db::decimalOf;
using platform::db::execute;

// The filter of a capture's staged rows: its temporary folio, operator and key.
QString filtro(Db &db)
{
    return QStringLiteral(" FOLIO_TEMP = ? AND CAPTURA = ? AND ") +
           db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?"));
}

struct ColumnasFila {
    QStringList nombres;
    QVariantList valores;
};

Error sinPartida()
{
    return Error{ErrorKind::Validation,
                 QStringLiteral("capture.partida"),
                 QStringLiteral("La partida ya no existe en el documento."),
                 {}};
}

} // namespace

PartidasCaptura::PartidasCaptura(Db &db, const QString &usuario)
    : m_db(db), m_usuario(usuario), m_captura(nuevaClave())
{
}

QString PartidasCaptura::nuevaClave()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

int PartidasCaptura::renglonDeControl(int control) const
{
    for (int i = 0; i < m_lineas.size(); ++i)
        if (m_lineas.at(i).control == control)
            return i;
    return -1;
}

Result<std::optional<AvisoPartida>> PartidasCaptura::revisa(CapturaPartida &p, const QString &textoObjetoImp,
                                                            int numImpuestos)
{
    if (auto aviso = revisaCamposPartida(p))
        return aviso;
    using masterdata::CatalogoClaves;
    auto producto = masterdata::TraeClaveCatalogoTexto(m_db, p.claveProdServ, CatalogoClaves::ClaveProdServ);
    if (!producto)
        return producto.error();
    if (!*producto)
        return std::optional<AvisoPartida>(
            AvisoPartida{QStringLiteral("txtClaveProdServ"), QStringLiteral("TELORINR"),
                         QStringLiteral("La Clave Producto/Servicio no es Válido.")});
    auto unidad = masterdata::TraeClaveCatalogoTexto(m_db, p.claveUnidad, CatalogoClaves::ClaveUnidad);
    if (!unidad)
        return unidad.error();
    if (!*unidad)
        return std::optional<AvisoPartida>(AvisoPartida{QStringLiteral("txtClaveUnidad"),
                                                        QStringLiteral("TELORINR"),
                                                        QStringLiteral("La Clave Unidad no es Válido.")});
    return revisaObjetoImp(p, textoObjetoImp, numImpuestos);
}

Result<int> PartidasCaptura::tomaFolio(const QString &tabla, int actual)
{
    if (actual != 0)
        return actual;
    auto n = m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(FOLIO_TEMP), 0) + 1 FROM ") + tabla +
                             QStringLiteral(" WHERE ") +
                             m_db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?")),
                         {m_usuario});
    if (!n)
        return n.error();
    return n->toInt();
}

Result<int> PartidasCaptura::liberaFolio(const QString &tabla, int folio)
{
    if (folio == 0)
        return 0;
    auto n =
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + tabla + QStringLiteral(" WHERE") + filtro(m_db),
                    {folio, m_captura, m_usuario});
    if (!n)
        return n.error();
    return n->toLongLong() == 0 ? 0 : folio;
}

namespace {

// A staged row's own columns; the statements add the line's keys.
Result<ColumnasFila> columnasFila(Db &db, const ImpuestoPartida &i)
{
    auto clave = claveImpuesto(db, i.impuesto);
    if (!clave)
        return clave.error();
    return ColumnasFila{
        {QStringLiteral("ARTICULO"), QStringLiteral("RETENCIONOTRASLADO"), QStringLiteral("BASE"),
         QStringLiteral("IMPUESTO"), QStringLiteral("DESCRIPCIONIMPUESTO"), QStringLiteral("TIPOFACTOR"),
         QStringLiteral("TASAOCUOTA"), QStringLiteral("IMPORTE"), QStringLiteral("C_IMPUESTO")},
        {i.articulo, i.tipo, i.base.toString(), i.impuesto, QStringLiteral(""), i.factor, i.tasa.toString(),
         i.importe.toString(), *clave}};
}

Result<ColumnasFila> columnasFila(Db &db, const AduanaPartida &a)
{
    auto clave = claveAduana(db, a.aduana);
    if (!clave)
        return clave.error();
    return ColumnasFila{{QStringLiteral("ARTICULO"), QStringLiteral("NOPEDIMENTO"),
                         QStringLiteral("FECHAPEDIMENTO"), QStringLiteral("ADUANA"),
                         QStringLiteral("PATENTE"), QStringLiteral("NOPEDIMENTOCONCATENADO")},
                        {a.articulo, a.numero, a.fecha.toString(Qt::ISODate), a.aduana.trimmed(), a.patente,
                         pedimentoConcatenado(a.fecha, *clave, a.patente, a.numero)}};
}

} // namespace

template <typename Fila>
Status PartidasCaptura::insertaFila(const QString &tabla, int folio, int control, int partida, const Fila &f)
{
    auto c = columnasFila(m_db, f);
    if (!c)
        return c.error();
    const QStringList nombres = c->nombres + QStringList{QStringLiteral("CONTROL"), QStringLiteral("PARTIDA"),
                                                         QStringLiteral("FOLIO_TEMP"),
                                                         QStringLiteral("QUIEN"), QStringLiteral("CAPTURA")};
    const QVariantList valores = c->valores + QVariantList{control, partida, folio, m_usuario, m_captura};
    QStringList marcas;
    for (qsizetype i = 0; i < nombres.size(); ++i)
        marcas << QStringLiteral("?");
    return execute(m_db,
                   QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") +
                       nombres.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                       marcas.join(QStringLiteral(", ")) + QStringLiteral(")"),
                   valores);
}

// New rows take the line's next PARTIDA, loaded rows are rewritten in place, removed ones are
// deleted. The table's temporary folio is taken with the first row and given back when the
// capture keeps none.
template <typename Fila>
Status PartidasCaptura::guardaFilas(const QString &tabla, const QList<Fila> &filas,
                                    const QList<int> &eliminadas, int control, int &folio, bool nueva)
{
    const QString deLaLinea = QStringLiteral(" WHERE CONTROL = ? AND") + filtro(m_db);
    if (!filas.isEmpty()) {
        auto f = tomaFolio(tabla, folio);
        if (!f)
            return f.error();
        folio = *f;
    }
    for (int i = 0; i < filas.size(); ++i) {
        const Fila &fila = filas.at(i);
        if (nueva) {
            if (auto s = insertaFila(tabla, folio, control, i + 1, fila); !s)
                return s;
            continue;
        }
        if (fila.partida) {
            auto c = columnasFila(m_db, fila);
            if (!c)
                return c.error();
            QStringList asignaciones;
            for (const QString &n : std::as_const(c->nombres))
                asignaciones << n + QStringLiteral(" = ?");
            if (auto s =
                    execute(m_db,
                            QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") +
                                asignaciones.join(QStringLiteral(", ")) + deLaLinea +
                                QStringLiteral(" AND PARTIDA = ?"),
                            c->valores + QVariantList{control, folio, m_captura, m_usuario, *fila.partida});
                !s)
                return s;
            continue;
        }
        auto siguiente =
            m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(PARTIDA), 0) + 1 FROM ") + tabla + deLaLinea,
                        {control, folio, m_captura, m_usuario});
        if (!siguiente)
            return siguiente.error();
        if (auto s = insertaFila(tabla, folio, control, siguiente->toInt(), fila); !s)
            return s;
    }
    for (const int partida : eliminadas) {
        if (auto s = execute(
                m_db, QStringLiteral("DELETE FROM ") + tabla + deLaLinea + QStringLiteral(" AND PARTIDA = ?"),
                {control, folio, m_captura, m_usuario, partida});
            !s)
            return s;
    }
    auto f = liberaFolio(tabla, folio);
    if (!f)
        return f.error();
    folio = *f;
    return {};
}

Status PartidasCaptura::guardaImpuestos(const EdicionPartida &e, int control, int &folio, bool nueva)
{
    if (e.linea.objetoImp == kObjetoImpConImpuestos)
        return guardaFilas(kTablaImpuestos, e.impuestos, e.impuestosEliminados, control, folio, nueva);
    // A line that is no object of tax keeps no staged tax.
    if (!nueva && folio != 0) {
        if (auto s = execute(
                m_db, QStringLiteral("DELETE FROM TEMP_IMPUESTOS WHERE CONTROL = ? AND") + filtro(m_db),
                {control, folio, m_captura, m_usuario});
            !s)
            return s;
    }
    return guardaFilas(kTablaImpuestos, QList<ImpuestoPartida>(), {}, control, folio, nueva);
}

Status PartidasCaptura::guardaAduanas(const EdicionPartida &e, int control, int &folio, bool nueva)
{
    return guardaFilas(kTablaAduanas, e.aduanas, nueva ? QList<int>() : e.aduanasEliminadas, control, folio,
                       nueva);
}

Result<Aceptacion> PartidasCaptura::acepta(const EdicionPartida &e, const ParametrosTotales &p)
{
    const bool nueva = e.modo == ModoEditor::Agregar;
    int renglon = -1;
    int control = 0;
    if (nueva) {
        auto t = totales(p);
        if (!t)
            return t.error();
        if (t->total + e.linea.importe > limiteTotal())
            return Aceptacion::ExcedeLimite;
        control = m_partidaID + 1;
    } else {
        renglon = renglonDeControl(e.control);
        if (renglon < 0)
            return sinPartida();
        control = e.control;
    }

    Transaction tx(m_db);
    if (!tx.begun())
        return tx.begun().error();
    int folioImpuestos = m_folioImpuestos;
    int folioAduanas = m_folioAduanas;
    if (auto s = guardaImpuestos(e, control, folioImpuestos, nueva); !s)
        return s.error();
    if (auto s = guardaAduanas(e, control, folioAduanas, nueva); !s)
        return s.error();
    if (auto s = tx.commit(); !s)
        return s.error();

    m_folioImpuestos = folioImpuestos;
    m_folioAduanas = folioAduanas;
    if (nueva) {
        m_partidaID = control;
        m_lineas.append({e.linea, control});
        return Aceptacion::Agregada;
    }
    m_lineas[renglon].datos = e.linea;
    return Aceptacion::Modificada;
}

Status PartidasCaptura::elimina(int renglon)
{
    if (renglon < 0 || renglon >= m_lineas.size())
        return sinPartida();
    const int control = m_lineas.at(renglon).control;
    Transaction tx(m_db);
    if (!tx.begun())
        return tx.begun().error();
    int folioImpuestos = m_folioImpuestos;
    int folioAduanas = m_folioAduanas;
    for (auto [tabla, folio] :
         {std::pair{&kTablaImpuestos, &folioImpuestos}, std::pair{&kTablaAduanas, &folioAduanas}}) {
        if (*folio == 0)
            continue;
        if (auto s = execute(m_db,
                             QStringLiteral("DELETE FROM ") + *tabla +
                                 QStringLiteral(" WHERE CONTROL = ? AND") + filtro(m_db),
                             {control, *folio, m_captura, m_usuario});
            !s)
            return s;
        auto f = liberaFolio(*tabla, *folio);
        if (!f)
            return f.error();
        *folio = *f;
    }
    if (auto s = tx.commit(); !s)
        return s;
    m_folioImpuestos = folioImpuestos;
    m_folioAduanas = folioAduanas;
    m_lineas.removeAt(renglon);
    return {};
}

Result<EdicionPartida> PartidasCaptura::leePartida(int renglon)
{
    if (renglon < 0 || renglon >= m_lineas.size())
        return sinPartida();
    const LineaCaptura &l = m_lineas.at(renglon);
    EdicionPartida e;
    e.modo = ModoEditor::Modificar;
    e.control = l.control;
    e.linea = l.datos;
    e.linea.base = l.datos.importe - l.datos.descuento;
    auto impuestos =
        m_db.query(QStringLiteral("SELECT ARTICULO, RETENCIONOTRASLADO, BASE, IMPUESTO, TIPOFACTOR, "
                                  "TASAOCUOTA, IMPORTE, PARTIDA FROM TEMP_IMPUESTOS WHERE CONTROL = ? "
                                  "AND") +
                       filtro(m_db) + QStringLiteral(" ORDER BY PARTIDA"),
                   {l.control, m_folioImpuestos, m_captura, m_usuario});
    if (!impuestos)
        return impuestos.error();
    for (const Row &r : std::as_const(*impuestos)) {
        ImpuestoPartida i;
        i.articulo = r.text(QStringLiteral("ARTICULO"));
        i.tipo = r.text(QStringLiteral("RETENCIONOTRASLADO"));
        i.impuesto = r.text(QStringLiteral("IMPUESTO"));
        i.factor = r.text(QStringLiteral("TIPOFACTOR"));
        for (auto [columna, destino] : {std::pair{"BASE", &i.base}, std::pair{"TASAOCUOTA", &i.tasa},
                                        std::pair{"IMPORTE", &i.importe}}) {
            auto d = decimalOf(r, QString::fromLatin1(columna));
            if (!d)
                return d.error();
            *destino = *d;
        }
        i.partida = int(r.integer(QStringLiteral("PARTIDA")));
        e.impuestos.append(i);
    }
    auto aduanas = m_db.query(QStringLiteral("SELECT ARTICULO, FECHAPEDIMENTO, ADUANA, PATENTE, NOPEDIMENTO, "
                                             "PARTIDA FROM TEMP_DATOSADUANALES WHERE CONTROL = ? AND") +
                                  filtro(m_db) + QStringLiteral(" ORDER BY PARTIDA"),
                              {l.control, m_folioAduanas, m_captura, m_usuario});
    if (!aduanas)
        return aduanas.error();
    for (const Row &r : std::as_const(*aduanas)) {
        AduanaPartida a;
        a.articulo = r.text(QStringLiteral("ARTICULO"));
        a.fecha = QDate::fromString(r.text(QStringLiteral("FECHAPEDIMENTO")), Qt::ISODate);
        a.aduana = r.text(QStringLiteral("ADUANA"));
        a.patente = r.text(QStringLiteral("PATENTE"));
        a.numero = r.text(QStringLiteral("NOPEDIMENTO"));
        a.partida = int(r.integer(QStringLiteral("PARTIDA")));
        e.aduanas.append(a);
    }
    return e;
}

Result<QList<ImpuestoCaptura>> PartidasCaptura::impuestos()
{
    auto filas =
        m_db.query(QStringLiteral("SELECT CONTROL, PARTIDA, ARTICULO, RETENCIONOTRASLADO, BASE, IMPUESTO, "
                                  "C_IMPUESTO, TIPOFACTOR, TASAOCUOTA, IMPORTE FROM TEMP_IMPUESTOS WHERE") +
                       filtro(m_db) + QStringLiteral(" ORDER BY CONTROL, PARTIDA"),
                   {m_folioImpuestos, m_captura, m_usuario});
    if (!filas)
        return filas.error();
    QList<ImpuestoCaptura> out;
    for (const Row &r : std::as_const(*filas)) {
        ImpuestoCaptura i;
        i.control = int(r.integer(QStringLiteral("CONTROL")));
        i.partida = int(r.integer(QStringLiteral("PARTIDA")));
        i.articulo = r.text(QStringLiteral("ARTICULO"));
        i.tipo = r.text(QStringLiteral("RETENCIONOTRASLADO"));
        i.impuesto = r.text(QStringLiteral("IMPUESTO"));
        i.clave = r.text(QStringLiteral("C_IMPUESTO"));
        i.factor = r.text(QStringLiteral("TIPOFACTOR"));
        for (auto [columna, destino] : {std::pair{"BASE", &i.base}, std::pair{"TASAOCUOTA", &i.tasa},
                                        std::pair{"IMPORTE", &i.importe}}) {
            auto d = decimalOf(r, QString::fromLatin1(columna));
            if (!d)
                return d.error();
            *destino = *d;
        }
        out.append(i);
    }
    return out;
}

Result<TotalesDocumento> PartidasCaptura::totales(const ParametrosTotales &p)
{
    capture::EntradaTotalesPartidas e;
    for (const auto &l : std::as_const(m_lineas))
        e.partidas.append({l.datos.impuesto, l.datos.descuento, l.datos.importe});
    e.porcentajeIva = p.porcentajeIva;
    e.formatoMoneda = p.formatoMoneda;
    e.moneda = p.moneda;
    e.letra = p.letra;
    const capture::TotalesPartidas partidas = capture::CalculaTotalesPartidas(e);
    auto impuestos =
        capture::TotalesImpuestos(m_db, m_folioImpuestos, m_usuario, m_captura, partidas.subtotal,
                                  partidas.descuento, p.formatoMoneda, p.moneda, p.letra);
    if (!impuestos)
        return impuestos.error();

    // Local taxes are staged for the document under an empty series and folio 0 by the capture.
    auto locales =
        m_db.query(QStringLiteral("SELECT IMPORTETRASLADADOS, IMPORTERETENCIONES FROM TEMP_IMPLOCALES "
                                  "WHERE SERIE = '' AND FOLIO = 0 AND CAPTURA = ? AND ") +
                       m_db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?")),
                   {m_captura, m_usuario});
    if (!locales)
        return locales.error();
    const int decimales = capture::decimalesMascara(p.formatoMoneda);
    TotalesDocumento t;
    for (const Row &r : std::as_const(*locales)) {
        auto traslado = decimalOf(r, QStringLiteral("IMPORTETRASLADADOS"));
        auto retencion = decimalOf(r, QStringLiteral("IMPORTERETENCIONES"));
        if (!traslado)
            return traslado.error();
        if (!retencion)
            return retencion.error();
        t.localesTrasladados += *traslado;
        t.localesRetenidos += *retencion;
    }
    t.localesTrasladados = t.localesTrasladados.round(decimales);
    t.localesRetenidos = t.localesRetenidos.round(decimales);
    t.subtotal = partidas.subtotal;
    t.descuento = partidas.descuento;
    t.impuesto = partidas.impuesto;
    t.trasladados = impuestos->trasladados;
    t.retenidos = impuestos->retenidos;
    t.total =
        (t.subtotal - t.descuento + t.trasladados - t.retenidos + t.localesTrasladados - t.localesRetenidos)
            .round(decimales);
    t.letra = capture::importeLetra(t.total, p.moneda, p.letra);
    return t;
}

Status PartidasCaptura::descarta()
{
    Transaction tx(m_db);
    if (!tx.begun())
        return tx.begun().error();
    for (const QString &tabla : {kTablaImpuestos, kTablaAduanas}) {
        if (auto s =
                execute(m_db,
                        QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE CAPTURA = ? AND ") +
                            m_db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?")),
                        {m_captura, m_usuario});
            !s)
            return s;
    }
    if (auto s = complements::BorraComplementos(m_db, {m_usuario, m_captura}); !s)
        return s;
    if (auto s = tx.commit(); !s)
        return s;
    m_lineas.clear();
    m_partidaID = 0;
    m_folioImpuestos = 0;
    m_folioAduanas = 0;
    m_captura = nuevaClave();
    return {};
}

Result<QList<ImpuestoPartida>> leeImpuestosArticuloPartida(Db &db, qint64 idArticulo, const QString &articulo)
{
    auto filas = masterdata::leeImpuestosArticulo(db, idArticulo);
    if (!filas)
        return filas.error();
    QList<masterdata::ImpuestoArticulo> ordenadas = *filas;
    std::stable_sort(ordenadas.begin(), ordenadas.end(), [](const auto &a, const auto &b) {
        return a.partida.value_or(0) < b.partida.value_or(0);
    });
    QList<ImpuestoPartida> out;
    for (const auto &f : std::as_const(ordenadas)) {
        ImpuestoPartida i;
        i.articulo = articulo;
        i.tipo = f.tipo;
        i.impuesto = f.impuesto;
        i.factor = f.factor;
        i.tasa = Decimal::parse(f.tasa).valueOr(Decimal(0));
        out.append(i);
    }
    return out;
}

Result<std::optional<HistorialArticulo>> leeHistorialArticulo(Db &db, const QString &articulo)
{
    const QString codigo = articulo.trimmed();
    if (codigo.isEmpty())
        return std::optional<HistorialArticulo>();
    auto filas = db.query(db.limit(QStringLiteral("SELECT ARTICULO, DESCRIPCION, PRECIO, UNIDAD, OBJETOIMP "
                                                  "FROM DETHONORARIOS WHERE ARTICULO = ?"),
                                   1),
                          {codigo});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<HistorialArticulo>();
    const Row &r = filas->first();
    auto precio = decimalOf(r, QStringLiteral("PRECIO"));
    if (!precio)
        return precio.error();
    HistorialArticulo h{r.text(QStringLiteral("ARTICULO")), r.text(QStringLiteral("DESCRIPCION")), *precio,
                        r.text(QStringLiteral("UNIDAD")), std::nullopt};
    if (!r.isNull(QStringLiteral("OBJETOIMP")))
        h.objetoImp = r.text(QStringLiteral("OBJETOIMP"));
    return std::optional<HistorialArticulo>(h);
}

Result<QStringList> leePatentesAduana(Db &db, const QString &descripcion)
{
    auto filas = db.query(QStringLiteral("SELECT N.PATENTE FROM CAT_NUMPEDIMENTOADUANA N WHERE N.C_ADUANA IN "
                                         "(SELECT A.C_ADUANA FROM CAT_ADUANA A WHERE A.DESCRIPCION = ?)"),
                          {descripcion});
    if (!filas)
        return filas.error();
    QStringList out;
    for (const Row &r : std::as_const(*filas))
        out << r.text(QStringLiteral("PATENTE"));
    return out;
}

Result<QString> claveAduana(Db &db, const QString &descripcion)
{
    auto filas =
        db.query(db.limit(QStringLiteral("SELECT C_ADUANA FROM CAT_ADUANA WHERE DESCRIPCION = ?"), 1),
                 {descripcion.trimmed()});
    if (!filas)
        return filas.error();
    return filas->isEmpty() ? QString() : filas->first().text(QStringLiteral("C_ADUANA"));
}

Result<QString> claveImpuesto(Db &db, const QString &texto)
{
    const QString buscado = masterdata::pliegaClave(texto);
    if (buscado.isEmpty())
        return QString();
    auto filas =
        db.query(QStringLiteral("SELECT C_IMPUESTO, DESCRIPCION FROM CAT_IMPUESTO ORDER BY C_IMPUESTO"));
    if (!filas)
        return filas.error();
    for (const Row &r : std::as_const(*filas)) {
        if (masterdata::pliegaClave(r.text(QStringLiteral("C_IMPUESTO"))) == buscado ||
            masterdata::pliegaClave(r.text(QStringLiteral("DESCRIPCION"))) == buscado)
            return r.text(QStringLiteral("C_IMPUESTO"));
    }
    return QString();
}

} // namespace capture
