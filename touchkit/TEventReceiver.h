#pragma once

// The input snapshot (TEventReceiver) and its key actions
// (TEventActionHandler).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Object.h"
#include "touchkit/TTouchPoint.h"

// One key action: a (function, object) pair called when its key is hit.
class TEventActionHandler : public platform::Object {
public:
    using Func = int (*)(platform::Object* object);

    Func func = nullptr;
    platform::ObjectPtr game;

    static std::shared_ptr<TEventActionHandler> Create(Func func, platform::ObjectPtr object);
    int generate(Func f, platform::ObjectPtr object);
    // Calls func with game; an unset function is a runtime error.
    int Call();
};

// The per-frame picture of the user's input: pointer, wheel, buttons, keys,
// the typed character, the close request and the touch points. A hook in the
// event chain only notes which kinds of input changed; Update re-reads just
// those, and re-reads keys and buttons in two consecutive updates so that a
// hit shows for exactly one frame.
class TEventReceiver : public platform::Object {
public:
    static constexpr int HookPriority = 0;

    std::vector<TTouchPointPtr> _tp;
    int _mx = 0;
    int _my = 0;
    int _mz = 0;
    std::vector<uint8_t> _md;
    std::vector<uint8_t> _mh;
    std::vector<uint8_t> _kd;
    std::vector<uint8_t> _kh;
    uint8_t _appTermin = 0;
    int _amx = 0;
    int _amy = 0;
    int _amz = 0;
    std::vector<uint8_t> _amd;
    std::vector<uint8_t> _amh;
    std::vector<uint8_t> _akd;
    std::vector<uint8_t> _akh;
    uint8_t _aappTermin = 0;
    // The character typed in this frame as UTF-8 text (one code point), or "".
    std::string _getChar;
    std::vector<std::vector<std::shared_ptr<TEventActionHandler>>> _arrEventActionHandler;
    int _updateMousePos = 0;
    int _updateMouseKeys = 0;
    int _updateKeys = 0;
    int _updateKeyChar = 0;
    int _updateAppTermin = 0;
    int _actionsEnable = 0;

    TEventReceiver() = default;
    TEventReceiver(const TEventReceiver&) = delete;
    TEventReceiver& operator=(const TEventReceiver&) = delete;
    // Leaves the event chain, which holds no reference to the receiver.
    ~TEventReceiver() override;

    static std::shared_ptr<TEventReceiver> Create();
    int generate();
    // key < 1 gives 0; else 1.
    int AddAction(int key, TEventActionHandler::Func func, const platform::ObjectPtr& object);
    // The number of handlers removed (key < 1 gives 0).
    int RemoveAction(int key, TEventActionHandler::Func func, const platform::ObjectPtr& object);
    int RemoveAllActions();
    int actionsEnabled() const { return _actionsEnable; }
    int enableActions();
    int disableActions();
    int Update();
    // Zeroes keys in the snapshot only; the platform's key state is untouched.
    int FlushKeys();
    std::string GetChar() const { return _getChar; }
    int MouseX() const { return _mx; }
    int MouseY() const { return _my; }
    int MouseZ() const { return _mz; }
    int MouseXSpeed() const { return _mx - _amx; }
    int MouseYSpeed() const { return _my - _amy; }
    int MouseZSpeed() const { return _mz - _amz; }
    // Buttons 1 left, 2 right, 3 middle; others read 0.
    int MouseDown(int button) const;
    int MouseHit(int button) const;
    // Key codes 1 to 255; others read 0.
    int KeyDown(int key) const;
    int KeyHit(int key) const;
    // Stays set once a close request came.
    int AppTerminate() const { return _appTermin; }
    int EscapeEvent() const;
    const std::vector<TTouchPointPtr>& TouchPoints() const { return _tp; }
    int _regHookFunc();
    int _handleEvent(const platform::Event& event);
    static void _EventHookFunc(const platform::Event& event, platform::Object* context);

private:
    bool hooked_ = false;
};
