#pragma once

#include <memory>

#include "platform/Object.h"

// One contact: a touch-screen contact, a tablet tap, a mouse button acting as
// a touch, or a virtual point. Its position is smoothed: every frame the
// current position moves half-way to where the input says the point is.
class TTouchPoint : public platform::Object {
public:
    // Synthetic flag values of mouse points and taps.
    static constexpr int FlagsMouseNew = 0x162;
    static constexpr int FlagsMouseMove = 0x160;
    static constexpr int FlagsMouseUp = 0x164;
    static constexpr int FlagsTap = 0x320;

    // System id for touch contacts (>= 0), 0 for taps, -10 x button for mouse
    // points, -100, -101, ... for virtual points.
    int id = 0;
    // New-counter: 2 at creation, one less (not below 0) per frame update.
    int _n = 2;
    // Target position: where the input says the point is.
    float _x = 0;
    float _y = 0;
    // Current, smoothed position in client-area pixels.
    float x = 0;
    float y = 0;
    float lastx = 0;
    float lasty = 0;
    float FirstX = 0;
    float FirstY = 0;
    // Milliseconds of the last input.
    int Time = 0;
    // 0 once the contact has ended.
    int Active = 0;
    // Free for the consumer; not owned. A point with content set is not
    // handed to the touch objects.
    std::weak_ptr<platform::Object> content;
    int Source = 0;
    int Flags = 0;
    int Mask = 0;
    int ExtraInfo = 0;
    float Width = 0;
    float Height = 0;
    int smoothing = 1;
    // Whether a frame step has already handed the point out; a point is
    // dropped only after it was returned at least once.
    bool _returned = false;

    // The per-frame step: previous position, smoothing, new-counter.
    int _Update();

    int getID() const { return id; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetLastX() const { return lastx; }
    float GeLastY() const { return lasty; }
    float GetFirstX() const { return FirstX; }
    float GetFirstY() const { return FirstY; }
    int getTime() const { return Time; }
    int getActive() const { return Active; }
    int getSource() const { return Source; }
    int GetFlags() const { return Flags; }
    int GetMask() const { return Mask; }
    int GetExtraInfo() const { return ExtraInfo; }
    float getWidth() const { return Width; }
    float getHeight() const { return Height; }
    // Non-zero in the first frame of the point.
    int FlagNew() const { return _n; }
    float GetXSpeed() const { return x - lastx; }
    float GetYSpeed() const { return y - lasty; }
    int FlagMove() const { return GetXSpeed() != 0 || GetYSpeed() != 0 ? 1 : 0; }
    int FlagInRange() const { return (Flags & 0x08) != 0 ? 1 : 0; }
    int FlagPrimary() const { return (Flags & 0x10) != 0 ? 1 : 0; }
    int FlagNotCoalesce() const { return (Flags & 0x20) != 0 ? 1 : 0; }
    int FlagPalm() const { return (Flags & 0x80) != 0 ? 1 : 0; }
    int FlagMouse() const { return id < 0 ? 1 : 0; }
    // True for taps, mouse points and contacts marked not-coalesced.
    int FlagHit() const { return (Flags & 0x320) != 0 ? 1 : 0; }
    int MaskContactArea() const { return (Mask & 0x04) != 0 ? 1 : 0; }
    int MaskExtraInfo() const { return (Mask & 0x02) != 0 ? 1 : 0; }
    int MaskTimeFromSystem() const { return (Mask & 0x01) != 0 ? 1 : 0; }
    int setContent(const platform::ObjectPtr& o)
    {
        content = o;
        return 0;
    }
    platform::ObjectPtr getContent() const { return content.lock(); }
    // A snapshot that is in no list.
    std::shared_ptr<TTouchPoint> _Copy() const;
};

using TTouchPointPtr = std::shared_ptr<TTouchPoint>;
