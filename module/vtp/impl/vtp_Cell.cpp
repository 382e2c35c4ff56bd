/*
 * Puts a virtual cell in front of one real cell and answers topology queries by listing the kernel
 * entities of the child's cell and turning them back into components. Construction redirects the
 * child entity's links to the new object, and cloning does the same over the matching child in the
 * target model. The list queries share one helper that filters, casts and returns an array for the
 * caller to free. The counts build such a list and free it again, so asking for a count costs as
 * much as asking for the list.
 */
#include "vtp/impl/vtp_Cell.h"

#include <cstddef>

#include "aci/impl/aci_caxCell.h"
#include "acm/impl/acm_MeshPropUtils.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_AdjacencyLists.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Messages.h"

namespace {

constexpr const char* kSource = "module/vtp/impl/vtp_Cell";

using Lister = int (*)(cax_CELL*, cax_ENTITY_LIST*);

// The components of the cell's kernel list by the filter, as a new array of T.
template <class T>
T** List(const gml_CellGI& child, Lister lister, vtp_ListFilter filter, int& count) {
    cax_CELL cell = CaxCellFromEntity(child.CaxRepresentation().entity);
    cax_ENTITY_LIST list{nullptr, 0};
    // If the child's entity yields no cell, the lister is skipped and the filter gets an empty
    // list.
    if (cell.cell) lister(&cell, &list);
    int n = 0;
    gml_GeometricComponent** all = vtp_FilterEntities(list, filter, n);
    count = 0;
    // Sized for everything the filter returned, while count grows only for entries that cast to T.
    // With five entries of which four are a T, the first four slots are filled and count is 4.
    T** out = n > 0 ? static_cast<T**>(mem_Malloc(sizeof(T*) * static_cast<std::size_t>(n))) : nullptr;
    for (int i = 0; i < n; ++i)
        if (T* t = dynamic_cast<T*>(all[i])) out[count++] = t;
    if (all) mem_Free(all);
    if (count == 0 && out) {
        mem_Free(out);
        out = nullptr;
    }
    return out;
}

// The length of a list made by `make` (the array is freed).
template <class F>
int CountOf(F&& make) {
    int n = 0;
    if (auto* array = make(n)) mem_Free(array);
    return n;
}

}  // namespace

vtp_Cell::vtp_Cell(gml_CellGI* child) : vtp_OneChild(child, kSource) {
    LinkChild([this] {
        cax_ENTITY entity = Child()->CaxRepresentation();
        if (entity.entity) cax_MeshPropUtils_ClearSweepPathProp(&entity);
    });
}

vtp_Cell::~vtp_Cell() = default;

gml_GeometricComponent* vtp_Cell::Clone(gml_GeometricModel& target, cax_ENTITY) const {
    // The cast turns both a missing child and one of another type into null, so the one check
    // below covers both.
    auto* child = dynamic_cast<gml_CellGI*>(vtp_CopiedChild(target, CELL_TYPE, Child()->GetGCIndex()));
    if (!child) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    auto* copy = new vtp_Cell(child);
    auto* self = const_cast<vtp_Cell*>(this);
    // A full copy records this cell as the child's original too; the cell's own call comes
    // last, so the shared entity goes on naming the cell.
    if (!target.IsBareCopy()) child->SetOriginalGC(self, false);
    copy->SetOriginalGC(self, false);
    return copy;
}

gml_FaceGI** vtp_Cell::Faces(int& count) const {
    // The first flag leaves out soft virtual topology, the second lists a component once. Without
    // the second, a merged virtual face would repeat for each kernel face it absorbed.
    return List<gml_FaceGI>(*Child(), cax_Cell_GetFaces, {false, true}, count);
}

gml_CoedgeGI** vtp_Cell::Coedges(int& count) const {
    return List<gml_CoedgeGI>(*Child(), cax_Cell_GetCoedges, {true, true}, count);
}

gml_CoedgeGI** vtp_Cell::UniqueCoedges(int& count) const {
    return List<gml_CoedgeGI>(*Child(), cax_Cell_GetCoedgesUnique, {true, true}, count);
}

gml_VertexGI** vtp_Cell::Vertices(int& count) const {
    return List<gml_VertexGI>(*Child(), cax_Cell_GetVertices, {true, false}, count);
}

int vtp_Cell::FaceCount() const {
    return CountOf([this](int& n) { return Faces(n); });
}

int vtp_Cell::CoedgeCount() const {
    return CountOf([this](int& n) { return Coedges(n); });
}

int vtp_Cell::VertexCount() const {
    return CountOf([this](int& n) { return Vertices(n); });
}
