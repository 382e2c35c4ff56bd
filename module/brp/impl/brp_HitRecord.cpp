/*
 * Builds, compares and evaluates the record of one picked entity. The record keeps numbers and
 * flags, not pointers to geometry, so each geometric query looks the entity up again in the
 * evaluated rep it is given. Sample points and vectors come from brp_HitSampling, which receives
 * the instance's transform, while the yes-or-no queries combine the entity's topology with the
 * space of its model and answer false when the lookup fails. The side stored at construction
 * decides which way normals and arrows point.
 */
#include "brp/impl/brp_HitRecord.h"

#include "app/cow/cow_List.h"
#include "app/g3d/g3d_Vector.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gru/gru_DirectionArrow.h"
#include "app/mem/mem_Alloc.h"
#include "brp/impl/brp_HitSampling.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace {

// A null component is mapped to the invalid type first, so it ends in the default case as NONE and
// callers need no check of their own.
brp_HitRecord::brp_CType TypeOf(const gml_GeometricComponent* component) {
    switch (component ? component->CompType() : INVALID_COMP_TYPE) {
        case CELL_TYPE: return brp_HitRecord::CELL;
        case FACE_TYPE: return brp_HitRecord::FACE;
        case COEDGE_TYPE: return brp_HitRecord::EDGE;
        case VERTEX_TYPE: return brp_HitRecord::VERTEX;
        default: return brp_HitRecord::NONE;
    }
}

// The model's virtual-component integrator when it holds virtual components, else null.
const gml_VirtualCompIntegrator* IntegratedOf(const gml_GeometricComponent* component) {
    const gml_GeometricModel* model = component ? component->Model() : nullptr;
    const gml_VirtualCompIntegrator* integrator = model ? model->GetVirtualCompIntegrator() : nullptr;
    return integrator && integrator->HasVirtualComps() ? integrator : nullptr;
}

// A component that disappeared inside a virtual component of its model. Marks left on the
// kernel entities of a model whose virtual components are released do not count.
bool SoftInVirtualModel(const gml_GeometricComponent* component) {
    // The integrator is tested first, so a soft mark counts only while the model really holds
    // virtual components.
    return IntegratedOf(component) && gml_IsSoftVirtTopo(component);
}

// The component's number in the records: brp_GetBrpIds's.
unsigned IndexOf(const gml_GeometricComponent* component) {
    // The body number is needed only to make the call and is dropped; the component constructor
    // stores body id 1 itself. The index stays 0 if the call does not write it.
    unsigned body = 1, index = 0;
    brp_GetBrpIds(component, body, index);
    return index;
}

// Samples every coedge of an array the kernel layer allocated, then frees it.
void SampleCoedges(gml_CoedgeGI** coedges, int n, double spacing, int count, const gsl_Matrix& xform,
                   cow_List<g3d_Point>& points) {
    for (int i = 0; i < n; ++i) brp_HitSampling::SampleCoedgePoints(coedges[i], spacing, count, xform, points);
    // Only the array is released here. The coedges it points to belong to the model, so the array
    // must not be used by the caller after this call.
    mem_Free(coedges);
}

// The coedge lies on more than one face, or a partner of it lies on its own face: either way
// another coedge of its partner ring lies on a face.
bool SharedOrPartnered(const gml_CoedgeGI* coedge) {
    // The guard ends the walk after 10000 steps, in case the ring never leads back to its start.
    // The starting coedge's own face is not examined, so an edge used by one face alone gives
    // false.
    int guard = 0;
    for (const gml_CoedgeGI* c = coedge->NextOnEdge(); c && c != coedge && guard < 10000; c = c->NextOnEdge(), ++guard)
        if (c->GetFacePtr()) return true;
    return false;
}

// Gives 0 when there is no component or no model, so the result can be compared with the space
// constants without a null check.
int SpaceOf(const gml_GeometricComponent* component) {
    const gml_GeometricModel* model = component ? component->Model() : nullptr;
    return model ? static_cast<int>(model->GetTheory().GetSpace()) : 0;
}

}  // namespace

