#include "game/tools/TMiniMapTool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "city/config/TConfig.h"
#include "city/map/TLayer.h"
#include "city/map/TMiniMap.h"
#include "game/tools/ToolButton.h"
#include "touchkit/TTouchObject.h"
#include "touchkit/TTouchPoint.h"
#include "touchkit/TVector.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

}  // namespace

std::shared_ptr<TMiniMapContainer> TMiniMapContainer::Create(
    const std::shared_ptr<TMiniMapTool>& tool)
{
    auto container = std::make_shared<TMiniMapContainer>();
    container->mmg = tool;
    return container;
}

int TMiniMapTool::HIDE()
{
    TGUIElement::HIDE();
    // Hiding a gadget hides its own children only: the buttons on the frame
    // would stay pressable.
    if (ttgg) ttgg->gadget->hideChildren();
    return 0;
}

int TMiniMapTool::SHOW()
{
    TGUIElement::SHOW();
    if (ttgg) ttgg->gadget->showChildren();
    return 0;
}

int TMiniMapTool::SetPosition(float x, float y)
{
    if (cmdMove) cmdMove->gadget->SetPosition(x, y, 0);
    return 0;
}

int TMiniMapTool::GetPosition(float& x, float& y) const
{
    x = cmdMove ? cmdMove->gadget->GetX(0) : 0;
    y = cmdMove ? cmdMove->gadget->GetY(0) : 0;
    return 0;
}

std::shared_ptr<TMiniMapTool> TMiniMapTool::Create(TLayer* map, const TGUIPtr& gui, float size,
                                                   float buttonRadius, TGUIGadget::GameFunc zoomIn,
                                                   TGUIGadget::GameFunc zoomOut,
                                                   const platform::ObjectPtr& object)
{
    if (!map || !gui) return nullptr;
    // The frame is made at the origin: its buttons are placed as if the
    // outline began there, and the tool is placed later by its move button.
    std::vector<float> outline = map->_GetMiniMapOutline();
    TGUIGadgetPtr move, scale, in, out;
    TGUIGadgetPtr frame = gui->GenerateMiniMapGadget(
        0, 0, outline, static_cast<float>(Config().miniMapScreenBorderWidth), move, scale, in, out,
        size, buttonRadius);
    if (!frame) return nullptr;
    std::shared_ptr<TMiniMapTool> tool = _create(map, frame, size);
    if (!tool) {
        for (const TGUIGadgetPtr& part : {in, scale, out, frame, move}) part->remove();
        return nullptr;
    }
    tool->cmdMove = move;
    tool->cmdScale = scale;
    tool->cmdIn = in;
    tool->cmdOut = out;
    in->setGameFunc(zoomIn, object);
    out->setGameFunc(zoomOut, object);
    tool->scaledif = tool->_GetDif();
    tool->difa = tool->_getDifA();
    tool->tx = frame->gadget->GetX(0);
    tool->ty = frame->gadget->GetY(0);
    tool->outX = out->gadget->GetX(0);
    tool->outY = out->gadget->GetY(0);
    tool->maxWidth = 2 * tool->width;
    tool->minWidth = tool->width;
    tool->_mainGadget = move;
    return tool;
}

platform::ObjectPtr TMiniMapTool::Draw(TCFunc* content, float x, float y)
{
    if (!content) return nullptr;
    const auto container = std::dynamic_pointer_cast<TMiniMapContainer>(content->getContainer());
    if (!container) return nullptr;
    if (const std::shared_ptr<TMiniMapTool> tool = container->mmg.lock())
        tool->_Draw(*container, x, y);
    return nullptr;
}

int TMiniMapTool::setWidth(float w)
{
    return width != 0 ? Scale(w / width, w / width) : 0;
}

int TMiniMapTool::setHeight(float h)
{
    return Height != 0 ? Scale(h / Height, h / Height) : 0;
}

int TMiniMapTool::Update()
{
    if (scaledif == 0) return 0;
    const float f = _GetDif() / scaledif;
    return Scale(f, f);
}

