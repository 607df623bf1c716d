#include "platform/Input.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <deque>
#include <optional>
#include <string>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/PlatformState.h"
#include "platform/SystemInternal.h"
#include "platform/Text.h"

namespace platform {
namespace {

bool pumping = false;

// Typed characters beyond this many are dropped until the program reads some.
constexpr size_t kMaxQueuedChars = 256;

struct InputState {
    std::array<int, 256> keyDown{};
    std::array<int, 256> keyHits{};
    std::array<int, 4> mouseDown{};
    std::array<int, 4> mouseHits{};
    int mouseX = 0;
    int mouseY = 0;
    int mouseZ = 0;
    std::deque<int> chars;
    int appTerminate = 0;

    bool operator==(const InputState&) const = default;
};

InputState& State()
{
    static InputState state;
    return state;
}

// Physical keys held, so that a virtual key shared by two keys (both Shift
// keys, Return and keypad Enter) goes up only when the last of them is released.
struct PumpState {
    std::array<bool, SDL_NUM_SCANCODES> scanDown{};
    std::array<int, 256> heldPerKey{};

    bool operator==(const PumpState&) const = default;
};

PumpState& Pump()
{
    static PumpState pump;
    return pump;
}

// The end signals (SIGTERM, SIGINT and a closed terminal's SIGHUP) are
// caught here, not by SDL, whose handlers only speak through its event queue:
// the long loading before the first frame pumps no events, but checks
// EndRequested. The next pump turns a signal into a close request, so a
// running game saves its layout. Either takes the request up; a request the
// main thread does not take up in time, or cannot carry out because the
// window system holds it, ends the process without it (KeepEndDeadline).
// The threads the platform starts block these signals, but a library's own
// thread may not: the flags are lock-free atomics, which a handler may set
// on any thread and the others read.
std::atomic<bool> endSignalPending{false};  // not yet turned into a close request
std::atomic<bool> endSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// A thread or timer could not start (CannotStart); main thread only.
bool startFailed = false;

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnEndSignal(int)
{
    const int saved = errno;
    // The clock first: a main thread that sees the flags takes up a request
    // whose time is there (the flags are sequentially consistent stores),
    // else the deadline could end a main thread that is ending properly.
    detail::EndAsked();
    endSignalPending = true;
    endSignalled = true;
    errno = saved;
}

void Post(int id, int data, int x = 0, int y = 0, int mods = 0)
{
    Event e;
    e.id = id;
    e.data = data;
    e.x = x;
    e.y = y;
    e.mods = mods;
    PostSystemEvent(e);
}

int Modifiers(uint16_t mod)
{
    int m = 0;
    if (mod & KMOD_SHIFT) m |= 1;
    if (mod & KMOD_CTRL) m |= 2;
    if (mod & KMOD_ALT) m |= 4;
    if (mod & KMOD_GUI) m |= 8;
    return m;
}

// SDL numbers the middle button 2 and the right one 3.
int ButtonFor(uint8_t sdlButton)
{
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 3;
        default:
            return 0;
    }
}

// The held button a move reports: the middle button as 4.
int HeldButtonFor(uint32_t state)
{
    if (state & SDL_BUTTON_LMASK) return 1;
    if (state & SDL_BUTTON_RMASK) return 2;
    if (state & SDL_BUTTON_MMASK) return 4;
    return 0;
}

// A window position in the drawing layer's pixels (they differ in full screen).
void PictureXY(int wx, int wy, int& x, int& y)
{
    float gx = 0, gy = 0;
    detail::WindowToGraphics(static_cast<float>(wx), static_cast<float>(wy), gx, gy);
    x = static_cast<int>(std::floor(gx));
    y = static_cast<int>(std::floor(gy));
}

// Control characters a Windows program receives as typed characters.
int ControlCharFor(SDL_Keycode key)
{
    switch (key) {
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_TAB:
            return 9;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_RETURN2:
            return 13;
        case SDLK_ESCAPE:
            return 27;
        default:
            return 0;
    }
}

// Keys by their position, for keycodes the keycode table does not know: dead
// keys (SDL gives them no character) and characters of other layouts. The
// letters, digits and most punctuation sit where a US keyboard has them; the
// keys left of 1 and left of Backspace type characters on a US keyboard and
// come here only from layouts where Windows names them 220 and 221 (the
// German ^ and acute dead keys), not as the US 192 and 187 (German oe and +).
int VirtualKeyForScancode(SDL_Scancode sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    switch (sc) {
        case SDL_SCANCODE_0:
            return '0';
        case SDL_SCANCODE_MINUS:
            return 189;
        case SDL_SCANCODE_EQUALS:
            return 221;
        case SDL_SCANCODE_LEFTBRACKET:
            return 219;
        case SDL_SCANCODE_RIGHTBRACKET:
            return 221;
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH:
            return 220;
        case SDL_SCANCODE_SEMICOLON:
            return 186;
        case SDL_SCANCODE_APOSTROPHE:
            return 222;
        case SDL_SCANCODE_GRAVE:
            return 220;
        case SDL_SCANCODE_COMMA:
            return 188;
        case SDL_SCANCODE_PERIOD:
            return 190;
        case SDL_SCANCODE_SLASH:
            return 191;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return 226;
        default:
            return 0;
    }
}

}  // namespace

