#pragma once

// The iterators of the list classes: a position in its list that keeps the
// list alive and checks itself against the list's size at every use (see
// python/korvo_list.i for the errors a script meets). Needs the wrapper's
// swig::SwigPyIterator and swig::from.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "python/glue/ListPosition.h"

namespace {

// An element as the iterators give it: an empty shared pointer as None.
template <typename T>
PyObject* korvoListItem(const std::shared_ptr<T>& item) {
    if (!item) {
        Py_RETURN_NONE;
    }
    return swig::from(item);
}
template <typename T>
PyObject* korvoListItem(const T& item) {
    return swig::from(item);
}

// An iterator at a KorvoGlue::ListPosition of its list: reading outside
// the list raises StopIteration, and using such a position as one of the
// list IndexError.
template <typename List>
class KorvoListIterator : public swig::SwigPyIterator {
public:
    // `owner` is the Python object of the list, which the iterator holds.
    KorvoListIterator(List& list, std::size_t position, bool reverse, PyObject* owner)
        : swig::SwigPyIterator(owner), list(&list), position(position, reverse) {}

    PyObject* value() const override {
        std::size_t index = 0;
        if (!position.element(list->size(), index)) {
            throw swig::stop_iteration();
        }
        return korvoListItem((*list)[index]);
    }
    swig::SwigPyIterator* incr(size_t n = 1) override {
        position.forward(n);
        return this;
    }
    swig::SwigPyIterator* decr(size_t n = 1) override {
        position.backward(n);
        return this;
    }
    ptrdiff_t distance(const swig::SwigPyIterator& other) const override {
        return ofThisList(other).position.offset() - position.offset();
    }
    bool equal(const swig::SwigPyIterator& other) const override {
        return ofThisList(other).position.offset() == position.offset();
    }
    swig::SwigPyIterator* copy() const override { return new KorvoListIterator(*this); }

    // The position of `iterator` in `of`, a forward iterator of that list;
    // `element`: a position of an element, not the end.
    static std::size_t positionIn(const List& of, const swig::SwigPyIterator* iterator, bool element) {
        const auto* own = dynamic_cast<const KorvoListIterator*>(iterator);
        if (!own || own->list != &of || own->position.isReverse()) {
            throw std::invalid_argument("the iterator is not a forward iterator of this list");
        }
        return own->position.index(of.size(), element);
    }

private:
    const KorvoListIterator& ofThisList(const swig::SwigPyIterator& other) const {
        const auto* same = dynamic_cast<const KorvoListIterator*>(&other);
        if (!same || same->list != list || same->position.isReverse() != position.isReverse()) {
            throw std::invalid_argument("bad iterator type");
        }
        return *same;
    }

    List* list;
    KorvoGlue::ListPosition position;
};

template <typename List>
swig::SwigPyIterator* korvoListIterator(List& list, std::size_t position, bool reverse, PyObject* owner) {
    return new KorvoListIterator<List>(list, position, reverse, owner);
}

template <typename List>
std::size_t korvoListPosition(const List& list, const swig::SwigPyIterator* iterator, bool element) {
    return KorvoListIterator<List>::positionIn(list, iterator, element);
}

template <typename List>
void korvoRequireElement(const List& list) {
    if (list.empty()) {
        throw std::out_of_range("index out of range");
    }
}

// The list's members that take or give positions, each checking the
// positions it is given. `owner` is the Python object of the list.
template <typename List>
void korvoListPopBack(List& list) {
    if (list.empty()) {
        throw std::out_of_range("pop from empty container");
    }
    list.pop_back();
}

template <typename List>
swig::SwigPyIterator* korvoListErase(List& list, PyObject* owner, const swig::SwigPyIterator* position) {
    const std::size_t at = korvoListPosition(list, position, true);
    list.erase(list.begin() + at);
    return korvoListIterator(list, at, false, owner);
}

template <typename List>
swig::SwigPyIterator* korvoListErase(List& list, PyObject* owner, const swig::SwigPyIterator* first,
                                     const swig::SwigPyIterator* last) {
    const std::size_t from = korvoListPosition(list, first, false);
    const std::size_t to = korvoListPosition(list, last, false);
    if (from > to) {
        throw std::invalid_argument("the first iterator lies after the last");
    }
    list.erase(list.begin() + from, list.begin() + to);
    return korvoListIterator(list, from, false, owner);
}

template <typename List>
swig::SwigPyIterator* korvoListInsert(List& list, PyObject* owner, const swig::SwigPyIterator* position,
                                      const typename List::value_type& value) {
    const std::size_t at = korvoListPosition(list, position, false);
    list.insert(list.begin() + at, value);
    return korvoListIterator(list, at, false, owner);
}

template <typename List>
void korvoListInsert(List& list, const swig::SwigPyIterator* position, typename List::size_type count,
                     const typename List::value_type& value) {
    list.insert(list.begin() + korvoListPosition(list, position, false), count, value);
}

}  // namespace
