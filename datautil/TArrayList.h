#pragma once

// The exact-size list (TArrayList) and its walker (TArrayListEnum).

#include <list>
#include <memory>
#include <vector>

#include "platform/Object.h"

class TArrayListEnum;

// An ordered list of shared object references kept in one array whose length
// always equals the element count: every change builds a new array of the new
// length, so nothing is over-allocated. Meant for short lists. Equality in
// Contains, find and remove is identity of the reference.
class TArrayList : public platform::Object {
public:
    using Array = std::vector<platform::ObjectPtr>;
    using LinkedList = std::list<platform::ObjectPtr>;

    // The random pick's own seed starts from the millisecond clock.
    TArrayList();

    // A random element drawn with this list's own seed through the global
    // random source, which is left as it was; none for an empty list.
    platform::ObjectPtr getRandomOne();
    // Returns 0.
    int AddFirst(platform::ObjectPtr o);
    // Returns the new element's index.
    int AddLast(platform::ObjectPtr o);
    int Clear();
    int Contains(const platform::ObjectPtr& o) const;
    // A new list over a copy of the array (same elements, new seed).
    std::shared_ptr<TArrayList> Copy() const;
    int Count() const { return static_cast<int>(_value.size()); }
    platform::ObjectPtr First() const;
    // o goes right after element i for 0 <= i < count; other i change nothing.
    int InsertAfter(int i, platform::ObjectPtr o);
    // i < 0 changes nothing, i >= count appends; else o goes before element i.
    int InsertBefore(int i, platform::ObjectPtr o);
    int isEmpty() const { return _value.empty() ? 1 : 0; }
    platform::ObjectPtr Last() const;
    platform::ObjectPtr AtIndex(int i) const;
    // Removes the first occurrence; 1 when one was removed.
    int remove(const platform::ObjectPtr& o);
    // 1 when removed; RemoveAt(0) also gives 1 on an empty list.
    int RemoveAt(int i);
    int RemoveFirst();
    int RemoveLast();
    // Index of the first occurrence, or -1.
    int find(const platform::ObjectPtr& o) const;
    int Reverse();
    // A reversed copy; this list keeps its order.
    std::shared_ptr<TArrayList> Reversed() const;
    // An enumerator for walking the list; it reads the current array on every call.
    std::shared_ptr<TArrayListEnum> ObjectEnumerator();

    static std::shared_ptr<TArrayList> fromLinkedList(const LinkedList& l);
    LinkedList toLinkedList() const;
    // A copy: changing it does not change the list.
    Array ToArray() const { return _value; }
    static std::shared_ptr<TArrayList> FromArray(const Array& a);

private:
    // Elements a .. b-1 as a new exact-size array; a start below 0 puts that
    // many empty slots in front, an end past the count that many behind.
    Array slice(int a, int b) const;

    Array _value;
    int _rndSeed;
};

// Walks a TArrayList; a change to the list during the walk is seen by the
// next call.
class TArrayListEnum : public platform::Object {
public:
    explicit TArrayListEnum(std::shared_ptr<TArrayList> list) : _alist(std::move(list)) {}

    int HasNext() const;
    platform::ObjectPtr NextObject();

private:
    std::shared_ptr<TArrayList> _alist;
    int _index = 0;
};
