// TGUI: the widget factories.
#include <cmath>

#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "touchkit/TObject2D.h"
#include "touchkit/TTouchObject.h"

using namespace platform;

namespace {

// Multiplying degrees by this factor gives radians for std::cos and std::sin.
constexpr double kDegree = M_PI / 180.0;

// The touch object sits where its gadget is from the start, so the widget
// can be pointed at before the tree's first update.
void PlaceTouchObjects(const TTGUIGadgetPtr& node)
{
    for (const TTouchObjectPtr& t : node->touchobject) {
        // Each touch object is placed at the node's position read with flag 1.
        if (t) t->SetPosition(node->GetX(1), node->GetY(1));
    }
}

TGUI::GadgetPtr Wrap(const TTGUIGadgetPtr& node, const std::vector<float>& iconPosition = {})
{
    PlaceTouchObjects(node);
    // The wrapper gets an empty name. iconPosition is empty unless a ring segment passes its icon
    // offset.
    return TGUIGadget::Create(node, "", iconPosition);
}

}  // namespace

TTGUIGadgetPtr TGUI::parentNode(const GadgetPtr& parent) const
{
    // A null parent, or a wrapper without a node, hangs the widget under the root's node. When
    // there is no root either, the result is none.
    if (parent && parent->gadget) return parent->gadget;
    return root ? root->root : nullptr;
}

void TGUI::truncatePosition(float& x, float& y) const
{
    // With useInt set to 0, positions keep their fractions.
    if (useInt != 0) {
        x = std::trunc(x);
        y = std::trunc(y);
    }
}

void TGUI::setTwoStateFace(const TTGUIGadgetPtr& node, const TContentPtr& face) const
{
    // The face passed in is tinted in place, and the copy is taken from it before being given the
    // other tint. Both tints are read by index, so callers must first check that activeColor holds
    // at least two entries.
    face->formation->rgba = activeColor[0];
    TContentPtr pressed = face->Copy();
    pressed->formation->rgba = activeColor[1];
    node->setContent(face, 1, 0);
    node->setContent(pressed, 0, 1);
}

TTouchObjectPtr TGUI::setTouchObject(const TTGUIGadgetPtr& node, int move, int scaleFlag,
                                     int rotate) const
{
    TTouchObjectPtr t = TTouchObject::Create(move, scaleFlag, rotate, 1);
    // The same touch object is set with both flags, so one shape answers in both states.
    node->SetTouchObject(t, 1, 1);
    return t;
}

TTGUIGadgetPtr TGUI::pictureButton(float x, float y, const GadgetPtr& parent, const ImagePtr& image,
                                   float width, float height, int move, int scaleFlag, int rotate)
{
    TTGUIGadgetPtr node = TTGUIGadget::Create(x, y, parentNode(parent), nullptr, nullptr);
    auto face = TCPicture::Load(image, -1, -1);
    // MidHandle centres the picture on the node's position; FitIn then scales it into the box.
    face->MidHandle();
    face->FitIn(width, height, 0);
    setTwoStateFace(node, face);
    setTouchObject(node, move, scaleFlag, rotate);
    return node;
}

TGUI::GadgetPtr TGUI::AddRoundButton(float x, float y, float radius, const GadgetPtr& parent,
                                     int move, int scaleFlag, int rotate, const ImagePtr& image)
{
    // With no image given, buttonImg is used. A radius of 20 gives a 40 x 40 box and a touch
    // circle of radius 20.
    const ImagePtr face = image ? image : buttonImg;
    if (!face || activeColor.size() < 2) return nullptr;
    truncatePosition(x, y);
    TTGUIGadgetPtr node =
        pictureButton(x, y, parent, face, 2 * radius, 2 * radius, move, scaleFlag, rotate);
    // The touch circle is added to the state-0 touch object, which setTouchObject made the object
    // for both states.
    node->getState0TouchObject()->addCircle(radius);
    return Wrap(node);
}

TGUI::GadgetPtr TGUI::AddRectButton(float x, float y, float height, const GadgetPtr& parent,
                                    const ImagePtr& image, int move, int scaleFlag, int rotate,
                                    float& width, float& outHeight)
{
    if (!image || image->Height() < 1 || activeColor.size() < 2) return nullptr;
    // The scale k keeps the image's aspect ratio. Example: a 200 x 50 image at height 30 gives k =
    // 0.6, width 120 and outHeight 30.
    const float k = height / static_cast<float>(image->Height());
    width = k * static_cast<float>(image->Width());
    outHeight = k * static_cast<float>(image->Height());
    TTGUIGadgetPtr node =
        pictureButton(x, y, parent, image, width, outHeight, move, scaleFlag, rotate);
    node->getState0TouchObject()->addRect(width, outHeight, 0);
    return Wrap(node);
}