brp_HitRecord::brp_HitRecord(const gdy_CompositeHitCTX& context, unsigned index, float depth, const g3d_Point& point)
    : brp_HitRecord(TypeOfCode(context.compHitCode), context.instanceId, 1, index, depth, point, context.side) {
    // A delegating constructor cannot initialise members in its list, so the context's values are
    // assigned here, over the defaults set by the main constructor. The exclusion flag is not part
    // of the context and stays false.
    m_ContextFlag = context.flag;
    m_Name = context.name;
    m_ContextNumber = context.limit;
    m_SoftVirtTopo = context.softVirtualTopology;
}

brp_HitRecord::brp_HitRecord(brp_CType type, unsigned instanceId, unsigned bodyId, unsigned index, int side)
    : brp_HitRecord(type, instanceId, bodyId, index, 0.0f, g3d_Point(), side) {}

brp_HitRecord::brp_HitRecord(brp_CType type, unsigned instanceId, unsigned bodyId, unsigned index, float depth, int side)
    : brp_HitRecord(type, instanceId, bodyId, index, depth, g3d_Point(), side) {}

// The other constructors all end here. Whether the record has a side is worked out once from the
// side value, and the members not listed take their defaults from the class, such as 20 for the
// context number.
brp_HitRecord::brp_HitRecord(brp_CType type, unsigned instanceId, unsigned bodyId, unsigned index, float depth,
                             const g3d_Point& point, int side)
    : gdy_HitRecord(kKind, depth, point),
      m_Type(type),
      m_InstanceId(instanceId),
      m_BodyId(bodyId),
      m_Index(index),
      m_Side(side),
      m_Sided(side != kNoSurfType) {}

// The hit code carries the side and the exclusion of lower-dimension entities.
brp_HitRecord::brp_HitRecord(const gml_GeometricComponent* component, unsigned instanceId, int hitCode)
    : brp_HitRecord(TypeOf(component), instanceId, 1, IndexOf(component), gdy_HitRecord::GetSurfType(hitCode)) {
    // Set after delegation because the main constructor has no parameters for these two flags. The
    // hit code is decoded twice: once above for the side, once here for the exclusion.
    m_SoftVirtTopo = SoftInVirtualModel(component);
    m_Excluded = gdy_HitRecord::IsExcludedLowerDimEntity(hitCode);
}

brp_HitRecord::~brp_HitRecord() = default;

// The picked point and depth say where the pick landed, not what it names: they never count.
bool brp_HitRecord::operator==(const brp_HitRecord& other) const {
    // The derived has-side flag is left out because it follows from the side, which is compared. A
    // new member that helps to name the entity must be added here, or records that differ in it
    // will compare equal.
    return m_Type == other.m_Type && m_InstanceId == other.m_InstanceId && m_BodyId == other.m_BodyId &&
           m_Index == other.m_Index && m_Side == other.m_Side && m_ContextFlag == other.m_ContextFlag &&
           m_Name == other.m_Name && m_ContextNumber == other.m_ContextNumber &&
           m_SoftVirtTopo == other.m_SoftVirtTopo && m_Excluded == other.m_Excluded;
}

bool brp_HitRecord::IsEqual(const gdy_HitRecord& other) const {
    if (other.GetKind() != kKind) return false;
    // The kind is only a number, so the cast still confirms the class before the members are
    // compared. A record of the same kind but another class is unequal.
    const auto* hit = dynamic_cast<const brp_HitRecord*>(&other);
    return hit && *this == *hit;
}

// Codes 8 and 26 both become BODY, so the original code cannot be recovered from the type.
brp_HitRecord::brp_CType brp_HitRecord::TypeOfCode(int code) {
    switch (code) {
        case 12: return VERTEX;
        case 11: return EDGE;
        case 10: return FACE;
        case 9: return CELL;
        case 8:
        case 26: return BODY;
        case 7: return ALL_BODIES;
        case 13: return REF_POINT;
        default: return NONE;
    }
}

