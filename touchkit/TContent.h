#pragma once

// Drawable content: TContent and its kinds (TCText, TCPicture, TCAnimation,
// TC2DObject, TCGroup, TCFunc).

#include <memory>
#include <string>
#include <vector>

#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/Object.h"
#include "platform/Pixmap.h"
#include "touchkit/TCFormation.h"
#include "touchkit/TObject2D.h"

class TCGroup;

// Anything the interface can draw at a point. Draw puts the formation into
// the drawing layer (and leaves it there), moves the drawing position so the
// content's handle lands on (x, y), then lets the subclass draw itself.
class TContent : public platform::Object {
public:
    TCFormationPtr formation;
    // Natural size in unscaled pixels.
    float Width = 0;
    float Height = 0;
    // The point, in unscaled content pixels from the drawing origin, placed on
    // the drawing position.
    float handle_x = 0;
    float handle_y = 0;

    virtual int Draw(float x, float y);
    int SetHandle(float x, float y);
    int SetIntHandle(int x, int y);
    int GetHandle(float& x, float& y) const;
    int GetIntHandle(int& x, int& y) const;
    // Scales to the box; keepAspect uses the smaller factor for both. A
    // content without width or height keeps its scale.
    int FitIn(float width, float height, int keepAspect);
    float getWidth() const { return Width; }
    float getHeight() const { return Height; }
    // A deep copy with its own formation; none when the subclass cannot copy.
    std::shared_ptr<TContent> Copy() const;
    int MidHandle();
    int MidIntHandle();
    std::shared_ptr<TCGroup> SumToGroup(const std::shared_ptr<TContent>& other);
    std::shared_ptr<TCGroup> SumContentsToGroup(const std::vector<std::shared_ptr<TContent>>& list);
    std::shared_ptr<TCGroup> ToGroup();

    // Draws at the corrected position.
    virtual int _Draw(float x, float y) = 0;
    // A new object of the subclass with its own fields copied.
    virtual std::shared_ptr<TContent> _Copy() const = 0;

    // White, opaque, natural size, upright.
    static TCFormationPtr DefaultFormation();

protected:
    // Whole-pixel drawing for useInt 1, or for -1 while the class switch is on.
    static void ApplyIntPosition(int useInt, int classSwitch, float& x, float& y);
};

using TContentPtr = std::shared_ptr<TContent>;

// A text in an image font (none: the drawing layer's built-in font). Its size
// is measured once, in Create.
class TCText : public TContent {
public:
    struct ClassState {
        int textUseIntPosition = 0;

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    std::string str;
    platform::ImageFontPtr imgfont;
    int useInt = -1;

    static std::shared_ptr<TCText> Create(const std::string& text, platform::ImageFontPtr font,
                                          int useInt = -1);
    static int setUseIntPosition(int on);
    static int getUseIntPosition() { return State().textUseIntPosition; }
    // Leaves the text's font set in the drawing layer.
    int _Draw(float x, float y) override;
    TContentPtr _Copy() const override;
};

inline TCText::ClassState& TCText::State()
{
    static ClassState state;
    return state;
}

// Frame 0 of an image (whose own handle still applies).
class TCPicture : public TContent {
public:
    struct ClassState {
        int pictureUseIntPosition = 0;

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    platform::ImagePtr img;
    int useInt = -1;

    // A blank one-frame image; none when it cannot be made.
    static std::shared_ptr<TCPicture> Create(int width, int height, int flags, int useInt = -1);
    // Uses the image itself (shared).
    static std::shared_ptr<TCPicture> Load(const platform::ImagePtr& image, int flags,
                                           int useInt = -1);
    static std::shared_ptr<TCPicture> Load(const std::string& path, int flags, int useInt = -1);
    static std::shared_ptr<TCPicture> Load(const platform::PixmapPtr& pixmap, int flags,
                                           int useInt = -1);
    // Shares one frame of the image (pixels and drawing-layer frame).
    static std::shared_ptr<TCPicture> FromImageFrame(const platform::ImagePtr& image, int frame,
                                                     int useInt = -1);
    static int setUseIntPosition(int on);
    static int getUseIntPosition() { return State().pictureUseIntPosition; }
    int _Draw(float x, float y) override;
    // A copy with pixels of its own.
    TContentPtr _Copy() const override;

private:
    static std::shared_ptr<TCPicture> FromImage(platform::ImagePtr image, int useInt);
};

inline TCPicture::ClassState& TCPicture::State()
{
    static ClassState state;
    return state;
}

// Frames of an image played by a time emitter: kind 0 once, 1 loop, 2
// ping-pong, 3 frozen. Animations advance only while they are drawn.
class TCAnimation : public TContent {
public:
    struct ClassState {
        int animationUseIntPosition = 0;

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    platform::ImagePtr img;
    int Frame = 0;
    int frames = 0;
    int kind = 0;
    TCTimeEmitterPtr timeemitter;
    int useInt = -1;

