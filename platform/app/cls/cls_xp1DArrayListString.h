#pragma once
// Persistent list of texts (collection 55).
#include <string>

#include "app/cls/cls_xp1DArrayList.h"

class cls_xp1DArrayListString : public cls_xp1DArrayList<std::string, 55> {
public:
    using cls_xp1DArrayList<std::string, 55>::cls_xp1DArrayList;
};
