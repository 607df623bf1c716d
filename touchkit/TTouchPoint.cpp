#include "touchkit/TTouchPoint.h"

#include <algorithm>

int TTouchPoint::_Update()
{
    lastx = x;
    lasty = y;
    if (smoothing != 0) {
        x = lastx + 0.5f * (_x - lastx);
        y = lasty + 0.5f * (_y - lasty);
    } else {
        x = _x;
        y = _y;
    }
    _n = std::max(_n - 1, 0);
    return 0;
}

TTouchPointPtr TTouchPoint::_Copy() const
{
    auto p = std::make_shared<TTouchPoint>(*this);
    // Everything the point reports is copied; how it is followed from frame
    // to frame starts as a new point's, since the snapshot is in no list.
    const TTouchPoint fresh;
    p->_n = fresh._n;
    p->_x = fresh._x;
    p->_y = fresh._y;
    p->smoothing = fresh.smoothing;
    p->_returned = fresh._returned;
    return p;
}