    static std::shared_ptr<TCAnimation> Create(int width, int height, int frames, int fps, int kind,
                                               int flags, int useInt = -1);
    // An animation strip of `frames` cells starting at cell 0.
    static std::shared_ptr<TCAnimation> Load(const std::string& path, int cellWidth, int cellHeight,
                                             int frames, int fps, int kind, int flags,
                                             int useInt = -1);
    int setFrame(int frame);
    int getFrame() const { return Frame; }
    int CountFrames() const { return frames; }
    int setFPS(float fps);
    float getFPS() const;
    static int setUseIntPosition(int on);
    static int getUseIntPosition() { return State().animationUseIntPosition; }
    int _Draw(float x, float y) override;
    TContentPtr _Copy() const override;

    // Advances the counter by the emitter's new ticks; the frame to draw, or -1.
    int _Step();

private:
    static std::shared_ptr<TCAnimation> FromImage(platform::ImagePtr image, int width, int height,
                                                  int frames, int fps, int kind, int useInt);
};

inline TCAnimation::ClassState& TCAnimation::State()
{
    static ClassState state;
    return state;
}

// A 2D shape drawn as filled triangles about the drawing position.
class TC2DObject : public TContent {
public:
    TObject2DPtr object2d;

    static std::shared_ptr<TC2DObject> Create();
    static std::shared_ptr<TC2DObject> Load(const TObject2DPtr& object);
    // None is ignored.
    int setObject2D(const TObject2DPtr& object);
    static int _DrawObj2D(const TObject2DPtr& object, float x, float y);
    int _Draw(float x, float y) override;
    TContentPtr _Copy() const override;
};

// Contents drawn in order at the same position. One content may sit in
// several groups, or twice in one.
class TCGroup : public TContent {
public:
    std::vector<TContentPtr> childs;

    static std::shared_ptr<TCGroup> Create();
    int addContent(const TContentPtr& content);
    int addContents(const std::vector<TContentPtr>& list);
    // Every occurrence.
    int removeContent(const TContentPtr& content);
    int Clear();
    int countContents() const { return static_cast<int>(childs.size()); }
    std::vector<TContentPtr>& getContents() { return childs; }
    // None outside 0 .. countContents - 1.
    TContentPtr getContent(int index) const;
    int _Draw(float x, float y) override;
    TContentPtr _Copy() const override;
};

// A content drawn by a callback, which finds its data through `container`.
class TCFunc : public TContent {
public:
    using Func = platform::ObjectPtr (*)(TCFunc* content, float x, float y);

    // What the callback returned at the last drawing.
    platform::ObjectPtr lastResult;
    Func useFunc = nullptr;

    static std::shared_ptr<TCFunc> Create();
    static std::shared_ptr<TCFunc> Load(Func func);
    int setFunc(Func func);
    // The container is not owned (an owner storing itself makes no cycle),
    // unless `owned` is set: then the content keeps it alive, as it must for a
    // small record that nothing else holds.
    int setContainer(const platform::ObjectPtr& container, bool owned = false);
    platform::ObjectPtr getContainer() const;
    bool containerOwned() const { return ownedContainer_ != nullptr; }
    // Nothing happens without a function.
    int _Draw(float x, float y) override;
    // The same function; no container, no last result.
    TContentPtr _Copy() const override;

private:
    std::weak_ptr<platform::Object> container_;
    platform::ObjectPtr ownedContainer_;
};
