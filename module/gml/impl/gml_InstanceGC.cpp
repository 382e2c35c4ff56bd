#include "gml/impl/gml_InstanceGC.h"

#include <type_traits>

// GetCArray hands out arrays of the reference lists from the array new (callers free them with
// delete[]); that follows from the element types' own assignment, so keep it that way.
static_assert(!std::is_trivially_copyable_v<gml_InstanceGC>);
static_assert(!std::is_trivially_copyable_v<gml_CellIGC>);
static_assert(!std::is_trivially_copyable_v<gml_VertexIGC>);

#if !defined(__clang__) || __clang_major__ >= 15
template class cow_List<gml_InstanceGC>;
template class cow_ListIter<gml_InstanceGC>;
template class cow_List<gml_CellIGC>;
template class cow_ListIter<gml_CellIGC>;
template class cow_List<gml_FaceIGC>;
template class cow_ListIter<gml_FaceIGC>;
template class cow_List<gml_CoedgeIGC>;
template class cow_ListIter<gml_CoedgeIGC>;
template class cow_List<gml_VertexIGC>;
template class cow_ListIter<gml_VertexIGC>;
#endif