// Reverses TypeOfCode except for bodies: a hit that came in with code 26 is written back as 8.
int brp_HitRecord::CodeOfType(brp_CType type) {
    switch (type) {
        case VERTEX: return 12;
        case EDGE: return 11;
        case FACE: return 10;
        case CELL: return 9;
        case BODY: return 8;
        case ALL_BODIES: return 7;
        case REF_POINT: return 13;
        default: return 0;
    }
}

cow_String brp_HitRecord::GetTypeName() const {
    switch (m_Type) {
        case VERTEX: return "Vertex";
        case EDGE: return "Edge";
        case FACE: return "Face";
        case CELL: return "Cell";
        case BODY: return "Body";
        case ALL_BODIES: return "AllBodies";
        case REF_POINT: return "Ref Point";
        default: return cow_String();
    }
}

// Index, body id, depth, point and the exclusion flag are not carried. Rebuilding a record from
// the context therefore needs the index, depth and point supplied again, and gives body id 1 with
// no exclusion.
gdy_CompositeHitCTX brp_HitRecord::GetCompositeHitCTX(gdy_CompositeType compositeType) const {
    gdy_CompositeHitCTX context;
    context.compositeType = compositeType;
    context.hitRecKind = kKind;
    context.compHitCode = CodeOfType(m_Type);
    context.side = m_Side;
    context.instanceId = m_InstanceId;
    context.flag = m_ContextFlag;
    context.name = m_Name;
    context.limit = m_ContextNumber;
    context.softVirtualTopology = m_SoftVirtTopo;
    return context;
}

void brp_HitRecord::GetPointsOn(const ftr_EvaluatedRep* rep, double spacing, int count, cow_List<g3d_Point>& points,
                                bool faceInterior) const {
    if (!rep) return;
    // The lookups give geometry in the part's own frame; this matrix places it for the picked
    // instance, so two instances of one part yield different points.
    const gsl_Matrix xform = rep->GetTransform(m_InstanceId);
    int n = 0;
    switch (m_Type) {
        case VERTEX:
            if (const gml_VertexGI* vertex = brp_GetVertexGI(rep, *this)) {
                gsl_Point p;
                vertex->GetCoords(p);
                points.Append(brp_HitSampling::ToViewer(xform.Transform(p)));
            }
            break;
        case EDGE: brp_HitSampling::SampleCoedgePoints(brp_GetCoedgeGI(rep, *this), spacing, count, xform, points); break;
        case FACE:
            if (const gml_FaceGI* face = brp_GetFaceGI(rep, *this)) {
                // The sampler returns how many points it kept. With at least one the break leaves
                // the switch; with none, control falls through to the boundary coedges, so the
                // face can still yield points.
                if (faceInterior && brp_HitSampling::SampleFaceInteriorPoints(face, spacing, count, xform, points) > 0)
                    break;
                gml_CoedgeGI** coedges = face->Coedges(n);
                SampleCoedges(coedges, n, spacing, count, xform, points);
            }
            break;
        case CELL:
            if (const gml_CellGI* cell = brp_GetCellGI(rep, *this)) {
                gml_CoedgeGI** coedges = cell->Coedges(n);
                SampleCoedges(coedges, n, spacing, count, xform, points);
            }
            break;
        default: break;
    }
}

