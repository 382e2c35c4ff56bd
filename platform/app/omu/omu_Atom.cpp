#include "app/omu/omu_Atom.h"

#include <set>

namespace {
// The interned names; set nodes keep their address for the life of the process.
std::set<std::string>& Names() {
    static std::set<std::string> names;
    return names;
}
}  // namespace

omu_Atom omu_Atom::CreateAtom(const char* name) {
    if (!name) return omu_Atom();
    return omu_Atom(&*Names().insert(name).first);
}

omu_Atom omu_Atom::Find(const char* name) {
    if (!name) return omu_Atom();
    auto it = Names().find(name);
    return it == Names().end() ? omu_Atom() : omu_Atom(&*it);
}
