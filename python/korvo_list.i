// The list classes (the std::vector instantiations) with iterators that no
// use takes outside their list. An iterator is a position in its list: it
// keeps the list alive and checks the position against the list's size at
// every use, so that it reads nothing outside the list however the list
// changed meanwhile. The members that take or return positions (begin, end,
// rbegin, rend, erase, insert, iterator) and those that need an element
// (front, back, pop_back) replace the standard library's, which trust
// their arguments; get_allocator gives an allocator that Python need not
// free.
//
// Errors: IndexError "index out of range" for a position or element that
// the list does not have, "pop from empty container" for pop_back of an
// empty list; ValueError for an iterator of another list (or a reverse
// one) where a position of this list is needed; StopIteration for the
// value of an iterator outside the list; RuntimeError "bad iterator type"
// for distance and equal of iterators of two lists.

%fragment("korvo_list_iterator", "header", fragment="SwigPyIterator", fragment="StdTraits") {
%#include "python/glue/wrapper/ListIterator.h"
}

%fragment("korvo_list_iterator");

%ignore std::vector::begin;
%ignore std::vector::end;
%ignore std::vector::rbegin;
%ignore std::vector::rend;
%ignore std::vector::front;
%ignore std::vector::back;
%ignore std::vector::pop_back;
%ignore std::vector::erase;
%ignore std::vector::insert;
%ignore std::vector::get_allocator;
%rename(begin) std::vector::korvo_begin;
%rename(end) std::vector::korvo_end;
%rename(rbegin) std::vector::korvo_rbegin;
%rename(rend) std::vector::korvo_rend;
%rename(front) std::vector::korvo_front;
%rename(back) std::vector::korvo_back;
%rename(pop_back) std::vector::korvo_pop_back;
%rename(erase) std::vector::korvo_erase;
%rename(insert) std::vector::korvo_insert;
%rename(get_allocator) std::vector::korvo_get_allocator;
%newobject std::vector::korvo_begin;
%newobject std::vector::korvo_end;
%newobject std::vector::korvo_rbegin;
%newobject std::vector::korvo_rend;
%newobject std::vector::korvo_erase;
%newobject std::vector::korvo_insert;
%newobject std::vector::__iter__;
%catches(std::out_of_range) std::vector::korvo_front;
%catches(std::out_of_range) std::vector::korvo_back;
%catches(std::out_of_range) std::vector::korvo_pop_back;
%catches(std::out_of_range, std::invalid_argument) std::vector::korvo_erase;
%catches(std::out_of_range, std::invalid_argument) std::vector::korvo_insert;

%extend std::vector {
    swig::SwigPyIterator* korvo_begin(PyObject** PYTHON_SELF) { return korvoListIterator(*$self, 0, false, *PYTHON_SELF); }
    swig::SwigPyIterator* korvo_end(PyObject** PYTHON_SELF) {
        return korvoListIterator(*$self, $self->size(), false, *PYTHON_SELF);
    }
    swig::SwigPyIterator* korvo_rbegin(PyObject** PYTHON_SELF) { return korvoListIterator(*$self, 0, true, *PYTHON_SELF); }
    swig::SwigPyIterator* korvo_rend(PyObject** PYTHON_SELF) {
        return korvoListIterator(*$self, $self->size(), true, *PYTHON_SELF);
    }
    // Iterates the list from its first element, as a Python loop does (and
    // iterator(), from korvo/_members.py).
    swig::SwigPyIterator* __iter__(PyObject** PYTHON_SELF) { return korvoListIterator(*$self, 0, false, *PYTHON_SELF); }

    // (The unused PYTHON_SELF, which Python does not pass, tells these
    // apart from the standard members they replace.)
    const value_type& korvo_front(PyObject** PYTHON_SELF) const {
        korvoRequireElement(*$self);
        return $self->front();
    }
    const value_type& korvo_back(PyObject** PYTHON_SELF) const {
        korvoRequireElement(*$self);
        return $self->back();
    }
    void korvo_pop_back(PyObject** PYTHON_SELF) { korvoListPopBack(*$self); }
    swig::SwigPyIterator* korvo_erase(PyObject** PYTHON_SELF, const swig::SwigPyIterator* pos) {
        return korvoListErase(*$self, *PYTHON_SELF, pos);
    }
    swig::SwigPyIterator* korvo_erase(PyObject** PYTHON_SELF, const swig::SwigPyIterator* first,
                                      const swig::SwigPyIterator* last) {
        return korvoListErase(*$self, *PYTHON_SELF, first, last);
    }
    swig::SwigPyIterator* korvo_insert(PyObject** PYTHON_SELF, const swig::SwigPyIterator* pos, const value_type& x) {
        return korvoListInsert(*$self, *PYTHON_SELF, pos, x);
    }
    void korvo_insert(const swig::SwigPyIterator* pos, size_type n, const value_type& x) {
        korvoListInsert(*$self, pos, n, x);
    }
    // The list's allocator, which has no state: one for all lists of the
    // class, which lives as long as the module, so that Python owns nothing.
    allocator_type* korvo_get_allocator(PyObject** PYTHON_SELF) const {
        static std::decay_t<decltype(*$self)>::allocator_type shared;
        return &shared;
    }
}

// A list of shared pointers, NAME in Python, whose elements may be empty
// (None): a list made with a size holds empty elements, so every member
// that stores an element takes None too.
%define %korvo_list(NAME, TYPE...)
%korvo_accept_none(std::vector< TYPE >::value_type const &)
%template(NAME) std::vector< TYPE >;
%enddef
