/*
 * Draws content at a point through one path: Draw applies the formation to the drawing layer and
 * shifts the position so that the handle, scaled and turned by the formation, lands on the point.
 * It then calls the subclass's _Draw. Each factory gives its content DefaultFormation, and Copy
 * combines the subclass's _Copy with the base fields and a copied formation. Texts, pictures and
 * animations share class-wide switches for whole-pixel drawing. Groups draw each child through the
 * child's own Draw at the same point, and TCFunc hands drawing to a callback.
 */
#include "touchkit/TContent.h"

#include <algorithm>
#include <cmath>

#include "platform/Graphics.h"

TCFormationPtr TContent::DefaultFormation()
{
    return TCFormation::Create(255, 255, 255, 1, 1, 1, 0);
}

// useInt 1 always snaps, 0 never does, and -1 follows the class switch. Truncation is toward zero,
// so -2.7 becomes -2 and 2.7 becomes 2.
void TContent::ApplyIntPosition(int useInt, int classSwitch, float& x, float& y)
{
    if (useInt == 1 || (useInt == -1 && classSwitch != 0)) {
        x = std::trunc(x);
        y = std::trunc(y);
    }
}

// The handle is multiplied by the scale before turning, e.g. handle (8, 4) at scale 2 and rotation
// 0 moves the point back by (16, 8). Without a formation the raw handle is subtracted, and the
// drawing layer keeps whatever formation it had.
int TContent::Draw(float x, float y)
{
    float sx = 1;
    float sy = 1;
    if (formation) {
        formation->Use();
        formation->GetScale(sx, sy);
        formation->RecalcHandle(x, y, handle_x * sx, handle_y * sy);
    } else {
        x -= handle_x;
        y -= handle_y;
    }
    return _Draw(x, y);
}

int TContent::SetHandle(float x, float y)
{
    handle_x = x;
    handle_y = y;
    return 0;
}

int TContent::SetIntHandle(int x, int y)
{
    return SetHandle(static_cast<float>(x), static_cast<float>(y));
}

int TContent::GetHandle(float& x, float& y) const
{
    x = handle_x;
    y = handle_y;
    return 0;
}

// Truncates toward zero, e.g. 7.9 gives 7 and -0.5 gives 0.
int TContent::GetIntHandle(int& x, int& y) const
{
    x = static_cast<int>(handle_x);
    y = static_cast<int>(handle_y);
    return 0;
}

// Example: a content 100 by 50 fitted into 200 by 200 gives sx 2 and sy 4; with keepAspect both
// become 2, so it ends 200 by 100. Without a formation nothing changes.
int TContent::FitIn(float width, float height, int keepAspect)
{
    // Nothing to fit: a factor over 0 would be infinite.
    if (Width == 0 || Height == 0 || !formation) return 0;
    float sx = width / Width;
    float sy = height / Height;
    if (keepAspect != 0) sx = sy = std::min(sx, sy);
    formation->SetScale(sx, sy);
    return 0;
}

TContentPtr TContent::Copy() const
{
    TContentPtr copy = _Copy();
    if (!copy) return nullptr;
    // The fields of the content itself as they are, but a formation of its own.
    static_cast<TContent&>(*copy) = *this;
    // This must follow the assignment above, which copied the formation pointer and would
    // otherwise leave both contents sharing one formation.
    copy->formation = formation ? formation->Copy() : nullptr;
    return copy;
}

// Half the natural size, e.g. 15 by 10 gives (7.5, 5).
int TContent::MidHandle()
{
    return SetHandle(Width * 0.5f, Height * 0.5f);
}

// Truncated halves, e.g. 15 wide gives 7.
int TContent::MidIntHandle()
{
    return SetHandle(static_cast<float>(static_cast<int>(Width * 0.5f)),
                     static_cast<float>(static_cast<int>(Height * 0.5f)));
}

// The new group holds this content itself, not a copy, followed by other.
std::shared_ptr<TCGroup> TContent::SumToGroup(const TContentPtr& other)
{
    std::shared_ptr<TCGroup> group = ToGroup();
    group->addContent(other);
    return group;
}