// Point and vector are built in the part's frame, placed by the transform, and reversed last. Each
// sign option is a separate flip, so they cancel in pairs: an edge with negate, side 107 and
// reverse all set is flipped three times, which equals one flip.
gru_DirectionArrow brp_HitRecord::CreateArrow(const ftr_EvaluatedRep* rep, bool reverse, double normalisedParameter,
                                              bool tangent, bool negate, bool coedgeTangent) const {
    gsl_Point point(0, 0, 0);
    gsl_Vector vector(0, 0, 0);
    if (m_Type == FACE) {
        if (const gml_FaceGI* face = brp_GetFaceGI(rep, *this)) {
            face->GetCentroidAndNormal(point, vector, 1e-6);
            // The two flips are independent. On a double-sided face that is not aligned, side 107
            // restores the normal that the evaluation gave.
            if (gml_FaceDoubleSided(face) && !face->Aligned()) vector = -vector;
            if (m_Side == gdy_SURF_SIDE2) vector = -vector;
        }
    } else if (m_Type == EDGE) {
        if (const gml_CoedgeGI* coedge = brp_GetCoedgeGI(rep, *this)) {
            // The evaluators take the curve's own parameter, so the normalised value must be
            // converted before either call.
            const double t = gml_CurveParameterFromNorm(coedge, normalisedParameter);
            coedge->EvaluatePosition(point, t);
            gsl_Vector along;
            if (coedgeTangent)
                coedge->EvaluateTangent(along, t);
            else
                coedge->EvaluateCurveTangent(along, t);
            if (negate) along = -along;
            // In the part's frame a tangent of (1, 0, 0) crossed with z gives (0, -1, 0), and side
            // 107 then turns it to (0, 1, 0). An edge running along z gives a zero vector here
            // unless the tangent itself is asked for.
            vector = tangent ? along : along.Cross(gsl_Vector(0, 0, 1));
            if (m_Side == gdy_SURF_SIDE2) vector = -vector;
        }
    }
    // Without a rep, or for other types, the values stay as they are and the origin is not moved
    // to the instance's position.
    if (rep && (m_Type == FACE || m_Type == EDGE)) {
        const gsl_Matrix xform = rep->GetTransform(m_InstanceId);
        point = xform.Transform(point);
        vector = xform.Transform(vector);
    }
    if (reverse) vector = -vector;
    return gru_DirectionArrow(brp_HitSampling::ToViewer(point),
                              g3d_Vector(static_cast<float>(vector.StoredX()), static_cast<float>(vector.StoredY()),
                                         static_cast<float>(vector.StoredZ())));
}

bool brp_HitRecord::IsInterior(const ftr_EvaluatedRep* rep) const {
    if (m_Type == FACE) {
        const gml_FaceGI* face = brp_GetFaceGI(rep, *this);
        return face && gml_FaceDoubleSided(face);
    }
    if (m_Type != EDGE) return false;
    const gml_CoedgeGI* coedge = brp_GetCoedgeGI(rep, *this);
    if (!coedge) return false;
    // The partner test serves only models that are not three-dimensional, where a coedge that is
    // not single has another one across the edge. In three dimensions several coedges on an edge
    // do not settle it, so the kernel layer is asked.
    return SpaceOf(coedge) == bdo_SPACE_THREE_D ? gml_IsCoedgeInside(coedge) : !coedge->SingleCoedge();
}

bool brp_HitRecord::NeedsSideInfo(const ftr_EvaluatedRep* rep) const {
    if (m_Type == FACE) {
        const gml_FaceGI* face = brp_GetFaceGI(rep, *this);
        // Faces count only in three-dimensional models and edges, below, only outside them, so
        // within one model just one of the two kinds can need a side.
        return face && SpaceOf(face) == bdo_SPACE_THREE_D && (face->IsShell() || gml_FaceDoubleSided(face));
    }
    if (m_Type != EDGE) return false;
    const gml_CoedgeGI* coedge = brp_GetCoedgeGI(rep, *this);
    // The wire test comes first, which spares wires the walk around the partner ring.
    return coedge && SpaceOf(coedge) != bdo_SPACE_THREE_D && (coedge->IsWire() || SharedOrPartnered(coedge));
}

bool brp_HitRecord::NeedsEndInfo(const ftr_EvaluatedRep* rep) const {
    // A hit of another type and an edge that is not found both become a null coedge, so one check
    // covers the two cases.
    const gml_CoedgeGI* coedge = m_Type == EDGE ? brp_GetCoedgeGI(rep, *this) : nullptr;
    return coedge && coedge->IsWire() && SpaceOf(coedge) == bdo_SPACE_THREE_D;
}

