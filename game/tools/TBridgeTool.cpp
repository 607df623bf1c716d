/*
 * Runs the window that chooses a new bridge's look. generate stacks an image layer and a text
 * layer over the preview window's face and border, and sets three buttons in an arc under it.
 * startTool takes a road line, reads its street from the first bridge piece, and shows the window
 * only when _bridgeAble says there is a choice. callNext and callPrv step currentBridgeKind round
 * the street's kinds, write it into every bridge piece through _useBridge and redraw. callOk, and
 * endTool through it, writes the kind once more, hides the window and forgets the line;
 * roadRemoved calls endTool when one of the line's bridge pieces is no longer valid.
 */
#include "game/tools/TBridgeTool.h"

#include <cmath>

#include "city/config/TConfig.h"
#include "city/roads/TRoad.h"
#include "city/roads/TStreet.h"
#include "game/tools/ToolButton.h"
#include "game/tools/ToolText.h"
#include "platform/Callback.h"
#include "platform/Conv.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The sample bridge: (frame, tile step along the diagonal), drawn in this
// order from the upper left to the lower right: the two ends, then for each
// step the deck and the piece drawn over the cars.
constexpr struct {
    int frame;
    int step;
} kSamplePieces[] = {{3, -3}, {14, -2}, {18, -2}, {12, -1}, {17, -1}, {13, 0},
                     {16, 0}, {12, 1},  {17, 1},  {14, 2},  {18, 2},  {2, 3}};

}  // namespace

// Returns 1 when a piece was added, 0 when the strip or its frame is missing. The x handle is half
// the strip width less px, so a larger px moves the piece right: with hw 32 and step 2, px is 64
// and the frame sits 64 scaled pixels right of the group's place.
int addBridgePreviewPiece(const platform::ImagePtr& image, int frame, TCGroup& group, float x,
                          float y, float sx, float sy, float ox, float oy)
{
    if (!image) return 0;
    std::shared_ptr<TCPicture> piece = TCPicture::FromImageFrame(image, frame, -1);
    if (!piece) return 0;
    const float px = x + ox;
    const float py = y + oy;
    // Handles are in the content's own pixels; the scale applies to them.
    piece->SetHandle(static_cast<float>(image->Width()) / 2 - px, -py);
    piece->formation->SetScale(sx, sy);
    group.addContent(piece);
    return 1;
}

// None when generate fails, so callers never hold a half-built window.
std::shared_ptr<TBridgeTool> TBridgeTool::Create(const TGUIPtr& gui, float radius, float viewRadius)
{
    auto tool = std::make_shared<TBridgeTool>();
    return tool->generate(gui, radius, viewRadius) ? tool : nullptr;
}

int TBridgeTool::generate(const TGUIPtr& hub, float radius, float viewRadius)
{
    // The fields are stored before the hub check, so they hold their values even when generate
    // returns 0.
    gui = hub;
    buttonRadius = radius;
    viewGadgetRadius = viewRadius;
    if (!gui) return 0;
    const float r = radius;
    const float vr = viewRadius;
    std::shared_ptr<TCPicture> preview;
    viewGadget =
        gui->addPreviewWindow(0, 0, nullptr, viewGadgetRadius, viewGadgetBorderLayer, preview);
    if (!viewGadget) return 0;
    viewGadgetImageLayer = TCGroup::Create();
    viewGadgetTextLayer = TCGroup::Create();
    // The window's group is rebuilt in the order face, border, sample, text, so the name draws
    // over the sample. This happens only when the window's content is a group; otherwise the two
    // new layers are never attached.
    if (auto group = std::dynamic_pointer_cast<TCGroup>(viewGadget->gadget->getCurrentContent())) {
        const TContentPtr face = group->getContent(0);
        group->Clear();
        group->addContents(
            {face, viewGadgetBorderLayer, viewGadgetImageLayer, viewGadgetTextLayer});
    }
    _mainGadget = viewGadget;
    // Moves the text 0.33 radius along y from the window's middle; _redrawPreview shifts the
    // sample 0.15 radius the other way, so the two do not overlap.
    viewGadgetTextLayer->SetHandle(0, -0.33f * vr);

    // The tool is handed to each button as the object its class callback receives.
    const platform::ObjectPtr self = shared_from_this();
    cmdNext = AddToolButton(*gui, 2 * r, vr + r, r, viewGadget, 0, gui->buttonRightImg,
                            "Nächste Brücke", &TBridgeTool::_callNext, self);
    cmdOk = AddToolButton(*gui, 0, vr + r, r, viewGadget, 0, gui->buttonOkImg, "Brücke anwenden",
                          &TBridgeTool::_callOk, self);
    cmdPrv = AddToolButton(*gui, -2 * r, vr + r, r, viewGadget, 0, gui->buttonLeftImg,
                           "Vorherige Brücke", &TBridgeTool::_callPrv, self);
    // Side by side under the window: the middle one straight below.
    const double around = vr + r;
    // Turns arc lengths into degrees on the circle of radius vr + r. With vr 100 and r 20, that
    // circle is about 754 long, 2r is 19.1 degrees, so a0 is 70.9 and the span, three button
    // widths, is 57.3.
    const double a0 = 90 - 360 * 2 * r / (kTwoPi * around);
    const double span = 360 * 6 * r / (kTwoPi * around);
    viewGadget->gadget->children->SortAsCircle(static_cast<float>(around), static_cast<float>(a0),
                                               static_cast<float>(span));
    if (viewGadgetBorderLayer) viewGadgetBorderLayer->img = gui->preview_bridgeBorderImg;
    return 1;
}

