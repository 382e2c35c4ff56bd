// The offset of a placement from its ties, and the report of the ties found (debug flag 643).
#include <cmath>
#include <string>

#include "aci/impl/aci_caxDatum.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_MethodCall.h"
#include "app/omu/omu_PrimExpr.h"
#include "app/omu/omu_PrimValues.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "brp/impl/brp_Utils.h"
#include "cax/impl/cax_GslConvert.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Util.h"
#include "skt/ftr/impl/sktF_Placement.h"

namespace {

// Compared with a coedge's Type(). The dimension ties test it before asking for a centre; the
// coincidence tie does not, and relies on the results of ArcCenter and of the arc it builds.
constexpr int kEllipticEdge = 2;

// Goes through the inverse of the transform the sketch holds now. The realignment sets that
// transform, with its origin at the plane's centroid, before it calls the placement, so the result
// is measured from the unshifted origin. The z coordinate is kept; callers that need a planar
// point drop it themselves.
gsl_Point ToSketch(const ske_Sketch& sketch, const gsl_Point& p) { return sketch.InverseTransform()->Transform(p); }

// The position of a datum point of the model's body, false when the holder has none of that id.
bool DatumPointOf(const gml_GeometricModel* model, unsigned id, gsl_Point& out) {
    if (!model) return false;
    cax_BODY body = model->GetCaxBody();
    cax_Point p{};
    // A nonzero return counts as not found, and out is then left as the caller had it.
    if (cax_DatumHolder_GetDatumPoint(&body, static_cast<int>(id), &p) != 0) return false;
    out = CaxToGsl(p);
    return true;
}

// What a tie's model reference stands for, in the coordinates of its instance's model (a vertex,
// or the centre of a circular edge); false when it is not found or is of the wrong kind.
// Dimension ties take only an elliptic edge's centre.
bool ModelVertexOrCentre(const gml_GeometricModel* model, sktF_Placement::Tie& tie, gsl_Point& p, int& parent) {
    // A vertex copy takes precedence over an edge copy. The point comes back in the instance's own
    // coordinates, so the caller still has to apply the instance transform.
    if (tie.vtx) {
        const gml_VertexGI* v = tie.vtx->FindVertexUnique(model);
        if (!v) return false;
        v->GetCoords(p);
        parent = v->GetModOpId(false);
        return true;
    }
    bool reversed = false;
    const gml_CoedgeGI* c = tie.edge ? tie.edge->FindEdgeUnique(model, reversed, false, false) : nullptr;
    // The order matters: the null test guards the two calls after it, and ArcCenter writes p only
    // for an edge that has passed the type test.
    if (!c || c->Type() != kEllipticEdge || !c->ArcCenter(p)) return false;
    parent = c->GetModOpId(false);
    return true;
}

}  // namespace