void CatchEndSignals()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    detail::KeepEndDeadline();
    for (int signal : kEndSignals) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

namespace detail {

int VirtualKeyFor(SDL_Keycode key, SDL_Scancode scancode)
{
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    if (key >= SDLK_F13 && key <= SDLK_F24) return 124 + (key - SDLK_F13);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
    switch (key) {
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_TAB:
            return 9;
        case SDLK_CLEAR:
            return 12;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return 16;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return 17;
        case SDLK_LALT:
        case SDLK_RALT:
            return 18;
        case SDLK_PAUSE:
            return 19;
        case SDLK_CAPSLOCK:
            return 20;
        case SDLK_ESCAPE:
            return 27;
        case SDLK_SPACE:
            return 32;
        case SDLK_PAGEUP:
            return 33;
        case SDLK_PAGEDOWN:
            return 34;
        case SDLK_END:
            return 35;
        case SDLK_HOME:
            return 36;
        case SDLK_LEFT:
            return 37;
        case SDLK_UP:
            return 38;
        case SDLK_RIGHT:
            return 39;
        case SDLK_DOWN:
            return 40;
        case SDLK_PRINTSCREEN:
            return 44;
        case SDLK_INSERT:
            return 45;
        case SDLK_DELETE:
            return 46;
        case SDLK_LGUI:
            return 91;
        case SDLK_RGUI:
            return 92;
        case SDLK_APPLICATION:
            return 93;
        case SDLK_KP_0:
            return 96;
        case SDLK_KP_MULTIPLY:
            return 106;
        case SDLK_KP_PLUS:
            return 107;
        case SDLK_KP_MINUS:
            return 109;
        case SDLK_KP_PERIOD:
        case SDLK_KP_COMMA:
            return 110;
        case SDLK_KP_DIVIDE:
            return 111;
        case SDLK_NUMLOCKCLEAR:
            return 144;
        case SDLK_SCROLLLOCK:
            return 145;
        // Punctuation by the character the key types, so the codes follow the
        // layout: '+' and '=' are the plus key, '-' the minus key everywhere.
        case SDLK_PLUS:
        case SDLK_EQUALS:
            return 187;
        case SDLK_COMMA:
            return 188;
        case SDLK_MINUS:
            return 189;
        case SDLK_PERIOD:
            return 190;
        case SDLK_SEMICOLON:
            return 186;
        case SDLK_SLASH:
        case SDLK_HASH:
            return 191;
        case SDLK_BACKQUOTE:
            return 192;
        case SDLK_LEFTBRACKET:
            return 219;
        case SDLK_BACKSLASH:
        case SDLK_CARET:
            return 220;
        case SDLK_RIGHTBRACKET:
            return 221;
        case SDLK_QUOTE:
            return 222;
        case SDLK_LESS:
            return 226;
        // The German layout's letter keys type their Latin-1 characters.
        case 0xFC:
            return 186;  // ü
        case 0xF6:
            return 192;  // ö
        case 0xDF:
            return 219;  // ß
        case 0xB4:
            return 221;  // ´
        case 0xE4:
            return 222;  // ä
        default:
            break;
    }
    return VirtualKeyForScancode(scancode);
}

void HandleSdlEvent(const SDL_Event& ev)
{
    switch (ev.type) {
        case SDL_QUIT:
            Post(EVENT_APPTERMINATE, 0);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& ks = ev.key.keysym;
            int vk = VirtualKeyFor(ks.sym, ks.scancode);
            // Key repeat from the system adds no key-down event and no hit,
            // but keeps typing control characters as held keys do.
            if (!ev.key.repeat && vk > 0) {
                PumpState& p = Pump();
                if (ks.scancode > 0 && ks.scancode < SDL_NUM_SCANCODES &&
                    !p.scanDown[ks.scancode]) {
                    p.scanDown[ks.scancode] = true;
                    ++p.heldPerKey[vk];
                }
                Post(EVENT_KEYDOWN, vk, 0, 0, Modifiers(ks.mod));
            }
            if (int c = ControlCharFor(ks.sym)) Post(EVENT_KEYCHAR, c, 0, 0, Modifiers(ks.mod));
            break;
        }
        case SDL_KEYUP: {
            const SDL_Keysym& ks = ev.key.keysym;
            int vk = VirtualKeyFor(ks.sym, ks.scancode);
            if (vk <= 0) break;
            PumpState& p = Pump();
            if (ks.scancode > 0 && ks.scancode < SDL_NUM_SCANCODES && p.scanDown[ks.scancode]) {
                p.scanDown[ks.scancode] = false;
                if (p.heldPerKey[vk] > 0) --p.heldPerKey[vk];
            }
            if (p.heldPerKey[vk] == 0) Post(EVENT_KEYUP, vk, 0, 0, Modifiers(ks.mod));
            break;
        }
        case SDL_TEXTINPUT:
            // Control characters come with their key-down events.
            for (char32_t cp : DecodeUtf8(ev.text.text))
                if (cp >= 32 && cp != 127) Post(EVENT_KEYCHAR, static_cast<int>(cp));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = ButtonFor(ev.button.button);
            if (b == 0) break;
            int x = 0, y = 0;
            PictureXY(ev.button.x, ev.button.y, x, y);
            Post(ev.type == SDL_MOUSEBUTTONDOWN ? EVENT_MOUSEDOWN : EVENT_MOUSEUP, b, x, y);
            break;
        }
        case SDL_MOUSEMOTION: {
            int x = 0, y = 0;
            PictureXY(ev.motion.x, ev.motion.y, x, y);
            Post(EVENT_MOUSEMOVE, HeldButtonFor(ev.motion.state), x, y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int notches = ev.wheel.y;
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0) Post(EVENT_MOUSEWHEEL, notches, State().mouseX, State().mouseY);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            HandleFingerEvent(ev.tfinger);
            break;
        default:
            break;
    }
}

}  // namespace detail

