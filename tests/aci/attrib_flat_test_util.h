#pragma once
// Start-up of the Boolean-mark, set, seam-crack, blob and import tests: the modeller, the
// attribute restore definitions of the module and those of the classes these tests cover.

#include "attrib_test_util.h"

namespace attrib_flat_test {

inline void Start() {
    attrib_test::Start();
}

template <class T>
int Count(const ENTITY* e) {
    int n = 0;
    for (ATTRIB* a = find_leaf_attrib(e, T::TypeNumber()); a; a = find_next_leaf_attrib(a)) ++n;
    return n;
}

template <class T>
T* Leaf(const ENTITY* e) {
    return static_cast<T*>(find_leaf_attrib(e, T::TypeNumber()));
}

}  // namespace attrib_flat_test