// Finds the model position of what the tied vertex stands for, brings it into sketch coordinates
// and takes the difference from the vertex's stored position. The reference is searched through
// the tie's own descriptor copy, while the instance number or datum page comes from the sketch
// vertex. The offset and the parent are written at the very end, so a false return leaves both as
// they were.
bool sktF_Placement::EvaluateCoincidentConstraint(ftr_Feature& feature, const ske_Sketch& sketch) {
    const ske_SkVertex* v = sketch.GetVert(static_cast<int>(m_Coinc.skvId));
    const ftr_EvaluatedRep* rep = feature.EvaluatedRep();
    if (!v || !rep) return false;
    gsl_Point p;
    unsigned parent = 0;
    // A nonzero datum id selects the datum branch ahead of the descriptors. The page number serves
    // as the instance index both for finding the model and for its transform.
    if (m_Coinc.datumPt != 0) {
        const unsigned page = v->_dtmpt_pagenum;
        gsl_Point found;
        if (!DatumPointOf(brp_ConstGetGM(rep, page), v->_dtmpt_id, found)) return false;
        // The record carries the point from the instance's coordinates to the model's and supplies
        // the owning feature, which becomes the parent below.
        dtu_DatumPoint record(v->_dtmpt_id, page, found);
        record.TransformData(rep->GetTransform(page));
        record.Geometry(p);
        parent = record.GetOwnerFeatID();
    } else if (m_Coinc.vtx || m_Coinc.edge) {
        // This descriptor is used just for its instance number; the searches below use the copies
        // held in the tie.
        const geu_GeomDescriptor* d = v->_vtx_descriptor ? static_cast<const geu_GeomDescriptor*>(v->_vtx_descriptor)
                                                          : static_cast<const geu_GeomDescriptor*>(v->_edge_descriptor);
        if (!d) return false;
        const unsigned i = d->PartInst();
        const gml_GeometricModel* model = brp_ConstGetGM(rep, i);
        if (!model) return false;
        const gsl_Matrix t = rep->GetTransform(i);
        if (m_Coinc.vtx) {
            const gml_VertexGI* mv = m_Coinc.vtx->FindVertexUnique(model);
            if (!mv) return false;
            mv->GetCoords(p);
            p = t.Transform(p);
            parent = static_cast<unsigned>(mv->GetModOpId(false));
        } else {
            bool reversed = false;
            const gml_CoedgeGI* c = m_Coinc.edge->FindEdgeUnique(model, reversed, false, false);
            if (!c || !c->StartVertex() || !c->EndVertex()) return false;
            gsl_Point s, e;
            c->StartVertex()->GetCoords(s);
            c->EndVertex()->GetCoords(e);
            // Coinciding end points mean the edge closes on itself. An arc cannot be fixed by two
            // equal ends, so the centre has to come from the curve itself.
            if (s == e) {
                // A closed edge: its curve's centre.
                if (!c->ArcCenter(p)) return false;
                p = t.Transform(p);
            } else {
                // An open edge: the centre of the arc through its ends leaving the start along
                // the edge's start tangent, all in the sketch plane.
                gsl_Vector tangent;
                // The tangent is evaluated at the start point while s is still in the instance's
                // coordinates, which are those the coedge works in. Points and tangent are
                // transformed afterwards.
                c->EvaluateTangent(tangent, c->EvaluateParameter(s));
                gsl_Point s2 = ToSketch(sketch, t.Transform(s)), e2 = ToSketch(sketch, t.Transform(e));
                // Dropping z projects the ends onto the sketch plane, and the tangent is treated
                // alike below. An edge that is tilted against the sketch therefore yields the
                // centre of the arc fitted to its projected ends, not its own centre.
                s2 = gsl_Point(s2.X(), s2.Y(), 0);
                e2 = gsl_Point(e2.X(), e2.Y(), 0);
                gsl_Vector d2 = tangent.RotateAndTransform(t).RotateAndTransform(*sketch.InverseTransform());
                d2 = gsl_Vector(d2.StoredX(), d2.StoredY(), 0);
                const ske_Arc arc(&s2, &e2, d2);
                if (!arc.OK()) return false;
                // Already in sketch coordinates: back to the model so that the common step below
                // brings it to the sketch again.
                p = sketch.RigidTransform()->Transform(arc.Center());
            }
            parent = static_cast<unsigned>(c->GetModOpId(false));
        }
    } else {
        return false;
    }
    // All branches arrive here with p in model coordinates. If the vertex is stored at (2, 3) and
    // its reference now lies at (5, 1) in the sketch, the offset is (3, -2, 0); the zero z keeps
    // the sketch in its plane.
    const gsl_Point q = ToSketch(sketch, p);
    m_Offset = gsl_Vector(q.X() - v->Coords().X(), q.Y() - v->Coords().Y(), 0);
    feature.AppendParentID(parent, false);
    return true;
}

// Each dimension tie fixes the coordinate it measures, and a tie found alone supplies the other
// coordinate as well. With no tie found the loop does nothing and the offset becomes zero with a
// true result. On failure the old offset stays, but a parent already appended for the horizontal
// tie is not taken back.
bool sktF_Placement::EvaluateDimensionConstraints(ftr_Feature& feature, const ske_Sketch& sketch) {
    const ftr_EvaluatedRep* rep = feature.EvaluatedRep();
    if (!rep) return false;
    double dx = 0, dy = 0;
    // The horizontal tie is handled first. Both found flags are also read inside the loop to
    // decide whether the other tie will supply its own coordinate.
    for (Tie* tie : {&m_Hor, &m_Ver}) {
        if (!tie->found) continue;
        const bool horizontal = tie == &m_Hor;
        const ske_SkVertex* v = sketch.GetVert(static_cast<int>(tie->skvId));
        if (!v) return false;
        gsl_Point p;
        if (tie->datumPt != 0) {
            // The point is read from the part's own datum holder; no parent is added.
            gsl_Point found;
            if (!DatumPointOf(brp_ConstGetGM(rep, 1000), v->_dtmpt_id, found)) return false;
            dtu_DatumPoint record(v->_dtmpt_id, 1000, found);
            record.TransformData(rep->GetTransform(v->_dtmpt_pagenum));
            record.Geometry(p);
        } else {
            const geu_GeomDescriptor* d = v->_vtx_descriptor ? static_cast<const geu_GeomDescriptor*>(v->_vtx_descriptor)
                                                              : static_cast<const geu_GeomDescriptor*>(v->_edge_descriptor);
            if (!d) return false;
            const unsigned i = d->PartInst();
            const gml_GeometricModel* model = brp_ConstGetGM(rep, i);
            if (!model) return false;
            if (!tie->vtx && !tie->edge) {
                if (horizontal) m_Hor.found = false;
                return false;
            }
            int parent = 0;
            if (!ModelVertexOrCentre(model, *tie, p, parent)) return false;
            feature.AppendParentID(static_cast<unsigned>(parent), false);
            // ModelVertexOrCentre answers in the instance's coordinates, so the instance transform
            // is applied before the common step below.
            p = rep->GetTransform(i).Transform(p);
        }
        const gsl_Point q = ToSketch(sketch, p);
        if (horizontal) {
            // With the horizontal tie alone, a vertex at (1, 1) whose reference is at (4, 6) gives
            // the offset (3, 5). If a vertical tie is found too, this one gives just dx = 3, and
            // dy comes from the vertical tie's vertex.
            dx = q.X() - v->Coords().X();
            if (!m_Ver.found) dy = q.Y() - v->Coords().Y();
        } else {
            dy = q.Y() - v->Coords().Y();
            if (!m_Hor.found) dx = q.X() - v->Coords().X();
        }
    }
    m_Offset = gsl_Vector(dx, dy, 0);
    return true;
}

