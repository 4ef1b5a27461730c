#pragma once

// Shows the program's messages (platform/core/Messages.h) as message boxes whenever a widget
// application runs, and on standard error otherwise. The program and the widget tests install it
// at their start.
void InstallMessageBoxes();
