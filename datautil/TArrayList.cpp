/*
 * Keeps the list in _value, which every change rebuilds at its exact size. slice copies a range
 * into a new array and pads with empty slots wherever the range runs past either end. The add,
 * insert and remove methods fill a slot in that copy or append the remaining tail to it.
 * getRandomOne keeps a private seed in _rndSeed and swaps it into the global random source around
 * one draw. TArrayListEnum holds the list together with an index and reads through AtIndex, so
 * changes made during a walk show up.
 */
#include "datautil/TArrayList.h"

#include "platform/Clock.h"
#include "platform/Random.h"

using platform::ObjectPtr;

TArrayList::TArrayList() : _rndSeed(platform::Millisecs()) {}

TArrayList::Array TArrayList::slice(int a, int b) const
{
    Array out;
    if (b <= a) return out;
    out.reserve(static_cast<size_t>(b - a));
    int count = Count();
    // Indexes outside the list give empty slots. On three elements, slice(-1, 3) gives [empty, e0,
    // e1, e2].
    for (int i = a; i < b; ++i) out.push_back(i >= 0 && i < count ? _value[i] : nullptr);
    return out;
}

ObjectPtr TArrayList::getRandomOne()
{
    if (_value.empty()) return nullptr;
    // Borrow the global source with this list's seed, so each list has its own
    // reproducible picks and the global sequence is not disturbed.
    int saved = platform::RndSeed();
    platform::SeedRnd(_rndSeed);
    int i = platform::Rand(0, Count() - 1);
    // The seed is read back after the draw, so the next pick continues this list's own sequence.
    _rndSeed = platform::RndSeed();
    platform::SeedRnd(saved);
    return _value[i];
}

int TArrayList::AddFirst(ObjectPtr o)
{
    // The start of -1 leaves slot 0 empty and shifts every element up by one.
    Array next = slice(-1, Count());
    next[0] = std::move(o);
    _value = std::move(next);
    return 0;
}

int TArrayList::AddLast(ObjectPtr o)
{
    int count = Count();
    // An end one past the count leaves the empty last slot at index count.
    Array next = slice(0, count + 1);
    next[count] = std::move(o);
    _value = std::move(next);
    return count;
}

int TArrayList::Clear()
{
    _value = Array();
    return 0;
}

int TArrayList::Contains(const ObjectPtr& o) const
{
    return find(o) >= 0 ? 1 : 0;
}

std::shared_ptr<TArrayList> TArrayList::Copy() const
{
    return FromArray(_value);
}

ObjectPtr TArrayList::First() const
{
    return _value.empty() ? nullptr : _value.front();
}

ObjectPtr TArrayList::Last() const
{
    return _value.empty() ? nullptr : _value.back();
}

int TArrayList::InsertAfter(int i, ObjectPtr o)
{
    int count = Count();
    if (i < 0 || i >= count) return 0;
    // The last index becomes a plain append.
    if (i == count - 1) {
        AddLast(std::move(o));
        return 0;
    }
    Array next = slice(0, i + 1);
    next.reserve(static_cast<size_t>(count) + 1);
    next.push_back(std::move(o));
    // The elements after i are appended to the copy in their order.
    for (int k = i + 1; k < count; ++k) next.push_back(_value[k]);
    _value = std::move(next);
    return 0;
}

int TArrayList::InsertBefore(int i, ObjectPtr o)
{
    int count = Count();
    if (i < 0) return 0;
    // i == 0 is handled first, so on an empty list both 0 and any larger i insert the single
    // element.
    if (i == 0) return AddFirst(std::move(o));
    if (i >= count) {
        AddLast(std::move(o));
        return 0;
    }
    Array next = slice(0, i);
    next.reserve(static_cast<size_t>(count) + 1);
    next.push_back(std::move(o));
    for (int k = i; k < count; ++k) next.push_back(_value[k]);
    _value = std::move(next);
    return 0;
}

ObjectPtr TArrayList::AtIndex(int i) const
{
    if (i < 0 || i >= Count()) return nullptr;
    return _value[i];
}

int TArrayList::remove(const ObjectPtr& o)
{
    return RemoveAt(find(o));
}

int TArrayList::RemoveAt(int i)
{
    int count = Count();
    // The test for 0 comes before the test against the count, so RemoveAt(0)
    // on an empty list reports 1.
    if (i < 0) return 0;
    if (i == 0) {
        RemoveFirst();
        return 1;
    }
    // The last element is dropped by RemoveLast. Any other index inside the list is rebuilt below.
    if (i == count - 1) {
        RemoveLast();
        return 1;
    }
    if (i >= count) return 0;
    Array next = slice(0, i);
    next.reserve(static_cast<size_t>(count) - 1);
    // The loop starts at i + 1, which skips the removed element.
    for (int k = i + 1; k < count; ++k) next.push_back(_value[k]);
    _value = std::move(next);
    return 1;
}

int TArrayList::RemoveFirst()
{
    if (!_value.empty()) _value = slice(1, Count());
    return 0;
}

int TArrayList::RemoveLast()
{
    if (!_value.empty()) _value = slice(0, Count() - 1);
    return 0;
}

int TArrayList::find(const ObjectPtr& o) const
{
    for (int i = 0; i < Count(); ++i)
        if (_value[i] == o) return i;
    return -1;
}

int TArrayList::Reverse()
{
    _value = Array(_value.rbegin(), _value.rend());
    return 0;
}

std::shared_ptr<TArrayList> TArrayList::Reversed() const
{
    auto copy = Copy();
    copy->Reverse();
    return copy;
}

std::shared_ptr<TArrayListEnum> TArrayList::ObjectEnumerator()
{
    // The enumerator shares ownership of this list, so the list outlives any walk still in
    // progress.
    return std::make_shared<TArrayListEnum>(
        std::static_pointer_cast<TArrayList>(shared_from_this()));
}

std::shared_ptr<TArrayList> TArrayList::fromLinkedList(const LinkedList& l)
{
    auto list = std::make_shared<TArrayList>();
    list->_value = Array(l.begin(), l.end());
    return list;
}

TArrayList::LinkedList TArrayList::toLinkedList() const
{
    return LinkedList(_value.begin(), _value.end());
}

std::shared_ptr<TArrayList> TArrayList::FromArray(const Array& a)
{
    auto list = std::make_shared<TArrayList>();
    list->_value = a;
    return list;
}

int TArrayListEnum::HasNext() const
{
    // The index is compared with the count on each call, so a list that shrinks mid-walk ends the
    // walk early.
    return _alist && _index < _alist->Count() ? 1 : 0;
}

ObjectPtr TArrayListEnum::NextObject()
{
    if (!_alist) return nullptr;
    // The index advances even past the end; AtIndex then returns null.
    return _alist->AtIndex(_index++);
}