// Builds the text of a findAt call on r0 from a point and an integer, so that a vertex is named by
// position instead of by its id.
std::string sktF_Placement::VertexArgument(const ske_Sketch& sketch, int vertexId) {
    gsl_Point p;
    int n = 0;
    sketch.ConvertIdToIndicativePoint(vertexId, p, n);
    // Coordinates within a tenth of the point tolerance are written as 0.
    const double small = 0.1 * ske_Util::Tol();
    // Without this cut, round-off near an axis would show up in the text as a tiny nonzero number.
    // With a tolerance of T, a coordinate of 0.05 T is written as 0 and one of 0.2 T is kept.
    auto coordinate = [small](double c) { return new omu_PrimFloat(std::fabs(c) > small ? c : 0.0); };
    auto* tuple = new omu_PrimTuple(2, '(');
    tuple->Set(0, coordinate(p.X()));
    tuple->Set(1, coordinate(p.Y()));
    omu_MethodCall call(new omu_PrimExpr("r0"), "findAt");
    call.Arg(tuple).Arg(new omu_PrimInt(n));
    return call.AsString().AsStdString();
}

// Below debug level 3 nothing is printed; level 3 lists the ties, and level 4 adds a call naming
// their vertices. The sketch is needed for that call alone and may be null otherwise.
void sktF_Placement::ReportConstraints(const ske_Sketch* sketch, const ftr_Feature& feature) const {
    const int level = typ_DebugFlags::GetDebugFlags(643);
    if (level < 3) return;
    pnt_debugPrint << "\nPlacement constraints on feature " << feature.GetName() << std::endl;
    // Zero stands for no vertex. The coincidence tie and the horizontal tie share a, and the
    // vertical tie uses b.
    unsigned a = 0, b = 0;
    if (m_Coinc.found) {
        pnt_debugPrint << "Found Coincident constraint on " << m_Coinc.skvId << std::endl;
        a = m_Coinc.skvId;
    }
    if (m_Hor.found) {
        pnt_debugPrint << "Found Horizontal constraint on " << m_Hor.skvId << std::endl;
        a = m_Hor.skvId;
    }
    if (m_Ver.found) {
        pnt_debugPrint << "Found Vertical constraint on " << m_Ver.skvId << std::endl;
        b = m_Ver.skvId;
    }
    if (a == 0 && b == 0) {
        pnt_debugPrint << "No constraints found" << std::endl;
        return;
    }
    if (level < 4 || !sketch) return;
    // Packs the ids so that vertex1 is filled first and no vertex is named twice. With a vertical
    // tie alone on 7, a = 0 and b = 7 become a = 7 and b = 0; two ties on 7 give the same; 4 and 7
    // stay as two arguments.
    if (a == 0 || a == b) {
        a = b;
        b = 0;
    }
    omu_MethodCall call(new omu_PrimExpr("sk"), "constraintReferences");
    call.Arg("vertex1", new omu_PrimExpr(VertexArgument(*sketch, static_cast<int>(a))));
    if (b != 0) call.Arg("vertex2", new omu_PrimExpr(VertexArgument(*sketch, static_cast<int>(b))));
    pnt_debugPrint << call.AsString().AsStdString() << std::endl << std::endl;
}
