#pragma once

#include <memory>

#include "touchkit/TTouchPoint.h"

namespace touchkit_test {

// A point as the input snapshot delivers it in the first frame of a contact.
inline TTouchPointPtr NewPoint(float x, float y)
{
    auto p = std::make_shared<TTouchPoint>();
    p->_x = p->x = p->lastx = p->FirstX = x;
    p->_y = p->y = p->lasty = p->FirstY = y;
    p->Active = 1;
    p->_n = 1;
    return p;
}

// The point in a later frame, moved to (x, y).
inline void MoveTo(const TTouchPointPtr& p, float x, float y)
{
    p->lastx = p->x;
    p->lasty = p->y;
    p->x = p->_x = x;
    p->y = p->_y = y;
    p->_n = 0;
}

}  // namespace touchkit_test
