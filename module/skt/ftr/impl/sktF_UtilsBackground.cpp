// sktF_RecalculateBackground: the reference vertices of an old sketch follow the model.
#include <cstdlib>
#include <string>

#include "aci/impl/aci_caxDatum.h"
#include "app/dtu/dtu_DatumAxis.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/omi/omi_Timer.h"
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
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "skt/ftr/impl/sktF_Utils.h"

namespace {

constexpr const char* kFile = "module/skt/ftr/impl/sktF_Utils";
constexpr int kEllipticEdge = 2;

bool Debug() { return typ_DebugFlags::GetDebugFlags(643) > 1; }

// One debug block: the message, then the detail line.
void Message(int line, const char* message, const std::string& detail) {
    if (!Debug()) return;
    pnt_PrettyPrint::StartDebug(kFile, line);
    pnt_debugPrint << message << "\n" << detail << "\n";
    pnt_PrettyPrint::EndDebug();
}

// Prints the second half of the entity id before the first. The position is the one the vertex had
// before any move, because the callers copy it at the start.
std::string EntityDetail(const char* what, const geu_GeomDescriptor& d, const gsl_Point& at) {
    return std::string("  ") + what + ": " + std::to_string(d.EntityId().second) + "," +
           std::to_string(d.EntityId().first) + " : " + std::to_string(at.X()) + " , " + std::to_string(at.Y());
}

// The box the datum axes are clipped to: the list's boxes of the instances' geometry.
gsl_BBox GeometryBox(const ftr_FeatureList& list) {
    gsl_BBox box;
    for (unsigned id : list.ConstEvaluatedRep().GetIds()) {
        const gsl_BBox b = list.GetGeomBBox(id);
        // Empty boxes are left out of the union; when no instance has geometry the result is still
        // a default-built box.
        if (!b.IsEmpty()) box.Add(b);
    }
    return box;
}

// A model point of the instance in sketch coordinates, in the sketch plane.
gsl_Point InSketch(const ske_Sketch& sketch, const gsl_Matrix& t, const gsl_Point& p) {
    // The instance transform comes first, taking the point to model coordinates, and the sketch's
    // inverse second. Setting z to 0 then projects the point onto the sketch plane along its
    // normal.
    const gsl_Point q = sketch.InverseTransform()->Transform(t.Transform(p));
    return gsl_Point(q.X(), q.Y(), 0);
}

// Moves the vertex alone onto the target through the edit group; false when the move failed.
bool MoveVertex(ske_Sketch& sketch, const ske_SkVertex& v, const gsl_Point& target) {
    // A vertex already on its target counts as moved and is not edited, which makes a second visit
    // harmless.
    if (!(target != v.Coords())) return true;
    // The edit group belongs to the sketch, so anything left in it would move along with the
    // vertex. It is cleared again after the move, whether or not that succeeded.
    sketch.GroupClear();
    sketch.GroupAddVertex(static_cast<int>(v.GetID()));
    const bool ok = sketch.GroupMove(gsl_Vector(v.Coords(), target), false);
    sketch.GroupClear();
    return ok;
}

// Totals for the timing report, running over all instances and both passes. A circle centre that
// matches its reference is visited in each pass and so counts twice.
struct Counts {
    int vertices = 0;
    int edges = 0;
    int datums = 0;
};

// Steps for one reference vertex of instance i; false when the vertex is skipped.
bool FollowModel(ske_Sketch& sketch, ske_SkVertex& v, unsigned i, const gml_GeometricModel& model,
                 const gsl_Matrix& t, Counts& counts) {
    const gsl_Point at = v.Coords();
    // A vertex descriptor takes precedence; the edge descriptor is not looked at when both are
    // set.
    if (v._vtx_descriptor) {
        geu_VtxDescriptor& d = *v._vtx_descriptor;
        // The caller offers every reference vertex to every instance. This test lets a vertex
        // through on the turn of its own instance and model alone, so it is not moved to a
        // position computed with another instance's transform.
        if (d.PartInst() != i || static_cast<int>(d.ModelPid()) != model.GetPID()) return false;
        ++counts.vertices;
        const gml_VertexGI* mv = d.FindVertexUnique(&model);
        if (!mv) {
            Message(604, "RecalculateBackground - couldn't find vertex using GT", EntityDetail("vertex id", d, at));
            return false;
        }
        gsl_Point p;
        mv->GetCoords(p);
        // A failed move is reported but still returns true, so the vertex's datum references are
        // followed all the same.
        if (!MoveVertex(sketch, v, InSketch(sketch, t, p)))
            Message(638, "RecalculateBackground - move failed", EntityDetail("vertex id", d, at));
        return true;
    }
    // A vertex with neither descriptor returns true, not false: it may be tied to a datum, and the
    // caller goes on to FollowDatums only after true.
    if (!v._edge_descriptor) return true;
    geu_EdgeDescriptor& d = *v._edge_descriptor;
    if (d.PartInst() != i || static_cast<int>(d.ModelPid()) != model.GetPID()) return false;
    ++counts.edges;
    bool reversed = false;
    const gml_CoedgeGI* c = d.FindEdgeUnique(&model, reversed, false, false);
    if (!c) {
        Message(668, "RecalculateBackground - couldn't find coedge using GT", EntityDetail("coedge id", d, at));
        return false;
    }
    gsl_Point centre;
    // Edges of another type, or without a centre, give the vertex no target. It stays where it is
    // and no message is printed.
    if (c->Type() != kEllipticEdge || !c->ArcCenter(centre)) return false;
    if (!MoveVertex(sketch, v, InSketch(sketch, t, centre)))
        Message(710, "RecalculateBackground - move failed", EntityDetail("coedge id", d, at));
    const ske_Geom* owner = v.Owner(1);
    // Other owners are finished once their centre has moved. An arc also needs its start direction
    // renewed, since the edge may have turned in the model.
    if (!owner || owner->DynTypeId() != ske_Arc::TypeId()) return true;
    // An arc on a circular edge leaves its start along the edge's tangent there.
    const ske_SkVertex* start = owner->GetHandle1st();
    // The tangent is wanted at the arc's start, so the model vertex behind the start handle has to
    // be found as well. By this point the centre has already been moved and stays so if the search
    // fails.
    const gml_VertexGI* sv = start && start->_vtx_descriptor ? start->_vtx_descriptor->FindVertexUnique(&model) : nullptr;
    if (!sv) {
        Message(736, "RecalculateBackground - couldn't find arc start vertex using GT",
                EntityDetail("coedge id", d, at) + " arc " + std::to_string(owner->GetID()));
        return false;
    }
    gsl_Point sp;
    sv->GetCoords(sp);
    gsl_Vector tangent;
    c->EvaluateTangent(tangent, c->EvaluateParameter(sp));
    // The evaluated tangent follows the curve's parameter, so it is reversed when the coedge runs
    // against it.
    if (!c->IncreasingParameter()) tangent = -tangent;
    // The direction goes through the same two transforms as the points, instance first and sketch
    // inverse second, and loses its z below.
    const gsl_Vector dir = tangent.RotateAndTransform(t).RotateAndTransform(*sketch.InverseTransform());
    sketch.NewArcStartDirection(static_cast<int>(owner->GetID()), gsl_Vector(dir.StoredX(), dir.StoredY(), 0));
    return true;
}

// Handles a datum point and then a datum axis end, each when its id is nonzero and its page number
// is this instance. A datum point that the holder does not have ends the function, so an axis on
// the same vertex is then not followed.
void FollowDatums(ske_Sketch& sketch, ske_SkVertex& v, unsigned i, const gml_GeometricModel& model,
                  const gsl_Matrix& t, const gsl_BBox& box, Counts& counts) {
    cax_BODY body = model.GetCaxBody();
    if (v._dtmpt_id != 0 && v._dtmpt_pagenum == i) {
        ++counts.datums;
        cax_Point p{};
        if (cax_DatumHolder_GetDatumPoint(&body, static_cast<int>(v._dtmpt_id), &p) != 0) return;
        const gsl_Point at = v.Coords();
        if (!MoveVertex(sketch, v, InSketch(sketch, t, CaxToGsl(p))))
            Message(804, "RecalculateBackground - move failed",
                    "  datum point id: " + std::to_string(v._dtmpt_id) + " : " + std::to_string(at.X()) + " , " +
                        std::to_string(at.Y()));
    }
    if (v._dtmax_id != 0 && v._dtmax_pagenum == i) {
        ++counts.datums;
        cax_Point p{};
        cax_Vector d{};
        if (cax_DatumHolder_GetDatumAxis(&body, static_cast<int>(v._dtmax_id), &p, &d) != 0) return;
        // An end that names neither end of the axis gives no target.
        if (v._dtmax_end != END1 && v._dtmax_end != END2) return;
        dtu_DatumAxis axis(v._dtmax_id, i, CaxToGsl(p), CaxToGsl(d));
        // The axis is brought into model coordinates before it is clipped, because its ends are
        // taken from the outline that the box gives it.
        axis.TransformData(t);
        axis.UpdateOutline(box);
        gsl_Point e1, e2;
        axis.GetDiscreteRep(e1, e2);
        // The ends are already in model coordinates, so a default matrix takes the place of the
        // instance transform; passing t would apply it twice.
        const gsl_Point target = InSketch(sketch, gsl_Matrix(), v._dtmax_end == END1 ? e1 : e2);
        const gsl_Point at = v.Coords();
        if (!MoveVertex(sketch, v, target))
            Message(874, "RecalculateBackground - move failed",
                    "  datum ax id: " + std::to_string(v._dtmax_id) + " end " + std::to_string(v._dtmax_end) + " : " +
                        std::to_string(at.X()) + " , " + std::to_string(at.Y()));
    }
}

}  // namespace

