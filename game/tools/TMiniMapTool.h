#pragma once

// The minimap panel (TMiniMapTool) and the record its drawing callback
// finds it by (TMiniMapContainer).

#include <memory>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIElement.h"
#include "touchkit/TContent.h"

class TLayer;
class TMiniMapTool;

// What the minimap's drawing callback holds: the tool, not owned (the tool
// owns the callback through its frame).
class TMiniMapContainer : public platform::Object {
public:
    std::weak_ptr<TMiniMapTool> mmg;

    static std::shared_ptr<TMiniMapContainer> Create(const std::shared_ptr<TMiniMapTool>& tool);
};

// The city's minimap in a diamond frame with four handles: move (drags the
// panel), scale (drag to resize, between the base size and twice that; the
// picture grows faster, to 2.75 times its base size), zoom in and zoom out.
// Pressing or dragging on the minimap puts the camera on the point under the
// pointer, every frame while held. The frame is built at the origin and
// hangs under the move button with the other three buttons under it.
class TMiniMapTool : public TGUIElement {
public:
    TLayer* layer = nullptr;  // not owned
    std::shared_ptr<TCFunc> cf;
    // Base size of the picture, in pixels.
    float width = 0;
    float Height = 0;
    // The picture's scale (the two are always equal).
    float sx = 0;
    float sy = 0;
    // The frame's place relative to the move button when made.
    float tx = 0;
    float ty = 0;
    TGUIGadgetPtr ttgg;
    TGUIGadgetPtr cmdMove, cmdScale, cmdIn, cmdOut;
    // Distance and direction (degrees) from the move to the scale button when made.
    float scaledif = 0;
    float difa = 0;
    float outX = 0;
    float outY = 0;
    // Bounds of the width the scale button asks for.
    float minWidth = 200;
    float maxWidth = 500;

    int HIDE() override;
    int SHOW() override;
    // The move button's place under the root.
    int SetPosition(float x, float y) override;
    int GetPosition(float& x, float& y) const override;

    // None when the map has no minimap or its outline gives no frame.
    static std::shared_ptr<TMiniMapTool> Create(TLayer* map, const TGUIPtr& gui, float size,
                                                float buttonRadius, TGUIGadget::GameFunc zoomIn,
                                                TGUIGadget::GameFunc zoomOut,
                                                const platform::ObjectPtr& object);
    // The drawing callback of cf.
    static platform::ObjectPtr Draw(TCFunc* content, float x, float y);
    float getWidth() const { return width * sx; }
    float getHeight() const { return Height * sy; }
    int setWidth(float w);
    int setHeight(float h);
    // Follows the scale button: run every frame, also while hidden.
    int Update();
    // Scales the picture, frame and handles for a width factor (the y factor
    // is not used): see the .cpp.
    int Scale(float xFactor, float yFactor);
    static std::shared_ptr<TMiniMapTool> _create(TLayer* map, const TGUIGadgetPtr& frame,
                                                 float size);
    static std::shared_ptr<TMiniMapTool> _add(TLayer* map, float size);
    float _GetDif() const;
    float _getDifA() const;
    int _Draw(const TMiniMapContainer& container, float x, float y);
};

using TMiniMapToolPtr = std::shared_ptr<TMiniMapTool>;
