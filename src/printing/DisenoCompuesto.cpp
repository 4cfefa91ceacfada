/*
 * Builds a report layout as one JSON object out of layouts that borrow from one another. A
 * layout's text is read and parsed, its base is composed first, its own keys and sections go on
 * top, and its changes are applied last; a requested mode is one more round of the same changes.
 * Borrowing calls the composer again for the other layout, so chains of any depth resolve depth
 * first. The path of names being composed is shared through the whole recursion and stops circles.
 * The first failure ends the composition and goes up to the caller.
 */
#include "printing/DisenoCompuesto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace printing {

namespace {

using platform::Error;
using platform::Result;

// Shapes the failures found here alike: the kind, the code and the general text are fixed, and the
// last part carries the layout's name and the particular cause.
Error falla(const QString &nombre, const QString &que)
{
    return Error{platform::ErrorKind::Parse, QStringLiteral("printing.diseno"),
                 QStringLiteral("El diseño del reporte no es válido"), nombre + QStringLiteral(": ") + que};
}

Result<QJsonObject> lee(const QString &nombre, const LectorDiseno &lector)
{
    auto texto = lector(nombre);
    if (!texto)
        return texto.error();
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(*texto, &pe);
    // Valid JSON is not enough: a text whose root is an array fails here too, since the composer
    // reads the layout by key.
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return falla(nombre, pe.errorString() + QStringLiteral(" en ") + QString::number(pe.offset));
    return doc.object();
}

// Shallow merge: a key in cambios replaces the whole value in destino, nested objects and arrays
// included, and keys it doesn't mention stay. {"top": 10, "left": 5} changed by {"top": 90} gives
// {"top": 90, "left": 5}. Both callers' objects stay as they were, because destino is a copy.
QJsonObject mezcla(QJsonObject destino, const QJsonObject &cambios)
{
    for (auto it = cambios.begin(); it != cambios.end(); ++it)
        destino.insert(it.key(), it.value());
    return destino;
}

// Declared ahead because borrowing is mutual: expande and aplica need whole layouts from compone,
// which in turn calls both.
Result<QJsonObject> compone(const QString &nombre, const LectorDiseno &lector, QStringList &camino);

// Moves one control. The presence of x1 tells a control held by two end points from one held by
// its corner, and both ends must move or its size would change: y1 10 and y2 40 with dy 5 become
// 15 and 45. A missing coordinate counts as 0.
QJsonObject desplaza(QJsonObject c, int dx, int dy)
{
    const auto suma = [&c](const char *clave, int d) {
        c.insert(QLatin1String(clave), c.value(QLatin1String(clave)).toInt() + d);
    };
    if (c.contains(QLatin1String("x1"))) {
        suma("x1", dx);
        suma("x2", dx);
        suma("y1", dy);
        suma("y2", dy);
    } else {
        suma("left", dx);
        suma("top", dy);
    }
    return c;
}

// A list of controls where an item {"useControls": "Layout/Band", "only": [...], "except": [...],
// "dx": 0, "dy": 0} stands for the controls of another layout's band, moved by dx and dy.
Result<QJsonArray> expande(const QString &nombre, const QJsonArray &controles, const LectorDiseno &lector,
                           QStringList &camino)
{
    QJsonArray out;
    for (const QJsonValue &v : controles) {
        const QJsonObject c = v.toObject();
        const QString uso = c.value(QLatin1String("useControls")).toString();
        if (uso.isEmpty()) {
            out.append(c);
            continue;
        }
        // The source comes fully composed, so its own borrowed controls are already expanded and
        // moved, and offsets add up: a control borrowed there with dy 100 and here with dy 50 ends
        // 150 lower. Its modes are not applied.
        auto fuente = compone(uso.section(QLatin1Char('/'), 0, 0), lector, camino);
        if (!fuente)
            return fuente.error();
        // Takes everything after the first slash, so a band name may hold slashes itself: "A/B/C"
        // means band "B/C" of layout "A".
        const QString banda = uso.section(QLatin1Char('/'), 1);
        QStringList solo, salvo;
        for (const QJsonValue &n : c.value(QLatin1String("only")).toArray())
            solo << n.toString();
        for (const QJsonValue &n : c.value(QLatin1String("except")).toArray())
            salvo << n.toString();
        // Names asked for in "only" and not yet met. Whatever is left after the search is an
        // error, so a control renamed in the source layout doesn't vanish silently from the
        // borrower. A name listed in both "only" and "except" is skipped before it is struck off,
        // and so fails too. Names in "except" are not checked.
        QStringList pendientes = solo;
        bool hallada = false;
        for (const QJsonValue &sv : fuente->value(QLatin1String("sections")).toArray()) {
            if (sv.toObject().value(QLatin1String("name")).toString() != banda)
                continue;
            hallada = true;
            for (const QJsonValue &ov : sv.toObject().value(QLatin1String("controls")).toArray()) {
                const QString n = ov.toObject().value(QLatin1String("name")).toString();
                if ((!solo.isEmpty() && !solo.contains(n)) || salvo.contains(n))
                    continue;
                pendientes.removeAll(n);
                out.append(desplaza(ov.toObject(), c.value(QLatin1String("dx")).toInt(),
                                    c.value(QLatin1String("dy")).toInt()));
            }
        }
        if (!hallada)
            return falla(nombre, QStringLiteral("no hay banda ") + uso);
        if (!pendientes.isEmpty())
            return falla(nombre, QStringLiteral("no hay control ") + pendientes.join(QStringLiteral(", ")) +
                                     QStringLiteral(" en ") + uso);
    }
    return out;
}

// Changes of a layout or of one of its modes, applied to its assembled sections.
std::optional<Error> aplica(const QString &nombre, QJsonObject &diseno, const QJsonObject &cambios,
                            const LectorDiseno &lector, QStringList &camino)
{
    // Works on a copy that goes back into diseno after the last check, so a failure leaves diseno
    // untouched.
    QJsonArray secciones = diseno.value(QLatin1String("sections")).toArray();
    // Looks at the current state of the copy, so a section renamed by "sectionSet" answers to its
    // new name when "add" runs. Case is ignored here, unlike the band names of a borrowing, which
    // must match exactly.
    const auto indiceSeccion = [&](const QString &s) {
        for (int i = 0; i < secciones.size(); ++i)
            if (secciones.at(i)
                    .toObject()
                    .value(QLatin1String("name"))
                    .toString()
                    .compare(s, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };

    const QJsonObject seccionSet = cambios.value(QLatin1String("sectionSet")).toObject();
    for (auto it = seccionSet.begin(); it != seccionSet.end(); ++it) {
        const int i = indiceSeccion(it.key());
        if (i < 0)
            return falla(nombre, QStringLiteral("no hay sección ") + it.key());
        secciones[i] = mezcla(secciones.at(i).toObject(), it.value().toObject());
    }

    const QJsonObject agrega = cambios.value(QLatin1String("add")).toObject();
    for (auto it = agrega.begin(); it != agrega.end(); ++it) {
        const int i = indiceSeccion(it.key());
        if (i < 0)
            return falla(nombre, QStringLiteral("no hay sección ") + it.key());
        QJsonObject s = secciones.at(i).toObject();
        QJsonArray controles = s.value(QLatin1String("controls")).toArray();
        // Added controls may be borrowings too. They join the section before "set" and "remove"
        // run, so those can also reach controls added in this same round.
        auto nuevos = expande(nombre, it.value().toArray(), lector, camino);
        if (!nuevos)
            return nuevos.error();
        for (const QJsonValue &c : *nuevos)
            controles.append(c);
        s.insert(QStringLiteral("controls"), controles);
        secciones[i] = s;
    }

    QJsonObject set = cambios.value(QLatin1String("set")).toObject();
    QStringList quitar;
    for (const QJsonValue &v : cambios.value(QLatin1String("remove")).toArray())
        quitar << v.toString().toLower();
    QStringList encontrados;
    for (int i = 0; i < secciones.size(); ++i) {
        QJsonObject s = secciones.at(i).toObject();
        QJsonArray controles;
        for (const QJsonValue &cv : s.value(QLatin1String("controls")).toArray()) {
            QJsonObject c = cv.toObject();
            const QString n = c.value(QLatin1String("name")).toString();
            // Removal comes before replacement: a control named in both is dropped, and noting it
            // as found satisfies both checks below.
            if (quitar.contains(n.toLower())) {
                encontrados << n.toLower();
                continue;
            }
            // Compares with n, the name before any change, so giving a control a new name in "set"
            // doesn't let another entry catch it under that name in the same round. Controls
            // sharing a name, in whatever section, all receive the change.
            for (auto it = set.begin(); it != set.end(); ++it)
                if (it.key().compare(n, Qt::CaseInsensitive) == 0) {
                    c = mezcla(c, it.value().toObject());
                    encontrados << n.toLower();
                }
            controles.append(c);
        }
        s.insert(QStringLiteral("controls"), controles);
        secciones[i] = s;
    }
    // A "set" or "remove" entry that met no control is an error, which exposes changes left behind
    // when a borrowed layout renames or drops a control.
    for (auto it = set.begin(); it != set.end(); ++it)
        if (!encontrados.contains(it.key().toLower()))
            return falla(nombre, QStringLiteral("no hay control ") + it.key());
    for (const QString &q : quitar)
        if (!encontrados.contains(q))
            return falla(nombre, QStringLiteral("no hay control ") + q);
    diseno.insert(QStringLiteral("sections"), secciones);
    // The layout's "name" is not in this list, so a mode can't change it.
    for (const char *clave : {"caption", "watermark", "page", "font"})
        if (cambios.contains(QLatin1String(clave)))
            diseno.insert(QLatin1String(clave), cambios.value(QLatin1String(clave)));
    return std::nullopt;
}

// Composes a layout without applying its modes, which are returned under "modes" for the caller to
// choose from. camino must hold the layouts still being composed, outermost first.
Result<QJsonObject> compone(const QString &nombre, const LectorDiseno &lector, QStringList &camino)
{
    // Only layouts still in progress are on the path, so borrowing twice from the same one is
    // fine; coming back to one that is waiting for this result is a circle.
    if (camino.contains(nombre))
        return falla(nombre, QStringLiteral("los diseños se toman prestado en círculo: ") +
                                 camino.join(QStringLiteral(" > ")));
    camino << nombre;
    auto propio = lee(nombre, lector);
    if (!propio)
        return propio.error();
    QJsonObject diseno;
    const QString base = propio->value(QLatin1String("base")).toString();
    if (!base.isEmpty()) {
        auto b = compone(base, lector, camino);
        if (!b)
            return b.error();
        diseno = *b;
        diseno.remove(QStringLiteral("modes"));
    }
    for (const char *clave : {"name", "caption", "font", "watermark", "page"})
        if (propio->contains(QLatin1String(clave)))
            diseno.insert(QLatin1String(clave), propio->value(QLatin1String(clave)));
    // A layout with its own "sections" replaces the base's list whole. To alter single inherited
    // sections it uses the change keys instead.
    if (propio->contains(QLatin1String("sections"))) {
        QJsonArray secciones;
        for (const QJsonValue &sv : propio->value(QLatin1String("sections")).toArray()) {
            QJsonObject s = sv.toObject();
            const QString uso = s.value(QLatin1String("use")).toString();
            if (!uso.isEmpty()) {
                const QString otro = uso.section(QLatin1Char('/'), 0, 0);
                const QString banda = uso.section(QLatin1Char('/'), 1);
                auto fuente = compone(otro, lector, camino);
                if (!fuente)
                    return fuente.error();
                QJsonObject prestada;
                for (const QJsonValue &ov : fuente->value(QLatin1String("sections")).toArray())
                    if (ov.toObject().value(QLatin1String("name")).toString() == banda)
                        prestada = ov.toObject();
                if (prestada.isEmpty())
                    return falla(nombre, QStringLiteral("no hay banda ") + uso);
                s.remove(QStringLiteral("use"));
                // The borrowing section's keys win over the band's, "controls" included; "use" was
                // taken out first so that it doesn't reach the result.
                s = mezcla(prestada, s);
            }
            auto controles = expande(nombre, s.value(QLatin1String("controls")).toArray(), lector, camino);
            if (!controles)
                return controles.error();
            if (!controles->isEmpty())
                s.insert(QStringLiteral("controls"), *controles);
            secciones.append(s);
        }
        diseno.insert(QStringLiteral("sections"), secciones);
    }
    if (auto e = aplica(nombre, diseno, *propio, lector, camino))
        return *e;
    // Inserting an undefined value removes the key, so a layout without modes ends with none.
    diseno.insert(QStringLiteral("modes"), propio->value(QLatin1String("modes")));
    // Takes this layout off the path so that its siblings may borrow from it. Error returns skip
    // this, as they abandon the whole composition.
    camino.removeLast();
    return diseno;
}

} // namespace

Result<QJsonObject> ComponeDiseno(const QString &nombre, const QString &modo, const LectorDiseno &lector)
{
    QStringList camino;
    auto diseno = compone(nombre, lector, camino);
    if (!diseno)
        return diseno.error();
    const QJsonObject modos = diseno->value(QLatin1String("modes")).toObject();
    // The modes are taken out before returning, so the caller receives a plain layout.
    diseno->remove(QStringLiteral("modes"));
    if (modo.isEmpty())
        return diseno;
    if (!modos.contains(modo))
        return falla(nombre, QStringLiteral("no tiene el modo ") + modo);
    // The path is empty again here, so a mode may borrow controls from its own layout: that
    // composes it anew without modes, and the recursion ends.
    if (auto e = aplica(nombre, *diseno, modos.value(modo).toObject(), lector, camino))
        return *e;
    return diseno;
}

} // namespace printing
