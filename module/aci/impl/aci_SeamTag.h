#pragma once
// aci_SeamTag: a seam mark with feature ids. It follows splits (the new piece gets a tag with
// the same ids) and moves onto the absorbing entity of a merge unless that one has the same tag.

#include "aci/impl/aci_Feature.h"

class aci_SeamTag : public aci_Feature {
    ACI_ATTRIB_FUNCTIONS(aci_SeamTag, aci_Feature, 4, "aci_SeamTag")
public:
    aci_SeamTag();
    aci_SeamTag(ENTITY* owner, int firstFeatureId);

    void split_owner(ENTITY* newPiece) override;
    void merge_owner(ENTITY* other, logical deleteOwner) override;

private:
    int m_reserved = 0;
};
ENTITY_IS_FUNCTION(aci_SeamTag)
