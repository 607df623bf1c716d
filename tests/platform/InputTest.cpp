/*
 * Tests the platform input layer: events posted directly with PostSystemEvent, or pushed into
 * SDL's queue and pumped by PollSystem, update the polled state and pass through hooks added with
 * AddHook. The polled state is key and mouse-button down flags, hit counts that reset when read,
 * pointer position, a wheel total, a queue of typed characters and a close flag that reads true
 * once. InputTest resets the platform state around every test. SdlInputTest also starts SDL's
 * event subsystem and builds raw SDL events, to check how they are turned into virtual-key codes,
 * mouse button numbers, characters, and hook calls in priority order.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Input.h"
#include "platform/PlatformState.h"

using namespace platform;

namespace {

class InputTest : public ::testing::Test {
protected:
    // Resetting before and after each test keeps key, mouse and character state left by one test
    // from reaching the next.
    void SetUp() override { ResetPlatformState(); }
    void TearDown() override { ResetPlatformState(); }
};

// Builds an event with only these four fields set; depending on id, data carries the key code,
// button, wheel step or character.
Event Ev(int id, int data = 0, int x = 0, int y = 0)
{
    Event e;
    e.id = id;
    e.data = data;
    e.x = x;
    e.y = y;
    return e;
}

}  // namespace

TEST_F(InputTest, KeyStateAndHitCountsResetOnRead)
{
    PostSystemEvent(Ev(EVENT_KEYDOWN, 65));
    EXPECT_EQ(KeyDown(65), 1);
    PostSystemEvent(Ev(EVENT_KEYDOWN, 65));  // still held: no new hit
    PostSystemEvent(Ev(EVENT_KEYUP, 65));
    PostSystemEvent(Ev(EVENT_KEYDOWN, 65));
    // Two hits: the first down, and the down after the up; the down while the key was still held
    // adds none.
    EXPECT_EQ(KeyHit(65), 2);
    // Reading the hit count resets it to 0, while KeyDown still reports the key as held.
    EXPECT_EQ(KeyHit(65), 0);
    EXPECT_EQ(KeyDown(65), 1);
    PostSystemEvent(Ev(EVENT_KEYUP, 65));
    EXPECT_EQ(KeyDown(65), 0);
    for (int bad : {0, -1, 256, 1000}) {
        PostSystemEvent(Ev(EVENT_KEYDOWN, bad));
        EXPECT_EQ(KeyDown(bad), 0) << bad;
        EXPECT_EQ(KeyHit(bad), 0) << bad;
    }
    PostSystemEvent(Ev(EVENT_KEYDOWN, 255));
    EXPECT_EQ(KeyHit(255), 1);
}

TEST_F(InputTest, MouseButtonsPositionAndWheel)
{
    // Each button event also moves the pointer to its x and y, so the later one (11, 21) is what
    // MouseX and MouseY report.
    PostSystemEvent(Ev(EVENT_MOUSEDOWN, 3, 10, 20));
    PostSystemEvent(Ev(EVENT_MOUSEDOWN, 2, 11, 21));
    EXPECT_EQ(MouseDown(3), 1);
    EXPECT_EQ(MouseDown(2), 1);
    EXPECT_EQ(MouseDown(1), 0);
    EXPECT_EQ(MouseX(), 11);
    EXPECT_EQ(MouseY(), 21);
    EXPECT_EQ(MouseHit(3), 1);
    EXPECT_EQ(MouseHit(3), 0);
    PostSystemEvent(Ev(EVENT_MOUSEUP, 2, 12, 22));
    EXPECT_EQ(MouseDown(2), 0);
    // The earlier press of button 2 is still counted after its release, because only reading
    // resets a hit count.
    EXPECT_EQ(MouseHit(2), 1);
    PostSystemEvent(Ev(EVENT_MOUSEMOVE, 0, 300, 200));
    EXPECT_EQ(MouseX(), 300);
    EXPECT_EQ(MouseY(), 200);
    // MouseZ totals the wheel steps: 1 + 2 - 1 = 2.
    PostSystemEvent(Ev(EVENT_MOUSEWHEEL, 1));
    PostSystemEvent(Ev(EVENT_MOUSEWHEEL, 2));
    PostSystemEvent(Ev(EVENT_MOUSEWHEEL, -1));
    EXPECT_EQ(MouseZ(), 2);
    for (int bad : {0, 4, -1}) {
        EXPECT_EQ(MouseDown(bad), 0);
        EXPECT_EQ(MouseHit(bad), 0);
    }
}

TEST_F(InputTest, CharactersQueueAndCloseFlag)
{
    // 0 means the queue is empty; characters come out in the order they were posted.
    EXPECT_EQ(GetChar(), 0);
    for (int c : {104, 228, 8, 13}) PostSystemEvent(Ev(EVENT_KEYCHAR, c));
    EXPECT_EQ(GetChar(), 104);
    EXPECT_EQ(GetChar(), 228);
    EXPECT_EQ(GetChar(), 8);
    EXPECT_EQ(GetChar(), 13);
    EXPECT_EQ(GetChar(), 0);

    // The close flag is cleared by reading it, so a second read after one request gives 0.
    EXPECT_EQ(AppTerminate(), 0);
    PostSystemEvent(Ev(EVENT_APPTERMINATE));
    EXPECT_EQ(AppTerminate(), 1);
    EXPECT_EQ(AppTerminate(), 0);
}

TEST_F(InputTest, FlushClearsKeysAndMouse)
{
    PostSystemEvent(Ev(EVENT_KEYDOWN, 27));
    PostSystemEvent(Ev(EVENT_KEYCHAR, 27));
    PostSystemEvent(Ev(EVENT_MOUSEDOWN, 1, 5, 5));
    // FlushKeys clears held keys, hit counts and the typed character, but leaves mouse buttons;
    // only FlushMouse clears those.
    FlushKeys();
    EXPECT_EQ(KeyDown(27), 0);
    EXPECT_EQ(KeyHit(27), 0);
    EXPECT_EQ(GetChar(), 0);
    EXPECT_EQ(MouseDown(1), 1);
    FlushMouse();
    EXPECT_EQ(MouseDown(1), 0);
    EXPECT_EQ(MouseHit(1), 0);
}

namespace {

// Remembers what the polled state said while the hook ran.
struct StateProbe : Object {
    std::vector<int> keyDownSeen;
};

}  // namespace

TEST_F(InputTest, PolledStateIsUpdatedBeforeTheHooksRun)
{
    StateProbe probe;
    AddHook(
        [](const Event& e, Object* ctx) {
            // Reading KeyDown inside the hook gives 1 for the down and 0 for the up, which shows
            // the polled state changes before hooks are called.
            static_cast<StateProbe*>(ctx)->keyDownSeen.push_back(KeyDown(e.data));
        },
        &probe, 0);
    PostSystemEvent(Ev(EVENT_KEYDOWN, 90));
    PostSystemEvent(Ev(EVENT_KEYUP, 90));
    EXPECT_EQ(probe.keyDownSeen, (std::vector<int>{1, 0}));
}

// The system pump: SDL events pushed into SDL's queue, as the window would.
namespace {

class SdlInputTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Drops anything already in SDL's queue, so PollSystem sees only the events the test
        // pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        InputTest::TearDown();
    }

    // Sets both the layout's keycode and the physical scancode, since the translation uses both;
    // repeat marks an auto-repeated press.
    static void Key(bool down, SDL_Keycode sym, SDL_Scancode sc, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        SDL_PushEvent(&e);
    }
    static void Text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // SDL_strlcpy cuts the text to fit SDL's fixed text buffer.
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        SDL_PushEvent(&e);
    }
    static void Button(bool down, uint8_t button, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
};

struct KeyCase {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    int vk;
    const char* what;
};

}  // namespace

TEST_F(SdlInputTest, VirtualKeyTableFollowsTheLayout)
{
    // A known character in the keycode decides the virtual key whatever its position (German Z at
    // the US Y position gives 90). An unknown character (0x0107) or a dead key, whose keycode is
    // built from its scancode, is mapped by position instead. Several cases share one code (187,
    // 189, 13, 186, 192).
    const KeyCase cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 65, "A"},
        {SDLK_z, SDL_SCANCODE_Y, 90, "German Z (US Y position)"},
        {SDLK_y, SDL_SCANCODE_Z, 89, "German Y (US Z position)"},
        {SDLK_0, SDL_SCANCODE_0, 48, "0"},
        {SDLK_9, SDL_SCANCODE_9, 57, "9"},
        {SDLK_PLUS, SDL_SCANCODE_RIGHTBRACKET, 187, "German +"},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 187, "US ="},
        {SDLK_MINUS, SDL_SCANCODE_SLASH, 189, "German -"},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 189, "US -"},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 188, ","},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 190, "."},
        {0xE4, SDL_SCANCODE_APOSTROPHE, 222, "German ae"},
        {0xF6, SDL_SCANCODE_SEMICOLON, 192, "German oe"},
        {0xFC, SDL_SCANCODE_LEFTBRACKET, 186, "German ue"},
        {0xDF, SDL_SCANCODE_MINUS, 219, "German sz"},
        {SDLK_HASH, SDL_SCANCODE_BACKSLASH, 191, "German #"},
        {SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, 226, "German <"},
        {0x0107, SDL_SCANCODE_SEMICOLON, 186, "unknown character: by position"},
        // Dead keys type no character of their own: SDL names them by position.
        {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_GRAVE), SDL_SCANCODE_GRAVE, 220,
         "German dead ^ (not oe)"},
        {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_EQUALS), SDL_SCANCODE_EQUALS, 221,
         "German dead acute (not +)"},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 192, "US `"},
        {SDLK_F1, SDL_SCANCODE_F1, 112, "F1"},
        {SDLK_F12, SDL_SCANCODE_F12, 123, "F12"},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37, "Left"},
        {SDLK_UP, SDL_SCANCODE_UP, 38, "Up"},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39, "Right"},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40, "Down"},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46, "Delete"},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13, "Return"},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13, "keypad Enter"},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27, "Escape"},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8, "Backspace"},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32, "Space"},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16, "left Shift"},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17, "right Ctrl"},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 101, "keypad 5"},
    };
    for (const KeyCase& c : cases) {
        // Resetting between cases keeps a hit or held key from the previous case, which may share
        // the same code, from passing these checks.
        ResetInput();
        Key(true, c.sym, c.scancode);
        PollSystem();
        EXPECT_EQ(KeyDown(c.vk), 1) << c.what;
        EXPECT_EQ(KeyHit(c.vk), 1) << c.what;
        Key(false, c.sym, c.scancode);
        PollSystem();
        EXPECT_EQ(KeyDown(c.vk), 0) << c.what;
    }
}

TEST_F(SdlInputTest, RepeatAddsNoHitButTypesControlCharactersAgain)
{
    Key(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    Key(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true);
    Key(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true);
    PollSystem();
    // The two repeats add no hit, so KeyHit gives 1.
    EXPECT_EQ(KeyHit(8), 1);
    // Backspace is typed once for each of the three down events, the repeats included.
    EXPECT_EQ(GetChar(), 8);
    EXPECT_EQ(GetChar(), 8);
    EXPECT_EQ(GetChar(), 8);
    EXPECT_EQ(GetChar(), 0);
}

TEST_F(SdlInputTest, TypedCharactersIncludeControlCodesAndLatin1)
{
    // Return and Escape type 13 and 27 from their key events. Text input is decoded from UTF-8 to
    // code points (ä 228, ß 223, € 8364), all in the order pushed.
    Key(true, SDLK_RETURN, SDL_SCANCODE_RETURN);
    Key(true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    Text("a\xC3\xA4\xC3\x9F");  // "aäß"
    Text("\xE2\x82\xAC");       // "€"
    PollSystem();
    std::vector<int> chars;
    while (int c = GetChar()) chars.push_back(c);
    EXPECT_EQ(chars, (std::vector<int>{13, 27, 97, 228, 223, 8364}));
}

TEST_F(SdlInputTest, BothShiftKeysMustBeReleased)
{
    Key(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    Key(true, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT);
    Key(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    PollSystem();
    // Both Shift keys map to 16, and 16 stays down until the second one is released.
    EXPECT_EQ(KeyDown(16), 1);
    Key(false, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT);
    PollSystem();
    EXPECT_EQ(KeyDown(16), 0);
}

namespace {

struct EventLog : Object {
    std::vector<Event> events;
};

void Collect(const Event& e, Object* ctx)
{
    static_cast<EventLog*>(ctx)->events.push_back(e);
}

}  // namespace

TEST_F(SdlInputTest, MouseButtonsAreRenumberedAndMovesReportTheHeldButton)
{
    EventLog log;
    AddHook(Collect, &log, 0);
    // SDL's middle button is reported as button 3 and its right button as 2.
    Button(true, SDL_BUTTON_MIDDLE, 5, 6);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    // The motion carries the held-button mask; the move event reports data 4 for the held middle
    // button.
    move.motion.state = SDL_BUTTON_MMASK;
    move.motion.x = 7;
    move.motion.y = 8;
    SDL_PushEvent(&move);
    Button(false, SDL_BUTTON_MIDDLE, 7, 8);
    Button(true, SDL_BUTTON_RIGHT, 9, 10);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    SDL_PushEvent(&wheel);
    wheel.wheel.y = 1;
    // A flipped wheel's step is negated, from 1 to -1, so MouseZ ends at 2 - 1 = 1.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    PollSystem();

    ASSERT_EQ(log.events.size(), 6u);
    EXPECT_EQ(log.events[0].id, EVENT_MOUSEDOWN);
    EXPECT_EQ(log.events[0].data, 3);
    EXPECT_EQ(log.events[1].id, EVENT_MOUSEMOVE);
    EXPECT_EQ(log.events[1].data, 4);
    EXPECT_EQ(log.events[1].x, 7);
    EXPECT_EQ(log.events[2].id, EVENT_MOUSEUP);
    EXPECT_EQ(log.events[2].data, 3);
    EXPECT_EQ(log.events[3].data, 2);
    EXPECT_EQ(log.events[4].id, EVENT_MOUSEWHEEL);
    EXPECT_EQ(log.events[4].data, 2);
    EXPECT_EQ(log.events[5].data, -1);
    // The middle button was pressed and released within one poll: its hit remains, but its down
    // flag does not.
    EXPECT_EQ(MouseHit(3), 1);
    EXPECT_EQ(MouseDown(3), 0);
    EXPECT_EQ(MouseDown(2), 1);
    EXPECT_EQ(MouseZ(), 1);
    EXPECT_EQ(MouseX(), 9);
    EXPECT_EQ(MouseY(), 10);
}

namespace {

struct Tagged : Object {
    Tagged(std::vector<int>* l, int t) : log(l), tag(t) {}
    std::vector<int>* log;
    int tag;
};

void TagHook(const Event& e, Object* c)
{
    auto* t = static_cast<Tagged*>(c);
    // id * 10 + tag records both the event and which hook saw it, so the log shows the order of
    // the calls.
    t->log->push_back(e.id * 10 + t->tag);
}

}  // namespace

TEST_F(SdlInputTest, CloseRequestPassesTheHooksInPriorityOrder)
{
    std::vector<int> log;
    Tagged low(&log, 1), high(&log, 2);
    AddHook(TagHook, &low, 0);
    AddHook(TagHook, &high, 10000);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    PollSystem();
    EXPECT_EQ(AppTerminate(), 1);
    // SDL_QUIT becomes EVENT_APPTERMINATE; the hook added with priority 10000 (tag 2) is called
    // before the one with priority 0 (tag 1).
    EXPECT_EQ(log, (std::vector<int>{EVENT_APPTERMINATE * 10 + 2, EVENT_APPTERMINATE * 10 + 1}));
}

namespace {

// Reads the polled state (which pumps) from inside the hook.
struct Reader : Object {
    std::vector<int>* log = nullptr;
    int tag = 0;
};

void ReadingHook(const Event& e, Object* c)
{
    auto* r = static_cast<Reader*>(c);
    // Both reads pump the queue from inside a hook. The test checks that the next event is not
    // dispatched until the current one has passed every hook.
    KeyDown(65);
    MouseX();
    r->log->push_back(e.id * 10 + r->tag);
}

}  // namespace

TEST_F(SdlInputTest, ReadingInputInsideAHookDoesNotDispatchTheNextEvent)
{
    std::vector<int> log;
    Reader high, low;
    high.log = low.log = &log;
    high.tag = 2;
    low.tag = 1;
    AddHook(ReadingHook, &high, 100);
    AddHook(ReadingHook, &low, 0);
    Key(true, SDLK_a, SDL_SCANCODE_A);
    Key(false, SDLK_a, SDL_SCANCODE_A);
    // Reading pumps: the two queued events pass the hooks one after the other.
    EXPECT_EQ(KeyDown(65), 0);
    EXPECT_EQ(log, (std::vector<int>{EVENT_KEYDOWN * 10 + 2, EVENT_KEYDOWN * 10 + 1,
                                     EVENT_KEYUP * 10 + 2, EVENT_KEYUP * 10 + 1}));
    // The hit from the down is still counted although the key is up by the time it is read.
    EXPECT_EQ(KeyHit(65), 1);
}
