#pragma once

#include <QSize>

#include <functional>

// How large the question screen's form is drawn, in percent of its template size. Its dialog units
// come from a smaller font when the view is too small for it, so that everything keeps its
// proportions, but never below kFormScaleFloor: smaller still, it scrolls. The learner's zoom then
// enlarges or shrinks what fits.
constexpr int kFormScaleFloor = 55;

// The zoom steps of Ctrl+plus and Ctrl+minus, in percent; 100 is the template's own size.
constexpr int kFormZoomSteps[] = {55, 60, 70, 80, 90, 100, 110, 125, 150, 175, 200};

// The scale for a view of `room` pixels: the largest scale from the floor to 100 at which the form
// fits (the floor when none does), times `zoom` percent, kept at the floor or above. `formAt` gives
// the form's size at a scale.
int FormScale(QSize room, int zoom, const std::function<QSize(int scale)>& formAt);

// The zoom step after `zoom` in `direction` (+1 larger, -1 smaller), or 100 for 0. A zoom between
// steps moves to the neighbouring step; the ends stay where they are.
int NextFormZoom(int zoom, int direction);
