#pragma once
// Start-up of the datum, reference-node and virtual-topology attribute tests, and a restore of a
// single body from kernel save data.

#include <string>

#include "attrib_test_util.h"

namespace datum_test {

inline void Start() {
    attrib_test::Start();
}

// The body of the data (null when the restore failed or held no body).
inline BODY* RestoreBody(const std::string& data, bool text) {
    ENTITY_LIST back;
    if (!kernel_fixtures::restore_entities(data, text, back).ok()) return nullptr;
    for (ENTITY* e : back)
        if (is_BODY(e)) return static_cast<BODY*>(e);
    return nullptr;
}

inline std::string SaveBody(BODY* body, bool text) {
    ENTITY_LIST list;
    list.add(body);
    return kernel_fixtures::save_entities(list, text);
}

}  // namespace datum_test
