// Preparing an input face for subdivision: the zone around a singular point is cut off (and into
// sectors), periodic faces are split along their seams, and what cannot be triangulated is
// refused or, when only distorted but acceptable, let through without subdivision.
#include <cmath>
#include <memory>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "app/uti/uti_InterruptedException.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "cax/impl/cax_BoolOp.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_Construct.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Split.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "mut/impl/mut_MesException.h"
#include "mut/impl/mut_MesherServices.h"

namespace {
constexpr const char* kSource = "as2/impl/as2_AutoSubdivider2D";
constexpr int kSplineSurface = 5;
constexpr int kSurfaceOfRevolution = 1;

// Fail does not return, so callers treat the lines after it as the good path and need no return of
// their own. The line passed in is the caller's, which makes the report point at the check that
// failed.
[[noreturn]] void Fail(int message, int line) {
    mut_MesException(atr_String(as2_MessageText(message)), false).Throw(kSource, line);
}

bool Debugging() { return typ_DebugFlags::GetDebugFlags(805) > 1; }

const gml_FaceGI* AsFace(const gml_GeometricComponent* c) {
    return c && c->CompType() == FACE_TYPE ? static_cast<const gml_FaceGI*>(c) : nullptr;
}

// The faces now made from a kernel entity (its split pieces).
std::vector<gml_FaceGI*> PiecesOf(cax_ENTITY entity) {
    std::vector<gml_FaceGI*> out;
    const gml_GeometricComponent* current = gml_GeometricComponent::GetFromBackPointer(entity, false);
    if (!current) return out;
    int count = 0;
    gml_GeometricComponent** pieces = nullptr;
    gml_GetSplitGCs(current, &count, &pieces);
    for (int i = 0; i < count; ++i) {
        const gml_FaceGI* f = AsFace(pieces[i]);
        if (f) out.push_back(const_cast<gml_FaceGI*>(f));
    }
    // Only the array from gml_GetSplitGCs is released here; the faces it pointed to are handed on
    // in out.
    mem_Free(pieces);
    return out;
}

// The caller owns the returned array and releases it with mem_Free; the faces in it are not owned.
// An empty list gives null and a count of 0, which PrepareFace treats as no faces to hand on.
const gml_FaceGI** NewFaceArray(const std::vector<gml_FaceGI*>& faces, int& count) {
    count = int(faces.size());
    if (count == 0) return nullptr;
    auto out = static_cast<const gml_FaceGI**>(mem_Malloc(sizeof(gml_FaceGI*) * faces.size()));
    if (!out) throw std::bad_alloc();
    for (int i = 0; i < count; ++i) out[i] = faces[size_t(i)];
    return out;
}

// A face that is not a sheet must bound a cell: message 14 otherwise.
void CheckBoundsCell(const gml_FaceGI* face, int line) {
    const gml_FaceGI* ancestor = AsFace(face->PtrOriginalGC());
    if (!ancestor) ancestor = face;
    if (!ancestor->IsShell() && !ancestor->PtrFrontCell() && !ancestor->PtrBackCell()) Fail(14, line);
}

void GiveAncestor(const std::vector<gml_FaceGI*>& faces, gml_GeometricComponent* ancestor) {
    for (gml_FaceGI* f : faces) f->SetOriginalGC(ancestor, true);
}

// Owns the split tools, so they are deleted on every way out of the scope, including a Fail
// halfway through building them.
struct Tools {
    std::vector<gml_ToolGeometry*> items;
    ~Tools() {
        for (gml_ToolGeometry* t : items) delete t;
    }
};
}  // namespace

