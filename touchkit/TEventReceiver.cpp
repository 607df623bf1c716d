/*
 * Keeps a per-frame snapshot of the mouse, the keyboard, the typed character, the close request
 * and the touch points, and holds actions bound to keys. generate registers a hook, and each
 * platform event reaches _handleEvent through _EventHookFunc. _handleEvent only raises update
 * counters. Update, called once per frame, copies the current snapshot into the _a* fields. It
 * then re-reads from the platform only the groups whose counter is set, and runs the actions of
 * every key that was hit. The getters read the snapshot alone, so their values stay fixed between
 * two Update calls.
 */
#include "touchkit/TEventReceiver.h"

#include "platform/Error.h"
#include "platform/Input.h"
#include "platform/Text.h"
#include "touchkit/TMultiTouch.h"

namespace {

constexpr size_t kKeyTableSize = 256;
constexpr int kLastKey = 255;
constexpr int kButtons = 3;

// A bounds-checked read: an index outside the table reads 0, so callers need no range test of
// their own.
int Entry(const std::vector<uint8_t>& table, int index)
{
    return index >= 0 && static_cast<size_t>(index) < table.size()
               ? table[static_cast<size_t>(index)]
               : 0;
}

// A bounds-checked write: out-of-range indices are ignored, and the value is cast to uint8_t, so
// only its low 8 bits are kept.
void Store(std::vector<uint8_t>& table, int index, int value)
{
    if (index >= 0 && static_cast<size_t>(index) < table.size()) {
        table[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
    }
}

}  // namespace

std::shared_ptr<TEventActionHandler> TEventActionHandler::Create(Func func,
                                                                 platform::ObjectPtr object)
{
    auto h = std::make_shared<TEventActionHandler>();
    // generate always returns 1 here, so this never yields nullptr.
    if (h->generate(func, std::move(object)) == 0) return nullptr;
    return h;
}

int TEventActionHandler::generate(Func f, platform::ObjectPtr object)
{
    func = f;
    game = std::move(object);
    return 1;
}

int TEventActionHandler::Call()
{
    if (!func) throw platform::RuntimeError("Attempt to call an unset function");
    // The function's return value is dropped; game is passed as a raw pointer and may be null.
    func(game.get());
    return 0;
}

TEventReceiver::~TEventReceiver()
{
    // hooked_ makes sure only a hook that was really added gets removed.
    if (hooked_) platform::RemoveHook(_EventHookFunc, this);
}

std::shared_ptr<TEventReceiver> TEventReceiver::Create()
{
    auto r = std::make_shared<TEventReceiver>();
    if (r->generate() == 0) return nullptr;
    return r;
}

int TEventReceiver::generate()
{
    // All five counters start at 1 so the first Update reads every input group. Calling generate
    // again resets the snapshot and the actions, and _regHookFunc adds no second hook.
    _tp.clear();
    _mx = _my = _mz = 0;
    _amx = _amy = _amz = 0;
    _md.assign(kButtons, 0);
    _mh.assign(kButtons, 0);
    _amd.assign(kButtons, 0);
    _amh.assign(kButtons, 0);
    _kd.assign(kKeyTableSize, 0);
    _kh.assign(kKeyTableSize, 0);
    _akd.assign(kKeyTableSize, 0);
    _akh.assign(kKeyTableSize, 0);
    _arrEventActionHandler.assign(kKeyTableSize, {});
    _appTermin = 0;
    _getChar.clear();
    _updateMousePos = 1;
    _updateMouseKeys = 1;
    _updateKeys = 1;
    _updateKeyChar = 1;
    _updateAppTermin = 1;
    _regHookFunc();
    enableActions();
    return 1;
}

int TEventReceiver::AddAction(int key, TEventActionHandler::Func func,
                              const platform::ObjectPtr& object)
{
    // Keys 1 to 256 are accepted, each stored at slot key - 1. The same pair may be added twice,
    // and it then runs twice.
    if (key < 1 || static_cast<size_t>(key) > _arrEventActionHandler.size()) return 0;
    _arrEventActionHandler[static_cast<size_t>(key - 1)].push_back(
        TEventActionHandler::Create(func, object));
    return 1;
}

int TEventReceiver::RemoveAction(int key, TEventActionHandler::Func func,
                                 const platform::ObjectPtr& object)
{
    if (key < 1 || static_cast<size_t>(key) > _arrEventActionHandler.size()) return 0;
    auto& list = _arrEventActionHandler[static_cast<size_t>(key - 1)];
    std::vector<std::shared_ptr<TEventActionHandler>> kept;
    int removed = 0;
    for (const auto& h : list) {
        // Matching compares the function pointer and the object pointer, not the objects'
        // contents. Every copy of the pair is removed, so adding it twice and removing it once
        // leaves none.
        if (h && h->func == func && h->game == object) {
            ++removed;
        } else {
            kept.push_back(h);
        }
    }
    list = std::move(kept);
    return removed;
}

int TEventReceiver::RemoveAllActions()
{
    _arrEventActionHandler.assign(kKeyTableSize, {});
    return 0;
}

int TEventReceiver::enableActions()
{
    _actionsEnable = 1;
    return 0;
}

int TEventReceiver::disableActions()
{
    _actionsEnable = 0;
    return 0;
}

int TEventReceiver::Update()
{
    if (TMultiTouch::Initiated() != 0) {
        _tp = TMultiTouch::Get();
    } else {
        _tp.clear();
    }

    // The previous values are copied before anything is read, so MouseXSpeed is new minus old. A
    // group that is not re-read this frame leaves old equal to new: with no mouse move, the speed
    // is 0.
    _amx = _mx;
    _amy = _my;
    _amz = _mz;
    _amd = _md;
    _amh = _mh;
    _akd = _kd;
    _akh = _kh;
    _aappTermin = _appTermin;

    if (_updateMousePos != 0) {
        _mx = platform::MouseX();
        _my = platform::MouseY();
        _mz = platform::MouseZ();
        _updateMousePos = 0;
    }

    // Counters are decreased rather than cleared: an event arriving while the
    // platform is read sets them to 2 again.
    if (_updateMouseKeys != 0) {
        for (int b = 1; b <= kButtons; ++b) {
            Store(_md, b - 1, platform::MouseDown(b));
            Store(_mh, b - 1, platform::MouseHit(b));
        }
        --_updateMouseKeys;
    }

    if (_updateKeys != 0) {
        // Actions run inside the reading loop, in key order and then in the order they were added.
        // An exception from Call leaves Update before _updateKeys is decreased, so the keys are
        // read again on the next Update.
        for (int k = 1; k <= kLastKey; ++k) {
            Store(_kd, k - 1, platform::KeyDown(k));
            const int hits = platform::KeyHit(k);
            Store(_kh, k - 1, hits);
            if (_actionsEnable == 0 || hits == 0) continue;
            if (static_cast<size_t>(k) > _arrEventActionHandler.size()) continue;
            // A copy: an action may add or remove actions while they run.
            const auto handlers = _arrEventActionHandler[static_cast<size_t>(k - 1)];
            for (const auto& h : handlers) {
                if (h) h->Call();
            }
        }
        // Trace: an event sets 2, so the first Update reads and leaves 1, and the second reads
        // again and leaves 0. A hit read in the first is then replaced by what the platform
        // reports at the second.
        --_updateKeys;
    }

    // A pending character keeps the reading going, so characters typed faster
    // than the frame rate come out one per frame.
    if (_updateKeyChar != 0 || !_getChar.empty()) {
        const int code = platform::GetChar();
        // A code of 0 or below means no character and gives the empty string. A pending string
        // forces another read next frame, which clears it once no character is left.
        _getChar =
            code > 0 ? platform::CodePointToUtf8(static_cast<char32_t>(code)) : std::string();
        _updateKeyChar = 0;
    }

    if (_updateAppTermin != 0) {
        // Nothing else clears it: a close request stays seen.
        if (platform::AppTerminate() != 0) _appTermin = 1;
        _updateAppTermin = 0;
    }
    return 0;
}

int TEventReceiver::FlushKeys()
{
    _kd.assign(kLastKey, 0);
    _kh.assign(kLastKey, 0);
    return 0;
}

int TEventReceiver::MouseDown(int button) const
{
    // button - 1 indexes the table, so button 0 or any button above 3 falls outside and reads 0.
    return Entry(_md, button - 1);
}

int TEventReceiver::MouseHit(int button) const
{
    return Entry(_mh, button - 1);
}

int TEventReceiver::KeyDown(int key) const
{
    return key >= 1 && key <= kLastKey ? Entry(_kd, key - 1) : 0;
}

int TEventReceiver::KeyHit(int key) const
{
    return key >= 1 && key <= kLastKey ? Entry(_kh, key - 1) : 0;
}

int TEventReceiver::EscapeEvent() const
{
    const int terminate = AppTerminate();
    // A close request takes precedence; otherwise the hit count of key 27 is returned.
    return terminate != 0 ? terminate : KeyHit(27);
}

int TEventReceiver::_regHookFunc()
{
    if (hooked_) return 0;
    // The receiver itself is the hook context, which _EventHookFunc casts back.
    platform::AddHook(_EventHookFunc, this, HookPriority);
    hooked_ = true;
    return 0;
}

int TEventReceiver::_handleEvent(const platform::Event& event)
{
    switch (event.id) {
        case platform::EVENT_APPTERMINATE:
            _updateAppTermin = 1;
            break;
        case platform::EVENT_KEYDOWN:
        case platform::EVENT_KEYUP:
            // Key and button events set 2 to get two reads in a row; the other groups need one
            // read, so they set 1.
            _updateKeys = 2;
            break;
        case platform::EVENT_KEYCHAR:
            _updateKeyChar = 1;
            break;
        case platform::EVENT_MOUSEDOWN:
        case platform::EVENT_MOUSEUP:
            _updateMouseKeys = 2;
            break;
        case platform::EVENT_MOUSEMOVE:
        case platform::EVENT_MOUSEWHEEL:
            _updateMousePos = 1;
            break;
        default:
            break;
    }
    return 0;
}

void TEventReceiver::_EventHookFunc(const platform::Event& event, platform::Object* context)
{
    // A context that is not a TEventReceiver, null included, is ignored.
    if (auto* receiver = dynamic_cast<TEventReceiver*>(context)) receiver->_handleEvent(event);
}