std::shared_ptr<TCGroup> TContent::SumContentsToGroup(const std::vector<TContentPtr>& list)
{
    std::shared_ptr<TCGroup> group = ToGroup();
    group->addContents(list);
    return group;
}

// The group shares this content, so later changes to it show through the group; shared_from_this
// needs the content to be owned by a shared pointer, as the factories here make it.
std::shared_ptr<TCGroup> TContent::ToGroup()
{
    std::shared_ptr<TCGroup> group = TCGroup::Create();
    group->addContent(std::static_pointer_cast<TContent>(shared_from_this()));
    return group;
}

// The font is swapped in only to measure, and the previous font is restored, so Create leaves the
// drawing layer's font as it was. The size is not measured again if str changes later.
std::shared_ptr<TCText> TCText::Create(const std::string& text, platform::ImageFontPtr font,
                                       int useInt)
{
    auto t = std::make_shared<TCText>();
    t->str = text;
    t->imgfont = std::move(font);
    t->useInt = useInt;
    t->formation = DefaultFormation();
    const platform::ImageFontPtr saved = platform::GetImageFont();
    platform::SetImageFont(t->imgfont);
    t->Width = static_cast<float>(platform::TextWidth(t->str));
    t->Height = static_cast<float>(platform::TextHeight(t->str));
    platform::SetImageFont(saved);
    return t;
}

// Class-wide: it affects every text whose useInt is -1.
int TCText::setUseIntPosition(int on)
{
    State().textUseIntPosition = on;
    return 0;
}

int TCText::_Draw(float x, float y)
{
    ApplyIntPosition(useInt, State().textUseIntPosition, x, y);
    platform::SetImageFont(imgfont);
    platform::DrawText(str, x, y);
    return 0;
}

// Only the text and font; the size and handle come from Copy's base assignment, and useInt stays
// at its default.
TContentPtr TCText::_Copy() const
{
    auto t = std::make_shared<TCText>();
    t->str = str;
    t->imgfont = imgfont;
    return t;
}

// The size is read from the image once; a null image gives no picture, which is how every Load and
// Create reports failure.
std::shared_ptr<TCPicture> TCPicture::FromImage(platform::ImagePtr image, int useInt)
{
    if (!image) return nullptr;
    auto p = std::make_shared<TCPicture>();
    p->Width = static_cast<float>(image->Width());
    p->Height = static_cast<float>(image->Height());
    p->img = std::move(image);
    p->useInt = useInt;
    p->formation = DefaultFormation();
    return p;
}

// Non-positive sizes are refused before any image is requested.
std::shared_ptr<TCPicture> TCPicture::Create(int width, int height, int flags, int useInt)
{
    if (width <= 0 || height <= 0) return nullptr;
    return FromImage(platform::Image::Create(width, height, 1, flags), useInt);
}

// The flags are not used because the image already exists.
std::shared_ptr<TCPicture> TCPicture::Load(const platform::ImagePtr& image, int, int useInt)
{
    return FromImage(image, useInt);
}

std::shared_ptr<TCPicture> TCPicture::Load(const std::string& path, int flags, int useInt)
{
    return FromImage(platform::Image::Load(path, flags), useInt);
}

std::shared_ptr<TCPicture> TCPicture::Load(const platform::PixmapPtr& pixmap, int flags, int useInt)
{
    return FromImage(platform::Image::FromPixmap(pixmap, flags), useInt);
}

std::shared_ptr<TCPicture> TCPicture::FromImageFrame(const platform::ImagePtr& image, int frame,
                                                     int useInt)
{
    return FromImage(platform::Image::FromFrame(image, frame), useInt);
}

int TCPicture::setUseIntPosition(int on)
{
    State().pictureUseIntPosition = on;
    return 0;
}

int TCPicture::_Draw(float x, float y)
{
    if (!img) return 0;
    ApplyIntPosition(useInt, State().pictureUseIntPosition, x, y);
    platform::DrawImage(*img, x, y, 0);
    return 0;
}

// The copy gets useInt -1, so it follows the class switch whatever the source used.
TContentPtr TCPicture::_Copy() const
{
    if (!img) return nullptr;
    return FromImage(platform::Image::CopyOfFrame(img, 0, -1), -1);
}

