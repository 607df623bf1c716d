/*
 * Wraps one full-size touch object whose hits tell the map area apart from whatever lies over it.
 */
#include "game/interface/TGameArea.h"

std::shared_ptr<TGameArea> TGameArea::Create(int width, int height)
{
    auto area = std::make_shared<TGameArea>();
    area->generate(width, height);
    return area;
}

int TGameArea::generate(int width, int height)
{
    // Regenerating first removes the old touch object, so only one stays registered.
    Free();
    tobj = TTouchObject::Create(0, 0, 0, 0);
    tobj->addRect(static_cast<float>(width), static_cast<float>(height), 0);
    tobj->SetPosition(width * 0.5, height * 0.5);
    w = width;
    h = height;
    return 0;
}

int TGameArea::Free()
{
    if (tobj) tobj->remove();
    tobj = nullptr;
    return 0;
}

int TGameArea::atPos(int x, int y) const
{
    return isOver(static_cast<float>(x), static_cast<float>(y));
}

int TGameArea::inTouch() const
{
    return tobj ? tobj->CountTouchPoints() : 0;
}

int TGameArea::isOver(float x, float y) const
{
    // 1 only when the topmost touch object at the point is this one; 0 after Free.
    return tobj && TTouchObject::getTouchObjectAtPos(x, y) == tobj ? 1 : 0;
}
