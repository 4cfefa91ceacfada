#pragma once

// Between the program and its print module (PrintDialog.cpp), which alone links Qt Print Support
// so that the program's start does not map it: the program opens the module the first time the
// operator prints (platform/ui/PrintModule.h). Only Qt's own types cross, since the module links
// none of the program's code.

class QPagedPaintDevice;
class QString;
class QWidget;

extern "C" {

// A print of the operator's: what the dialog offers, and the program's painting of the pages.
struct TelorinaPrintJob {
    QWidget *parent; // of the dialog
    const QString *docName;
    int pageCount;
    int from; // the range proposed, 1-based; none when from < 1
    int to;
    int currentPage;     // 1-based
    const void *context; // handed back to paint
    // Paints pages first..last (1-based) on the printer the operator chose.
    void (*paint)(const void *context, QPagedPaintDevice &printer, int first, int last);
};

// Shows the print dialog and, when the operator accepts it, paints the chosen pages through
// job->paint; nothing when the operator cancels.
void telorina_print(const TelorinaPrintJob *job);
}
