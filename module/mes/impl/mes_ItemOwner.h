#pragma once
// The part or root assembly that owns the meshes the scripting objects of meshes reach: its
// object (holding the feature list), its script path (the part's own path, or the model's path
// for the root assembly) and, for an assembly, the instance names by instance id.
#include <map>

#include "app/cow/cow_String.h"

class ftr_FeatureList;
class ftr_PrimaryObject;

// A script string literal of the text: single quotes, with every quote, backslash, control or
// non-ASCII byte escaped, so that the literal reads back as exactly the text and nothing of the
// text can end it.
cow_String mes_QuoteLiteral(const cow_String& text);

struct mes_ItemOwner {
    const ftr_PrimaryObject* object = nullptr;
    cow_String path;
    bool assembly = false;
    std::map<int, cow_String> instanceNames;

    bool HasValue() const { return object != nullptr; }
    const ftr_FeatureList* FeatureList() const;
    // Whether both lead to the same owner object.
    bool SameOwner(const mes_ItemOwner& o) const { return object == o.object; }
    // The path of the mesh of an instance: the part's path, or the model's path followed by
    // ".rootAssembly.instances[" and the quoted instance name "]".
    cow_String OwnerPath(int instanceId) const;
};
