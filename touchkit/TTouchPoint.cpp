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
    auto p = std::make_shared<TTouchPoint>();
    p->id = id;
    p->x = x;
    p->y = y;
    p->lastx = lastx;
    p->lasty = lasty;
    p->FirstX = FirstX;
    p->FirstY = FirstY;
    p->Time = Time;
    p->Active = Active;
    p->content = content;
    p->Source = Source;
    p->Flags = Flags;
    p->Mask = Mask;
    p->ExtraInfo = ExtraInfo;
    p->Width = Width;
    p->Height = Height;
    return p;
}
