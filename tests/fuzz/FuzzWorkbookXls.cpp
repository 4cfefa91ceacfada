/*
 * Runs fuzzer input through the shared workbook routine as Xls.
 */
#include "FuzzWorkbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzWorkbook(data, size, platform::workbook::Workbook::Format::Xls);
}