TGUI::GadgetPtr TGUI::AddBarButton(float x, float y, float radius, const GadgetPtr& parent,
                                   int move, int scaleFlag, int rotate, const ImagePtr& image,
                                   float& width, float& height)
{
    const ImagePtr face = image ? image : button_BarImg;
    if (!face || face->Height() < 1 || activeColor.size() < 2) return nullptr;
    // Here the height becomes 2 x radius. Example: a 120 x 40 bar image at radius 10 gives k =
    // 0.5, width 60 and height 20; the rounded corners use the same radius.
    const float k = radius / (static_cast<float>(face->Height()) * 0.5f);
    width = k * static_cast<float>(face->Width());
    height = k * static_cast<float>(face->Height());
    truncatePosition(x, y);
    TTGUIGadgetPtr node = pictureButton(x, y, parent, face, width, height, move, scaleFlag, rotate);
    node->getState0TouchObject()->addRoundRect(width, height, radius, radius);
    return Wrap(node);
}

TGUI::GadgetPtr TGUI::AddMoveButton(float x, float y, const GadgetPtr& parent,
                                    const ImagePtr& image, float scale)
{
    const ImagePtr face = image ? image : circleImg;
    if (!face) return nullptr;
    // The radius is half the face's width times scale: a 64-pixel face at scale 0.5 gives 16. The
    // button is created with move set to 1 and the others 0.
    const float radius = static_cast<float>(face->Width()) * 0.5f * scale;
    GadgetPtr button = AddRoundButton(x, y, radius, parent, 1, 0, 0, face);
    if (button) button->setIcon(moveImg, "");
    return button;
}

TGUI::GadgetPtr TGUI::AddRingSegment(float x, float y, float angle, const GadgetPtr& parent,
                                     int move, int scaleFlag, int rotate,
                                     const ImagePtr& sectorImage, const ImagePtr& discImage,
                                     float& outerRadius, float scale)
{
    const ImagePtr sector = sectorImage ? sectorImage : arcImg;
    const ImagePtr disc = discImage ? discImage : circleImg;
    if (!parent || !parent->gadget || !sector || !disc || activeColor.size() < 2) return nullptr;
    truncatePosition(x, y);
    // Unlike the other factories, a segment always hangs under the given parent's node. There is
    // no fallback to the root.
    TTGUIGadgetPtr node = TTGUIGadget::Create(x, y, parent->gadget, nullptr, nullptr);

    auto face = TCPicture::Load(sector, -1, -1);
    face->MidHandle();
    face->formation->SetRotation(angle);
    face->formation->SetScale(scale, scale);
    setTwoStateFace(node, face);

    // Example: a 200-wide sector and a 100-wide disc at scale 1 give outer 100 and inner 50.
    const float outer = static_cast<float>(sector->Width()) * 0.5f * scale;
    const float inner = static_cast<float>(disc->Width()) * 0.5f * scale;
    TTouchObjectPtr t = setTouchObject(node, move, scaleFlag, rotate);
    // The shape's maker takes its two radii in either order.
    t->Object2D->addRing(inner, outer, angle - 120, angle, 1);
    // outerRadius is set only when a segment is actually made.
    outerRadius = outer;

    // The icon sits at the ring's mid radius (75 in the example above), in the middle of the
    // segment's arc, angle - 60. For angle 0 that gives an offset of about (37.5, -64.95).
    const double m = (sector->Width() * 0.25 + disc->Width() * 0.25) * scale;
    const double middle = (angle - 60) * kDegree;
    return Wrap(
        node, {static_cast<float>(std::cos(middle) * m), static_cast<float>(std::sin(middle) * m)});
}