int TBridgeTool::_redrawPreview()
{
    // Cleared first, so a missing street or an out-of-range kind leaves the window blank.
    viewGadgetImageLayer->Clear();
    if (!currentStreet || currentBridgeKind < 0 ||
        currentBridgeKind >= static_cast<int>(currentStreet->bridgeImages.size()))
        return 0;
    const platform::ImagePtr& image =
        currentStreet->bridgeImages[static_cast<size_t>(currentBridgeKind)];
    const float hw = static_cast<float>(Config().tileWidth / 2);
    const float hh = static_cast<float>(Config().tileHeight / 2);
    // Seven tiles of the diagonal fill the window.
    const auto s = static_cast<float>(viewGadgetRadius /
                                      (4.9 * std::sqrt(static_cast<double>(hw) * hw + hh * hh)));
    const float oy = -0.15f * viewGadgetRadius;
    // Each piece goes step tiles along the diagonal, step*hw across and step*hh down.
    for (const auto& piece : kSamplePieces) {
        addBridgePreviewPiece(image, piece.frame, *viewGadgetImageLayer,
                              static_cast<float>(piece.step) * hw,
                              static_cast<float>(piece.step) * hh, s, s, 0, oy);
    }
    return 0;
}

int TBridgeTool::_drawText(const std::string& text)
{
    viewGadgetTextLayer->Clear();
    std::shared_ptr<TCText> line = ToolText(text, gui->DefaultFont, gui->textCol_default);
    // The handle at half width and half height centres the line on the text layer's place.
    line->SetHandle(line->getWidth() / 2, line->getHeight() / 2);
    viewGadgetTextLayer->addContent(line);
    return 0;
}

int TBridgeTool::Redraw()
{
    _redrawPreview();
    std::string name = "unnamed bridge";
    if (currentStreet && currentBridgeKind >= 0 &&
        currentBridgeKind < static_cast<int>(currentStreet->bridgeNames.size()))
        name = currentStreet->bridgeNames[static_cast<size_t>(currentBridgeKind)];
    // The counter is 1-based: kind 0 of 3 shows as "(1/3)".
    return _drawText(name + " (" + platform::IntToText(currentBridgeKind + 1) + "/" +
                     platform::IntToText(countBridgeKinds) + ")");
}

int TBridgeTool::startTool(const std::vector<std::shared_ptr<TRoad>>& roads)
{
    // Any earlier line is dropped without another write; its pieces already carry each kind
    // chosen, because every change was written at once.
    hideTool();
    currentBridge = roads;
    // Starting at kind 0 writes nothing; the pieces keep their own kind until a button is pressed.
    currentBridgeKind = 0;
    // The line's first slot may be empty (a tile the street could not take)
    // or an older road of a higher street that the map kept: the bridge's
    // own street is that of its pieces.
    currentStreet = nullptr;
    for (const auto& road : currentBridge) {
        if (road && road->bridge) {
            currentStreet = road->s;
            break;
        }
    }
    countBridgeKinds = currentStreet ? static_cast<int>(currentStreet->bridgeImages.size()) : 0;
    // When the window stays hidden, the line is still kept, so a later endTool or callOk writes
    // kind 0 into its bridge pieces.
    if (_bridgeAble()) {
        Redraw();
        showTool();
    }
    return 0;
}

int TBridgeTool::roadRemoved(const std::vector<std::shared_ptr<TRoad>>& /*roads*/)
{
    // The removed list is not read; only the tool's own line is checked, and the first invalid
    // bridge piece ends the tool.
    for (const auto& road : currentBridge) {
        if (road && road->bridge && road->IsValid() == 0) {
            endTool();
            return 0;
        }
    }
    return 0;
}

int TBridgeTool::_bridgeAble() const
{
    if (!currentStreet || currentStreet->bridgeAble == 0 || currentStreet->bridgeImages.size() < 2)
        return 0;
    for (const auto& road : currentBridge)
        if (road && road->bridge) return 1;
    return 0;
}

int TBridgeTool::endTool()
{
    return callOk();
}

int TBridgeTool::_useBridge()
{
    for (const auto& road : currentBridge)
        if (road && road->bridge) road->bridgeKind = currentBridgeKind;
    return 0;
}

int TBridgeTool::callNext()
{
    // Guards the modulo against zero kinds. For example, with 3 kinds, kind 2 steps to 0.
    if (countBridgeKinds <= 0) return 0;
    currentBridgeKind = (currentBridgeKind + 1) % countBridgeKinds;
    _useBridge();
    return Redraw();
}

int TBridgeTool::callPrv()
{
    if (countBridgeKinds <= 0) return 0;
    // Wraps the other way: kind 0 steps to countBridgeKinds - 1.
    currentBridgeKind = currentBridgeKind > 0 ? currentBridgeKind - 1 : countBridgeKinds - 1;
    _useBridge();
    return Redraw();
}

int TBridgeTool::callOk()
{
    // An empty line returns at once, so a second callOk, or an endTool after it, does nothing.
    if (currentBridge.empty()) return 0;
    _useBridge();
    hideTool();
    // Clearing the line also makes later roadRemoved calls find nothing to end.
    currentBridge.clear();
    currentStreet = nullptr;
    countBridgeKinds = 0;
    return 0;
}

int TBridgeTool::_callNext(platform::Object* object)
{
    // Runs callNext only when the object is a TBridgeTool.
    return platform::CallOn<TBridgeTool>(object, &TBridgeTool::callNext);
}

int TBridgeTool::_callPrv(platform::Object* object)
{
    return platform::CallOn<TBridgeTool>(object, &TBridgeTool::callPrv);
}

int TBridgeTool::_callOk(platform::Object* object)
{
    return platform::CallOn<TBridgeTool>(object, &TBridgeTool::callOk);
}
