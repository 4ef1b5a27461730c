// Linked into programs other than kepiro that read quizzes with a window (the tests, benchmarks and
// fuzz targets of the widgets): the document's setup dialog is answered as the program answers it.
#include "drill/CModeSelectDlg.h"

namespace {

const bool kInstalled = [] {
    CKEPIRODoc::Hosts().askDrillSettings = &CModeSelectDlg::Ask;
    return true;
}();

} // namespace