std::vector<TGUI::GadgetPtr> TGUI::addRing(float x, float y, float angle, const GadgetPtr& parent,
                                           int move, int scaleFlag, int rotate,
                                           const ImagePtr& sectorImage, const ImagePtr& discImage,
                                           float& outerRadius, float scale)
{
    std::vector<GadgetPtr> segments;
    for (int i = 0; i < 3; ++i) {
        // Each call overwrites outerRadius, but with the same images and scale every value is the
        // same.
        GadgetPtr s = AddRingSegment(x, y, angle + static_cast<float>(i) * 120, parent, move,
                                     scaleFlag, rotate, sectorImage, discImage, outerRadius, scale);
        // Every segment uses the same images: the first fails or none does.
        if (!s) return {};
        segments.push_back(std::move(s));
    }
    return segments;
}

std::vector<TGUI::GadgetPtr> TGUI::addRingControl(float x, float y, float angle,
                                                  const GadgetPtr& parent,
                                                  const ImagePtr& sectorImage,
                                                  const ImagePtr& discImage, float& outerRadius,
                                                  float scale)
{
    const ImagePtr sector = sectorImage ? sectorImage : arcImg;
    const ImagePtr disc = discImage ? discImage : circleImg;
    if (!sector || !disc) return {};
    GadgetPtr mover = AddMoveButton(x, y, parent, disc, scale);
    if (!mover) return {};
    std::vector<GadgetPtr> ring =
        addRing(0, 0, angle, mover, 0, 0, 0, sector, disc, outerRadius, scale);
    if (ring.empty()) {
        // If the ring cannot be built, the move button just made is removed so that no stray
        // button is left behind.
        mover->remove();
        return {};
    }
    ring.insert(ring.begin(), mover);
    return ring;
}

TGUI::GadgetPtr TGUI::addFullRingControl(std::vector<GadgetPtr>& segments, float x, float y,
                                         float angle, const GadgetPtr& parent,
                                         const ImagePtr& sectorImage, const ImagePtr& discImage,
                                         float& outerRadius, float scale)
{
    std::vector<GadgetPtr> control =
        addRingControl(x, y, angle, parent, sectorImage, discImage, outerRadius, scale);
    if (control.empty()) return nullptr;
    // Entry 0 is the move button, so only the three segments are passed out.
    segments.assign(control.begin() + 1, control.end());
    for (const GadgetPtr& s : segments) {
        // Each segment takes RingEventAction as its event function and starts with its children
        // hidden.
        s->gadget->EventFunc = &TGUIGadget::RingEventAction;
        s->gadget->hideChildren();
    }
    return control[0];
}

TGUI::GadgetPtr TGUI::windowButton(float x, float y, const GadgetPtr& parent, float& radius,
                                   const ImagePtr& face, std::shared_ptr<TCGroup>& group)
{
    if (!face) return nullptr;
    // A radius of -1 is replaced in the caller's variable by half the face's width, so the caller
    // learns the radius actually used.
    if (radius == -1) radius = static_cast<float>(face->Width()) * 0.5f;
    GadgetPtr button = AddRoundButton(x, y, radius, parent, 1, 0, 0, face);
    if (!button) return nullptr;
    group = TCGroup::Create();
    // The group takes the tinted state-0 face as its first content. The group then becomes the
    // content for both states, so later additions show in either state.
    group->addContent(button->gadget->getState0Content());
    button->gadget->setContent(group, 1, 1);
    return button;
}

TGUI::GadgetPtr TGUI::addPreviewWindow(float x, float y, const GadgetPtr& parent, float& radius,
                                       std::shared_ptr<TCPicture>& border,
                                       std::shared_ptr<TCPicture>& preview)
{
    if (!previewImg || previewImg->Width() < 1 || !preview_greenBorderImg) return nullptr;
    std::shared_ptr<TCGroup> group;
    GadgetPtr button = windowButton(x, y, parent, radius, previewImg, group);
    if (!button) return nullptr;
    border = TCPicture::Load(preview_greenBorderImg, -1, -1);
    border->MidHandle();
    // The border is scaled by the same ratio as the face: radius 40 on a 100-wide preview image
    // gives k = 0.8.
    const float k = 2 * radius / static_cast<float>(previewImg->Width());
    border->formation->SetScale(k, k);
    preview = TCPicture::Create(1, 1, -1, -1);
    // The preview starts as a 1 x 1 picture with alpha 0, so nothing shows until the owner fills
    // it.
    if (preview) preview->formation->SetAlpha(0);
    group->addContent(border);
    group->addContent(preview);
    return button;
}

