#include "drill/FormScale.h"

#include <algorithm>
#include <iterator>

int FormScale(QSize room, int zoom, const std::function<QSize(int scale)>& formAt) {
    auto fits = [&](int scale) {
        const QSize form = formAt(scale);
        return form.width() <= room.width() && form.height() <= room.height();
    };
    // The form grows with its font, so the largest scale that fits lies where fitting stops; the
    // font's whole-pixel metrics can make a neighbour differ, so the answer is checked once more.
    int fit = kFormScaleFloor;
    if (fits(100)) {
        fit = 100;
    } else {
        int low = kFormScaleFloor, high = 100;
        while (high - low > 1) {
            const int middle = (low + high) / 2;
            (fits(middle) ? low : high) = middle;
        }
        fit = low;
        while (fit > kFormScaleFloor && !fits(fit))
            --fit;
    }
    return std::max(kFormScaleFloor, (fit * zoom + 50) / 100);
}

int NextFormZoom(int zoom, int direction) {
    if (direction == 0)
        return 100;
    const int* first = std::begin(kFormZoomSteps);
    const int* last = std::end(kFormZoomSteps);
    if (direction > 0) {
        const int* next = std::upper_bound(first, last, zoom);
        return next == last ? last[-1] : *next;
    }
    const int* next = std::lower_bound(first, last, zoom);
    return next == first ? *first : next[-1];
}
