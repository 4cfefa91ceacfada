/*
 * Turns a JSON layout into a Report holding its page measures, watermark, sections and controls.
 * load() reads the bytes and passes them to the first fromJson(), which parses them and hands the
 * root object to the second, where the report is built. The path travels along as the origin: it
 * prefixes the error details and locates a relative watermark. The first problem found ends the
 * work with an Error, and the half-built report is freed with its pointer. Decoded watermarks
 * outlive a call, in a cache behind a mutex.
 */
#include "platform/report/Report.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>

// A layout file:
// {
//   "name": "...", "caption": "...", "font": "Arial", "watermark": "picture.png",
//   "page": {"paperWidth": 12240, "paperHeight": 15840, "marginLeft": 200, "marginRight": 200,
//            "marginTop": 500, "marginBottom": 500, "printWidth": 11670},
//   "sections": [
//     {"name": "ReportHeader", "kind": "ReportHeader", "height": 4875, "visible": true,
//      "groupField": "", "footer": "GroupFooter1",           (group headers only)
//      "controls": [
//        {"name": "Label15", "kind": "Label", "left": 2370, "top": 0, "width": 6040, "height": 450,
//         "text": "...", "field": "UUID", "mask": "#,##0.00", "style": "8.5 b C inv frame",
//         "visible": true, "canGrow": false, "canShrink": false, "summary": "pageNumber",
//         "sizeMode": "stretch", "rounded": true, "weight": 3, "enabled": false},
//        {"name": "Line12", "kind": "Line", "x1": 75, "y1": 4865, "x2": 11595, "y2": 4865}
//      ]}
//   ]
// }
// The style is a list of words: a number is the size in points; b, i, u bold, italic, underline;
// L, C, R the alignment; frame a border; nowrap keeps the text on one line; inv white on grey,
// G black on grey, W white text, pink and lightgrey backgrounds; fore=#rrggbb, back=#rrggbb.

