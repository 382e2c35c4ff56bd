// gml_GeometricModel: construction and lifetime, the body's status and transient attributes, the
// transform and the box. The copies, the component arrays, the persistent ids, the virtual
// components and the queries have sources of their own (gml_GeometricModel*.cpp).
#include "gml/impl/gml_GeometricModel.h"

#include <algorithm>
#include <vector>

#include "acm/impl/acm_caxMeshGeom.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_caxBodyCheck.h"
#include "aci/impl/aci_caxBodyEdit.h"
#include "aci/impl/aci_caxModeling.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "att/impl/att_Attrib.h"
#include "cax/impl/cax_CoedgeMpTable.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_ModelSupport.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace {

// Each constructor here adds one and the destructor takes one away. The variable is local to this
// source, so other members of the class adjust it through CountLiveModel.
int s_LiveModels = 0;

}  // namespace

using namespace gml_model;

// --- construction and lifetime -----------------------------------------------------------------

void gml_GeometricModel::InitFields() {
    m_Theory = bdo_Theory::GeometryDefault();
    ComputeBitSets();
}

gml_GeometricModel::gml_GeometricModel(cax_BODY* body, bool goodBody, bool kernelGoodBody,
                                       cax_BodyPrecision precision, int facetLevel) {
    ++s_LiveModels;
    InitFields();
    // Only the handle is copied, and Clear later deletes the body behind it, so the model owns the
    // body from here on. A null pointer leaves an empty handle, for which OK() is false.
    m_Body = body ? *body : cax_BODY{nullptr};
    m_GoodBody = goodBody;
    m_CaxGoodBody = kernelGoodBody;
    m_CaxOriginallyGoodBody = kernelGoodBody;
    m_Precision = precision;
    m_FacetLevel = facetLevel;
    Recreate();
}

gml_GeometricModel::gml_GeometricModel() {
    ++s_LiveModels;
    InitFields();
    cax_Body_CreateBody(&m_Body);
}

gml_GeometricModel::gml_GeometricModel(cax_BODY* body) {
    ++s_LiveModels;
    InitFields();
    m_Body = body ? *body : cax_BODY{nullptr};
    GenerateComponents(true, false, false);
}

// Flattens the per-corner tables into parallel arrays, has the kernel build the quadrilateral body
// from them, and generates components over the result. On bad arguments or a kernel failure it
// returns early without throwing, so callers must test OK().
gml_GeometricModel::gml_GeometricModel(const gml_FaceGI* face, cax_CoedgeMpTable** tables, int count,
                                       const gml_VertexGI** vertices) {
    ++s_LiveModels;
    InitFields();
    if (!face || count < 0 || (count > 0 && (!tables || !vertices))) return;
    cax_ENTITY_LIST corners = cax_CreateEntityList(count);
    cax_ENTITY_LIST coedges = cax_CreateEntityList(count);
    // r2, r3 and r4 are copied from r1, so all four start with count zeros.
    std::vector<double> r1(static_cast<std::size_t>(count)), r2(r1), r3(r1), r4(r1);
    // A null vertex or table still fills slot i, with a null entity or zeros, so that index i
    // means the same corner in all six arrays.
    for (int i = 0; i < count; ++i) {
        corners.items[i] = vertices[i] ? vertices[i]->CaxRepresentation().entity : nullptr;
        const cax_CoedgeMpTable* t = tables[i];
        coedges.items[i] = t ? CaxEntity(CaxCoedge(t->coedge)).entity : nullptr;
        const auto k = static_cast<std::size_t>(i);
        r1[k] = t ? t->parameter : 0.0;
        r2[k] = t ? t->sideFraction : 0.0;
        r3[k] = t ? t->radialCount : 0.0;
        r4[k] = t ? t->partnerRadialCount : 0.0;
    }
    // These are views into the vectors' storage, not copies; the vectors must stay alive and
    // unresized until the kernel call returns.
    cax_DoubleArray a1{count, r1.data()}, a2{count, r2.data()}, a3{count, r3.data()}, a4{count, r4.data()};
    cax_FACE f = CaxFaceFromEntity(face->CaxRepresentation().entity);
    cax_BODY out{nullptr};
    const int status = cax_MPS2D_Create_GenerateQuads(&f, &corners, &coedges, count, &a1, &a2, &a3, &a4, &out);
    // The lists are released before the status is looked at, so the failure path frees them too.
    cax_ClearEntityList(&corners);
    cax_ClearEntityList(&coedges);
    if (status != 0 || !out.body) return;
    m_Body = out;
    m_CaxGoodBody = m_CaxOriginallyGoodBody = true;
    m_Precision = PRECISE;
    GenerateComponents(true, false, false);
}

