/*
 * Runs a list of catalog imports against one workbook and words the outcome as a single text.
 * abreLibroTodos opens the book in the session that ImportaTodos then hands to every import, so
 * both should be given the same session and path. ImportaTodos goes through the names in order,
 * collects the boxes in a recording sink instead of showing them, and sorts the names into
 * imported, absent and failed. A failed catalog does not end the run; a stop or a refusal does.
 * textoResumen turns that result into the operator's message.
 */
#include "masterdata/ImportaTodos.h"

#include "platform/MessageSink.h"

#include <optional>

namespace masterdata {

namespace {

// A catalog's rows read, shown as a step of the whole run: catalog i of n, the rows in the label.
class AvanceDeCatalogo : public platform::Progress {
public:
    AvanceDeCatalogo(platform::Progress &todo, int i, int total) : m_todo(todo), m_i(i), m_total(total) {}
    // The row counts are dropped because the outer bar counts catalogs; the answer goes back
    // unchanged, so a stop asked of the whole run also stops the reading within a catalog.
    bool advance(qint64, qint64, const QString &what) override { return m_todo.advance(m_i, m_total, what); }

private:
    platform::Progress &m_todo;
    int m_i;
    int m_total;
};

QString listaOCero(const QStringList &nombres)
{
    return nombres.isEmpty() ? QStringLiteral("0") : nombres.join(QStringLiteral(", "));
}

} // namespace

platform::Status abreLibroTodos(SesionLibro &sesion, const QString &ruta)
{
    // A path with no file gives success with the session untouched, so a good status does not
    // prove that a book is open.
    if (!ExisteArchivo(ruta))
        return {};
    const auto formato = formatoPorRuta(ruta);
    const auto abierto = formato ? sesion.abre(ruta, *formato, {})
                                 : platform::Result<platform::workbook::Workbook *>(platform::Error{
                                       platform::ErrorKind::Validation, QStringLiteral("catalogo.formato"),
                                       texto::kNoProveedorServicios, ruta});
    if (!abierto) {
        platform::Error e = abierto.error();
        e.message = texto::kSinProveedor + QStringLiteral("\r\n") + abierto.error().text();
        e.detail.clear(); // already in the message
        return e;
    }
    return {};
}

ResumenImportacion ImportaTodos(platform::db::Db &db, const shell::Guardante &quien, SesionLibro &sesion,
                                const QString &ruta, const QStringList &nombres, platform::Progress *avance,
                                const std::function<void(int)> &alEmpezar)
{
    ResumenImportacion r;
    platform::RecordingSink avisos;
    const int total = int(nombres.size());
    for (int i = 0; i < total; ++i) {
        if (alEmpezar)
            alEmpezar(i);
        const QString &nombre = nombres.at(i);
        if (!platform::advance(avance, i, total, nombre)) {
            r.detenido = nombre;
            break;
        }
        // Declared outside the if because ctx keeps a plain pointer to it while the import runs.
        std::optional<AvanceDeCatalogo> deUno;
        if (avance)
            deUno.emplace(*avance, i, total);
        ContextoImportacion ctx{db, avisos, quien, &sesion, {}, deUno ? &*deUno : nullptr};
        // The sink is shared by the whole run, so this marks where the catalog's own messages
        // begin: with 3 already there and 2 added, only 3 and 4 are examined below.
        const qsizetype antes = avisos.messages.size();
        if (ImportaCatalogo(ctx, ruta, nombre)) {
            r.importados << nombre;
            continue;
        }
        if (ctx.detenido) {
            r.detenido = nombre;
            break;
        }
        if (ctx.rechazo) {
            r.rechazo = ctx.rechazo->message;
            avisos.messages.resize(antes); // said once, as the run's end
            break;
        }
        // A catalog the workbook does not hold is not a failed one.
        bool falta = avisos.messages.size() > antes;
        // One message other than the missing sheet makes the catalog failed, and so does a failure
        // that left no message.
        for (qsizetype m = antes; m < avisos.messages.size(); ++m)
            falta = falta && avisos.messages[m].text == texto::kSinHoja;
        (falta ? r.ausentes : r.erroneos) << nombre;
    }
    // Steps are announced before their work, so 3 catalogs report 0, 1 and 2; only a run that
    // reached its end reports 3 of 3.
    if (r.detenido.isEmpty() && r.rechazo.isEmpty())
        platform::advance(avance, total, total);
    // Messages of imported catalogs count too; repeated texts are kept once, in order of first
    // appearance.
    for (const auto &m : avisos.messages)
        if (m.text != texto::kSinHoja && !r.otros.contains(m.text))
            r.otros << m.text;
    return r;
}

QString textoResumen(const ResumenImportacion &r)
{
    QString t = QStringLiteral("Cátalogos importados correctamente: ") + listaOCero(r.importados) +
                QStringLiteral(". \r\nCatálogos erroneos: ") + listaOCero(r.erroneos) + QStringLiteral(". ");
    if (!r.ausentes.isEmpty())
        t += QStringLiteral("\r\nCatálogos que no contiene el archivo: ") +
             r.ausentes.join(QStringLiteral(", ")) + QStringLiteral(". ");
    if (!r.otros.isEmpty())
        t += QStringLiteral("\r\n") + r.otros.join(QStringLiteral("\r\n"));
    if (!r.detenido.isEmpty())
        t += QStringLiteral("\r\nImportación detenida en ") + r.detenido +
             QStringLiteral(": ese catálogo y los siguientes conservan sus datos anteriores.");
    if (!r.rechazo.isEmpty())
        t += QStringLiteral("\r\n") + r.rechazo +
             QStringLiteral(": los catálogos no importados conservan sus datos anteriores.");
    return t;
}

} // namespace masterdata