// Width and Height are the cell size passed in, not read from the image.
std::shared_ptr<TCAnimation> TCAnimation::FromImage(platform::ImagePtr image, int width, int height,
                                                    int frames, int fps, int kind, int useInt)
{
    if (!image) return nullptr;
    auto a = std::make_shared<TCAnimation>();
    a->img = std::move(image);
    a->Width = static_cast<float>(width);
    a->Height = static_cast<float>(height);
    a->frames = frames;
    a->kind = kind;
    a->useInt = useInt;
    a->timeemitter = TCTimeEmitter::Create(static_cast<float>(fps));
    a->formation = DefaultFormation();
    return a;
}

std::shared_ptr<TCAnimation> TCAnimation::Create(int width, int height, int frames, int fps,
                                                 int kind, int flags, int useInt)
{
    if (width <= 0 || height <= 0 || frames <= 0) return nullptr;
    return FromImage(platform::Image::Create(width, height, frames, flags), width, height, frames,
                     fps, kind, useInt);
}

// Cell sizes are not checked here; only a non-positive frame count is refused.
std::shared_ptr<TCAnimation> TCAnimation::Load(const std::string& path, int cellWidth,
                                               int cellHeight, int frames, int fps, int kind,
                                               int flags, int useInt)
{
    if (frames <= 0) return nullptr;
    return FromImage(platform::Image::LoadAnim(path, cellWidth, cellHeight, 0, frames, flags),
                     cellWidth, cellHeight, frames, fps, kind, useInt);
}

int TCAnimation::setFrame(int frame)
{
    Frame = frame;
    return 0;
}

// Changes the rate of the existing emitter; without an emitter nothing happens.
int TCAnimation::setFPS(float fps)
{
    if (timeemitter) timeemitter->FPS = fps;
    return 0;
}

float TCAnimation::getFPS() const
{
    return timeemitter ? timeemitter->FPS : 0.0f;
}

int TCAnimation::setUseIntPosition(int on)
{
    State().animationUseIntPosition = on;
    return 0;
}

// An unknown kind returns frame 0 before the emitter is read; kind 3 reads the ticks and discards
// them. Once: with 4 frames, Frame stops at 4 and frame 3 is shown from then on. Loop: Frame 3
// plus 2 ticks gives 1.
int TCAnimation::_Step()
{
    const int n = frames;
    if (kind < 0 || kind > 3) return 0;
    const int t = timeemitter ? timeemitter->Get() : 0;
    if (n <= 0) return -1;
    switch (kind) {
        case 0:
            Frame = std::min(Frame + t, n);
            return std::min(Frame, n - 1);
        case 1:
            Frame = (Frame + t) % n;
            return Frame;
        // Ping-pong uses a cycle of 2n - 1 steps; with 4 frames, Frame runs 0 to 6 and shows 0, 1,
        // 2, 3, 2, 1, 0.
        case 2: {
            Frame = (Frame + t) % (2 * n - 1);
            // Past the last frame the animation runs back down towards frame 0.
            return Frame < n ? Frame : std::max(2 * n - 2 - Frame, 0);
        }
        default:
            return Frame;
    }
}

int TCAnimation::_Draw(float x, float y)
{
    // _Step runs before the checks, so the counter advances even when nothing is drawn; frames
    // outside the image's own frame count are skipped.
    const int frame = _Step();
    if (!img || frame < 0 || frame >= img->Frames()) return 0;
    ApplyIntPosition(useInt, State().animationUseIntPosition, x, y);
    platform::DrawImage(*img, x, y, frame);
    return 0;
}

// Frame is not copied, so the copy starts at frame 0 while its emitter counts from the source's
// start time.
TContentPtr TCAnimation::_Copy() const
{
    if (!img) return nullptr;
    auto a = std::make_shared<TCAnimation>();
    // The frames are shared with the source.
    a->img = img;
    a->frames = frames;
    a->kind = kind;
    a->timeemitter = timeemitter ? timeemitter->Copy() : nullptr;
    return a;
}

std::shared_ptr<TC2DObject> TC2DObject::Create()
{
    auto c = std::make_shared<TC2DObject>();
    c->object2d = TObject2D::Create();
    c->formation = DefaultFormation();
    return c;
}

