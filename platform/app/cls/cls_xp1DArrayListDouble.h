#pragma once
// Persistent list of double values (collection 52).
#include "app/cls/cls_xp1DArrayList.h"

class cls_xp1DArrayListDouble : public cls_xp1DArrayList<double, 52> {
public:
    using cls_xp1DArrayList<double, 52>::cls_xp1DArrayList;
};