TGUI::GadgetPtr TGUI::addInfoWindow(float x, float y, const GadgetPtr& parent, float& radius,
                                    std::shared_ptr<TCGroup>& content)
{
    return windowButton(x, y, parent, radius, infoImg, content);
}

TGUI::GadgetPtr TGUI::GenerateMiniMapGadget(float x, float y, std::vector<float>& outline,
                                            float borderWidth, GadgetPtr& moveButton,
                                            GadgetPtr& scaleButton, GadgetPtr& zoomInButton,
                                            GadgetPtr& zoomOutButton, float size,
                                            float buttonRadius)
{
    // The outline's right corner sizes it, and the button offsets need a left
    // and a top corner apart; the buttons need their face.
    if (outline.size() < 8 || outline[4] == 0 || !buttonImg || activeColor.size() < 2)
        return nullptr;
    std::vector<float>& o = outline;
    // Passing -1 keeps the outline's own size. Otherwise every coordinate is scaled so the right
    // corner's x becomes size: o[4] = 100 and size 200 give factor 2.
    if (size == -1) size = o[4];
    const float factor = size / o[4];
    for (size_t i = 0; i < 8; ++i) o[i] *= factor;
    truncatePosition(x, y);
    // Even indices are x and get x added; odd indices are y and get y added.
    for (size_t i = 0; i < 8; ++i) o[i] += i % 2 == 0 ? x : y;
    // Equal left and top x values would make the division that sets oy below divide by zero.
    if (o[0] == o[2]) return nullptr;

    // Example: borderWidth 5 gives dx ≈ 9.24 and dy ≈ 3.83. The left and right corners move
    // outward by dx, the top and bottom by dy.
    const float dx = static_cast<float>(2 * std::cos(22.5 * kDegree) * borderWidth);
    const float dy = static_cast<float>(2 * std::sin(22.5 * kDegree) * borderWidth);
    std::vector<float> outer(o.begin(), o.begin() + 8);
    outer[0] -= dx;
    outer[3] -= dy;
    outer[4] += dx;
    outer[7] += dy;

    TTouchObjectPtr t = TTouchObject::Create(0, 0, 0, 1);
    t->AddPolygon(outer);
    TObject2DPtr frameShape = TObject2D::Create();
    for (size_t i = 0; i < 4; ++i) {
        const size_t j = (i + 1) % 4;
        // Each quad joins one edge of the widened outline to the same edge of the inner outline.
        // The four quads together draw the frame's border.
        frameShape->AddPolygonF({outer[2 * i], outer[2 * i + 1], outer[2 * j], outer[2 * j + 1],
                                 o[2 * j], o[2 * j + 1], o[2 * i], o[2 * i + 1]});
    }
    // The frame's touch object covers the whole widened diamond, not only the border strip.
    TTGUIGadgetPtr frameNode = TTGUIGadget::Create(0, 0, root->root, t, nullptr);
    setTwoStateFace(frameNode, TC2DObject::Load(frameShape));
    GadgetPtr frame = Wrap(frameNode);

    const float r = buttonRadius;
    const float ox = 1.5f * r;
    const float oy = ox * (o[3] - o[1]) / (o[0] - o[2]);
    zoomInButton = AddRoundButton(o[2] * 0.5f - ox, o[1] * 0.5f - oy, r, frame, 0, 0, 0, nullptr);
    scaleButton =
        AddRoundButton((o[2] + o[4]) * 0.5f + ox, o[5] * 0.5f - oy, r, frame, 1, 0, 0, nullptr);
    moveButton =
        AddRoundButton(o[6] * 0.5f - ox, (o[1] + o[7]) * 0.5f + oy, r, nullptr, 1, 0, 0, nullptr);
    zoomOutButton = AddRoundButton((o[4] + o[6]) * 0.5f + ox, (o[5] + o[7]) * 0.5f + oy, r, frame,
                                   0, 0, 0, nullptr);

    // Dragging the move button drags the frame and the other three buttons.
    frameNode->SetPosition(-moveButton->gadget->GetX(0), -moveButton->gadget->GetY(0), 0);
    frameNode->setParent(moveButton->gadget);

    moveButton->setIcon(moveImg, "");
    scaleButton->setIcon(scaleImg, "");
    zoomInButton->setIcon(zoomInImg, "");
    zoomOutButton->setIcon(zoomOutImg, "");
    // Of the four buttons, only the scale button has this turned off.
    scaleButton->SetAutoCorrectPositionEnable(0);
    return frame;
}
