#pragma once
// The sides of a face's first loop and the angles along each side, as the side division of the
// subdivider appends them; the holder owns and deletes them.

#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_CoedgeList.h"

struct as2_FaceSides {
    as2_FaceSides() = default;
    ~as2_FaceSides() {
        lists.deleteAll();
        angles.deleteAll();
    }
    as2_FaceSides(const as2_FaceSides&) = delete;
    as2_FaceSides& operator=(const as2_FaceSides&) = delete;

    // The length of side i: the sum of its coedges' edge lengths.
    double Length(int i) const;

    omu_ObjVarray<gml_CoedgeList> lists;
    omu_ObjVarray<omu_Varray<double>> angles;
    int count = 0;
};
