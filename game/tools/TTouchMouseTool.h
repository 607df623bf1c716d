#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIElement.h"

// A pointer for touch screens: a move button, "Ok" and "Abbrechen" in a row,
// with a hotspot 2r above the middle of "Ok". While it is shown the game takes
// the map pointer from the hotspot and counts the "Ok" presses as clicks on
// the map; "Abbrechen" hides it. Its place, stored and restored, is the
// hotspot's.
class TTouchMouseTool : public TGUIElement {
public:
    // The gap between the buttons, in pixels.
    static constexpr float Gap = 2.0f;

    TGUIGadgetPtr cmdMove;
    TGUIGadgetPtr cmdOk;
    TGUIGadgetPtr cmdCancel;
    // The hotspot's height over the middle of "Ok": -2r.
    float yDif = 0;
    // "Ok" presses not read yet; counts on past 255 from 0.
    uint8_t clickEvent = 0;

    int SetPosition(float x, float y) override;
    int SetX(float x) override;
    int SetY(float y) override;
    // The hotspot.
    int GetPosition(float& x, float& y) const override;
    float GetX() const override;
    float GetY() const override;

    // None when the hub lacks the button face.
    static std::shared_ptr<TTouchMouseTool> Create(const TGUIPtr& gui, float radius);
    int generate(const TGUIPtr& gui, float radius);
    // [x, y] of the hotspot while shown; empty while hidden.
    std::vector<float> getArrPosition() const;
    // The pending clicks, which are then forgotten.
    int hitEvent();
    int initClickEvent();
    static int _initClickEvent(platform::Object* object);
};

using TTouchMouseToolPtr = std::shared_ptr<TTouchMouseTool>;
