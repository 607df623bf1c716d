/*
 * Checks the platform event hooks. AddHook registers a function with a context object and a
 * priority. EmitEvent calls each registered hook with the event and its context, and RemoveHook
 * drops a function-and-context pair. Recorder contexts append their names to a log the fixture
 * owns, so each test compares the order of calls with an expected list. The registry is shared
 * global state, so the fixture empties it with ClearHooks around every test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Events.h"

using namespace platform;

namespace {

// A hook context that writes its name into a shared log.
struct Recorder : Object {
    Recorder(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    std::vector<std::string>* log;
    std::string name;
};

void LogHook(const Event&, Object* context)
{
    auto* r = static_cast<Recorder*>(context);
    r->log->push_back(r->name);
}

class EventsTest : public ::testing::Test {
protected:
    // Hooks live in one shared registry, and clearing it both before and after a test keeps a
    // failed test's registrations from reaching the next one.
    void SetUp() override { ClearHooks(); }
    void TearDown() override { ClearHooks(); }
    std::vector<std::string> log;
};

}  // namespace

TEST_F(EventsTest, HooksRunByDescendingPriorityThenRegistrationOrder)
{
    Recorder a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d"), e(&log, "e");
    AddHook(LogHook, &a, 0);
    AddHook(LogHook, &b, 10000);
    AddHook(LogHook, &c, 0);
    AddHook(LogHook, &d, -5);
    AddHook(LogHook, &e, 10000);
    EmitEvent(Event{EVENT_KEYDOWN, 65});
    // The two at priority 10000 run first, b before e in the order they were added. The two at 0
    // keep their a, c order, and -5 runs last.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "e", "a", "c", "d"}));
}

TEST_F(EventsTest, RepeatedRegistrationRunsTwiceAndIsRemovedAsOne)
{
    Recorder a(&log, "a"), b(&log, "b");
    AddHook(LogHook, &a, 0);
    AddHook(LogHook, &a, 0);
    AddHook(LogHook, &b, 0);
    EmitEvent(Event{});
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "b"}));
    log.clear();
    // One call drops both registrations of the pair, so only b remains.
    RemoveHook(LogHook, &a);
    EmitEvent(Event{});
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}

namespace {

// Removes the hook named by its target during dispatch.
struct Remover : Recorder {
    using Recorder::Recorder;
    Object* target = nullptr;
    bool addLate = false;
    Recorder* late = nullptr;
};

void RemovingHook(const Event& e, Object* context)
{
    auto* r = static_cast<Remover*>(context);
    LogHook(e, context);
    if (r->target) RemoveHook(LogHook, r->target);
    RemoveHook(RemovingHook, r);  // itself, while running
    // Priority 100 would put this hook ahead of all the others, but it only starts running from
    // the next emitted event, as the second check shows.
    if (r->late) AddHook(LogHook, r->late, 100);
}

}  // namespace

TEST_F(EventsTest, RemovingAndAddingHooksDuringDispatchIsSafe)
{
    Remover first(&log, "remover");
    Recorder victim(&log, "victim"), other(&log, "other"), late(&log, "late");
    first.target = &victim;
    first.late = &late;
    AddHook(RemovingHook, &first, 10);
    AddHook(LogHook, &victim, 5);
    AddHook(LogHook, &other, 1);
    EmitEvent(Event{});
    // The removed hook is skipped at once; the hook added meanwhile waits for the next event.
    EXPECT_EQ(log, (std::vector<std::string>{"remover", "other"}));
    log.clear();
    EmitEvent(Event{});
    // The remover unregistered itself, so the second event runs late (100) and then other (1).
    EXPECT_EQ(log, (std::vector<std::string>{"late", "other"}));
}

TEST_F(EventsTest, HooksReceiveTheEventAndTheirContext)
{
    struct Seen : Object {
        Event event;
        Object* context = nullptr;
    } seen;
    AddHook(
        [](const Event& e, Object* ctx) {
            auto* s = static_cast<Seen*>(ctx);
            s->event = e;
            s->context = ctx;
        },
        &seen, 0);
    Event e{EVENT_MOUSEDOWN, 2, 1, 30, 40, &seen};
    EmitEvent(e);
    EXPECT_EQ(seen.context, &seen);
    EXPECT_EQ(seen.event.id, EVENT_MOUSEDOWN);
    EXPECT_EQ(seen.event.data, 2);
    EXPECT_EQ(seen.event.mods, 1);
    EXPECT_EQ(seen.event.x, 30);
    EXPECT_EQ(seen.event.y, 40);
    EXPECT_EQ(seen.event.source, &seen);
}
