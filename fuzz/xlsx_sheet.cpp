// The .xlsx reader: the rest of the input is a worksheet part, or a whole archive.
#include "spreadsheet_fuzzer.h"
