#pragma once
// The session's state as the library sees it: the primary object (the model the session works
// on), held as a shortcut (the root name it is stored under in the model database), and how that
// shortcut is resolved to the object in a model database. The application installs the
// resolver; without one, or without a primary object, nothing resolves.
#include <functional>
#include <string>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"

class bas_Mdb;

// What the library asks of the primary object.
class sesK_PrimaryObject {
public:
    virtual ~sesK_PrimaryObject();
    // The reinforcement definitions of the model: skins and stringers, each as parallel name and
    // id lists. `flag` and `limit` are passed on from the caller (limit: the largest number of
    // definitions of one kind wanted).
    virtual void GetReinforcementDefinitions(bool flag, int limit, cow_List<cow_String>& skinNames,
                                             cow_List<int>& skinIds, cow_List<cow_String>& stringerNames,
                                             cow_List<int>& stringerIds) const = 0;
};

// Shortcut to the primary object; empty when the session has none.
class sesK_PrimaryObjectShortcut {
public:
    sesK_PrimaryObjectShortcut() = default;
    explicit sesK_PrimaryObjectShortcut(std::string root) : m_Root(std::move(root)) {}
    bool HasValue() const { return !m_Root.empty(); }
    const std::string& Root() const { return m_Root; }
    // The object in the given model database; null when empty, without a database or resolver,
    // or when the database holds no such object.
    const sesK_PrimaryObject* Resolve(bas_Mdb* mdb) const;

private:
    std::string m_Root;
};

class sesK_SessionState {
public:
    using Resolver = std::function<const sesK_PrimaryObject*(bas_Mdb&, const std::string& root)>;
    static sesK_PrimaryObjectShortcut GetPrimaryObject();
    static void SetPrimaryObject(const sesK_PrimaryObjectShortcut& shortcut);
    static void SetResolver(Resolver resolver);
    static const Resolver& GetResolver();
    // The name of the model the session works on ("" when none) and the ids of its viewports.
    static std::string GetModelName();
    static void SetModelName(const std::string& name);
    static cow_List<int> VpIDs();
    // The script path of the primary object: mdb.models['<model name>'] ("" without a model).
    static std::string GetPrimaryObjectPath();
    static void SetVpIDs(const cow_List<int>& ids);
};
