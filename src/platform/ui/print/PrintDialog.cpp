/*
 * Offers the operator the job's page range in a print dialog and, once accepted, hands the printer
 * and the chosen pages to the job's paint callback.
 */
#include "platform/ui/print/PrintJob.h"

#include <QPrintDialog>
#include <QPrinter>

extern "C" Q_DECL_EXPORT void telorina_print(const TelorinaPrintJob *job)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(*job->docName);
    QPrintDialog dlg(&printer, job->parent);
    dlg.setMinMax(1, job->pageCount);
    if (job->from > 0)
        dlg.setFromTo(job->from, job->to);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // A choice other than a page range or the current page prints everything.
    int first = 1;
    int last = job->pageCount;
    switch (dlg.printRange()) {
    case QAbstractPrintDialog::PageRange:
        first = dlg.fromPage();
        last = dlg.toPage();
        break;
    case QAbstractPrintDialog::CurrentPage: first = last = job->currentPage; break;
    default: break;
    }
    job->paint(job->context, printer, first, last);
}