bool brp_HitRecord::IsBeamHit(const ftr_EvaluatedRep* rep) const {
    const gml_CoedgeGI* coedge = m_Type == EDGE ? brp_GetCoedgeGI(rep, *this) : nullptr;
    const int space = coedge ? SpaceOf(coedge) : 0;
    return coedge && coedge->IsWire() && (space == bdo_SPACE_THREE_D || space == bdo_SPACE_TWO_D_PLANAR);
}

void brp_HitRecord::GetNormalsOn(const ftr_EvaluatedRep* rep, double spacing, int count, cow_List<g3d_Point>& points,
                                 cow_List<g3d_Vector>& normals, bool faceInterior) const {
    if (!rep) return;
    const gsl_Matrix xform = rep->GetTransform(m_InstanceId);
    // Shared by the face and cell cases. A return inside it ends the work for one face only, so
    // the remaining faces of a cell are still sampled, each choosing between interior and boundary
    // for itself.
    const auto sampleFace = [&](const gml_FaceGI* face) {
        // Unlike in CreateArrow, side 107 turns the face normal only in three-dimensional models;
        // elsewhere the side leaves this flag false.
        const bool reverse = SpaceOf(face) == bdo_SPACE_THREE_D && m_Side == gdy_SURF_SIDE2;
        if (faceInterior &&
            brp_HitSampling::SampleFaceInteriorNormals(face, spacing, count, reverse, xform, points, normals) > 0)
            return;
        int n = 0;
        // Allocated only after the interior attempt has failed, so the early return above has
        // nothing to free. Each array obtained here must be released after its loop.
        gml_CoedgeGI** coedges = face->Coedges(n);
        for (int i = 0; i < n; ++i)
            brp_HitSampling::SampleCoedgeVectors(coedges[i], face, spacing, count, m_Side, reverse, xform,
                                                 brp_HitSampling::FACE_NORMAL, points, normals);
        mem_Free(coedges);
    };
    switch (m_Type) {
        case EDGE:
            if (const gml_CoedgeGI* coedge = brp_GetCoedgeGI(rep, *this)) {
                const int space = SpaceOf(coedge);
                const bool planar = space == bdo_SPACE_TWO_D_PLANAR || space == bdo_SPACE_AXISYMMETRIC;
                // Edges turn on side 106, whereas faces turn on side 107. A wire on 106 is
                // reversed in any space. A planar edge with no other coedge on a face is not
                // reversed on either side, and a non-wire edge in three dimensions never is.
                const bool reverse =
                    m_Side == gdy_SURF_SIDE1 && (coedge->IsWire() || (planar && SharedOrPartnered(coedge)));
                brp_HitSampling::SampleCoedgeVectors(coedge, coedge->GetFacePtr(), spacing, count, m_Side, reverse, xform,
                                                     brp_HitSampling::EDGE_NORMAL, points, normals);
            }
            break;
        case FACE:
            if (const gml_FaceGI* face = brp_GetFaceGI(rep, *this)) sampleFace(face);
            break;
        case CELL:
            if (const gml_CellGI* cell = brp_GetCellGI(rep, *this)) {
                int n = 0;
                gml_FaceGI** faces = cell->Faces(n);
                for (int i = 0; i < n; ++i) sampleFace(faces[i]);
                // Frees the array the cell handed out, not the faces, and only after the last one
                // has been sampled.
                mem_Free(faces);
            }
            break;
        default: break;
    }
}

void brp_HitRecord::GetTangentsOn(const ftr_EvaluatedRep* rep, double spacing, int count, cow_List<g3d_Point>& points,
                                  cow_List<g3d_Vector>& tangents, bool reverse) const {
    if (!rep || m_Type != EDGE) return;
    const gml_CoedgeGI* coedge = brp_GetCoedgeGI(rep, *this);
    if (!coedge) return;
    // The reversal is the caller's choice alone; unlike in GetNormalsOn, it is not derived from
    // the side, which is only passed on to the sampler.
    brp_HitSampling::SampleCoedgeVectors(coedge, coedge->GetFacePtr(), spacing, count, m_Side, reverse,
                                         rep->GetTransform(m_InstanceId), brp_HitSampling::TANGENT, points, tangents);
}
