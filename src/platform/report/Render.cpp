/*
 * Draws the pages of a laid-out report onto a QPainter and uses that for both a raster image and a
 * PDF file. All coordinates stay in twips: renderPage scales its painter and writePdf sets the
 * writer's resolution so that one unit is one twip. Both then call paintPage, which draws the
 * watermark and passes the page's items to paintItem, so the two outputs share one set of drawing
 * rules.
 */
#include "platform/report/Render.h"

#include "platform/sys/SafeFile.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace platform::report {

namespace {

constexpr double kCornerRadius = 150.0;

QRectF imageTarget(const PageItem &i)
{
    const QSizeF natural(i.image.width() * kTwipsPerPixel, i.image.height() * kTwipsPerPixel);
    switch (i.sizeMode) {
    case SizeMode::Stretch: return i.rect;
    case SizeMode::Zoom: {
        // Zoom fits the whole picture inside the rectangle, enlarging it if needed, and centres
        // it. A square picture in a 2000 by 1000 rectangle becomes 1000 by 1000, moved 500 to the
        // right.
        QSizeF s = natural;
        s.scale(i.rect.size(), Qt::KeepAspectRatio);
        return QRectF(i.rect.left() + (i.rect.width() - s.width()) / 2,
                      i.rect.top() + (i.rect.height() - s.height()) / 2, s.width(), s.height());
    }
    case SizeMode::Clip: break;
    }
    // Clip keeps the natural size from the top left corner; the clip rectangle set in paintItem
    // cuts off what sticks out.
    return QRectF(i.rect.topLeft(), natural);
}

void paintItem(QPainter &p, const PageItem &i)
{
    switch (i.type) {
    case PageItem::Type::Text: {
        if (i.back.isValid())
            p.fillRect(i.rect, i.back);
        p.save();
        p.setClipRect(i.rect.adjusted(0, 0, 1, 1));
        p.setFont(i.font);
        p.setPen(i.fore);
        for (const TextLine &l : i.lines)
            p.drawText(QPointF(i.rect.left() + l.x, i.rect.top() + l.baseline), l.text);
        // Restoring drops the clip before the border is drawn. The pen is centred on the edge, so
        // the clip would cut away part of its outer half.
        p.restore();
        if (i.border) {
            p.setPen(QPen(Qt::black, kTwipsPerPixel));
            p.setBrush(Qt::NoBrush);
            p.drawRect(i.rect);
        }
        break;
    }
    case PageItem::Type::Line:
        // The flat cap ends the line exactly at its end points; Qt's default square cap would
        // lengthen it by half the pen width at each end.
        p.setPen(QPen(Qt::black, i.penWidth, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(i.line());
        break;
    case PageItem::Type::Rect:
        p.setPen(QPen(Qt::black, i.penWidth));
        p.setBrush(i.back.isValid() ? QBrush(i.back) : QBrush(Qt::NoBrush));
        if (i.rounded)
            p.drawRoundedRect(i.rect, kCornerRadius, kCornerRadius);
        else
            p.drawRect(i.rect);
        p.setBrush(Qt::NoBrush);
        break;
    case PageItem::Type::Image: {
        p.save();
        p.setClipRect(i.rect.adjusted(0, 0, 1, 1));
        // Codes and stamps must keep sharp edges: no smoothing of the picture.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(imageTarget(i), i.image);
        p.restore();
        break;
    }
    }
}

} // namespace

void paintPage(QPainter &p, const Document &doc, int index)
{
    if (index < 0 || index >= doc.pages.size())
        return;
    // The watermark goes first, centred on the paper at natural size, so the items lie over it.
    // Items follow in stored order, later ones on top.
    if (!doc.watermark.isNull()) {
        const QSizeF s(doc.watermark.width() * kTwipsPerPixel, doc.watermark.height() * kTwipsPerPixel);
        const QRectF at((doc.paper.width() - s.width()) / 2, (doc.paper.height() - s.height()) / 2, s.width(),
                        s.height());
        p.drawImage(at, doc.watermark);
    }
    for (const PageItem &i : doc.pages.at(index).items)
        paintItem(p, i);
}

QImage renderPage(const Document &doc, int index, double dpi)
{
    const double scale = dpi / kTwipsPerInch;
    // Partial pixels round up so the edge of the paper is not lost: at 144 dpi the scale is 0.1,
    // and 12243 twips need 1225 pixels. An index out of range yields a blank white page.
    QImage img(int(std::ceil(doc.paper.width() * scale)), int(std::ceil(doc.paper.height() * scale)),
               QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    paintPage(p, doc, index);
    p.end();
    return img;
}

Status writePdf(const Document &doc, const QString &path, const PdfOptions &options)
{
    Q_UNUSED(options);
    auto fail = [&path](const QString &detail) {
        return Error{ErrorKind::Io, QStringLiteral("report.pdf"),
                     QStringLiteral("No se pudo escribir el archivo PDF"),
                     path + QStringLiteral(": ") + detail};
    };
    if (doc.pages.isEmpty())
        return fail(QStringLiteral("el reporte no tiene páginas"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    {
        // The inner scope destroys the painter and the writer before the commit, so the PDF is
        // complete in the file by then. Returning early leaves the QSaveFile uncommitted and an
        // existing file at the path untouched.
        QPdfWriter w(&file);
        w.setResolution(int(kTwipsPerInch));
        w.setPageSize(QPageSize(QSizeF(doc.paper.width() / kTwipsPerInch, doc.paper.height() / kTwipsPerInch),
                                QPageSize::Inch, QString(), QPageSize::FuzzyMatch));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        w.setTitle(doc.title);
        w.setCreator(QCoreApplication::applicationName());
        QPainter p;
        if (!p.begin(&w))
            return fail(QStringLiteral("no se pudo iniciar el dibujo"));
        for (int i = 0; i < doc.pages.size(); ++i) {
            // The writer starts on its first page, so a new one is needed only between pages.
            if (i > 0)
                w.newPage();
            paintPage(p, doc, i);
        }
        p.end();
    }
    if (auto s = sys::commitFile(file); !s)
        return Error{ErrorKind::Io, QStringLiteral("report.pdf"),
                     QStringLiteral("No se pudo escribir el archivo PDF"), s.error().detail};
    return {};
}

} // namespace platform::report
