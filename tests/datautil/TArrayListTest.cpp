/*
 * Pins down the behaviour of TArrayList, an ordered list of shared object pointers, at its edges.
 * Each element is an Item named by one letter, so Names can print any list as a short string such
 * as "abc" and the tests can compare it directly. Out-of-range indexes are checked for every
 * operation: inserts, removals and lookups. Other tests cover pointer identity, copies that share
 * elements but not storage, an enumerator that reads the live list, and random picks that leave
 * the global random sequence untouched.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datautil/TArrayList.h"
#include "platform/Clock.h"
#include "platform/Random.h"

using platform::ObjectPtr;

namespace {

// A named Object, so elements can be told apart by name while find, Contains and remove compare
// them by pointer.
struct Item : platform::Object {
    explicit Item(std::string n) : name(std::move(n)) {}
    std::string name;
};

ObjectPtr MakeItem(const std::string& name)
{
    return std::make_shared<Item>(name);
}

// The names of the elements in order, "-" for an empty slot.
std::string Names(const TArrayList& l)
{
    std::string out;
    // The static_cast assumes every element is an Item, which holds for all lists built in this
    // file.
    for (const auto& o : l.ToArray()) out += o ? static_cast<Item*>(o.get())->name : "-";
    return out;
}

// A list over items "a", "b", "c", ... (one per letter of names).
std::shared_ptr<TArrayList> ListOf(const std::string& names)
{
    auto l = std::make_shared<TArrayList>();
    // Each character becomes its own item; "" gives an empty list.
    for (char c : names) l->AddLast(MakeItem(std::string(1, c)));
    return l;
}

}  // namespace

TEST(TArrayList, AddLastReturnsTheNewIndex)
{
    TArrayList l;
    EXPECT_EQ(l.isEmpty(), 1);
    EXPECT_EQ(l.AddLast(MakeItem("a")), 0);
    EXPECT_EQ(l.AddLast(MakeItem("b")), 1);
    EXPECT_EQ(l.AddLast(MakeItem("c")), 2);
    EXPECT_EQ(l.AddLast(MakeItem("d")), 3);
    // AddFirst returns 0 and shifts the rest, so the list reads "zabcd".
    EXPECT_EQ(l.AddFirst(MakeItem("z")), 0);
    EXPECT_EQ(Names(l), "zabcd");
    EXPECT_EQ(l.Count(), 5);
    EXPECT_EQ(l.isEmpty(), 0);
}

TEST(TArrayList, InsertsAtEveryPosition)
{
    struct Case {
        bool after;
        int index;
        const char* expected;
    };
    // InsertBefore appends for an index past the end (99 gives "abcX") but ignores a negative
    // index. InsertAfter accepts only 0 to 2 here: index 2 appends, while 3 and 99 change nothing.
    // The result is 0 in every case, so it never signals a rejected index.
    const Case cases[] = {
        {false, -5, "abc"}, {false, -1, "abc"}, {false, 0, "Xabc"},  {false, 1, "aXbc"},
        {false, 2, "abXc"}, {false, 3, "abcX"}, {false, 99, "abcX"}, {true, -1, "abc"},
        {true, 0, "aXbc"},  {true, 1, "abXc"},  {true, 2, "abcX"},   {true, 3, "abc"},
        {true, 99, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.after ? "InsertAfter " : "InsertBefore ") +
                     std::to_string(c.index));
        auto l = ListOf("abc");
        int r = c.after ? l->InsertAfter(c.index, MakeItem("X"))
                        : l->InsertBefore(c.index, MakeItem("X"));
        EXPECT_EQ(r, 0);
        EXPECT_EQ(Names(*l), c.expected);
    }
    TArrayList empty;
    // On an empty list InsertBefore(0) still adds an element, but InsertAfter(0) has no element 0
    // to follow, so nothing is added.
    empty.InsertBefore(0, MakeItem("X"));
    EXPECT_EQ(Names(empty), "X");
    TArrayList empty2;
    empty2.InsertAfter(0, MakeItem("X"));
    EXPECT_EQ(empty2.Count(), 0);
}

TEST(TArrayList, RemoveAtHandlesEndsAndOutOfRange)
{
    struct Case {
        int index;
        int result;
        const char* expected;
    };
    // RemoveAt returns 1 for an index from 0 to 3 and 0 for any other, leaving the list unchanged.
    const Case cases[] = {
        {-1, 0, "abcd"}, {0, 1, "bcd"},  {1, 1, "acd"},   {2, 1, "abd"},
        {3, 1, "abc"},   {4, 0, "abcd"}, {50, 0, "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto l = ListOf("abcd");
        EXPECT_EQ(l->RemoveAt(c.index), c.result);
        EXPECT_EQ(Names(*l), c.expected);
    }
    TArrayList empty;
    // The test for index 0 comes first, so an empty list still reports 1.
    EXPECT_EQ(empty.RemoveAt(0), 1);
    EXPECT_EQ(empty.Count(), 0);
    // Unlike RemoveAt(0), RemoveFirst and RemoveLast report 0 on an empty list.
    EXPECT_EQ(empty.RemoveFirst(), 0);
    EXPECT_EQ(empty.RemoveLast(), 0);
    auto one = ListOf("a");
    EXPECT_EQ(one->RemoveAt(0), 1);
    EXPECT_EQ(one->isEmpty(), 1);
}

TEST(TArrayList, IdentityDecidesFindContainsAndRemove)
{
    TArrayList l;
    ObjectPtr a = MakeItem("a");
    ObjectPtr b = MakeItem("b");
    // Same name as a, but a different object, so it is never found in the list.
    ObjectPtr lookalike = MakeItem("a");
    l.AddLast(b);
    l.AddLast(a);
    l.AddLast(b);
    // find returns the first match: b sits at 0 and 2, and 0 is returned.
    EXPECT_EQ(l.find(b), 0);
    EXPECT_EQ(l.find(a), 1);
    EXPECT_EQ(l.find(lookalike), -1);
    EXPECT_EQ(l.Contains(lookalike), 0);
    EXPECT_EQ(l.Contains(a), 1);
    EXPECT_EQ(l.remove(lookalike), 0);
    // Only the first b goes, so "bab" becomes "ab" and the second b is now at index 1.
    EXPECT_EQ(l.remove(b), 1);
    EXPECT_EQ(Names(l), "ab");
    EXPECT_EQ(l.AtIndex(1), b);

    TArrayList empty;
    EXPECT_EQ(empty.find(a), -1);
    EXPECT_EQ(empty.Contains(a), 0);
    EXPECT_EQ(empty.First(), nullptr);
    EXPECT_EQ(empty.Last(), nullptr);
    EXPECT_EQ(empty.AtIndex(0), nullptr);
    EXPECT_EQ(empty.getRandomOne(), nullptr);
}

TEST(TArrayList, FirstLastAndAtIndex)
{
    auto l = ListOf("abc");
    EXPECT_EQ(static_cast<Item*>(l->First().get())->name, "a");
    EXPECT_EQ(static_cast<Item*>(l->Last().get())->name, "c");
    EXPECT_EQ(static_cast<Item*>(l->AtIndex(1).get())->name, "b");
    EXPECT_EQ(l->AtIndex(-1), nullptr);
    EXPECT_EQ(l->AtIndex(3), nullptr);
    EXPECT_EQ(l->Clear(), 0);
    EXPECT_EQ(l->Count(), 0);
}

TEST(TArrayList, ReverseCopyAndConversionsShareElementsButNotArrays)
{
    auto l = ListOf("abc");
    // Reversed builds a new list holding the same pointers and leaves the original in its order.
    auto rev = l->Reversed();
    EXPECT_EQ(Names(*rev), "cba");
    EXPECT_EQ(Names(*l), "abc");
    EXPECT_EQ(rev->First(), l->Last());

    auto copy = l->Copy();
    copy->RemoveFirst();
    EXPECT_EQ(Names(*l), "abc");
    EXPECT_EQ(copy->First(), l->AtIndex(1));

    // ToArray returns its own vector, so popping from it leaves the list at 3. FromArray copies
    // the vector, so clearing arr afterwards leaves fromArr as "ab".
    auto arr = l->ToArray();
    arr.pop_back();
    EXPECT_EQ(l->Count(), 3);
    auto fromArr = TArrayList::FromArray(arr);
    arr.clear();
    EXPECT_EQ(Names(*fromArr), "ab");
    EXPECT_EQ(fromArr->First(), l->First());

    auto linked = l->toLinkedList();
    ASSERT_EQ(linked.size(), 3u);
    EXPECT_EQ(linked.front(), l->First());
    EXPECT_EQ(linked.back(), l->Last());
    linked.pop_front();
    EXPECT_EQ(l->Count(), 3);
    auto fromLinked = TArrayList::fromLinkedList(linked);
    EXPECT_EQ(Names(*fromLinked), "bc");
    EXPECT_EQ(fromLinked->First(), l->AtIndex(1));

    // Reverse works in place, unlike Reversed.
    l->Reverse();
    EXPECT_EQ(Names(*l), "cba");
}

TEST(TArrayList, EnumeratorSeesChangesDuringTheWalk)
{
    auto l = ListOf("abc");
    auto e = l->ObjectEnumerator();
    std::string walked;
    // HasNext reads the live count. After "a" a d is added (4 elements), after "ab" it is removed
    // again (3), so the walk ends after c.
    while (e->HasNext()) {
        auto o = e->NextObject();
        walked += static_cast<Item*>(o.get())->name;
        if (walked == "a") l->AddLast(MakeItem("d"));
        if (walked == "ab") l->RemoveLast();
    }
    EXPECT_EQ(walked, "abc");
    EXPECT_EQ(ListOf("")->ObjectEnumerator()->HasNext(), 0);
}

TEST(TArrayList, RandomPickLeavesTheGlobalSequenceAlone)
{
    platform::ManualClock clock(5000);
    auto l = ListOf("abcdefgh");

    // Both runs reseed with 123. getRandomOne between the global draws must leave the sequence the
    // same, so the list's pick does not draw from the global generator.
    platform::SeedRnd(123);
    std::vector<int> plain;
    for (int i = 0; i < 20; ++i) plain.push_back(platform::Rand(0, 1000));

    platform::SeedRnd(123);
    std::vector<int> interleaved;
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(l->getRandomOne(), nullptr);
        interleaved.push_back(platform::Rand(0, 1000));
    }
    EXPECT_EQ(interleaved, plain);
}

TEST(TArrayList, ListsMadeInTheSameMillisecondPickAlike)
{
    // a and b are made at clock value 777, and c after one step of the clock. Thirty picks must
    // match for a and b and differ for c.
    platform::ManualClock clock(777);
    auto a = ListOf("abcdefghij");
    auto b = TArrayList::FromArray(a->ToArray());
    clock.Advance(1);
    auto c = TArrayList::FromArray(a->ToArray());
    std::string pa, pb, pc;
    for (int i = 0; i < 30; ++i) {
        pa += static_cast<Item*>(a->getRandomOne().get())->name;
        platform::Rand(0, 5);  // a global draw in between changes nothing
        pb += static_cast<Item*>(b->getRandomOne().get())->name;
        pc += static_cast<Item*>(c->getRandomOne().get())->name;
    }
    EXPECT_EQ(pa, pb);
    EXPECT_NE(pa, pc);
    // Every element can come up.
    for (char ch : std::string("abcdefghij")) EXPECT_NE(pa.find(ch), std::string::npos) << ch;
}