bool sktF_RecalculateBackground(const ftr_Feature* feature, const ftr_FeatureList* list, gml_BaseSketch& base) {
    // Tested before the cast below, so that another kind of sketch is left alone instead of
    // reaching the cast.
    if (base.DynTypeId() != ske_Sketch::TypeId()) return true;
    ske_Sketch& sketch = nex_dynamicCastRef<ske_Sketch>(base, kFile, 490);
    const int level = typ_DebugFlags::GetDebugFlags(643);
    const bool create = feature && feature->InCreateMode();
    if (create) {
        // A level of 999 or more keeps the unused references, so the sketch can be studied with
        // them in place.
        if (level < 999) {
            const int before = sketch.NmrGeoms();
            sketch.DeleteUnusedReferences(0);
            if (level > 1) {
                pnt_PrettyPrint::StartDebug(kFile, 504);
                pnt_debugPrint << "Removed " << before - sketch.NmrGeoms() << " unused reference geoms from sketch"
                               << "\n";
                pnt_PrettyPrint::EndDebug();
            }
        } else {
            pnt_debugPrint << "Disabled DeleteUnusedReferences" << "\n";
        }
        // In create mode the work ends here unless the environment variable is set; its value does
        // not matter, just its presence.
        if (!std::getenv("WPJ_FORCE_PNT")) return true;
    }
    if (!list) return true;
    omi_Timer timer;
    timer.Reset();
    timer.Start();
    Counts counts;
    const bool timing = typ_DebugFlags::GetDebugFlags(9) > 2;
    if (timing) pnt_debugPrint << "sktF_RecalculateBackground" << "\n";
    const ftr_EvaluatedRep& rep = list->ConstEvaluatedRep();
    // Computed once before the loop because it spans the geometry of all instances, not just the
    // current one.
    const gsl_BBox box = GeometryBox(*list);
    for (unsigned i : rep.GetIds()) {
        const gml_GeometricModel* model = brp_ConstGetGM(&rep, i);
        if (!model) continue;
        const gsl_Matrix t = rep.GetTransform(i);
        // The first pass takes the centres of circles alone. The second has no such filter and
        // visits every reference vertex, the centres included; those already in place are left by
        // MoveVertex.
        for (int pass : {1, 0}) {
            for (int k = 1; k <= sketch.NmrVertices(); ++k) {
                gsl_Point p;
                int id = 0;
                // Vertices are counted from 1, and a position that yields no vertex is skipped.
                // The id obtained here, not the position k, is what GetVert takes.
                if (!sketch.GetVertex(k, p, id)) continue;
                ske_SkVertex* v = sketch.GetVert(id);
                const ske_Geom* owner = v ? v->Owner(1) : nullptr;
                // Just the first owner is consulted. If it is not background geometry, the vertex
                // belongs to the drawn profile and must not be pulled onto the model.
                if (!owner || owner->GetDrawType() != BACKGROUND) continue;
                if (pass == 1 && (owner->DynTypeId() != ske_Circle::TypeId() || v->HandleType(1) != -1)) continue;
                // False means that the vertex belongs to another instance or that its reference
                // was not usable, and its datum ties are then skipped for this instance too.
                if (!FollowModel(sketch, *v, i, *model, t, counts)) continue;
                FollowDatums(sketch, *v, i, *model, t, box, counts);
            }
        }
    }
    // Runs once, after the last move, so that it works from the final vertex positions and not
    // from a half-moved sketch.
    sketch.RecalculateIPsDims();
    if (timing) {
        timer.Stop();
        pnt_debugPrint << "Nmr referen vertices:\t" << counts.vertices << "\n"
                       << "Nmr referen edges:   \t" << counts.edges << "\n"
                       << "Nmr referen datums:  \t" << counts.datums << "\n"
                       << "Total CPU time:      \t" << timer.Elapsed() << "\n"
                       << "Total elapsed time:  \t" << timer.Elapsed() << "\n";
    }
    return true;
}