const gml_FaceGI** as2_AutoSubdivider2D::PrepareFace(const gml_FaceGI* face, int& count) {
    count = 0;
    if (!face) return nullptr;
    m_SingularSplitFaces.reserve(20);
    gml_GeometricModel* model = face->Model();
    // Read before the split, because SplitSingularFace makes each piece its own original and the
    // ancestor could not be read from the pieces afterwards.
    gml_GeometricComponent* const ancestor = face->PtrOriginalGC();

    if (face->HasSingularity()) {
        // Null means that no piece free of singularities is left, so there is nothing to subdivide
        // further.
        const gml_FaceGI* piece = SplitSingularFace(model, face);
        if (!piece) {
            RestoreAncestors();
            // The singular pieces are done with: the next input face starts without them.
            m_SingularSplitFaces.clear();
            return nullptr;
        }
        m_SplitsApplied = true;
        face = piece;
        // The pieces split off the input face name its ancestor when the preparation ends
        // without handing them on (no faces, or a failure): the driver restores only the
        // working faces and the singular pieces.
        const cax_ENTITY entity = face->CaxRepresentation();
        try {
            const gml_FaceGI** result = PrepareSplitFace(model, face, count);
            if (!result) GiveAncestor(PiecesOf(entity), ancestor);
            return result;
        } catch (...) {
            GiveAncestor(PiecesOf(entity), ancestor);
            throw;
        }
    }
    return PrepareSplitFace(model, face, count);
}

const gml_FaceGI** as2_AutoSubdivider2D::PrepareSplitFace(gml_GeometricModel* model, const gml_FaceGI* face,
                                                         int& count) {
    count = 0;
    const gml_FaceGI** result = nullptr;
    // With seams in both directions the face is split at once, without a trial triangulation.
    // Spline surfaces of this kind are refused with message 12.
    if (face->HasUSeam() && face->HasVSeam()) {
        if (face->Type() == kSplineSurface) Fail(12, __LINE__);
        result = SplitPeriodicFace(model, face, count);
        m_SplitsApplied = true;
    } else {
        if (cmdC_WIP::Get().Interrupted()) uti_InterruptedException(2).Throw(kSource, __LINE__);
        // The size argument grows with the boundary: a face of 4 coedges passes 160.
        auto ddt = std::make_unique<dtr_Triang2D>(face, gml_GetNumCoedgesInFace(face) * 40, true);
        if (ddt->Triangable()) {
            ddt.reset();
            std::vector<gml_FaceGI*> one{const_cast<gml_FaceGI*>(face)};
            result = NewFaceArray(one, count);
        } else if (ddt->NeedsSeamSplitting()) {
            // The triangulation was built on the unsplit face, so it is released before that face
            // is cut.
            ddt.reset();
            result = SplitPeriodicFace(model, face, count);
            m_SplitsApplied = true;
        } else if (ddt->TooDistorted()) {
            ddt.reset();
            if (!mut_FaceGeometryAcceptable(*face, m_AcceptableAngle, true)) Fail(7, __LINE__);
            // Null with a count of 0 lets the distorted face through without subdivision, so the
            // ancestors go back and the singular pieces are forgotten first. If a singular zone
            // had been cut off, PrepareFace then gives the pieces their ancestor as well.
            RestoreAncestors();
            m_SingularSplitFaces.clear();
            return nullptr;
        } else {
            Fail(7, __LINE__);
        }
    }
    // The array is a raw pointer from here on, so both the exception path and the refusal below
    // release it before the failure leaves this method.
    bool ok = false;
    try {
        ok = CheckSingularSplit(result, count);
    } catch (...) {
        mem_Free(result);
        throw;
    }
    if (!ok) {
        mem_Free(result);
        count = 0;
        Fail(11, __LINE__);
    }
    return result;
}