void PostSystemEvent(const Event& e)
{
    InputState& s = State();
    switch (e.id) {
        case EVENT_APPTERMINATE:
            s.appTerminate = 1;
            break;
        case EVENT_KEYDOWN:
            if (e.data >= 1 && e.data <= 255) {
                if (!s.keyDown[e.data]) ++s.keyHits[e.data];
                s.keyDown[e.data] = 1;
            }
            break;
        case EVENT_KEYUP:
            if (e.data >= 1 && e.data <= 255) s.keyDown[e.data] = 0;
            break;
        case EVENT_KEYCHAR:
            if (e.data > 0 && s.chars.size() < kMaxQueuedChars) s.chars.push_back(e.data);
            break;
        case EVENT_MOUSEDOWN:
            s.mouseX = e.x;
            s.mouseY = e.y;
            if (e.data >= 1 && e.data <= 3) {
                if (!s.mouseDown[e.data]) ++s.mouseHits[e.data];
                s.mouseDown[e.data] = 1;
            }
            break;
        case EVENT_MOUSEUP:
            s.mouseX = e.x;
            s.mouseY = e.y;
            if (e.data >= 1 && e.data <= 3) s.mouseDown[e.data] = 0;
            break;
        case EVENT_MOUSEMOVE:
            s.mouseX = e.x;
            s.mouseY = e.y;
            break;
        case EVENT_MOUSEWHEEL:
            s.mouseZ += e.data;
            break;
        default:
            break;
    }
    EmitEvent(e);
}

