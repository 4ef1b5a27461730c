// The .ods reader: the rest of the input is a content.xml part, or a whole archive.
#define FUZZ_ODS
#include "spreadsheet_fuzzer.h"