// Splits the face and sorts the pieces: singular ones go to m_SingularSplitFaces, and the one
// piece without a singularity is returned. Two singular caps and a band between them, for example,
// give two list entries and the band. A second regular piece or a third singular one fails with
// message 11.
const gml_FaceGI* as2_AutoSubdivider2D::SplitSingularFace(gml_GeometricModel* model, const gml_FaceGI* face) {
    // Must be taken before the loop below replaces the original component of the pieces.
    m_AncestorGC = face->PtrOriginalGC();
    CheckBoundsCell(face, __LINE__);
    const cax_ENTITY entity = face->CaxRepresentation();
    if (!gml_Split::SingularFace(const_cast<gml_FaceGI*>(face), false)) Fail(11, __LINE__);
    if (Debugging() && model) WriteDebugModel(*model, "GMAfterSplit");
    m_SplitsApplied = true;
    const gml_FaceGI* result = nullptr;
    for (gml_FaceGI* piece : PiecesOf(entity)) {
        piece->SetOriginalGC(piece, true);
        if (piece->HasSingularity()) {
            // A findFirst result equal to length() is read as not found, which keeps each piece in
            // the list once.
            if (m_SingularSplitFaces.findFirst(piece) == m_SingularSplitFaces.length()) m_SingularSplitFaces.append(piece);
        } else if (!result) {
            result = piece;
        } else if (piece != result) {
            Fail(11, __LINE__);
        }
    }
    if (m_SingularSplitFaces.length() > 2) Fail(11, __LINE__);
    return result;
}

// Cuts each singular zone into sectors so that it suits the prepared faces next to it. For each
// zone it finds the shared boundary, picks up to four points on it and cuts along shells running
// from the apex to those points. With no singular pieces it returns true at once; a false result
// becomes message 11 in PrepareSplitFace.
bool as2_AutoSubdivider2D::CheckSingularSplit(const gml_FaceGI* const* faces, int count) {
    const int n = m_SingularSplitFaces.length();
    if (n == 0) return true;
    if (n > 2 || (count != 1 && count != 2)) return false;
    // Pieces and entities are copied before any cut. The entities later lead to the new sectors,
    // and the loops do not run over a list that is being extended.
    std::vector<gml_FaceGI*> singular;
    std::vector<cax_ENTITY> entities;
    for (int i = 0; i < n; ++i) {
        auto s = static_cast<gml_FaceGI*>(m_SingularSplitFaces.at(i));
        singular.push_back(s);
        entities.push_back(s->CaxRepresentation());
    }
    for (gml_FaceGI* s : singular) {
        gml_CoedgeList* rawChain = nullptr;
        const gml_CoedgeGI* seam = nullptr;
        if (!SingularZoneBoundary(s, faces, count, rawChain, seam)) {
            delete rawChain;
            return false;
        }
        std::unique_ptr<gml_CoedgeList> chain(rawChain);
        double uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
        s->SurfParamRange(uLow, uHigh, vLow, vHigh);
        bool su0 = false, su1 = false, sv0 = false, sv1 = false;
        s->HasSingularity(&su0, &su1, &sv0, &sv1);
        // A singular side collapses to one point, so any parameter along it gives the apex and a
        // corner of the range will do. With sv0 set, for instance, the corner uLow, vLow lies on
        // the collapsed side.
        gsl_Point apex;
        if (su0 || sv0)
            s->EvaluatePositionAtUV(apex, uLow, vLow);
        else if (su1 || sv1)
            s->EvaluatePositionAtUV(apex, uHigh, vHigh);
        gsl_Point sectors[4];
        const int m = chain ? MakeSingularZoneTools(*chain, seam, apex, sectors) : 0;
        // No points means the zone is narrow enough to stay in one piece.
        if (m == 0) continue;
        Tools tools;
        for (int i = 0; i < m; ++i) {
            gml_ToolGeometry* t = gml_Construct::ShellSplitBetweenPoints(s->Model(), s, apex, sectors[i]);
            if (!t) Fail(6, __LINE__);
            tools.items.push_back(t);
        }
        if (Debugging()) {
            for (gml_ToolGeometry* t : tools.items) WriteDebugTool(*t, "SingSplitTool");
            if (s->Model()) WriteDebugModel(*s->Model(), "OriginalModel");
        }
        // The further shells are stitched to the first, so the split below takes a single tool for
        // all the cuts. Four shells need three stitches, and one shell needs none.
        for (size_t i = 1; i < tools.items.size(); ++i) {
            cax_BODY body = tools.items[i]->GetCaxBody();
            if (!gml_Construct::Boolean(&body, *tools.items[0], cax_BOOL_STITCH, true, true)) Fail(6, __LINE__);
        }
        std::vector<gml_ToolGeometry*> single{tools.items[0]};
        if (!gml_Split::Face(single, nullptr, &s, 1, nullptr, false, false)) return false;
        m_SplitsApplied = true;
    }
    // Runs after all zones are cut. The list can grow past two faces here, more than the check at
    // the entry accepts, so this has to stay the last step.
    for (size_t i = 0; i < singular.size(); ++i)
        for (gml_FaceGI* piece : PiecesOf(entities[i]))
            if (piece != singular[i] && m_SingularSplitFaces.findFirst(piece) == m_SingularSplitFaces.length()) m_SingularSplitFaces.append(piece);
    return true;
}