gml_GeometricModel::gml_GeometricModel(const gml_GeometricModel& other, bool bare) : cow_IntrusiveCountedBase() {
    ++s_LiveModels;
    InitFields();
    m_BareCopy = bare;
    try {
        CopyFrom(other);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the partial copy
        // and the live count are both undone by hand here.
        int ignored = 0;
        Clear(&ignored);
        --s_LiveModels;
        throw;
    }
}

gml_GeometricModel& gml_GeometricModel::operator=(const gml_GeometricModel& other) {
    // Without this test, Clear would destroy the very contents that are about to be copied.
    if (this == &other) return *this;
    int error = 0;
    Clear(&error);
    // Clear has already run to its end, so the model is empty when either exception leaves. Other
    // error numbers do not stop the assignment.
    if (error == 8008) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
    if (error == 6015) nex_TextException(atr_String("Failed during deleting the geometry")).Throw(__FILE__, __LINE__);
    // This has to follow Clear, which resets the flag to false.
    m_BareCopy = other.m_BareCopy;
    try {
        CopyFrom(other);
    } catch (...) {
        // The former contents are already gone, so a failed copy leaves an empty model, not the
        // old one.
        int ignored = 0;
        Clear(&ignored);
        throw;
    }
    return *this;
}

gml_GeometricModel::~gml_GeometricModel() {
    try {
        int error = 0;
        Clear(&error);
    } catch (...) {
        // Nothing leaves the destructor; a kernel error stays readable through the flat interface.
    }
    --s_LiveModels;
}

int gml_GeometricModel::GetTotalNumberOfGmsInSession() { return s_LiveModels; }

void gml_GeometricModel::CountLiveModel(int delta) { s_LiveModels += delta; }

void gml_GeometricModel::Clear(int* kernelError) {
    // The counter is only moved on, not reset, so a value cached under an earlier generation does
    // not match again after the model is refilled.
    ++m_Generation;
    int error = 0;
    CleanTransientAttribs();
    m_ManageSplitAffected = false;
    m_SplitAffected.clear();
    // Virtual components belong to the integrator: take them out of the arrays before it
    // deletes them. The soft and child components it lists are the model's, deleted with the
    // arrays (each once: a released model may hold them in both).
    CompList owned;
    for (gml_CompType kind : kGenerationOrder) {
        CompList& list = Array(kind);
        for (int i = 0; i < list.length(); ++i)
            if (!list.at(i)->IsVirtual()) owned.append(list.at(i));
        list.clear();
    }
    if (m_Integrator) {
        m_Integrator->TakeIgnoredComps(owned);
        m_Integrator->DeleteVirtualComps();
    }
    owned.deleteAll();

    if (m_Body.body) {
        // Drops any earlier kernel error, so that the number read after a failed deletion belongs
        // to this deletion.
        cax_ClearError();
        if (cax_Modeling_Delete(&m_Body) != 0) error = KernelErrorNumber();
        // The handle is emptied even when the deletion failed, so a second Clear does not try the
        // same body again.
        m_Body.body = nullptr;
    }
    ClearEdgeTables();
    DeleteInterestingPoints();
    delete m_Integrator;
    m_Integrator = nullptr;
    DeleteLookupTables();

    // Puts back the defaults given in the class. The kernel flags, precision, box, transform and
    // theory are not among the fields reset here.
    m_FacetLevel = 2;
    m_GoodBody = true;
    m_InterestingPointsBuilt = false;
    m_Attrib = nullptr;
    m_ManageSplitAffected = false;
    m_BareCopy = false;
    std::fill(std::begin(m_BucketCounts), std::end(m_BucketCounts), 200);

    cax_Rollback_CleanDeltaState();
    cax_Modeling_CompressFreeLists();
    // Runs once the arrays and the body are gone, so the bit sets do not keep describing the old
    // topology.
    ComputeBitSets();
    if (kernelError) *kernelError = error;
}