namespace platform::report {

namespace {

// The title stays the same for each layout failure and the detail tells them apart: origin
// "a.json" and "nombre repetido: X" give "a.json: nombre repetido: X". Without an origin the
// detail stands alone, with no stray colon.
Error layoutError(const QString &origin, const QString &what)
{
    return Error{ErrorKind::Parse, QStringLiteral("report.layout"),
                 QStringLiteral("El diseño del reporte no es válido"),
                 (origin.isEmpty() ? QString() : origin + QStringLiteral(": ")) + what};
}

// Letter case is ignored, so "pageheader" finds PageHeader. Empty or unknown text gives nullopt,
// which fromJson() turns into an error rather than picking a default kind.
std::optional<SectionKind> sectionKind(const QString &k)
{
    static const QList<QPair<QString, SectionKind>> kinds = {
        {QStringLiteral("ReportHeader"), SectionKind::ReportHeader},
        {QStringLiteral("PageHeader"), SectionKind::PageHeader},
        {QStringLiteral("GroupHeader"), SectionKind::GroupHeader},
        {QStringLiteral("Detail"), SectionKind::Detail},
        {QStringLiteral("GroupFooter"), SectionKind::GroupFooter},
        {QStringLiteral("PageFooter"), SectionKind::PageFooter},
        {QStringLiteral("ReportFooter"), SectionKind::ReportFooter},
    };
    for (const auto &[name, kind] : kinds)
        if (name.compare(k, Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

std::optional<Kind> controlKind(const QString &k)
{
    static const QList<QPair<QString, Kind>> kinds = {
        {QStringLiteral("Label"), Kind::Label},         {QStringLiteral("Field"), Kind::Field},
        {QStringLiteral("Image"), Kind::Image},         {QStringLiteral("Line"), Kind::Line},
        {QStringLiteral("Shape"), Kind::Shape},         {QStringLiteral("SubReport"), Kind::SubReport},
        {QStringLiteral("PageBreak"), Kind::PageBreak}, {QStringLiteral("DataControl"), Kind::DataControl},
    };
    for (const auto &[name, kind] : kinds)
        if (name.compare(k, Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

// The result is the complaint, not the success: nullopt means that every word was understood.
// Words apply from left to right and a later one overrides an earlier one, so "inv pink" ends as
// white text on pink. Words before a bad one have already changed the style, so a caller must
// discard it on error.
std::optional<QString> applyStyle(Style &st, const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &w : words) {
        bool isNumber = false;
        const double size = w.toDouble(&isNumber);
        // Numbers are tried before the word list, so "8.5" sets the size. A size of 0 or 201 is
        // refused, while 200 still passes.
        if (isNumber) {
            if (size <= 0 || size > 200)
                return QStringLiteral("tamaño de letra fuera de rango: ") + w;
            st.size = size;
        } else if (w == QLatin1String("pt")) {
            // Lets a size be written as "8.5 pt". Joined as "8.5pt" it is neither a number nor a
            // known word, and is refused below.
            continue;
        } else if (w == QLatin1String("b")) {
            st.bold = true;
        } else if (w == QLatin1String("i")) {
            st.italic = true;
        } else if (w == QLatin1String("u")) {
            st.underline = true;
        } else if (w == QLatin1String("L")) {
            st.align = Qt::AlignLeft;
        } else if (w == QLatin1String("C")) {
            st.align = Qt::AlignHCenter;
        } else if (w == QLatin1String("R")) {
            st.align = Qt::AlignRight;
        } else if (w == QLatin1String("frame")) {
            st.border = true;
        } else if (w == QLatin1String("nowrap")) {
            st.wrap = false;
        } else if (w == QLatin1String("inv")) {
            st.fore = Qt::white;
            st.back = QColor(128, 128, 128);
        } else if (w == QLatin1String("G")) {
            st.fore = Qt::black;
            st.back = QColor(128, 128, 128);
        } else if (w == QLatin1String("W")) {
            st.fore = Qt::white;
        } else if (w == QLatin1String("pink")) {
            st.back = QColor(255, 192, 192);
        } else if (w == QLatin1String("lightgrey")) {
            st.back = QColor(224, 224, 224);
        } else if (w.startsWith(QLatin1String("fore=")) || w.startsWith(QLatin1String("back="))) {
            // Both prefixes are five characters long, so one cut serves for either: "fore=#ff0000"
            // leaves "#ff0000".
            const QColor c = QColor::fromString(w.mid(5));
            if (!c.isValid())
                return QStringLiteral("color no válido: ") + w;
            (w.startsWith(QLatin1String("fore=")) ? st.fore : st.back) = c;
        } else {
            return QStringLiteral("estilo desconocido: ") + w;
        }
    }
    return std::nullopt;
}

// A missing key and a value of another type both give the fallback, so the text "200" in quotes
// does not count as 200. Fractions are cut towards zero: 10.9 becomes 10.
int num(const QJsonObject &o, const char *key, int fallback = 0)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? int(v.toDouble()) : fallback;
}

// A watermark among the program's resources is decoded once: a receipt's layout is loaded for every
// receipt printed. One on disk is read each time, as it may have changed.
bool loadWatermark(const QString &path, QImage &out)
{
    if (!path.startsWith(QLatin1String(":/")))
        return out.load(path);
    static QMutex cacheLock;
    static QHash<QString, QImage> loaded;
    // The lock is held while decoding too, so two threads asking for the same picture decode it
    // once. QImage shares its pixels between copies, which keeps a hit cheap.
    const QMutexLocker locker(&cacheLock);
    if (const auto it = loaded.constFind(path); it != loaded.cend()) {
        out = *it;
        return true;
    }
    // A failed load is not remembered, so the next call tries again.
    if (!out.load(path))
        return false;
    loaded.insert(path, out);
    return true;
}

} // namespace

Result<std::unique_ptr<Report>> Report::fromJson(const QByteArray &json, const QString &origin)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // Valid JSON is not enough: the root must be an object, as the second overload reads
    // everything by key.
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return layoutError(origin, pe.errorString() + QStringLiteral(" en ") + QString::number(pe.offset));
    return fromJson(doc.object(), origin);
}

Result<std::unique_ptr<Report>> Report::fromJson(const QJsonObject &root, const QString &origin)
{
    auto r = std::make_unique<Report>();
    r->name = root.value(QLatin1String("name")).toString();
    r->caption = root.value(QLatin1String("caption")).toString();
    const QString family = root.value(QLatin1String("font")).toString(QStringLiteral("Arial"));
    const QJsonObject pg = root.value(QLatin1String("page")).toObject();
    // The report's own default is the fallback for each measure, so a layout may give just the
    // ones it changes.
    r->page.paperWidth = num(pg, "paperWidth", r->page.paperWidth);
    r->page.paperHeight = num(pg, "paperHeight", r->page.paperHeight);
    r->page.marginLeft = num(pg, "marginLeft", r->page.marginLeft);
    r->page.marginRight = num(pg, "marginRight", r->page.marginRight);
    r->page.marginTop = num(pg, "marginTop", r->page.marginTop);
    r->page.marginBottom = num(pg, "marginBottom", r->page.marginBottom);
    // Must stay after the paper width and side margins, since its fallback is computed from them:
    // 12240 with margins of 200 and 200 gives 11840.
    r->page.printWidth = num(pg, "printWidth", r->page.paperWidth - r->page.marginLeft - r->page.marginRight);

    const QString mark = root.value(QLatin1String("watermark")).toString();
    if (!mark.isEmpty()) {
        // A relative picture is looked for beside the layout: "layouts/a.json" with "logo.png"
        // gives "layouts/logo.png". Without an origin the name is used as it stands.
        const QString path = QFileInfo(mark).isRelative() && !origin.isEmpty()
                                 ? QFileInfo(origin).path() + QLatin1Char('/') + mark
                                 : mark;
        if (!loadWatermark(path, r->watermark))
            return layoutError(origin, QStringLiteral("no se pudo leer la marca de agua ") + path);
    }

    // One set serves sections and controls across the whole report. Names go in lowercased, so a
    // control "total" clashes with a section "Total", even in another section.
    QSet<QString> names;
    for (const QJsonValue &sv : root.value(QLatin1String("sections")).toArray()) {
        const QJsonObject so = sv.toObject();
        const QString sname = so.value(QLatin1String("name")).toString();
        const auto kind = sectionKind(so.value(QLatin1String("kind")).toString());
        // An entry that is not an object reads as an empty one, so it has no name and is stopped
        // here as well.
        if (sname.isEmpty() || !kind)
            return layoutError(origin, QStringLiteral("sección sin nombre o de tipo desconocido: ") + sname);
        if (names.contains(sname.toLower()))
            return layoutError(origin, QStringLiteral("nombre repetido: ") + sname);
        names.insert(sname.toLower());
        // The reference is used only within this turn, before the next addSection() call.
        Section &s = r->addSection(*kind, sname, num(so, "height"));
        s.visible = so.value(QLatin1String("visible")).toBool(true);
        s.groupField = so.value(QLatin1String("groupField")).toString();
        // Kept as a name and not looked up here: the footer's own section may come later in the
        // array.
        s.footer = so.value(QLatin1String("footer")).toString();
        for (const QJsonValue &cv : so.value(QLatin1String("controls")).toArray()) {
            const QJsonObject co = cv.toObject();
            // The control is owned here until it has passed its checks. An early return frees it,
            // and only a complete one reaches the section.
            auto c = std::make_unique<Control>();
            c->name = co.value(QLatin1String("name")).toString();
            const auto ck = controlKind(co.value(QLatin1String("kind")).toString());
            if (c->name.isEmpty() || !ck)
                return layoutError(origin, QStringLiteral("control sin nombre o de tipo desconocido en ") +
                                               sname + QStringLiteral(": ") + c->name);
            if (names.contains(c->name.toLower()))
                return layoutError(origin, QStringLiteral("nombre repetido: ") + c->name);
            names.insert(c->name.toLower());
            c->kind = *ck;
            // A line may be given by its two ends or, without "x1", by the same box as other
            // controls.
            if (c->kind == Kind::Line && co.contains(QLatin1String("x1"))) {
                const int x1 = num(co, "x1"), y1 = num(co, "y1"), x2 = num(co, "x2"), y2 = num(co, "y2");
                c->left = std::min(x1, x2);
                c->top = std::min(y1, y2);
                c->width = std::abs(x2 - x1);
                c->height = std::abs(y2 - y1);
                // The box above forgets which way the line leaned, so this keeps it. With y
                // growing downwards, (0,100) to (50,0) gives 50 * -100, below zero, so it rises.
                // Swapping the ends flips both signs and changes nothing; a horizontal or vertical
                // line gives 0 and is not rising.
                c->rising = (x2 - x1) * (y2 - y1) < 0;
            } else {
                c->left = num(co, "left");
                c->top = num(co, "top");
                c->width = num(co, "width");
                c->height = num(co, "height");
            }
            // Visibility is the flag that defaults to true; the others below are off unless the
            // layout asks for them.
            c->visible = co.value(QLatin1String("visible")).toBool(true);
            c->text = co.value(QLatin1String("text")).toString();
            c->dataField = co.value(QLatin1String("field")).toString();
            c->mask = co.value(QLatin1String("mask")).toString();
            c->canGrow = co.value(QLatin1String("canGrow")).toBool(false);
            c->canShrink = co.value(QLatin1String("canShrink")).toBool(false);
            c->rounded = co.value(QLatin1String("rounded")).toBool(false);
            c->enabled = co.value(QLatin1String("enabled")).toBool(false);
            c->lineWeight = co.value(QLatin1String("weight")).toDouble(1);
            // A control's own "font" wins over the layout's, which wins over Arial. No style word
            // touches the family, so applyStyle() leaves it alone.
            c->style.family = co.value(QLatin1String("font")).toString(family);
            // An absent style is an empty text with no words in it, which passes and leaves the
            // defaults.
            if (const auto bad = applyStyle(c->style, co.value(QLatin1String("style")).toString()))
                return layoutError(origin, c->name + QStringLiteral(": ") + *bad);
            const QString summary = co.value(QLatin1String("summary")).toString();
            // Unlike the kinds, these words must match in letter case. An absent summary keeps the
            // control's default, but a misspelt one is an error, so it cannot silently print
            // something else.
            if (summary == QLatin1String("pageNumber"))
                c->summary = Summary::PageNumber;
            else if (summary == QLatin1String("pageCount"))
                c->summary = Summary::PageCount;
            else if (!summary.isEmpty())
                return layoutError(origin, c->name + QStringLiteral(": resumen desconocido ") + summary);
            // "clip" and an absent mode both leave the control's default size mode in place.
            const QString mode = co.value(QLatin1String("sizeMode")).toString();
            if (mode == QLatin1String("stretch"))
                c->sizeMode = SizeMode::Stretch;
            else if (mode == QLatin1String("zoom"))
                c->sizeMode = SizeMode::Zoom;
            else if (!mode.isEmpty() && mode != QLatin1String("clip"))
                return layoutError(origin, c->name + QStringLiteral(": modo de imagen desconocido ") + mode);
            // Ownership passes to the section, so c is null from here on.
            s.controls.push_back(std::move(c));
        }
    }
    return r;
}

// A file that cannot be opened is an Io error, apart from the Parse errors of a bad layout. The
// path goes on as the origin, so a relative watermark is found next to the file.
Result<std::unique_ptr<Report>> Report::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("report.load"),
                     QStringLiteral("No se pudo abrir el diseño del reporte"),
                     path + QStringLiteral(": ") + f.errorString()};
    return fromJson(f.readAll(), path);
}

} // namespace platform::report
