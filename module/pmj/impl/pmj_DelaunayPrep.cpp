// Seam splits of the faces the Delaunay road cannot triangulate whole.
#include "pmj/impl/pmj_DelaunayPrep.h"

#include <algorithm>
#include <set>

#include "app/nex/nex_Exception.h"
#include "app/uti/uti_InterruptedException.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "app/gsl/gsl_Point.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Split.h"

namespace {

// Whether the face's Delaunay triangulation asks for a split along its seam.
bool NeedsSeamSplit(const gml_FaceGI* face) {
    try {
        dtr_PointGenerator generator(face, 64);
        return !generator.Triangable() && generator.NeedsSeamSplitting();
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (const nex_Exception&) {
        // A face the check itself fails on is left to the later stages.
        return false;
    }
}

// How far the face reaches round its surface: the length of the line of its surface round a
// period through the middle of the face's other parameter (the circumference of a cylinder's
// wall), the shorter of the two on a surface closed both ways; 0 when it is closed neither way.
double WidthRound(const gml_FaceGI* face) {
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    face->ParameterRangeUV(u0, u1, v0, v1);
    constexpr int kSteps = 32;
    auto round = [&](bool alongU, double period) {
        double length = 0.0;
        gsl_Point last, p;
        for (int k = 0; k <= kSteps; ++k) {
            const double t = (alongU ? u0 : v0) + period * k / kSteps;
            if (alongU) face->EvaluatePositionAtUV(p, t, 0.5 * (v0 + v1));
            else face->EvaluatePositionAtUV(p, 0.5 * (u0 + u1), t);
            if (k > 0) length += p.GetDistance(last);
            last = p;
        }
        return length;
    };
    double width = 0.0, period = 0.0;
    if (face->ParamPeriodU(period) && period > 0.0) width = round(true, period);
    if (face->ParamPeriodV(period) && period > 0.0) {
        const double other = round(false, period);
        width = width > 0.0 ? std::min(width, other) : other;
    }
    return width;
}

// The kernel faces of the model's faces.
std::set<const void*> KernelFaces(const gml_GeometricModel& model) {
    std::set<const void*> out;
    for (int f = 1; f <= model.NumberOfFaces(); ++f) out.insert(model.GetFace(f)->CaxRepresentation().entity);
    return out;
}

}  // namespace

DelaunaySplitFacts SplitFacesForDelaunay(gml_GeometricModel& model, double smallest) {
    DelaunaySplitFacts facts;
    facts.facesBefore = model.NumberOfFaces();
    // Kernel faces the split was refused on (the interface objects change with every split).
    std::set<const void*> refused;
    // The kernel faces no split touched: at the end, every other face is a piece.
    std::set<const void*> untouched = KernelFaces(model);
    // A split makes a few pieces, none of which needs another: the cap only keeps a kernel that
    // splits without end from looping.
    const int cap = 8 * facts.facesBefore + 8;
    // Kernel faces found not to need a split. The check triangulates the face, so asking it again
    // for every face after every split costs more than the splits on a part with many holes; a
    // face the split left in the model keeps its answer (its neighbours gain edge pieces on the
    // seam at most, which do not close or open the face). The split face and the faces gone from
    // the model are forgotten.
    std::set<const void*> whole;
    for (int splits = 0; splits < cap;) {
        bool split = false;
        for (int f = 1; f <= model.NumberOfFaces() && !split; ++f) {
            gml_FaceGI* face = model.GetFace(f);
            const void* kernel = face->CaxRepresentation().entity;
            if (refused.count(kernel) || whole.count(kernel)) continue;
            if (!NeedsSeamSplit(face)) {
                whole.insert(kernel);
                continue;
            }
            // A wall less round than the smallest element (a fine wire's): each piece would be a
            // strip a fraction of one seed span wide, whose triangles in the parameter plane cut
            // across it and on which the front finds no room.
            const double width = WidthRound(face);
            if (width > 0.0 && width < smallest) {
                whole.insert(kernel);
                facts.narrow += (facts.narrow.empty() ? "" : ", ") + std::to_string(f);
                continue;
            }
            const int before = model.NumberOfFaces();
            // A split that leaves the face whole (its seam is an edge of it already) is no split.
            if (!gml_Split::PeriodicFace(face, false) || model.NumberOfFaces() <= before) {
                refused.insert(kernel);
                facts.refused += (facts.refused.empty() ? "" : ", ") + std::to_string(f);
                continue;
            }
            whole.erase(kernel);
            const std::set<const void*> kernelAfter = KernelFaces(model);
            for (auto it = whole.begin(); it != whole.end();)
                it = kernelAfter.count(*it) ? std::next(it) : whole.erase(it);
            untouched.erase(kernel);
            ++facts.periodic;
            ++splits;
            split = true;
        }
        if (!split) break;
    }
    facts.facesAfter = model.NumberOfFaces();
    if (facts.periodic > 0)
        for (int f = 1; f <= facts.facesAfter; ++f) {
            const void* kernel = model.GetFace(f)->CaxRepresentation().entity;
            if (!untouched.count(kernel)) facts.pieces.insert(kernel);
        }
    return facts;
}