// The result is true in every case and says nothing about success; OK() tells whether there is a
// body.
bool gml_GeometricModel::Recreate() {
    cax_Modeling_AttachCells(&m_Body);
    GenerateComponents(false, false, true);
    return true;
}

void gml_GeometricModel::SetBodyAndBBox(cax_BODY* body, bool goodBody, bool kernelGoodBody,
                                        cax_BodyPrecision precision, bool facets) {
    ++m_Generation;
    // The old body goes before the new handle is read, so the argument must not refer to the body
    // this model already holds. The facet level stays as it was, unlike in the constructor that
    // takes one.
    if (m_Body.body) cax_Modeling_Delete(&m_Body);
    m_Body = body ? *body : cax_BODY{nullptr};
    m_GoodBody = goodBody;
    m_CaxGoodBody = kernelGoodBody;
    m_CaxOriginallyGoodBody = kernelGoodBody;
    m_Precision = precision;
    cax_Modeling_AttachCells(&m_Body);
    GenerateComponents(false, false, facets);
}

// --- status and attributes -------------------------------------------------------------------

void gml_GeometricModel::GetCaxBodyStatus(int* good, int* originallyGood, cax_BodyPrecision* precision) const {
    if (good) *good = m_CaxGoodBody ? 1 : 0;
    // SetCaxGoodBody changes only the current verdict; this one keeps what was given with the
    // body, and ComputeBBox relies on it.
    if (originallyGood) *originallyGood = m_CaxOriginallyGoodBody ? 1 : 0;
    if (precision) *precision = m_Precision;
}

void gml_GeometricModel::CleanTransientAttribs() {
    att_Attrib* chain = m_Attrib;
    // The head is detached first, so GetAttrib already answers null while the chain is being
    // deleted.
    m_Attrib = nullptr;
    att_DeleteChain(chain);
}

// --- transform and box -----------------------------------------------------------------------

void gml_GeometricModel::Transform(const gsl_Matrix& matrix) {
    ++m_Generation;
    // Only accumulates: the body, interesting points and box stay where they were until
    // ApplyTransform.
    m_RigidTransform.Concatenate(matrix);
}

void gml_GeometricModel::ClearTransform() {
    ++m_Generation;
    m_RigidTransform = gsl_PersistentMatrix();
}

void gml_GeometricModel::ApplyTransform() {
    ++m_Generation;
    if (m_RigidTransform.IsIdentity()) return;
    // Points already built are moved in place, since nothing here marks them for rebuilding. If
    // none are built yet, the loop does nothing.
    for (int i = 0; i < m_InterestingPoints.length(); ++i) {
        gml_Interesting_point* p = m_InterestingPoints.at(i);
        p->point = m_RigidTransform.Transform(p->point);
        p->second = m_RigidTransform.Transform(p->second);
    }
    if (m_Body.body) {
        cax_Transform t = GslToCax(static_cast<const gsl_Matrix&>(m_RigidTransform));
        cax_Body_Transform(&m_Body, &t);
        cax_Body_Change_Transform(&m_Body);
    }
    // Must come after the points and the body have used the matrix. If it were kept, a pending
    // shift of 10 would be applied again by the next call, moving the part 20 in all.
    ClearTransform();
    // The body moved: the stored box follows it.
    ComputeBBox();
}

void gml_GeometricModel::ComputeBBox() {
    // Without a body the previous box is left unchanged.
    if (!m_Body.body) return;
    cax_BBox box{0, 0, 0, -1, -1, -1};
    // Passes the original verdict, so a later SetCaxGoodBody does not alter how the box is
    // requested.
    cax_Body_GetBodyBox(&m_Body, m_CaxOriginallyGoodBody ? 1 : 0, nullptr, &box);
    m_BBox = CaxToGsl(box);
}