// Scaling for a width factor f:
//  1. r = f clamped so the asked width stays within minWidth .. maxWidth;
//  2. the picture's scale s = r + 0.75 (r - 1): 1 to 2.75 for r 1 to 2;
//  3. the frame's faces (and the callback drawing the minimap) and its touch
//     shape take the scale s;
//  4. the frame moves so that it grows upwards from where it stands;
//  5. the scale button goes back onto its first direction at r times its
//     first distance from the move button (so a released drag snaps back),
//     its face drawn where its touch object is while it is dragged;
//  6. the zoom buttons take the other two corners of the rectangle that the
//     move and the scale button span.
int TMiniMapTool::Scale(float xFactor, float /*yFactor*/)
{
    if (!ttgg || !cmdMove || !cmdScale || width == 0) return 0;
    const float r = std::min(std::max(xFactor * width, minWidth), maxWidth) / width;
    const float s = r + 0.75f * (r - 1);

    const TTGUIGadgetPtr& frame = ttgg->gadget;
    for (int state = 0; state < 2; ++state) {
        const TContentPtr content = frame->_getContentAtIndex(state);
        if (!content) continue;
        content->formation->SetScale(s, s);
        if (const auto group = std::dynamic_pointer_cast<TCGroup>(content)) {
            for (const TContentPtr& child : group->getContents())
                if (child && child->formation) child->formation->SetScale(s, s);
        }
    }
    for (const TTouchObjectPtr& touch : frame->touchobject)
        if (touch) touch->SetScale(s, s);

    float k = 0.8f;
    if (layer && layer->Height != 0)
        k += 0.2f * static_cast<float>(layer->Width) / static_cast<float>(layer->Height);
    const float a = 0.25f * (s - 1) * width * k;
    const float b = 0.25f * (s - 1) * Height * k;
    frame->SetPosition(tx - a, ty + Height - Height * s + b, 0);

    const float mx = cmdMove->gadget->GetX(1);
    const float my = cmdMove->gadget->GetY(1);
    const TTGUIGadgetPtr& scale = cmdScale->gadget;
    scale->SetPosition(static_cast<float>(mx + std::cos(difa * kDegree) * scaledif * r),
                       static_cast<float>(my + std::sin(difa * kDegree) * scaledif * r), 1);
    const TTouchObjectPtr touch = scale->getCurrentTouchObject();
    const TContentPtr face = scale->getCurrentContent();
    if (touch && face) {
        face->SetHandle(static_cast<float>(touch->GetX()) - scale->GetX(1),
                        static_cast<float>(touch->GetY()) - scale->GetY(1));
    }

    if (cmdIn) cmdIn->gadget->SetPosition(mx, scale->GetY(1), 1);
    if (cmdOut) cmdOut->gadget->SetPosition(scale->GetX(1), my, 1);
    sx = sy = s;
    return 0;
}

std::shared_ptr<TMiniMapTool> TMiniMapTool::_create(TLayer* map, const TGUIGadgetPtr& frame,
                                                    float size)
{
    if (!frame) return nullptr;
    std::shared_ptr<TMiniMapTool> tool = _add(map, size);
    if (!tool) return nullptr;
    AddOnTopOfFaces(frame->gadget, tool->cf);
    tool->ttgg = frame;
    return tool;
}

std::shared_ptr<TMiniMapTool> TMiniMapTool::_add(TLayer* map, float size)
{
    // The picture keeps the minimap's aspect, so a map without one has none.
    if (!map || !map->mm || map->mm->getWidth() <= 0) return nullptr;
    auto tool = std::make_shared<TMiniMapTool>();
    tool->cf = TCFunc::Create();
    tool->cf->setFunc(&TMiniMapTool::Draw);
    // The callback owns its record; the record does not own the tool.
    tool->cf->setContainer(TMiniMapContainer::Create(tool), true);
    tool->width = size;
    tool->Height = size * map->mm->getHeight() / map->mm->getWidth();
    tool->sx = tool->sy = 1;
    tool->layer = map;
    return tool;
}

float TMiniMapTool::_GetDif() const
{
    if (!cmdMove || !cmdScale) return 0;
    return static_cast<float>(
        TVector::_Get2DLength(cmdScale->gadget->GetX(1) - cmdMove->gadget->GetX(1),
                              cmdScale->gadget->GetY(1) - cmdMove->gadget->GetY(1)));
}

float TMiniMapTool::_getDifA() const
{
    if (!cmdMove || !cmdScale) return 0;
    return static_cast<float>(
        TVector::_Get2DAngle(cmdScale->gadget->GetX(1) - cmdMove->gadget->GetX(1),
                             cmdScale->gadget->GetY(1) - cmdMove->gadget->GetY(1)));
}

int TMiniMapTool::_Draw(const TMiniMapContainer& /*container*/, float x, float y)
{
    if (!layer || !ttgg) return 0;
    float px = 0, py = 0;
    bool pressed = false;
    const TTouchObjectPtr touch = ttgg->gadget->getCurrentTouchObject();
    if (touch && touch->CountTouchPoints() > 0 && touch->GetTouchPoints()[0]) {
        px = touch->GetTouchPoints()[0]->x;
        py = touch->GetTouchPoints()[0]->y;
        pressed = true;
    }
    float ox = 0, oy = 0;
    layer->_UpdateMiniMap(x, y, width * sx, Height * sy, static_cast<int>(std::trunc(px)),
                          static_cast<int>(std::trunc(py)), ox, oy);
    // The view check refuses a point off the map.
    if (pressed) layer->SetPosition(ox, oy, 1, 0);
    return 0;
}