void PollSystem()
{
    // A hook that reads input (and so pumps) while an event is being
    // dispatched must not dispatch the next event in the middle of this one.
    if (pumping || detail::DisplayGone()) return;
    struct Guard {
        Guard() { pumping = true; }
        ~Guard() { pumping = false; }
    } guard;
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        detail::InWindowSystem held;
        detail::ReleaseRenderTarget();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) detail::HandleSdlEvent(ev);
    }
    if (endSignalPending.exchange(false)) {
        detail::EndTakenUp();
        Post(EVENT_APPTERMINATE, 0);
    }
    detail::DeliverPostedTicks();
}

int KeyDown(int key)
{
    PollSystem();
    return key >= 1 && key <= 255 ? State().keyDown[key] : 0;
}

int KeyHit(int key)
{
    PollSystem();
    if (key < 1 || key > 255) return 0;
    int n = State().keyHits[key];
    State().keyHits[key] = 0;
    return n;
}

int MouseDown(int button)
{
    PollSystem();
    return button >= 1 && button <= 3 ? State().mouseDown[button] : 0;
}

int MouseHit(int button)
{
    PollSystem();
    if (button < 1 || button > 3) return 0;
    int n = State().mouseHits[button];
    State().mouseHits[button] = 0;
    return n;
}

int MouseX()
{
    PollSystem();
    return State().mouseX;
}
int MouseY()
{
    PollSystem();
    return State().mouseY;
}
int MouseZ()
{
    PollSystem();
    return State().mouseZ;
}

int GetChar()
{
    PollSystem();
    auto& q = State().chars;
    if (q.empty()) return 0;
    int c = q.front();
    q.pop_front();
    return c;
}

int PendingChars()
{
    PollSystem();
    return static_cast<int>(State().chars.size());
}

int AppTerminate()
{
    PollSystem();
    int t = State().appTerminate;
    State().appTerminate = 0;
    return t;
}

void FlushKeys()
{
    InputState& s = State();
    s.keyDown.fill(0);
    s.keyHits.fill(0);
    s.chars.clear();
}

void FlushMouse()
{
    InputState& s = State();
    s.mouseDown.fill(0);
    s.mouseHits.fill(0);
}

bool EndRequested()
{
    if (endSignalled) {
        detail::EndTakenUp();
        return true;
    }
    return DisplayLost() || startFailed;
}

bool StartFailed()
{
    return startFailed;
}

void ResetInput()
{
    State() = InputState{};
    Pump() = PumpState{};
    endSignalPending = false;
    endSignalled = false;
    startFailed = false;
    detail::ForgetEndRequest();
}

namespace detail {

bool StartSdl(uint32_t flags, std::string* why)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    RouteSdlLog();
    if (flags & SDL_INIT_VIDEO) CatchDisplayLoss();
    bool started = false;
    {
        // The video system connects to the display, which may not answer.
        std::optional<InWindowSystem> held;
        if (flags & SDL_INIT_VIDEO) held.emplace(InWindowSystem::Call::Open);
        started = SDL_InitSubSystem(flags) == 0;
    }
    if (!started) {
        if (why)
            *why = SDL_GetError();
        else
            LogError(std::string("SDL could not start: ") + SDL_GetError());
        return false;
    }
    if (flags & SDL_INIT_EVENTS) CatchEndSignals();
    return true;
}

void CannotStart(std::string_view what, std::string_view why)
{
    if (startFailed) return;
    startFailed = true;
    LogError(std::string("the ") + std::string(what) + " could not start (" + std::string(why) +
             "); the program ends");
    // Ended as by a close request: the loading stops (EndRequested), a game
    // that plays ends at its next frame and saves its layout.
    Post(EVENT_APPTERMINATE, 0);
}

EndSignalsBlocked::EndSignalsBlocked()
{
    sigset_t end;
    sigemptyset(&end);
    for (int signal : kEndSignals) sigaddset(&end, signal);
    pthread_sigmask(SIG_BLOCK, &end, &saved_);
}

EndSignalsBlocked::~EndSignalsBlocked()
{
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void StopSdl(uint32_t flags)
{
    SDL_QuitSubSystem(flags);
}

bool Pumping()
{
    return pumping;
}

}  // namespace detail

namespace detail {

StatePiece InputStatePiece()
{
    return {"input", ResetInput, [] { return State() == InputState() && Pump() == PumpState(); }};
}

}  // namespace detail

}  // namespace platform
