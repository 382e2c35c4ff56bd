/*
 * Answers questions about one kernel cell: its box, a point in it, containment, mass properties,
 * and its faces, coedges and vertices. The queries take a fresh handle through Cell() and pass its
 * address to the kernel. List queries turn the kernel's entity list into an array of interface
 * objects, while count queries read only the list's count and free it. The search for an arbitrary
 * point builds on the others: it walks the cell's faces and tests trial points with
 * PointContainment.
 */
#include "gml/impl/gml_CellGI.h"

#include "aci/impl/aci_caxCell.h"
#include "aci/impl/aci_caxFaceCells.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "app/gsl/gsl_BBox.h"
#include "app/mem/mem_Alloc.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_ComponentArray.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// The number of entities a cell list query gives.
int ListCount(cax_CELL cell, int (*query)(cax_CELL*, cax_ENTITY_LIST*)) {
    // The list starts empty, so a query that fails without writing to it counts as 0. The kernel's
    // items must be released here, since only the number leaves this function.
    cax_ENTITY_LIST list{nullptr, 0};
    query(&cell, &list);
    const int n = list.count;
    cax_ClearEntityList(&list);
    return n;
}

}  // namespace

gml_CellGI::gml_CellGI(gml_GeometricModel& model, cax_ENTITY entity) : gml_GeometricComponent(model, entity) {}

gml_CellGI::~gml_CellGI() = default;

cax_CELL gml_CellGI::Cell() const { return CaxCellFromEntity(CaxRepresentation().entity); }

gml_GeometricComponent* gml_CellGI::Clone(gml_GeometricModel& model, cax_ENTITY entity) const {
    return FinishClone(new gml_CellGI(model, entity));
}

void gml_CellGI::RewireDisplayMesh() {
    cax_ENTITY e = CaxRepresentation();
    if (e.entity) cax_Face_SetFacetingValid(&e, nullptr);
}

cax_BBox gml_CellGI::GetCaxBox() const {
    cax_CELL c = Cell();
    // The last three values are smaller than the first three, so the box stays inverted, and thus
    // empty, when the kernel writes nothing.
    cax_BBox box{0, 0, 0, -1, -1, -1};
    cax_Cell_GetBBox(&c, &box);
    return box;
}

gsl_Point gml_CellGI::GetArbitraryPointIn() const {
    int n = 0;
    const gml_FaceGI** faces = gml_GetCellFaces(this, n);
    // A cell without faces gives the origin.
    gsl_Point result(0, 0, 0);
    if (n == 0) {
        mem_Free(faces);
        return result;
    }
    // An outer face of the cell: its point belongs to this cell alone.
    for (int i = 0; i < n; ++i)
        if (!gml_FaceDoubleSided(faces[i])) {
            result = faces[i]->GetArbitraryPointIn();
            mem_Free(faces);
            return result;
        }
    // Every face separates two cells: step off each face into this cell.
    cax_CELL cell = Cell();
    for (int i = 0; i < n; ++i) {
        const gsl_Point p = faces[i]->GetArbitraryPointIn();
        gsl_Vector normal;
        // A face whose normal can't be evaluated at its own point gives no direction to step in,
        // so the next face is tried.
        if (faces[i]->EvaluateNormal(normal, p) == 0) continue;
        cax_FACE f = CaxFaceFromEntity(faces[i]->CaxRepresentation().entity);
        int inwards = 0;
        // The kernel tells whether the normal already points into this cell; if not, it is
        // reversed, so that the steps below go inwards from p.
        cax_Face_IsNormalInwards(&cell, &f, &inwards);
        if (!inwards) normal = -normal;
        if (!normal.Normalize()) continue;
        // The steps are 0.0005, 0.00015, 0.000045 and 0.0000135 along the unit normal. The shorter
        // ones serve thin cells, where the first step would pass through the far side. Only code 0
        // is accepted, so a trial point on the boundary is refused.
        double s = 0.0005;
        for (int k = 0; k < 4; ++k, s *= 0.3) {
            const gsl_Point q(p.X() + s * normal.GetX(), p.Y() + s * normal.GetY(), p.Z() + s * normal.GetZ());
            if (PointContainment(&q) == 0) {
                mem_Free(faces);
                return q;
            }
        }
    }
    // No step from any face landed inside, so a point on the first face has to do; it lies on the
    // boundary shared with another cell.
    result = faces[0]->GetArbitraryPointIn();
    mem_Free(faces);
    return result;
}

int gml_CellGI::PointContainment(const gsl_Point* point) const {
    if (!point) return 1;
    cax_CELL c = Cell();
    cax_Point p = GslToCax(*point);
    // A failed evaluation that writes nothing reads as outside.
    int out = 1;
    cax_Cell_EvalPoint(&c, &p, &out);
    return out;
}

bool gml_CellGI::GetMassProp(gsl_Point& centroid, double& volume, double tol) const {
    gsl_Matrix inertia;
    return GetCellMassProp(centroid, volume, inertia, tol);
}

gml_FaceGI** gml_CellGI::Faces(int& count) const {
    cax_CELL c = Cell();
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Cell_GetFaces(&c, &list);
    return gml_ComponentArray<gml_FaceGI>(list, count);
}

gml_CoedgeGI** gml_CellGI::Coedges(int& count) const {
    cax_CELL c = Cell();
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Cell_GetCoedges(&c, &list);
    return gml_ComponentArray<gml_CoedgeGI>(list, count);
}

gml_CoedgeGI** gml_CellGI::UniqueCoedges(int& count) const {
    cax_CELL c = Cell();
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Cell_GetCoedgesUnique(&c, &list);
    return gml_ComponentArray<gml_CoedgeGI>(list, count);
}

gml_VertexGI** gml_CellGI::Vertices(int& count) const {
    cax_CELL c = Cell();
    cax_ENTITY_LIST list{nullptr, 0};
    cax_Cell_GetVertices(&c, &list);
    return gml_ComponentArray<gml_VertexGI>(list, count);
}

int gml_CellGI::FaceCount() const { return ListCount(Cell(), cax_Cell_GetFaces); }
int gml_CellGI::CoedgeCount() const { return ListCount(Cell(), cax_Cell_GetCoedges); }
int gml_CellGI::VertexCount() const { return ListCount(Cell(), cax_Cell_GetVertices); }

bool gml_CellGI::GetCellMassProp(gsl_Point& centroid, double& volume, gsl_Matrix& inertia, double tol) const {
    cax_CELL c = Cell();
    // The caller's values go in as the starting values, so an output that the kernel leaves alone
    // comes back as it was. The caller must therefore initialise all three.
    cax_Point p = GslToCax(centroid);
    cax_Transform t = GslToCax(inertia);
    double v = volume;
    if (cax_Cell_GetMassProp(&c, &v, &p, &t, tol) != 0) return false;
    centroid = CaxToGsl(p);
    volume = v;
    inertia = CaxToGsl(t);
    return true;
}

int gml_CellGI::NumberOfShells() const {
    cax_CELL c = Cell();
    int n = 0;
    cax_Cell_CountShells(&c, &n);
    return n;
}
