/*
 * Each element sits in its own shared_ptr<const T>. Every change adds, removes, reorders or
 * replaces pointers and never touches a record in place, so a record reachable from one copy never
 * changes under another. Reads and iteration dereference the pointers, so callers only ever see
 * const T.
 */
#pragma once

#include <QList>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace tamsel {

// An immutable-element list with value semantics whose copies share their
// elements: copying a list of N records copies N pointers, not N records.
// Undo keeps whole projects, so a one-record edit of a big project must not
// duplicate every other record.
template <typename T>
class ValueList {
public:
    using Ptr = std::shared_ptr<const T>;

    // Random-access iterator over the pointer list. Both * and -> dereference the list iterator
    // and then the shared pointer, so standard algorithms see const T values.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        explicit const_iterator(typename QList<Ptr>::const_iterator it) : _it(it) {}
        const T &operator*() const { return **_it; }
        const T *operator->() const { return _it->get(); }
        const_iterator &operator++() { ++_it; return *this; }
        const_iterator operator++(int) { auto c = *this; ++_it; return c; }
        const_iterator &operator--() { --_it; return *this; }
        const_iterator &operator+=(difference_type n) { _it += n; return *this; }
        const_iterator operator+(difference_type n) const { return const_iterator(_it + n); }
        difference_type operator-(const const_iterator &o) const { return _it - o._it; }
        const T &operator[](difference_type n) const { return *_it[n]; }
        bool operator==(const const_iterator &o) const { return _it == o._it; }
        bool operator!=(const const_iterator &o) const { return _it != o._it; }
        bool operator<(const const_iterator &o) const { return _it < o._it; }

    private:
        typename QList<Ptr>::const_iterator _it;
    };

    ValueList() = default;
    ValueList(std::initializer_list<T> items) {
        _items.reserve(qsizetype(items.size()));
        for (const T &t : items) append(t);
    }
    // Each element is copied once into its own shared record.
    explicit ValueList(const QList<T> &items) {
        _items.reserve(items.size());
        for (const T &t : items) append(t);
    }

    qsizetype size() const { return _items.size(); }
    bool isEmpty() const { return _items.isEmpty(); }
    const T &operator[](qsizetype i) const { return *_items[i]; }
    const T &at(qsizetype i) const { return *_items.at(i); }
    const T &first() const { return *_items.first(); }
    const T &last() const { return *_items.last(); }
    const_iterator begin() const { return const_iterator(_items.cbegin()); }
    const_iterator end() const { return const_iterator(_items.cend()); }

    // Shared records are equal without a look inside.
    bool operator==(const ValueList &o) const {
        // The four-iterator std::equal makes lists of different lengths unequal before any element
        // is compared. T's operator== runs only for distinct pointers.
        return std::equal(_items.cbegin(), _items.cend(), o._items.cbegin(), o._items.cend(),
                          [](const Ptr &a, const Ptr &b) { return a == b || *a == *b; });
    }

    void reserve(qsizetype n) { _items.reserve(n); }
    void append(const T &t) { _items.append(std::make_shared<const T>(t)); }
    // Moves t into the new record instead of copying it.
    void append(T &&t) { _items.append(std::make_shared<const T>(std::move(t))); }
    void insert(qsizetype i, const T &t) { _items.insert(i, std::make_shared<const T>(t)); }
    // Only slot i gets a new record; copies that shared the old one keep it unchanged.
    void replace(qsizetype i, const T &t) { _items.replace(i, std::make_shared<const T>(t)); }
    void removeAt(qsizetype i) { _items.removeAt(i); }
    // Reorders pointers only; no record is copied.
    void move(qsizetype from, qsizetype to) { _items.move(from, to); }
    void clear() { _items.clear(); }

private:
    // Never holds a null pointer, since every insertion goes through make_shared. Records may be
    // shared with other lists.
    QList<Ptr> _items;
};

} // namespace tamsel
