#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIElement.h"
#include "touchkit/TContent.h"

class TRoad;
class TStreet;

// Chooses the look of a bridge just built: a round window with a sample
// bridge of the selected kind and its name and number, and three buttons
// under it (previous kind, apply, next kind). It opens for a new road line
// that holds a bridge of a street with two or more kinds; every change is
// written into the line's bridge pieces at once. Applying closes it, and so
// does the demolition of one of its pieces.
class TBridgeTool : public TGUIElement {
public:
    TGUIPtr gui;
    TGUIGadgetPtr viewGadget;
    std::shared_ptr<TCPicture> viewGadgetBorderLayer;
    std::shared_ptr<TCGroup> viewGadgetImageLayer;
    std::shared_ptr<TCGroup> viewGadgetTextLayer;
    float buttonRadius = 0;
    float viewGadgetRadius = 0;
    TGUIGadgetPtr cmdNext;
    TGUIGadgetPtr cmdPrv;
    TGUIGadgetPtr cmdOk;
    std::shared_ptr<TStreet> currentStreet;
    // The road line handed in; slots may be empty.
    std::vector<std::shared_ptr<TRoad>> currentBridge;
    int currentBridgeKind = 0;
    int countBridgeKinds = 0;

    // None when the hub lacks the window or button faces.
    static std::shared_ptr<TBridgeTool> Create(const TGUIPtr& gui, float radius, float viewRadius);
    int generate(const TGUIPtr& gui, float radius, float viewRadius);
    // The sample: twelve pieces of the selected kind along the diagonal.
    int _redrawPreview();
    int _drawText(const std::string& text);
    int Redraw();
    // A new line: the window opens when it can offer a choice, else stays hidden.
    int startTool(const std::vector<std::shared_ptr<TRoad>>& roads);
    // Closes the window when one of its bridge pieces was demolished.
    int roadRemoved(const std::vector<std::shared_ptr<TRoad>>& roads);
    int _bridgeAble() const;
    int endTool();
    // Writes the selected kind into the bridge pieces of the line.
    int _useBridge();
    int callNext();
    int callPrv();
    int callOk();
    static int _callNext(platform::Object* object);
    static int _callPrv(platform::Object* object);
    static int _callOk(platform::Object* object);
};

// Adds to the group frame f of a bridge strip, scaled by (sx, sy), placed
// so that the strip's tile point lies (x + ox, y + oy) from the group's
// place (scaled too) with the frame centred on it.
int addBridgePreviewPiece(const platform::ImagePtr& image, int frame, TCGroup& group, float x,
                          float y, float sx, float sy, float ox, float oy);

using TBridgeToolPtr = std::shared_ptr<TBridgeTool>;
