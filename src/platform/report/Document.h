#pragma once

#include "platform/Twips.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace platform::report {

// Lengths of a report are twips (1/1440 inch) from the top-left corner of the paper.
using platform::kTwipsPerInch;
using platform::kTwipsPerPixel;
constexpr double kTwipsPerPoint = 20.0;

enum class SizeMode { Clip, Stretch, Zoom };

// One line of a text box, placed when the report ran: its text and where its baseline starts,
// relative to the box.
struct TextLine {
    QString text;
    double x = 0;
    double baseline = 0;
};

// One thing drawn on a page: what the exports and the painter read.
struct PageItem {
    enum class Type { Text, Line, Rect, Image };
    Type type = Type::Text;
    QString name; // the control it came from
    QRectF rect;  // twips, from the paper's top-left corner
    // Text
    QString text;
    QFont font; // pixel size in twips
    QColor fore = Qt::black;
    QColor back; // invalid: transparent
    bool border = false;
    Qt::Alignment align = Qt::AlignLeft;
    QList<TextLine> lines;
    bool pageCount = false; // text becomes the number of pages once the report has run
    // Line: from rect.topLeft() to rect.bottomRight() (or bottomLeft to topRight when rising)
    bool rising = false;
    double penWidth = 15; // twips
    // Rect
    bool rounded = false;
    // Image
    QImage image;
    SizeMode sizeMode = SizeMode::Clip;

    QLineF line() const
    {
        return rising ? QLineF(rect.bottomLeft(), rect.topRight())
                      : QLineF(rect.topLeft(), rect.bottomRight());
    }
};

struct Page {
    QList<PageItem> items;
};

// A report's formatted pages: what the viewer shows and every export writes.
struct Document {
    QString title;
    QSizeF paper{12240, 15840}; // Letter, portrait
    QImage watermark;           // drawn under the content of every page
    QList<Page> pages;

    // Every text of a page, top to bottom and left to right within a line of text.
    QStringList texts(int page) const;
};

// Breaks a text into the lines a box of the given breadth shows: at line ends, else at blanks,
// else anywhere in a word too long for the box. Each line is placed by the alignment; `height`
// receives the height the lines need.
QList<TextLine> breakText(const QString &text, const QFont &font, double width, Qt::Alignment align,
                          bool wrap, double *height = nullptr);

} // namespace platform::report
