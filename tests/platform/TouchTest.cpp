/*
 * Tests the platform layer's emulation of a window-message touch interface on top of SDL. The
 * touch functions are looked up by name and exist only while a touch device is set, and the game
 * window's procedure can be replaced and chained. SDL finger events become WM_TOUCH messages whose
 * records a procedure reads through GetTouchInputInfo while it handles the message. RecordingProc
 * is installed as that procedure and appends each message to the fixture's log through the
 * file-scope messages pointer, which SetUp sets and TearDown clears. Tests that install it keep
 * the replaced procedure in previousProc so that message 0x1234 can be passed on.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/PlatformState.h"
#include "platform/Touch.h"

using namespace platform;

namespace {

// One logged message as RecordingProc saw it; records and closed stay empty and -1 for anything
// but WM_TOUCH.
struct Message {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
    std::vector<int32_t> records;  // WM_TOUCH: read while the message was handled
    int closed = -1;               // WM_TOUCH: CloseTouchInputHandle's result
};

// Points at the running fixture's log only between SetUp and TearDown; RecordingProc dereferences
// it unchecked, so it must only be called inside a test.
std::vector<Message>* messages = nullptr;
// Set by each test that installs RecordingProc, and used only to forward message 0x1234.
WndProc previousProc = nullptr;

// Copies a WM_TOUCH message's records while its handle is still live and closes the handle itself,
// so the tests can see whether both work inside the message. Message 0x1234 returns the previous
// procedure's result plus 7; every other message returns 0.
intptr_t RecordingProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    Message m{message, wParam, lParam, {}, -1};
    if (message == WM_TOUCH) {
        auto get = reinterpret_cast<GetTouchInputInfoFn>(LookupTouchFunction("GetTouchInputInfo"));
        auto close =
            reinterpret_cast<CloseTouchInputHandleFn>(LookupTouchFunction("CloseTouchInputHandle"));
        // Fills wParam records of kTouchRecordInts ints with -1, so any slot GetTouchInputInfo
        // leaves unwritten shows up in the comparison.
        m.records.assign(wParam * kTouchRecordInts, -1);
        // With a count of zero or a failed read, the handle is not closed and closed stays -1.
        if (wParam > 0 && get(lParam, static_cast<int>(wParam), m.records.data(), kTouchRecordSize))
            m.closed = close(lParam);
    }
    messages->push_back(m);
    // The added 7 tells a forwarded result from the default procedure's 0.
    if (message == 0x1234) return CallWindowProc(previousProc, window, message, wParam, lParam) + 7;
    return 0;
}

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the platform state before the log is attached, so nothing from an earlier test
        // reaches this one.
        ResetPlatformState();
        messages = &log;
    }
    void TearDown() override
    {
        // Leaves the next test a closed display and default touch state; the pointer is nulled
        // because log dies with the fixture.
        ResetPlatformState();
        messages = nullptr;
    }
    std::vector<Message> log;
};

}  // namespace

// LookupTouchFunction answers only for the five touch names, and only while a touch device is set.
TEST_F(TouchTest, FunctionsAreMissingWithoutATouchDevice)
{
    SetTouchDeviceForTests(false);
    for (const char* name : {"RegisterTouchWindow", "UnregisterTouchWindow", "IsTouchWindow",
                             "GetTouchInputInfo", "CloseTouchInputHandle"})
        EXPECT_EQ(LookupTouchFunction(name), nullptr) << name;
    EXPECT_EQ(GetDigitizerCaps(), 0);

    SetTouchDeviceForTests(true);
    for (const char* name : {"RegisterTouchWindow", "UnregisterTouchWindow", "IsTouchWindow",
                             "GetTouchInputInfo", "CloseTouchInputHandle"})
        EXPECT_NE(LookupTouchFunction(name), nullptr) << name;
    EXPECT_EQ(LookupTouchFunction("GetSystemMetrics"), nullptr);
    EXPECT_EQ(GetDigitizerCaps(), 0xC1);

    // Returns touch detection to SDL itself, whose dummy driver reports no device.
    ResetTouchForTests();
    // SDL's dummy video driver knows no touch device.
    EXPECT_EQ(LookupTouchFunction("RegisterTouchWindow"), nullptr);
}

// Before OpenGraphics there is no window: every query on handle 0 fails or gives null or 0, and
// sending a message does nothing.
TEST_F(TouchTest, NoWindowWhileTheDisplayIsClosed)
{
    EXPECT_EQ(GameWindow(), 0);
    EXPECT_EQ(GetActiveWindow(), 0);
    int l, t, r, b;
    EXPECT_FALSE(GetWindowRect(0, l, t, r, b));
    EXPECT_EQ(GetWindowProc(0), nullptr);
    EXPECT_EQ(SetWindowProc(0, RecordingProc), nullptr);
    EXPECT_EQ(SendWindowMessage(0, WM_TOUCH, 0, 0), 0);
}

TEST_F(TouchTest, WindowProcedureChainAndClientRectangle)
{
    ASSERT_TRUE(OpenGraphics(320, 200));
    WindowHandle w = GameWindow();
    ASSERT_NE(w, 0);
    EXPECT_EQ(GetActiveWindow(), w);
    // Only the game window's own handle has a procedure.
    EXPECT_EQ(GetWindowProc(w + 1), nullptr);

    int l, t, r, b;
    ASSERT_TRUE(GetWindowRect(w, l, t, r, b));
    EXPECT_EQ(r - l, 320);
    EXPECT_EQ(b - t, 200);
    // Overrides the reported rectangle: 916 - 100 gives a width of 816 and 738 - 100 a height of
    // 638.
    SetWindowRectForTests(100, 100, 916, 738);
    ASSERT_TRUE(GetWindowRect(w, l, t, r, b));
    EXPECT_EQ(l, 100);
    EXPECT_EQ(b, 738);

    WndProc original = GetWindowProc(w);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(SendWindowMessage(w, 0x1234, 1, 2), 0) << "the default procedure handles nothing";
    previousProc = SetWindowProc(w, RecordingProc);
    EXPECT_EQ(previousProc, original);
    EXPECT_EQ(GetWindowProc(w), RecordingProc);
    // RecordingProc forwards to the original procedure, whose 0 plus 7 gives 7.
    EXPECT_EQ(SendWindowMessage(w, 0x1234, 5, 6), 7) << "passed on to the previous procedure";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].wParam, 5u);
    EXPECT_EQ(log[0].lParam, 6);
    // Restoring returns the procedure being replaced, RecordingProc.
    EXPECT_EQ(SetWindowProc(w, previousProc), RecordingProc);
    EXPECT_EQ(GetWindowProc(w), original);

    // A new window starts with the default procedure again.
    SetWindowProc(w, RecordingProc);
    CloseGraphics();
    ASSERT_TRUE(OpenGraphics(320, 200));
    // A reopened display gets a new window whose procedure is not the one set on the old window.
    EXPECT_NE(GetWindowProc(GameWindow()), RecordingProc);
}

TEST_F(TouchTest, SyntheticRecordsAreReadDuringTheMessageAndClosedAfterIt)
{
    ASSERT_TRUE(OpenGraphics(800, 600));
    SetTouchDeviceForTests(true);
    WindowHandle w = GameWindow();
    previousProc = SetWindowProc(w, RecordingProc);
    // Each row is one record of kTouchRecordInts ints. The first two ints are the position in
    // hundredths of a screen pixel, as the finger test below confirms.
    const int32_t records[2 * kTouchRecordInts] = {
        20000, 30000, 7, 3, TOUCHEVENTF_DOWN, 0, 1234, 0, 0,   0,
        21000, 31000, 7, 4, TOUCHEVENTF_MOVE, 0, 1235, 0, 500, 600};
    // Delivers one WM_TOUCH carrying both records through the window procedure before returning.
    SendTouchRecordsForTests(w, records, 2);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, WM_TOUCH);
    EXPECT_EQ(log[0].wParam, 2u);
    EXPECT_EQ(log[0].records, std::vector<int32_t>(records, records + 2 * kTouchRecordInts));
    // A closed value of 1 means CloseTouchInputHandle succeeded inside the message.
    EXPECT_EQ(log[0].closed, 1);
    auto get = reinterpret_cast<GetTouchInputInfoFn>(LookupTouchFunction("GetTouchInputInfo"));
    auto close =
        reinterpret_cast<CloseTouchInputHandleFn>(LookupTouchFunction("CloseTouchInputHandle"));
    int32_t buffer[kTouchRecordInts];
    // After the message the handle is invalid, so both reading it and closing it again fail with
    // 0.
    EXPECT_EQ(get(log[0].lParam, 1, buffer, kTouchRecordSize), 0)
        << "the handle is gone after the message";
    EXPECT_EQ(close(log[0].lParam), 0);

    // A procedure that does not close the handle leaves nothing behind either.
    SetWindowProc(w, previousProc);
    // With the previous procedure back, nothing reads or closes this handle, and nothing is
    // logged.
    SendTouchRecordsForTests(w, records, 1);
    // Takes the handle of this second message to be one past the first one; reading it fails, so
    // the platform freed it although no procedure closed it.
    intptr_t nextHandle = log[0].lParam + 1;
    EXPECT_EQ(get(nextHandle, 1, buffer, kTouchRecordSize), 0);
    EXPECT_EQ(get(log[0].lParam, 1, buffer, 12), 0) << "wrong record size";
}

// Registration succeeds only for the game window: handle 0 and any other handle are refused.
// IsTouchWindow reports 0 until registration and 0 again after UnregisterTouchWindow, which fails
// when repeated.
TEST_F(TouchTest, RegistrationIsForTheGameWindowOnly)
{
    ASSERT_TRUE(OpenGraphics(64, 64));
    SetTouchDeviceForTests(true);
    WindowHandle w = GameWindow();
    auto reg = reinterpret_cast<RegisterTouchWindowFn>(LookupTouchFunction("RegisterTouchWindow"));
    auto unreg =
        reinterpret_cast<UnregisterTouchWindowFn>(LookupTouchFunction("UnregisterTouchWindow"));
    auto isTouch = reinterpret_cast<IsTouchWindowFn>(LookupTouchFunction("IsTouchWindow"));
    EXPECT_EQ(reg(0, 0), 0);
    EXPECT_EQ(reg(w + 99, 0), 0);
    int flags = -1;
    EXPECT_EQ(isTouch(w, &flags), 0);
    EXPECT_EQ(reg(w, 0), 1);
    EXPECT_EQ(isTouch(w, &flags), 1);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(unreg(w), 1);
    EXPECT_EQ(unreg(w), 0);
    EXPECT_EQ(isTouch(w, nullptr), 0);
}

namespace {

// Queues an SDL finger event on touch device 5, with x and y as fractions of the window; it is
// handled at the next PollSystem.
void PushFinger(uint32_t type, SDL_FingerID finger, float x, float y, uint32_t time)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 5;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.timestamp = time;
    SDL_PushEvent(&e);
}

}  // namespace

// The window rectangle spans 400 x 200 pixels from (1000, 500). Finger 11 at (0.5, 0.25) is at
// 1000 + 0.5 * 400 = 1200 and 500 + 0.25 * 200 = 550, which gives 120000 and 55000 in hundredths.
TEST_F(TouchTest, FingersBecomeTouchMessagesWithEveryContact)
{
    ASSERT_TRUE(OpenGraphics(400, 200));
    SetTouchDeviceForTests(true);
    WindowHandle w = GameWindow();
    SetWindowRectForTests(1000, 500, 1400, 700);
    previousProc = SetWindowProc(w, RecordingProc);
    auto reg = reinterpret_cast<RegisterTouchWindowFn>(LookupTouchFunction("RegisterTouchWindow"));
    ASSERT_EQ(reg(w, 0), 1);

    PushFinger(SDL_FINGERDOWN, 11, 0.5f, 0.25f, 100);  // screen (1200, 550)
    PushFinger(SDL_FINGERDOWN, 22, 0.25f, 0.5f, 110);  // screen (1100, 600)
    PushFinger(SDL_FINGERMOTION, 11, 0.75f, 0.25f, 120);
    PushFinger(SDL_FINGERUP, 11, 0.75f, 0.25f, 130);
    PushFinger(SDL_FINGERUP, 22, 0.25f, 0.5f, 140);
    PushFinger(SDL_FINGERMOTION, 33, 0.1f, 0.1f, 150);  // never went down here: ignored
    PollSystem();

    // Each finger going down first brings WM_TABLET_QUERYSYSTEMGESTURESTATUS, which makes two
    // queries. Down, down, motion, up and up make five WM_TOUCH messages, and finger 33's motion
    // makes none: 2 + 5 = 7.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].message, WM_TABLET_QUERYSYSTEMGESTURESTATUS);
    // The query packs screen x into the low 16 bits and y into the high 16.
    EXPECT_EQ(log[0].lParam, 1200 | (550 << 16));
    EXPECT_EQ(log[1].message, WM_TOUCH);
    ASSERT_EQ(log[1].wParam, 1u);
    EXPECT_EQ(log[1].closed, 1);
    const std::vector<int32_t>& first = log[1].records;
    EXPECT_EQ(first[0], 120000);
    EXPECT_EQ(first[1], 55000);
    // The third int carries the SDL touch device id given by PushFinger.
    EXPECT_EQ(first[2], 5);
    // Contact ids count from 1 in the order fingers go down: finger 11 becomes 1 and finger 22
    // becomes 2.
    EXPECT_EQ(first[3], 1);
    // The first contact is primary; bit 0x8 is set on every record whose finger is still down and
    // is absent from the up records below.
    EXPECT_EQ(first[4], TOUCHEVENTF_DOWN | 0x8 | TOUCHEVENTF_PRIMARY);
    EXPECT_LE(first[6], log[3].records[6]) << "SDL's time stamps in ms";

    EXPECT_EQ(log[2].message, WM_TABLET_QUERYSYSTEMGESTURESTATUS);
    // Every WM_TOUCH lists all current contacts, so finger 22 going down also reports finger 11 as
    // a move.
    ASSERT_EQ(log[3].wParam, 2u);
    EXPECT_EQ(log[3].records[3], 1);
    EXPECT_EQ(log[3].records[4], TOUCHEVENTF_MOVE | 0x8 | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(log[3].records[10 + 0], 110000);
    EXPECT_EQ(log[3].records[10 + 1], 60000);
    EXPECT_EQ(log[3].records[10 + 3], 2);
    EXPECT_EQ(log[3].records[10 + 4], TOUCHEVENTF_DOWN | 0x8);

    ASSERT_EQ(log[4].wParam, 2u);
    // The motion to x = 0.75 gives 1000 + 0.75 * 400 = 1300, which is 130000.
    EXPECT_EQ(log[4].records[0], 130000);
    EXPECT_EQ(log[4].records[4], TOUCHEVENTF_MOVE | 0x8 | TOUCHEVENTF_PRIMARY);

    ASSERT_EQ(log[5].wParam, 2u);
    EXPECT_EQ(log[5].records[4], TOUCHEVENTF_UP | TOUCHEVENTF_PRIMARY);
    // Once finger 11 has gone, only contact 2 is left, and its up record carries the primary flag.
    ASSERT_EQ(log[6].wParam, 1u);
    EXPECT_EQ(log[6].records[3], 2);
    EXPECT_EQ(log[6].records[4], TOUCHEVENTF_UP | TOUCHEVENTF_PRIMARY);
}

// Without RegisterTouchWindow a finger going down still sends the query but no WM_TOUCH, and
// lifting it sends nothing.
TEST_F(TouchTest, AnUnregisteredWindowGetsOnlyTheTabletQuery)
{
    ASSERT_TRUE(OpenGraphics(100, 100));
    previousProc = SetWindowProc(GameWindow(), RecordingProc);
    PushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 10);
    PushFinger(SDL_FINGERUP, 1, 0.5f, 0.5f, 20);
    PollSystem();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, WM_TABLET_QUERYSYSTEMGESTURESTATUS);
}

TEST_F(TouchTest, FullScreenTouchesMapToThePicturesPixels)
{
    // Full screen shows the picture scaled to fit the desktop; a finger in the
    // middle of the screen is in the middle of the picture.
    ASSERT_TRUE(OpenGraphics(320, 200, 32));
    EXPECT_EQ(GraphicsWidth(), 320);
    SetTouchDeviceForTests(true);
    WindowHandle w = GameWindow();
    // With the rectangle at the picture's 320 x 200, a finger at (0.5, 0.5) is at (160, 100),
    // which is 16000 and 10000 in hundredths; the tolerance of 100 is one pixel.
    SetWindowRectForTests(0, 0, 320, 200);
    previousProc = SetWindowProc(w, RecordingProc);
    auto reg = reinterpret_cast<RegisterTouchWindowFn>(LookupTouchFunction("RegisterTouchWindow"));
    ASSERT_EQ(reg(w, 0), 1);
    // The system's events arrive while the program pumps them (SDL handles
    // a finger event when it is queued).
    PollSystem();
    PushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 10);
    PollSystem();
    // The query and one WM_TOUCH with a single record.
    ASSERT_EQ(log.size(), 2u);
    ASSERT_EQ(log[1].records.size(), static_cast<size_t>(kTouchRecordInts));
    EXPECT_NEAR(log[1].records[0], 16000, 100);
    EXPECT_NEAR(log[1].records[1], 10000, 100);

    // The mouse too: the middle of the 1024 x 768 dummy desktop is the middle of the picture.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 512;
    e.button.y = 384;
    SDL_PushEvent(&e);
    PollSystem();
    // The desktop point (512, 384) lands on the picture's (160, 100).
    EXPECT_EQ(MouseX(), 160);
    EXPECT_EQ(MouseY(), 100);
    EXPECT_EQ(MouseHit(1), 1);
    Flip();  // presents the picture scaled to the desktop
    // Presenting scaled to the desktop leaves the picture's own width at 320.
    EXPECT_EQ(GraphicsWidth(), 320);
}