// Sorts the coedges of the piece by their partner: a partner on a prepared face puts the coedge
// into the chain, and a partner in the same loop makes it a seam. The chain comes back in loop
// order and belongs to the caller. More than one loop with coedges or more than one seam edge
// gives false.
bool as2_AutoSubdivider2D::SingularZoneBoundary(const gml_FaceGI* piece, const gml_FaceGI* const* faces, int count,
                                                gml_CoedgeList*& chain, const gml_CoedgeGI*& seam) {
    chain = nullptr;
    seam = nullptr;
    int loopsWithCoedges = 0;
    for (int l = 1; l <= piece->LoopCount(); ++l)
        if (piece->LoopCoedges(l) > 0) ++loopsWithCoedges;
    if (loopsWithCoedges > 1 || (count != 1 && count != 2)) return false;

    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(piece, n);
    std::unique_ptr<const gml_CoedgeGI*, void (*)(const gml_CoedgeGI**)> own(
        coedges, [](const gml_CoedgeGI** p) { mem_Free(p); });
    // A single coedge bounds the whole zone, so it is taken without looking at its partner.
    if (n == 1) {
        chain = new gml_CoedgeList(*coedges[0]);
        return true;
    }
    std::vector<const gml_CoedgeGI*> kept;
    int seams = 0;
    for (int i = 0; i < n; ++i) {
        const gml_CoedgeGI* e = coedges[i];
        const gml_CoedgeGI* partner = e->NextOnEdge();
        if (!partner) continue;
        bool toPrepared = false;
        for (int j = 0; j < count; ++j)
            if (faces && partner->GetFacePtr() == faces[j]) toPrepared = true;
        if (toPrepared) {
            kept.push_back(e);
        } else if (e->InSameLoop(partner)) {
            if (!seam) {
                seam = e;
                // A seam edge turns up twice in the loop, once for each of its coedges. SameEdge
                // lets the second one pass, so only a different edge raises the count.
                ++seams;
            } else if (!seam->SameEdge(e)) {
                ++seams;
            }
        }
    }
    if (seams > 1) {
        seam = nullptr;
        return false;
    }
    gml_CoedgeList inK;
    for (const gml_CoedgeGI* e : kept) inK.Append(*e);
    if (kept.size() == 1) {
        chain = new gml_CoedgeList(*kept[0]);
        return true;
    }
    // An empty chain is a valid answer; MakeSingularZoneTools then returns 0 and the zone is not
    // cut.
    if (kept.empty()) {
        chain = new gml_CoedgeList();
        return true;
    }
    for (const gml_CoedgeGI* e : kept) {
        const bool linked = (e->Next() && inK.EdgeInList(*e->Next())) || (e->Previous() && inK.EdgeInList(*e->Previous()));
        // A kept coedge with no kept neighbour cannot be part of a connected boundary. The chain
        // is still null here, so the exception leaves nothing for the caller to delete.
        if (!linked) Fail(18, __LINE__);
    }
    // An open chain starts at the coedge whose predecessor was not kept. A closed ring has no such
    // coedge, and there the last one kept serves as the start.
    const gml_CoedgeGI* first = kept.back();
    for (const gml_CoedgeGI* e : kept)
        if (!e->Previous() || !inK.EdgeInList(*e->Previous())) {
            first = e;
            break;
        }
    chain = new gml_CoedgeList();
    const gml_CoedgeGI* c = first;
    // The step count stops the walk after one turn on a closed ring, where Next would go on for
    // good.
    for (size_t i = 0; i < kept.size() && c; ++i, c = c->Next()) chain->Append(*c);
    return true;
}

