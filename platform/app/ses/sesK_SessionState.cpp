/*
 * Holds the session's state in function-local statics, each built on first use and shared by the
 * static accessors. The primary object is kept only as a root name; Resolve hands that name and a
 * model database to the installed resolver each time, so no object pointer is stored here.
 */
#include "app/ses/sesK_SessionState.h"

#include "app/omu/omu_IndexString.h"

namespace {
struct State {
    sesK_PrimaryObjectShortcut primary;
    sesK_SessionState::Resolver resolver;
};
State& TheState() {
    static State s;
    return s;
}
}  // namespace

sesK_PrimaryObject::~sesK_PrimaryObject() = default;

const sesK_PrimaryObject* sesK_PrimaryObjectShortcut::Resolve(bas_Mdb* mdb) const {
    const sesK_SessionState::Resolver& r = sesK_SessionState::GetResolver();
    // An empty std::function throws when called, so a missing resolver is ruled out before the
    // call.
    if (!HasValue() || !mdb || !r) return nullptr;
    return r(*mdb, m_Root);
}

sesK_PrimaryObjectShortcut sesK_SessionState::GetPrimaryObject() { return TheState().primary; }
void sesK_SessionState::SetPrimaryObject(const sesK_PrimaryObjectShortcut& shortcut) { TheState().primary = shortcut; }
void sesK_SessionState::SetResolver(Resolver resolver) { TheState().resolver = std::move(resolver); }
const sesK_SessionState::Resolver& sesK_SessionState::GetResolver() { return TheState().resolver; }

namespace {
std::string& ModelName() {
    static std::string name;
    return name;
}
cow_List<int>& Viewports() {
    static cow_List<int> ids;
    return ids;
}
}  // namespace

std::string sesK_SessionState::GetModelName() { return ModelName(); }
void sesK_SessionState::SetModelName(const std::string& name) { ModelName() = name; }
cow_List<int> sesK_SessionState::VpIDs() { return Viewports(); }
void sesK_SessionState::SetVpIDs(const cow_List<int>& ids) { Viewports() = ids; }

// Built from the model name alone: SetPrimaryObject does not change this path, and SetModelName
// does not change the shortcut.
std::string sesK_SessionState::GetPrimaryObjectPath() {
    if (ModelName().empty()) return std::string();
    return omu_IndexString("mdb.models").Index(ModelName()).Text();
}
