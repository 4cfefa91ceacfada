#pragma once

#include "platform/Progress.h"
#include "platform/Result.h"
#include "platform/report/Data.h"
#include "platform/report/Document.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::report {

// A banded report: sections printed in a fixed order around the rows of a data source, each
// holding controls placed in twips. The layout (sections, controls, places, styles) is data read
// from a JSON file; what changes while the report runs is done by the format events, C++
// callbacks that read the current row and change the controls before their section prints.
//
// Printing order: ReportHeader once; PageHeader at the top of every page; the group headers,
// outermost first, when their group starts; Detail once per row; the group footers, innermost
// first, when their group ends (a group without a group field spans every row, so its footer
// prints once after the last row); ReportFooter once; PageFooter at the foot of every page.
// A hidden section, or one that hides itself in its format event, takes no room.
//
// A section is as high as its Height; controls that start at or below it do not print. A text
// box with canGrow (canShrink) takes the height its wrapped text needs when that is more (less)
// than its own, and a sub-report the height of what it printed when that is more; every control
// that starts at or below the bottom of a control that grew moves down by as much, a rectangle
// around a grown control grows with it, and the section grows to its lowest control. A section
// that does not fit in what is left of a page starts a new one; one higher than a page is cut
// between the controls, and an enabled page break cuts it at its place.

enum class Kind { Label, Field, Image, Line, Shape, SubReport, PageBreak, DataControl };
enum class SectionKind {
    ReportHeader,
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    PageFooter,
    ReportFooter
};
enum class Summary { None, PageNumber, PageCount };

struct Style {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment align = Qt::AlignLeft;
    QColor fore = Qt::black;
    QColor back; // invalid: transparent
    bool border = false;
    bool wrap = true;
};

// The font of a style, with the family the machine has for it (Arial and Tahoma take their
// metric twins) and its pixel size in twips.
QFont reportFont(const Style &style);

class Report;

class Control {
public:
    QString name;
    Kind kind = Kind::Label;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    Style style;
    // Label caption, field text. A bound field takes the text of its column at every format.
    QString text;
    QString dataField;
    QString mask;
    bool canGrow = false;
    bool canShrink = false;
    Summary summary = Summary::None;
    QVariant value; // the value last bound
    // Image: a picture set by code, or bytes bound from the data.
    QImage picture;
    SizeMode sizeMode = SizeMode::Clip;
    // Line: drawn corner to corner of its box; rising lines go from bottom-left to top-right.
    bool rising = false;
    double lineWeight = 1; // in pixels of a 96-dpi screen
    // Shape
    bool rounded = false;
    // SubReport: the report it shows, owned by whoever put it in; null shows nothing.
    Report *subReport = nullptr;
    // PageBreak
    bool enabled = false;

    // Convenience for the events: the text a Label or Field holds.
    const QString &caption() const { return text; }
    void setCaption(const QString &c) { text = c; }
    int bottom() const { return top + height; }
};

class Section {
public:
    QString name;
    SectionKind kind = SectionKind::Detail;
    int height = 0;
    bool visible = true;
    // Group headers: the column whose change starts a new group (empty: the whole data) and the
    // name of the footer that closes the group.
    QString groupField;
    QString footer;
    std::vector<std::unique_ptr<Control>> controls;
    // Called after the current row is bound and before the section is laid out.
    std::function<void()> onFormat;

    Control *control(const QString &name) const;
};

struct PageSetup {
    int paperWidth = 12240;
    int paperHeight = 15840;
    int marginLeft = 1440;
    int marginRight = 1440;
    int marginTop = 1440;
    int marginBottom = 1440;
    int printWidth = 9360;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // A layout from its JSON text or file (a Qt resource path will do). Errors name the file and
    // what is wrong in it.
    static Result<std::unique_ptr<Report>> fromJson(const QByteArray &json, const QString &origin = {});
    static Result<std::unique_ptr<Report>> fromJson(const QJsonObject &root, const QString &origin = {});
    static Result<std::unique_ptr<Report>> load(const QString &path);

    QString name;
    QString caption;
    QImage watermark;
    bool rulerVisible = false;
    PageSetup page;

    const std::vector<std::unique_ptr<Section>> &sections() const { return m_sections; }
    Section *section(const QString &name) const;
    // A control of any section, by name (letter case ignored); null when there is none.
    Control *control(const QString &name) const;
    Section &addSection(SectionKind kind, const QString &name, int height);

    void setDataSource(DataSource source) { m_source = std::move(source); }
    // The row the section being formatted is bound to.
    const Record &fields() const { return m_current; }
    int rowCount() const { return m_data ? m_data->size() : 0; }

    std::function<void()> onReportStart;
    std::function<void()> onReportEnd;

    // Runs the report from its first row: formats every section into pages. Fails when the data
    // source fails; what the events do is theirs. A report run again starts afresh. Each row laid
    // out is reported to `progress` (rows done of the data's rows); a stop there leaves no pages
    // (document() null) and fails with platform::stopped().
    Status run(Progress *progress = nullptr);
    bool hasRun() const { return m_document != nullptr; }
    // The formatted pages of the last run; null before a run.
    std::shared_ptr<const Document> document() const { return m_document; }
    // The page being formatted (1-based) while the report runs.
    int pageNumber() const { return m_pageNumber; }

private:
    struct Output;
    struct Run;
    friend struct Run;
    Output formatSection(Section &s);
    Status runEmbedded(Output &out);

    std::vector<std::unique_ptr<Section>> m_sections;
    DataSource m_source;
    std::shared_ptr<const DataSet> m_data;
    Record m_current;
    std::shared_ptr<const Document> m_document;
    int m_pageNumber = 0;
    int m_depth = 0;
    std::optional<Error> m_pendingError; // a sub-report's data failed while the report ran
};

} // namespace platform::report