// setObject2D ignores null, so loading null keeps the empty object from Create.
std::shared_ptr<TC2DObject> TC2DObject::Load(const TObject2DPtr& object)
{
    auto c = Create();
    c->setObject2D(object);
    return c;
}

int TC2DObject::setObject2D(const TObject2DPtr& object)
{
    if (object) object2d = object;
    return 0;
}

// Triangles are drawn with the origin moved to the drawing position, and the previous origin is
// restored afterwards so later drawing is not shifted; entries with fewer than six values are
// skipped.
int TC2DObject::_DrawObj2D(const TObject2DPtr& object, float x, float y)
{
    if (!object) return 0;
    float ox = 0;
    float oy = 0;
    platform::GetOrigin(ox, oy);
    platform::SetOrigin(x, y);
    for (const TObject2D::XYTriangleF& t : object->getXYTrianglesF(1)) {
        if (t.size() >= 6) platform::DrawPoly(t);
    }
    platform::SetOrigin(ox, oy);
    return 0;
}

int TC2DObject::_Draw(float x, float y)
{
    return _DrawObj2D(object2d, x, y);
}

// The copy always has an object: a copy of the source's, or a new empty one.
TContentPtr TC2DObject::_Copy() const
{
    auto c = std::make_shared<TC2DObject>();
    c->object2d = object2d ? object2d->Copy() : TObject2D::Create();
    return c;
}

std::shared_ptr<TCGroup> TCGroup::Create()
{
    auto g = std::make_shared<TCGroup>();
    g->formation = DefaultFormation();
    return g;
}

// Null and repeated entries are allowed; _Draw skips nulls.
int TCGroup::addContent(const TContentPtr& content)
{
    childs.push_back(content);
    return 0;
}

int TCGroup::addContents(const std::vector<TContentPtr>& list)
{
    childs.insert(childs.end(), list.begin(), list.end());
    return 0;
}

int TCGroup::removeContent(const TContentPtr& content)
{
    std::erase(childs, content);
    return 0;
}

int TCGroup::Clear()
{
    childs.clear();
    return 0;
}

// The index is checked against the live count; getContents gives the vector itself for direct
// changes.
TContentPtr TCGroup::getContent(int index) const
{
    if (index < 0 || index >= countContents()) return nullptr;
    return childs[static_cast<size_t>(index)];
}

int TCGroup::_Draw(float x, float y)
{
    // A child's callback may change the group while it is drawn.
    const std::vector<TContentPtr> snapshot = childs;
    // The snapshot also keeps removed children alive until the loop ends; each child applies its
    // own formation and handle in Draw, after this group's formation.
    for (const TContentPtr& c : snapshot) {
        if (c) c->Draw(x, y);
    }
    return 0;
}

// Children are copied in order; a child that cannot be copied leaves a null in its place, so the
// counts match.
TContentPtr TCGroup::_Copy() const
{
    auto g = std::make_shared<TCGroup>();
    for (const TContentPtr& c : childs) g->childs.push_back(c ? c->Copy() : nullptr);
    return g;
}

std::shared_ptr<TCFunc> TCFunc::Create()
{
    auto f = std::make_shared<TCFunc>();
    f->formation = DefaultFormation();
    return f;
}

std::shared_ptr<TCFunc> TCFunc::Load(Func func)
{
    auto f = Create();
    f->setFunc(func);
    return f;
}

int TCFunc::setFunc(Func func)
{
    useFunc = func;
    return 0;
}

// container_ always holds a weak reference; owned also stores a strong one, and a later call with
// owned false clears it.
int TCFunc::setContainer(const platform::ObjectPtr& container, bool owned)
{
    container_ = container;
    ownedContainer_ = owned ? container : nullptr;
    return 0;
}

// Null once the container has been released.
platform::ObjectPtr TCFunc::getContainer() const
{
    return container_.lock();
}

// The callback gets this content, through which it reaches getContainer, and the position already
// corrected for the handle.
int TCFunc::_Draw(float x, float y)
{
    if (useFunc) lastResult = useFunc(this, x, y);
    return 0;
}

TContentPtr TCFunc::_Copy() const
{
    auto f = std::make_shared<TCFunc>();
    f->useFunc = useFunc;
    return f;
}
