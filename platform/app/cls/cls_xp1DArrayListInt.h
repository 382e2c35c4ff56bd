#pragma once
// Persistent list of int values (collection 54).
#include "app/cls/cls_xp1DArrayList.h"

class cls_xp1DArrayListInt : public cls_xp1DArrayList<int, 54> {
public:
    using cls_xp1DArrayList<int, 54>::cls_xp1DArrayList;
};
