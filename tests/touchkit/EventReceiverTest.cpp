/*
 * Checks TEventReceiver, which reads posted platform events into a snapshot that changes only when
 * Update runs. Post builds an event and queues it the way the platform would. The tests then read
 * key and button states, one-frame hits, mouse position and speed, typed characters, the close
 * request and touch points. Key actions are handler functions bound to a key code with a
 * platform::Object. They run on a key hit, and the tests check their order, how they are disabled
 * and removed, and what happens when an action edits the list while it is being walked. The
 * fixture resets platform state around each test and turns the touch device off for tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Input.h"
#include "platform/PlatformState.h"
#include "platform/Touch.h"
#include "touchkit/TEventReceiver.h"
#include "touchkit/TMultiTouch.h"
#include "touchkit/TouchkitState.h"

namespace {

// Fills only id, data and position; x and y default to 0 for key and wheel events, which carry no
// place.
void Post(int id, int data, int x = 0, int y = 0)
{
    platform::Event e;
    e.id = id;
    e.data = data;
    e.x = x;
    e.y = y;
    platform::PostSystemEvent(e);
}

class EventReceiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ResetPlatformState();
        platform::SetTouchDeviceForTests(false);
        ResetTouchkitState();
        receiver = TEventReceiver::Create();
        ASSERT_NE(receiver, nullptr);
        // One Update before any test posts events, so each test starts from a read, empty
        // snapshot.
        receiver->Update();
    }
    void TearDown() override
    {
        // The receiver is released before the platform state is reset, so it is gone before the
        // state it hooked into is cleared.
        receiver.reset();
        ResetTouchkitState();
        platform::ResetPlatformState();
    }

    std::shared_ptr<TEventReceiver> receiver;
};

// A press and release inside one frame still counts as a hit, though the key is no longer down.
// The hit lasts one Update only.
TEST_F(EventReceiverTest, KeyPressedAndReleasedWithinOneFrame)
{
    Post(platform::EVENT_KEYDOWN, 65);
    Post(platform::EVENT_KEYUP, 65);
    receiver->Update();
    EXPECT_EQ(receiver->KeyDown(65), 0);
    EXPECT_EQ(receiver->KeyHit(65), 1);
    receiver->Update();
    EXPECT_EQ(receiver->KeyHit(65), 0);
    receiver->Update();
    EXPECT_EQ(receiver->KeyHit(65), 0);
    EXPECT_EQ(receiver->KeyDown(65), 0);
}

// Holding gives a hit on the first frame only; KeyDown stays 1 until the release is read.
TEST_F(EventReceiverTest, HeldKeyStaysDownUntilItsRelease)
{
    Post(platform::EVENT_KEYDOWN, 37);
    receiver->Update();
    EXPECT_EQ(receiver->KeyHit(37), 1);
    for (int i = 0; i < 4; ++i) {
        receiver->Update();
        EXPECT_EQ(receiver->KeyDown(37), 1);
        EXPECT_EQ(receiver->KeyHit(37), 0);
    }
    Post(platform::EVENT_KEYUP, 37);
    receiver->Update();
    EXPECT_EQ(receiver->KeyDown(37), 0);
}

// Posting alone changes nothing that can be read. Speeds are the change since the last Update: 40
// - 0 and 30 - 0, then 0 on the next frame with no movement. The wheel works the same way, reading
// -2 as both position and speed.
TEST_F(EventReceiverTest, SnapshotChangesOnlyInUpdate)
{
    Post(platform::EVENT_KEYDOWN, 13);
    Post(platform::EVENT_MOUSEMOVE, 0, 40, 30);
    EXPECT_EQ(receiver->KeyDown(13), 0);
    EXPECT_EQ(receiver->MouseX(), 0);
    receiver->Update();
    EXPECT_EQ(receiver->KeyDown(13), 1);
    EXPECT_EQ(receiver->MouseX(), 40);
    EXPECT_EQ(receiver->MouseXSpeed(), 40);
    EXPECT_EQ(receiver->MouseYSpeed(), 30);
    receiver->Update();
    EXPECT_EQ(receiver->MouseXSpeed(), 0);
    EXPECT_EQ(receiver->MouseYSpeed(), 0);
    EXPECT_EQ(receiver->MouseZSpeed(), 0);
    Post(platform::EVENT_MOUSEWHEEL, -2);
    receiver->Update();
    EXPECT_EQ(receiver->MouseZ(), -2);
    EXPECT_EQ(receiver->MouseZSpeed(), -2);
}

// The three queued characters come out one per Update, and an empty string follows when none is
// left. The code 0xE4 comes back as its two-byte UTF-8 form.
TEST_F(EventReceiverTest, TypedCharactersComeOutOnePerUpdate)
{
    for (char c : std::string("abc")) Post(platform::EVENT_KEYCHAR, c);
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        receiver->Update();
        seen.push_back(receiver->GetChar());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "", ""}));
    Post(platform::EVENT_KEYCHAR, 0xE4);
    receiver->Update();
    EXPECT_EQ(receiver->GetChar(), "\xC3\xA4");
}

TEST_F(EventReceiverTest, ButtonsAndTheirHits)
{
    Post(platform::EVENT_MOUSEDOWN, 2, 5, 5);
    receiver->Update();
    EXPECT_EQ(receiver->MouseDown(2), 1);
    EXPECT_EQ(receiver->MouseHit(2), 1);
    receiver->Update();
    EXPECT_EQ(receiver->MouseDown(2), 1);
    EXPECT_EQ(receiver->MouseHit(2), 0);
    Post(platform::EVENT_MOUSEUP, 2, 5, 5);
    receiver->Update();
    EXPECT_EQ(receiver->MouseDown(2), 0);
}

TEST_F(EventReceiverTest, OutOfRangeCodesReadZero)
{
    // Key codes -1, 0, 256 and 1000 and buttons -1, 0, 4 and 99 all read 0; the codes used in the
    // other tests lie between these. AddAction and RemoveAction also return 0 for codes outside
    // the range.
    for (int key : {-1, 0, 256, 1000}) {
        EXPECT_EQ(receiver->KeyDown(key), 0) << key;
        EXPECT_EQ(receiver->KeyHit(key), 0) << key;
    }
    for (int button : {-1, 0, 4, 99}) {
        EXPECT_EQ(receiver->MouseDown(button), 0) << button;
        EXPECT_EQ(receiver->MouseHit(button), 0) << button;
    }
    receiver->FlushKeys();
    EXPECT_EQ(receiver->KeyDown(255), 0);
    EXPECT_EQ(receiver->AddAction(0, nullptr, nullptr), 0);
    EXPECT_EQ(receiver->AddAction(300, nullptr, nullptr), 0);
    EXPECT_EQ(receiver->RemoveAction(-3, nullptr, nullptr), 0);
}

// FlushKeys empties the snapshot, and plain Updates do not fill it again. The next key event, even
// one for a different key, brings back 46 because the platform still holds it down.
TEST_F(EventReceiverTest, FlushKeysClearsTheSnapshotUntilTheNextKeyEvent)
{
    Post(platform::EVENT_KEYDOWN, 46);
    receiver->Update();
    receiver->Update();  // the second re-read of the key event
    receiver->FlushKeys();
    EXPECT_EQ(receiver->KeyDown(46), 0);
    EXPECT_EQ(receiver->KeyHit(46), 0);
    receiver->Update();
    receiver->Update();
    EXPECT_EQ(receiver->KeyDown(46), 0);
    Post(platform::EVENT_KEYDOWN, 47);
    receiver->Update();
    EXPECT_EQ(receiver->KeyDown(46), 1);  // still held on the platform
}

// The terminate request stays set over later Updates, and it also makes EscapeEvent true.
TEST_F(EventReceiverTest, CloseRequestStaysSet)
{
    EXPECT_EQ(receiver->EscapeEvent(), 0);
    Post(platform::EVENT_APPTERMINATE, 0);
    receiver->Update();
    EXPECT_EQ(receiver->AppTerminate(), 1);
    receiver->Update();
    receiver->Update();
    EXPECT_EQ(receiver->AppTerminate(), 1);
    EXPECT_EQ(receiver->EscapeEvent(), 1);
}

// Key 27 counts as an escape event only in the frame of its hit.
TEST_F(EventReceiverTest, EscapeHitIsAnEscapeEvent)
{
    Post(platform::EVENT_KEYDOWN, 27);
    receiver->Update();
    EXPECT_EQ(receiver->EscapeEvent(), 1);
    receiver->Update();
    EXPECT_EQ(receiver->EscapeEvent(), 0);
}

// The object passed to each action. It carries the shared log, the name to write, and the receiver
// for actions that edit the action list.
struct Counter : platform::Object {
    std::vector<std::string>* log = nullptr;
    std::string name;
    TEventReceiver* receiver = nullptr;
};

// Casts back to Counter, so it may only be bound with a Counter as its object.
int LogAction(platform::Object* o)
{
    auto* c = static_cast<Counter*>(o);
    c->log->push_back(c->name);
    return 0;
}

// Empties the action list and adds a new entry while the receiver is still walking that list for
// key 27.
int RemovingAction(platform::Object* o)
{
    auto* c = static_cast<Counter*>(o);
    c->log->push_back(c->name);
    // Changes the list it is called from.
    c->receiver->RemoveAllActions();
    c->receiver->AddAction(27, LogAction, nullptr);
    return 0;
}

// AddAction returns 1 for each added entry, and a key hit runs the actions in the order they were
// added. The second Update reads no new hit, so nothing runs again.
TEST_F(EventReceiverTest, KeyActionsRunInOrderWhileEnabled)
{
    std::vector<std::string> log;
    auto first = std::make_shared<Counter>();
    first->log = &log;
    first->name = "first";
    auto second = std::make_shared<Counter>();
    second->log = &log;
    second->name = "second";
    EXPECT_EQ(receiver->AddAction(27, LogAction, first), 1);
    EXPECT_EQ(receiver->AddAction(27, LogAction, second), 1);
    Post(platform::EVENT_KEYDOWN, 27);
    receiver->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    receiver->Update();  // the second re-read has no hit
    EXPECT_EQ(log.size(), 2u);

    // While actions are disabled, a fresh release and press runs nothing; the log stays at 2.
    receiver->disableActions();
    Post(platform::EVENT_KEYUP, 27);
    Post(platform::EVENT_KEYDOWN, 27);
    receiver->Update();
    EXPECT_EQ(log.size(), 2u);
    receiver->enableActions();

    // first is added again beside its earlier entry, so RemoveAction finds and removes 2 matching
    // entries, and a second call finds none; only second runs on the next hit.
    EXPECT_EQ(receiver->AddAction(27, LogAction, first), 1);
    EXPECT_EQ(receiver->RemoveAction(27, LogAction, first), 2);
    EXPECT_EQ(receiver->RemoveAction(27, LogAction, first), 0);
    Post(platform::EVENT_KEYUP, 27);
    Post(platform::EVENT_KEYDOWN, 27);
    receiver->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second"}));
}

// The remover runs first and rebuilds the list, yet after still runs in the same Update.
TEST_F(EventReceiverTest, ActionMayChangeTheActionListWhileItRuns)
{
    std::vector<std::string> log;
    auto remover = std::make_shared<Counter>();
    remover->log = &log;
    remover->name = "remover";
    remover->receiver = receiver.get();
    auto after = std::make_shared<Counter>();
    after->log = &log;
    after->name = "after";
    receiver->AddAction(27, RemovingAction, remover);
    receiver->AddAction(27, LogAction, after);
    Post(platform::EVENT_KEYDOWN, 27);
    receiver->Update();
    // The walk finishes over the list as it was when the key was read.
    EXPECT_EQ(log, (std::vector<std::string>{"remover", "after"}));
    // Actions for key 27 sit at index 26, and one entry is left: the one RemovingAction added.
    EXPECT_EQ(receiver->_arrEventActionHandler[26].size(), 1u);
}

// Without multitouch, a mouse press gives no touch points. After Init, the next press appears as
// one point at the mouse place, id -10. It is flagged new only in the frame it appears.
TEST_F(EventReceiverTest, TouchPointsComeFromMultitouchWhenItRuns)
{
    Post(platform::EVENT_MOUSEDOWN, 1, 10, 10);
    receiver->Update();
    EXPECT_TRUE(receiver->TouchPoints().empty());

    ASSERT_EQ(TMultiTouch::Init(1, 1, 0), 1);
    Post(platform::EVENT_MOUSEUP, 1, 10, 10);
    Post(platform::EVENT_MOUSEDOWN, 1, 12, 14);
    receiver->Update();
    ASSERT_EQ(receiver->TouchPoints().size(), 1u);
    EXPECT_EQ(receiver->TouchPoints()[0]->getID(), -10);
    EXPECT_NE(receiver->TouchPoints()[0]->FlagNew(), 0);
    EXPECT_EQ(receiver->TouchPoints()[0]->GetX(), 12);
    receiver->Update();
    EXPECT_EQ(receiver->TouchPoints()[0]->FlagNew(), 0);
}

// A key posted while no receiver exists is still read by a receiver created afterwards.
TEST_F(EventReceiverTest, ReceiverLeavesTheHookChainWhenDestroyed)
{
    receiver.reset();
    Post(platform::EVENT_KEYDOWN, 65);  // must not reach a freed receiver
    auto other = TEventReceiver::Create();
    other->Update();
    EXPECT_EQ(other->KeyDown(65), 1);
}

}  // namespace
