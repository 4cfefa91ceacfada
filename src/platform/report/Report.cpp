/*
 * Lays out a banded report: it fetches the rows, walks them group by group, and turns sections
 * into positioned items on pages. Both ways of running share walkRows for the order of sections,
 * bindSection for filling controls and formatSection for layout. A top-level run adds paging
 * through Report::Run, while runEmbedded stacks the sections into a single Output for the report
 * that holds it. Binding and events change the controls in place, so a section must be bound,
 * passed to its event and formatted before the current row moves on. The number of pages is known
 * only at the end, so items showing it are filled in after the last page closes.
 */
#include "platform/report/Report.h"

#include "platform/report/Format.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

// Whether the machine has a family. Asking the font database costs a fontconfig lookup, and every
// control of every band asks: the answers are kept until the fonts change.
bool isInstalled(const QString &family)
{
    static QMutex mutex;
    static QHash<QString, bool> installed;
    static quint64 generation = 0; // a change of the fonts makes the answers being asked stale
    static bool watching = false;
    quint64 asked;
    {
        // Held only for the lookup: forget takes this same non-recursive mutex, so a font change
        // announced while the database is being asked would otherwise deadlock.
        QMutexLocker lock(&mutex);
        if (!watching && qGuiApp) {
            watching = true;
            const auto forget = [](bool stillWatching) {
                QMutexLocker l(&mutex);
                installed.clear();
                ++generation;
                watching = stillWatching;
            };
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                             [forget] { forget(true); });
            // When the application goes, its signals go with it. Clearing `watching` lets a later
            // application be connected afresh.
            QObject::connect(qGuiApp, &QObject::destroyed, [forget] { forget(false); });
        }
        const auto known = installed.constFind(family);
        if (known != installed.cend())
            return *known;
        // If the fonts change between here and the insert below, say from generation 3 to 4, the
        // answer is still returned but not kept.
        asked = generation;
    }
    // Asked outside the lock: the font database may announce a change while it loads.
    const bool has = QFontDatabase::hasFamily(family);
    QMutexLocker lock(&mutex);
    // Without an application nothing says when the fonts change.
    if (watching && asked == generation)
        installed.insert(family, has);
    return has;
}

// Families of the layouts and the installed fonts with the same metrics.
QString installedFamily(const QString &family)
{
    static const QList<QPair<QString, QString>> twins = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")},
    };
    // The twin is taken whenever it is installed, even if the named family is too; otherwise the
    // name passes through unchanged.
    for (const auto &[name, twin] : twins)
        if (family.compare(name, Qt::CaseInsensitive) == 0 && isInstalled(twin))
            return twin;
    return family;
}

// The text a label or field prints: a field whose text is a plain number takes its mask.
QString displayText(const Control &c)
{
    // Only fields take the mask here. Text that strictNumber rejects, and text with a date mask,
    // prints as it stands.
    if (c.kind == Kind::Field && !c.mask.isEmpty() && !isDateMask(c.mask))
        if (const auto n = strictNumber(c.text))
            return n->format(c.mask);
    return c.text;
}

} // namespace

