#pragma once

class QDialog;

// Keeps a dialog placed with absolute geometry within the available area of its screen. When its
// size with the window frame is larger than that area, the dialog takes the largest size that fits
// and its controls scroll inside it; the controls from `keptTop` (pixels of the dialog) down stay in
// view in a row of their own below. A dialog that fits is left exactly as it is. Call it once the
// dialog holds all its controls, before it shows; Qt then places it fully on the screen.
void FitDialogToScreen(QDialog* dialog, int keptTop = -1);
