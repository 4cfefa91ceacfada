#pragma once

namespace printing {

// How a launcher prints a stored document. The defaults are the generate road's: the PDF written
// into the series' folder with the taxes broken down, nothing left open.
struct OpcionesImpresion {
    // Kept on the layout for its events: 1 on the generate road, 0 on reprints and previews.
    int opcion = 1;
    // 0: a generic receiver's printout shows its taxes as zero.
    int desglose = 1;
    // The stored addendum printed after the totals (the 4.0 lease-receipt layout only).
    bool incluirAddenda = false;
    // A preview: its temporary document is removed when the report ends.
    bool vistaPrevia = false;
    // The report stays open in its viewer; otherwise it writes its PDF and closes.
    bool mantenAbierto = false;
};

} // namespace printing