QFont reportFont(const Style &style)
{
    QFont f(installedFamily(style.family));
    // One pixel of the font is one twip of the painter, so 10 points become 200. The floor of 1 is
    // there because Qt refuses a pixel size of zero or less.
    f.setPixelSize(std::max(1, int(std::lround(style.size * kTwipsPerPoint))));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    // Hinting would fit glyphs to a grid of whole pixels, which here are twips and not dots of the
    // device.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The first match in layout order wins, letter case ignored. The section keeps ownership of the
// control.
Control *Section::control(const QString &n) const
{
    for (const auto &c : controls)
        if (c->name.compare(n, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

Report::Report() = default;
Report::~Report() = default;

Section *Report::section(const QString &n) const
{
    for (const auto &s : m_sections)
        if (s->name.compare(n, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

// Searches the sections in the order they were added, so a name used twice finds the control of
// the earlier section.
Control *Report::control(const QString &n) const
{
    for (const auto &s : m_sections)
        if (Control *c = s->control(n))
            return c;
    return nullptr;
}

// The reference stays good when more sections are added, since each is held by its own pointer.
// The order of adding matters: group headers nest in it, outermost first, and firstOf takes the
// earliest section of a kind.
Section &Report::addSection(SectionKind kind, const QString &n, int height)
{
    auto s = std::make_unique<Section>();
    s->kind = kind;
    s->name = n;
    s->height = height;
    m_sections.push_back(std::move(s));
    return *m_sections.back();
}

// What a section printed: items placed from the section's top-left corner, its height and the
// places of its enabled page breaks.
struct Report::Output {
    QList<PageItem> items;
    double height = 0;
    QList<double> breaks;
};

namespace {

// The layout state of one control for one formatting. Changed sizes and places live here and not
// in the Control, so the next row starts again from the layout's own measures.
struct Placed {
    Control *c = nullptr;
    double height = 0; // after growing or shrinking
    // `height` less the control's layout height; negative after shrinking.
    double growth = 0;
    // How far down the control moves; negative when what lies above it shrank.
    double shift = 0;
    QList<TextLine> lines;
    QString text;
    QList<PageItem> children; // a sub-report's items, from its own top-left corner
};

// Whether a control prints in its section at all. A page break has no look of its own: whether
// it is enabled is what counts.
bool takesPart(const Control &c, const Section &s)
{
    // Only the top is compared: in a section 300 high, a control starting at 299 prints and may
    // stretch the section, while one at 300 is left out.
    return (c.visible || c.kind == Kind::PageBreak) && c.kind != Kind::DataControl && c.top < s.height;
}

// A label or field broken into lines, grown or shrunk to them where it may.
void measureText(Placed &p)
{
    const Control &c = *p.c;
    p.text = displayText(c);
    double need = 0;
    p.lines = breakText(p.text, reportFont(c.style), c.width, c.style.align, c.style.wrap, &need);
    // Rounded up so that a fraction of a twip is not lost from the last line.
    need = std::ceil(need);
    if ((c.canGrow && need > c.height) || (c.canShrink && need < c.height))
        p.height = need;
}

// A control that starts at or below the bottom of one that changed height moves with it.
// `placed` is in the order of the controls' tops.
void shiftBelowChanged(QList<Placed> &placed)
{
    // One pass is enough: whatever ends at or above this control's top has an earlier top itself,
    // so its shift is already final. Take A at 0 to 240 that grew by 240, B at 240 to 480 and C at
    // 480. B moves by 240, and C takes the larger of A's 0 + 240 and B's 240 + 0, so it also moves
    // by 240, not 480.
    for (int i = 0; i < placed.size(); ++i) {
        Placed &p = placed[i];
        // Tells "nothing above changed" from a negative shift: a maximum starting at 0 would lose
        // a move of -100.
        bool moved = false;
        double shift = 0;
        for (int j = 0; j < i; ++j) {
            const Placed &g = placed.at(j);
            if (g.growth == 0 && g.shift == 0)
                continue;
            // Compares places in the layout, not the moved ones; the moves are carried by shift
            // and growth.
            if (g.c->bottom() <= p.c->top && g.c->height > 0) {
                const double s2 = g.shift + g.growth;
                if (!moved || s2 > shift)
                    shift = s2;
                moved = true;
            }
        }
        p.shift = moved ? shift : 0;
    }
}

// A rectangle around controls that moved or grew keeps them inside.
void growShapesAroundMoved(QList<Placed> &placed)
{
    // Runs after the shifts, so a rectangle's own growth pushes nothing. Controls below it were
    // already moved by the ones inside it that changed. Nested rectangles need no special order,
    // as what the inner one holds lies inside the outer one too.
    for (Placed &p : placed) {
        if (p.c->kind != Kind::Shape)
            continue;
        // Starting at 0 means a rectangle never shrinks with its contents. If a text inside grows
        // by 240 and a label under it moves by 240, the extra is 240 and not their sum.
        double extra = 0;
        for (const Placed &d : placed) {
            if (&d == &p || d.c->left < p.c->left || d.c->left + d.c->width > p.c->left + p.c->width ||
                d.c->top < p.c->top || d.c->bottom() > p.c->bottom())
                continue;
            extra = std::max(extra, d.shift + d.growth - p.shift);
        }
        p.height += extra;
        p.growth += extra;
    }
}

// Back in the order of the layout, so that what it lists first lies underneath.
void sortAsLaidOut(QList<Placed> &placed, const Section &s)
{
    // Undoes the sort by tops that the shifting needed.
    std::stable_sort(placed.begin(), placed.end(), [&s](const Placed &a, const Placed &b) {
        auto index = [&s](const Control *c) {
            for (size_t i = 0; i < s.controls.size(); ++i)
                if (s.controls[i].get() == c)
                    return int(i);
            return 0;
        };
        return index(a.c) < index(b.c);
    });
}

// What one placed control prints: its items, or the place of its page break.
void appendPrinted(const Placed &p, QList<PageItem> &items, QList<double> &breaks)
{
    const Control &c = *p.c;
    PageItem item;
    item.name = c.name;
    item.rect = QRectF(c.left, c.top + p.shift, c.width, p.height);
    switch (c.kind) {
    case Kind::Label:
    case Kind::Field:
        // An empty box without background or border prints nothing. A page count is kept although
        // its text is empty, because run fills it in later.
        if (p.text.isEmpty() && !c.style.back.isValid() && !c.style.border && c.summary != Summary::PageCount)
            break;
        item.type = PageItem::Type::Text;
        item.text = p.text;
        item.font = reportFont(c.style);
        item.fore = c.style.fore;
        item.back = c.style.back;
        item.border = c.style.border;
        item.align = c.style.align;
        item.lines = p.lines;
        // Marks the item for run, which writes the total once all pages exist.
        item.pageCount = c.summary == Summary::PageCount;
        items.append(item);
        break;
    case Kind::Image:
        if (c.picture.isNull())
            break;
        item.type = PageItem::Type::Image;
        item.image = c.picture;
        item.sizeMode = c.sizeMode;
        items.append(item);
        break;
    case Kind::Line:
        item.type = PageItem::Type::Line;
        item.rising = c.rising;
        item.penWidth = c.lineWeight * kTwipsPerPixel;
        items.append(item);
        break;
    case Kind::Shape:
        item.type = PageItem::Type::Rect;
        item.rounded = c.rounded;
        item.penWidth = c.lineWeight * kTwipsPerPixel;
        item.back = c.style.back;
        items.append(item);
        break;
    case Kind::SubReport:
        // Moves copies from the sub-report's corner to the control's place. An item at 100 in a
        // sub-report placed at 500 and shifted by 240 lands at 840.
        for (PageItem child : p.children) {
            child.rect.translate(c.left, c.top + p.shift);
            items.append(child);
        }
        break;
    case Kind::PageBreak:
        // The break moves with the controls above it, so it still falls after them when they grow.
        if (c.enabled)
            breaks.append(c.top + p.shift);
        break;
    case Kind::DataControl: break;
    }
}

} // namespace

// Lays out a section whose controls are already bound: measure each control, shift, grow the
// rectangles, then emit in layout order. The result is measured from the section's own corner;
// placing it on a page is the caller's work.
Report::Output Report::formatSection(Section &s)
{
    QList<Placed> placed;
    for (const auto &cp : s.controls) {
        Control *c = cp.get();
        if (!takesPart(*c, s))
            continue;
        Placed p;
        p.c = c;
        p.height = c->height;
        if (c->kind == Kind::Label || c->kind == Kind::Field) {
            measureText(p);
        } else if (c->kind == Kind::SubReport) {
            if (c->subReport) {
                Output child;
                // The sub-report runs anew each time its section is formatted. A failure does not
                // stop the layout: the first error is kept and returned when the holding report
                // finishes.
                const Status st = c->subReport->runEmbedded(child);
                if (!st && !m_pendingError)
                    m_pendingError = st.error();
                p.children = child.items;
                // A sub-report grows without needing canGrow, but gives up unused height only with
                // canShrink.
                if (child.height > c->height || c->canShrink)
                    p.height = child.height;
            } else if (c->canShrink) {
                p.height = 0;
            }
        }
        p.growth = p.height - c->height;
        placed.append(p);
    }
    // shiftBelowChanged relies on this order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.c->top < b.c->top; });
    shiftBelowChanged(placed);
    growShapesAroundMoved(placed);

    Output out;
    // The section's own height is the minimum, so controls that shrink do not make it lower.
    out.height = s.height;
    for (const Placed &p : placed)
        out.height = std::max(out.height, p.c->top + p.shift + p.height);
    sortAsLaidOut(placed, s);
    for (const Placed &p : placed)
        appendPrinted(p, out.items, out.breaks);
    // place cuts from the top down, while the breaks were gathered in layout order.
    std::sort(out.breaks.begin(), out.breaks.end());
    return out;
}

// ---- The walk over the rows --------------------------------------------------------------

namespace {

struct Group {
    Section *header = nullptr;
    Section *footer = nullptr;
};

Section *firstOf(const std::vector<std::unique_ptr<Section>> &sections, SectionKind kind)
{
    for (const auto &s : sections)
        if (s->kind == kind)
            return s.get();
    return nullptr;
}

// Pairs each group header with its footer, outermost group first. A group may end up with a null
// footer, which then prints nothing.
QList<Group> groupsOf(const Report &r)
{
    QList<Group> groups;
    QList<Section *> footers;
    for (const auto &s : r.sections())
        if (s->kind == SectionKind::GroupFooter)
            footers.append(s.get());
    QList<Section *> headers;
    for (const auto &s : r.sections())
        if (s->kind == SectionKind::GroupHeader)
            headers.append(s.get());
    // A header names its footer; one that does not pairs with the footer in the mirrored place.
    for (int i = 0; i < headers.size(); ++i) {
        // With headers H1, H2 and footers F2, F1, the header H1 takes the last footer, F1. A
        // footer name that matches no section falls back to this pairing too.
        Section *f = headers[i]->footer.isEmpty() ? nullptr : r.section(headers[i]->footer);
        if (!f && footers.size() == headers.size())
            f = footers[footers.size() - 1 - i];
        groups.append(Group{headers[i], f});
    }
    return groups;
}

} // namespace

// Binds the current row to the section's fields and images.
static void bindSection(Section &s, const Record &row, int pageNumber)
{
    for (const auto &cp : s.controls) {
        Control &c = *cp;
        if (c.summary == Summary::PageNumber) {
            c.text = QString::number(pageNumber);
            continue;
        }
        // The total is not known yet, so the text is left empty for run to fill.
        if (c.summary == Summary::PageCount) {
            c.text.clear();
            continue;
        }
        // Unbound controls, and those whose column the row lacks, keep what they held, including
        // anything an event set for an earlier row.
        if (c.dataField.isEmpty() || !row.has(c.dataField))
            continue;
        c.value = row.value(c.dataField);
        if (c.kind == Kind::Field || c.kind == Kind::Label) {
            c.text = formatValue(c.value, c.mask);
        } else if (c.kind == Kind::Image) {
            // Bytes that cannot be decoded give a null image, which appendPrinted leaves out.
            c.picture = c.value.isNull() ? QImage() : QImage::fromData(c.value.toByteArray());
        }
    }
}

// The page being filled during one run. `y` is the next free place, and sections go between
// bodyTop and bodyBottom, measured from the top of the paper.
struct Report::Run {
    Report &r;
    Document doc;
    Page page;
    double y = 0;
    double bodyTop = 0;
    double bodyBottom = 0;
    bool open = false;
    Section *pageHeader = nullptr;
    Section *pageFooter = nullptr;

    explicit Run(Report &report) : r(report)
    {
        pageHeader = firstOf(r.m_sections, SectionKind::PageHeader);
        pageFooter = firstOf(r.m_sections, SectionKind::PageFooter);
    }

    std::optional<Output> format(Section *s)
    {
        // A hidden section is neither bound nor given its event, so an event can hide its own
        // section but not bring it back.
        if (!s || !s->visible)
            return std::nullopt;
        bindSection(*s, r.m_current, r.m_pageNumber);
        if (s->onFormat)
            s->onFormat();
        // Asked again because the event may just have hidden the section.
        if (!s->visible)
            return std::nullopt;
        return r.formatSection(*s);
    }

    void append(const QList<PageItem> &items, double dy, double limit = -1)
    {
        for (PageItem i : items) {
            if (limit >= 0 && i.rect.top() >= limit)
                continue;
            i.rect.translate(r.page.marginLeft, dy);
            page.items.append(i);
        }
    }

    void startPage(bool withHeader)
    {
        ++r.m_pageNumber;
        page = Page();
        open = true;
        y = r.page.marginTop;
        // Uses the layout height, as the footer is formatted only when the page ends. On the
        // default paper, a footer of 360 puts bodyBottom at 15840 - 1440 - 360 = 14040.
        const double footer = pageFooter && pageFooter->visible ? pageFooter->height : 0;
        bodyBottom = r.page.paperHeight - r.page.marginBottom - footer;
        if (withHeader)
            printHeader();
        // Taken after the header, so that placeChunk can tell a page with nothing in its body yet.
        bodyTop = y;
    }

    void printHeader()
    {
        if (auto out = format(pageHeader)) {
            append(out->items, y);
            y += out->height;
        }
    }

    // Formats the footer while the page number is still this page's, then hands the page to the
    // document. Must run before the next startPage, which replaces `page`.
    void endPage()
    {
        if (!open)
            return;
        if (auto out = format(pageFooter)) {
            const double top = r.page.paperHeight - r.page.marginBottom - out->height;
            append(out->items, top);
        }
        doc.pages.append(page);
        open = false;
    }

    // Where to cut items that do not all fit in `room`: the top of the highest one that sticks
    // out, so that nothing is cut through.
    static double cutOf(const QList<PageItem> &items, double room)
    {
        // With a room of 1000 and items at 700 to 1200 and 900 to 1100, the cut is 700. An item at
        // 500 to 800 still stays whole on this page, since only its top is compared with the cut.
        double cut = room;
        for (const PageItem &i : items)
            if (i.rect.bottom() > room + 0.5)
                cut = std::min(cut, i.rect.top());
        return cut;
    }

    // Puts one piece of a section on the page, going on to further pages as needed. The half twip
    // in the comparisons absorbs rounding.
    void placeChunk(QList<PageItem> items, double height)
    {
        for (;;) {
            const double room = bodyBottom - y;
            if (height <= room + 0.5) {
                append(items, y);
                y += height;
                return;
            }
            const bool fresh = y <= bodyTop + 0.5;
            const double fullRoom = bodyBottom - bodyTop;
            // What would fit on an empty page is moved there whole and not split.
            if (!fresh && height <= fullRoom + 0.5) {
                newPage();
                continue;
            }
            double cut = cutOf(items, room);
            // The cut falls at the very top, so nothing would stay here: try a new page, unless
            // this one is already empty.
            if (cut <= 0.5) {
                if (!fresh) {
                    newPage();
                    continue;
                }
                cut = room; // nothing fits whole even on an empty page: cut through
            }
            // An item goes wholly to one side by its top. On an empty body of 12960, a piece 20000
            // high with an item at 12000 to 13500 is cut at 12000; that item starts the next page
            // at 0, with 8000 left to place.
            QList<PageItem> rest;
            QList<PageItem> here;
            for (const PageItem &i : items)
                (i.rect.top() >= cut ? rest : here).append(i);
            append(here, y);
            for (PageItem &i : rest)
                i.rect.translate(0, -cut);
            items = rest;
            height -= cut;
            newPage();
        }
    }

    // The old page's footer and the new page's header both bind to the row current at this moment.
    void newPage()
    {
        endPage();
        startPage(true);
    }

    void place(const Output &out)
    {
        if (out.height <= 0 && out.items.isEmpty())
            return;
        double from = 0;
        QList<double> cuts = out.breaks;
        cuts.append(out.height);
        // A break at 500 in a section 1200 high gives two pieces, 0 to 500 and 500 to 1200, the
        // second starting a new page.
        for (int k = 0; k < cuts.size(); ++k) {
            const double to = std::max(from, cuts.at(k));
            QList<PageItem> chunk;
            for (const PageItem &i : out.items) {
                const bool last = k == cuts.size() - 1;
                // An item belongs to the piece its top falls in, even if it reaches past the
                // break. The last piece also takes items starting right at the section's foot,
                // such as a flat line there.
                if (i.rect.top() >= from && (i.rect.top() < to || last)) {
                    PageItem moved = i;
                    moved.rect.translate(0, -from);
                    chunk.append(moved);
                }
            }
            placeChunk(chunk, to - from);
            if (k < cuts.size() - 1)
                newPage();
            from = to;
        }
    }

    void emitSection(Section *s)
    {
        if (auto out = format(s))
            place(*out);
    }
};

// Calls `emitSection` with every section of the body in printing order, setting the current row.
// After each row `rowDone` is asked whether to go on; false stops the walk (and answers false).
template <typename Emit, typename RowDone>
static bool walkRows(Report &r, const std::shared_ptr<const DataSet> &data, Record &current, Emit emitSection,
                     RowDone rowDone)
{
    // `current` is the report's own row, so setting it here is what bindSection and the events'
    // fields() see.
    const QList<Group> groups = groupsOf(r);
    Section *detail = firstOf(r.sections(), SectionKind::Detail);
    QStringList previous;
    const int n = data->size();
    for (int i = 0; i < n; ++i) {
        current = Record(data, i);
        QStringList keys;
        // A group without a field has the same empty key on every row, so it closes only after the
        // last one.
        for (const Group &g : groups)
            keys.append(g.header->groupField.isEmpty() ? QString() : current.text(g.header->groupField));
        // The outermost group to open again; the first row opens them all. With groups A and B, a
        // change in B alone gives 1 and reopens only B, while a change in A gives 0 and reopens
        // both, even if B's key is the same.
        int level = 0;
        if (i > 0) {
            level = int(groups.size());
            for (int k = 0; k < groups.size(); ++k)
                if (keys.at(k) != previous.at(k)) {
                    level = k;
                    break;
                }
            if (level < groups.size()) {
                // Footers belong to the group that just ended, so they print with its last row
                // before the walk returns to the new one.
                current = Record(data, i - 1);
                for (int k = int(groups.size()) - 1; k >= level; --k)
                    emitSection(groups[k].footer);
                current = Record(data, i);
            }
        }
        for (int k = level; k < groups.size(); ++k)
            emitSection(groups[k].header);
        emitSection(detail);
        previous = keys;
        if (!rowDone(i + 1, n))
            return false;
    }
    // Closes the groups still open. Without rows, no group or detail section prints at all.
    if (n > 0) {
        current = Record(data, n - 1);
        for (int k = int(groups.size()) - 1; k >= 0; --k)
            emitSection(groups[k].footer);
    }
    return true;
}

Status Report::run(Progress *progress)
{
    // Cleared first, so that a failed fetch or a stop leaves document() null and not the pages of
    // an earlier run.
    m_pendingError.reset();
    m_pageNumber = 0;
    m_document.reset();
    // Comes before the fetch, so a data source set by the event is the one used.
    if (onReportStart)
        onReportStart();
    DataSet data;
    if (m_source) {
        auto fetched = m_source();
        if (!fetched)
            return fetched.error();
        data = std::move(*fetched);
    }
    m_data = std::make_shared<const DataSet>(std::move(data));
    // Without rows the run still goes on, and the report and page sections print.
    m_current = Record(m_data, m_data->isEmpty() ? -1 : 0);

    Run run(*this);
    run.doc.title = caption;
    run.doc.paper = QSizeF(page.paperWidth, page.paperHeight);
    run.doc.watermark = watermark;
    // On the first page the report header comes above the page header, so the page header is held
    // back and printed after it.
    run.startPage(false);
    run.emitSection(firstOf(m_sections, SectionKind::ReportHeader));
    run.printHeader();
    // Without this the first section would not count as being on an empty body, and one too high
    // for it would leave the first page with headers only.
    run.bodyTop = run.y;
    // A stop drops the local `run` with its pages and skips onReportEnd.
    if (!walkRows(
            *this, m_data, m_current, [&run](Section *s) { run.emitSection(s); },
            [progress](int done, int total) { return platform::advance(progress, done, total); }))
        return stopped(QStringLiteral("Reporte detenido; no se generó nada."));
    // The current row is still the last one, so the report footer binds to it.
    run.emitSection(firstOf(m_sections, SectionKind::ReportFooter));
    // Adds the last page to the document, so it must come before the pages are counted.
    run.endPage();

    const QString total = QString::number(run.doc.pages.size());
    // Reaches items of sub-reports too, as they were copied with their mark. Lines are broken
    // again for the new text, but the box keeps its height.
    for (Page &p : run.doc.pages)
        for (PageItem &i : p.items)
            if (i.pageCount) {
                i.text = total;
                i.lines = breakText(total, i.font, i.rect.width(), i.align, true);
            }
    // Shared and constant: whoever holds these pages keeps them unchanged when the report runs
    // again.
    m_document = std::make_shared<const Document>(std::move(run.doc));
    if (onReportEnd)
        onReportEnd();
    // Told only now, so the pages exist in document() even though the run returns the sub-report's
    // error.
    if (m_pendingError)
        return *m_pendingError;
    return {};
}

Status Report::runEmbedded(Output &out)
{
    out = Output();
    // Ends the recursion of a report that contains itself: entries at depths 0 to 8 run, and the
    // next one prints nothing, without an error.
    if (m_depth > 8)
        return {};
    ++m_depth;
    // Lowers the depth on every way out, the failed fetch included.
    struct Leave {
        int &d;
        ~Leave() { --d; }
    } leave{m_depth};
    m_pendingError.reset();
    if (onReportStart)
        onReportStart();
    DataSet data;
    if (m_source) {
        auto fetched = m_source();
        if (!fetched)
            return fetched.error();
        data = std::move(*fetched);
    }
    m_data = std::make_shared<const DataSet>(std::move(data));
    // A sub-report without rows prints nothing, not even its headers, and takes no height;
    // onReportEnd is not called.
    if (m_data->isEmpty())
        return {};
    m_current = Record(m_data, 0);
    double y = 0;
    // Stacks sections downwards with no margins or pages. Only items and height are taken from
    // each, so page breaks inside a sub-report have no effect.
    auto emitSection = [&](Section *s) {
        if (!s || !s->visible)
            return;
        bindSection(*s, m_current, 0);
        if (s->onFormat)
            s->onFormat();
        if (!s->visible)
            return;
        Output o = formatSection(*s);
        for (PageItem i : o.items) {
            i.rect.translate(0, y);
            out.items.append(i);
        }
        y += o.height;
    };
    // With no pages here, the page header and footer print once each, around the rows.
    emitSection(firstOf(m_sections, SectionKind::ReportHeader));
    emitSection(firstOf(m_sections, SectionKind::PageHeader));
    walkRows(*this, m_data, m_current, emitSection, [](int, int) { return true; });
    emitSection(firstOf(m_sections, SectionKind::ReportFooter));
    emitSection(firstOf(m_sections, SectionKind::PageFooter));
    out.height = y;
    if (onReportEnd)
        onReportEnd();
    if (m_pendingError)
        return *m_pendingError;
    return {};
}

} // namespace platform::report
