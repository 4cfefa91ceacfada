/*
 * Breaks the text of a box into placed lines with QTextLayout, and reads the texts of a finished
 * page back in reading order. Positions come out in the unit of the width and the font's pixel
 * size, which is twips in a report.
 */
#include "platform/report/Document.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace platform::report {

QList<TextLine> breakText(const QString &text, const QFont &font, double width, Qt::Alignment align,
                          bool wrap, double *height)
{
    QList<TextLine> out;
    const QFontMetricsF fm(font);
    QString t = text;
    // CR LF goes first, or it would count as two line ends.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    double y = 0;
    const QStringList paragraphs = t.split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        QTextLayout layout(para, font);
        QTextOption opt;
        opt.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The line takes its text only once it has a width, so this precedes textStart and
            // textLength.
            line.setLineWidth(std::max(1.0, width));
            line.setPosition(QPointF(0, y));
            QString s = para.mid(line.textStart(), line.textLength());
            // Trailing blanks would push right-aligned and centred text off its place.
            while (!s.isEmpty() && s.back().isSpace())
                s.chop(1);
            const double w = fm.horizontalAdvance(s);
            double x = 0;
            // A text 600 broad in a box of 2000 starts at 1400 when right-aligned, at 700 when
            // centred.
            if (align & Qt::AlignRight)
                x = width - w;
            else if (align & Qt::AlignHCenter)
                x = (width - w) / 2;
            out.append({s, x, y + line.ascent()});
            y += line.height();
        }
        layout.endLayout();
    }
    if (height)
        *height = y;
    return out;
}

QStringList Document::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages.size())
        return out;
    QList<const PageItem *> items;
    for (const PageItem &i : pages.at(page).items)
        if (i.type == PageItem::Type::Text && !i.text.isEmpty())
            items.append(&i);
    std::stable_sort(items.begin(), items.end(), [](const PageItem *a, const PageItem *b) {
        // Tops within one twip count as the same line, where the left edge decides.
        if (std::abs(a->rect.top() - b->rect.top()) > 1)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    for (const PageItem *i : items)
        out.append(i->text);
    return out;
}

} // namespace platform::report