// Turns the boundary length into a sweep angle about the apex, divides that into sectors of
// roughly 90 degrees and writes the dividing points. The array needs room for four points; the
// return value is the number written.
int as2_AutoSubdivider2D::MakeSingularZoneTools(const gml_CoedgeList& chain, const gml_CoedgeGI* seam,
                                                const gsl_Point& singular, gsl_Point* points) {
    if (chain.IsEmpty()) return 0;
    const gml_CoedgeGI& first = chain[0];
    gsl_Point s0;
    first.StartPoint(s0);
    double r = singular.GetDistance(s0);
    const gml_FaceGI* face = first.GetFacePtr();
    const bool otherSpline = face && face->Type() == kSplineSurface && face->GetSplineSurfType() != kSurfaceOfRevolution;
    // The distance from the apex to the boundary is a slant distance. Taking out the height above
    // the plane of the boundary gives the arc radius: a slant of 5 and a height of 4 leave 3.
    // Spline faces other than surfaces of revolution keep the slant distance.
    if (!otherSpline) {
        gsl_Point range, mid, end;
        first.ParameterRange(range);
        first.EvaluatePosition(mid, 0.5 * (range.X() + range.Y()));
        first.EndPoint(end);
        gsl_Vector normal = (mid - s0).Cross(end - mid);
        if (!normal.Normalize()) {
            // A closed coedge (a full circle) starts and ends at one point: its plane comes
            // from the points at a third and two thirds of its range instead.
            gsl_Point a, b;
            first.EvaluatePosition(a, range.X() + (range.Y() - range.X()) / 3.0);
            first.EvaluatePosition(b, range.X() + 2.0 * (range.Y() - range.X()) / 3.0);
            normal = (a - s0).Cross(b - a);
        }
        // Points on a straight line give no plane, and r then stays as it was.
        if (normal.Normalize()) {
            const double d = (singular - s0).Dot(normal);
            r = std::sqrt(std::fabs(r * r - d * d));
        }
    }
    double length = 0.0;
    for (int i = 0; i < chain.Size(); ++i) length += chain[i].EdgeLength();
    // A radius of zero counts as a full turn. Otherwise a length of pi times r gives 180 degrees.
    double theta = r > 0.0 ? length * 180.0 / (r * M_PI) : 360.0;
    if (theta > 360.0) theta = 360.0;
    if (theta < 95.0) return 0;
    const double quarters = theta / 90.0;
    int k = int(quarters);
    // Rounds up only above 0.4 of a quarter: 120 degrees is 1.33 quarters and stays one sector
    // without a cut, while 130 degrees is 1.44 and becomes two.
    if (quarters - k > 0.4) ++k;
    if (k > 4) k = 4;
    const double h = length / k;
    // A dividing point closer to a coedge end than a fifth of a sector moves to that vertex, which
    // avoids leaving a short edge. With h of 10 the limit is 2.
    const double snap = 0.2 * h;
    const gml_VertexGI* barredA = seam ? seam->StartVertex() : nullptr;
    const gml_VertexGI* barredB = seam ? seam->EndVertex() : nullptr;
    // The ends of the seam are not used, as the seam edge already meets the boundary there. Such a
    // point is dropped rather than moved, so fewer points than planned may come back.
    auto barred = [&](const gml_VertexGI* v) { return v && (v == barredA || v == barredB); };
    const double tol = gsl_Util::GetTolerance();
    int m = 0;
    // A full turn has no ends of its own and also needs the point at 0, giving four points for k
    // of 4. An open chain starts at 1, so 180 degrees gives one point in the middle.
    for (int j = gsl_RealEqual(theta, 360.0, 1e-8) ? 0 : 1; j < k && m < 4; ++j) {
        double x = j * h;
        int i = 0;
        // A distance that falls exactly on a joint stays on the earlier coedge and then snaps to
        // its end vertex, so the last coedge is not overrun.
        while (i < chain.Size() && chain[i].EdgeLength() + tol <= x) {
            x -= chain[i].EdgeLength();
            ++i;
        }
        if (i >= chain.Size()) continue;
        const gml_CoedgeGI& c = chain[i];
        const double len = c.EdgeLength();
        if (x < snap) {
            if (!barred(c.StartVertex())) c.StartPoint(points[m++]);
        } else if (len - x < snap) {
            if (!barred(c.EndVertex())) c.EndPoint(points[m++]);
        } else {
            gsl_Point range;
            c.ParameterRange(range);
            c.EvaluatePosition(points[m++], c.LengthParam(range.X(), x));
        }
    }
    return m;
}

