#include "platform/ui/Columns.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

#include <algorithm>

namespace platform::ui {

void setColumnWidth(QTableView *grid, int column, int width)
{
    grid->setColumnWidth(column, std::max(width, grid->horizontalHeader()->sectionSizeHint(column)));
}

void widenToContents(QTableView *grid)
{
    // The table view keeps this measure to itself; the item view shows it.
    const QAbstractItemView *view = grid;
    const int columnCount = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columnCount; ++c)
        if (!grid->isColumnHidden(c) && grid->columnWidth(c) > 0)
            grid->setColumnWidth(c, std::max(grid->columnWidth(c), view->sizeHintForColumn(c)));
}

void fitToSample(QLineEdit *box, const QString &sample)
{
    // The style's frame and the box's own margins around the text, as the box lays itself out.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QMargins margins = box->textMargins();
    const int text = box->fontMetrics().horizontalAdvance(sample) + margins.left() + margins.right() + 4;
    const QSize size = box->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                      QSize(text, box->fontMetrics().height()), box);
    box->setMinimumWidth(std::max(box->minimumWidth(), size.width()));
}

} // namespace platform::ui
