#pragma once
// Persistent list of unsigned int values (collection 57).
#include "app/cls/cls_xp1DArrayList.h"

class cls_xp1DArrayListUint : public cls_xp1DArrayList<unsigned, 57> {
public:
    using cls_xp1DArrayList<unsigned, 57>::cls_xp1DArrayList;
};