// Splits along the lines proposed by GetBestSeamSplits, or leaves the choice to
// gml_Split::PeriodicFace when there are none. The pieces are found again through the entity read
// before the cut, and the caller releases the returned array.
const gml_FaceGI** as2_AutoSubdivider2D::SplitPeriodicFace(gml_GeometricModel* model, const gml_FaceGI* face,
                                                          int& count) {
    count = 0;
    const cax_ENTITY entity = face->CaxRepresentation();
    CheckBoundsCell(face, __LINE__);
    gsl_Point** first = nullptr;
    gsl_Point** second = nullptr;
    const int lines = face->GetBestSeamSplits(first, second);
    // Each line is an array holding two separately allocated points, so the points go first and
    // the array after them.
    auto freeLine = [](gsl_Point**& pts) {
        if (!pts) return;
        delete pts[0];
        delete pts[1];
        mem_Free(pts);
        pts = nullptr;
    };
    // Releases both lines on return and on each Fail below. It holds references, so first and
    // second must be declared before it and outlive it.
    struct Lines {
        gsl_Point**& a;
        gsl_Point**& b;
        decltype(freeLine)& release;
        ~Lines() {
            release(a);
            release(b);
        }
    } owner{first, second, freeLine};
    gml_FaceGI* target = const_cast<gml_FaceGI*>(face);
    if (lines <= 0) {
        if (!gml_Split::PeriodicFace(target, false)) Fail(15, __LINE__);
    } else {
        Tools tools;
        for (gsl_Point** line : {first, second}) {
            // With one line proposed, second is not looked at and may be null.
            if (int(tools.items.size()) >= lines) break;
            if (!line || !line[0] || !line[1]) Fail(15, __LINE__);
            gml_ToolGeometry* t = gml_Construct::ShellSplitBetweenPoints(model, face, *line[0], *line[1]);
            if (!t) Fail(15, __LINE__);
            tools.items.push_back(t);
        }
        if (Debugging()) {
            pnt_debugPrint << "Checking " << tools.items.size()
                           << (tools.items.size() == 1 ? " splitting tool\n" : " splitting tools\n");
            for (gml_ToolGeometry* t : tools.items) WriteDebugTool(*t, "SplittingTool");
            if (model) WriteDebugModel(*model, "OriginalModel");
        }
        if (!gml_Split::Face(tools.items, nullptr, &target, 1, nullptr, false, false)) Fail(19, __LINE__);
    }
    if (Debugging() && model) WriteDebugModel(*model, "GMAfterSplit");
    m_SplitsApplied = true;
    return NewFaceArray(PiecesOf(entity), count);
}
