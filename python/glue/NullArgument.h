#pragma once

#include <cstring>

namespace KorvoGlue {

// Whether an argument is an empty object where native code needs one: a
// null pointer, or a smart pointer (anything with get()) that holds none;
// any other value is never empty.
class NullArgument {
public:
    template <typename T>
    static bool isNull(const T& value) {
        return test(value, 0);
    }

    // A destructor (a wrapper named "delete_...") takes an empty pointer:
    // there is nothing to free.
    static bool isDestructor(const char* function) { return std::strncmp(function, "delete_", 7) == 0; }

private:
    template <typename T>
    static bool test(T* const& pointer, int) {
        return pointer == nullptr;
    }
    template <typename T>
    static auto test(const T& smart, int) -> decltype(smart.get() == nullptr) {
        return smart.get() == nullptr;
    }
    template <typename T>
    static bool test(const T&, long) {
        return false;
    }
};

}  // namespace KorvoGlue
