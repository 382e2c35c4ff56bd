// Seam splits of the faces the Delaunay road cannot triangulate whole.
#include "pmj/impl/pmj_DelaunayPrep.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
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

void Append(std::string& list, int number) { list += (list.empty() ? "" : ", ") + std::to_string(number); }

}  // namespace

DelaunaySplitFacts SplitFacesForDelaunay(gml_GeometricModel& model, double smallest) {
    DelaunaySplitFacts facts;
    facts.facesBefore = model.NumberOfFaces();
    // The kernel faces no split touched: at the end, every other face is a piece.
    std::set<const void*> untouched = KernelFaces(model);
    // Kernel faces the split was refused on, and the faces of the model before the last round.
    std::set<const void*> refused, known;
    // Kernel faces left whole for being less round than the smallest size.
    std::set<const void*> narrow;
    // The faces to split are found first and split together, the model rebuilt once: a split
    // costs a rebuild of the whole model, so one a face would cost splits times faces. The pieces
    // are then looked at again (a split makes a few pieces, none of which should need another:
    // the rounds are capped so that a kernel splitting without end does not loop).
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<gml_FaceGI*> toSplit;
        std::vector<const void*> kernels;
        for (int f = 1; f <= model.NumberOfFaces(); ++f) {
            // The check triangulates each face: an interrupt is heeded between faces.
            cmdC_WIP::Get().CheckInterrupt(__FILE__, __LINE__);
            gml_FaceGI* face = model.GetFace(f);
            const void* kernel = face->CaxRepresentation().entity;
            if (known.count(kernel) || refused.count(kernel) || narrow.count(kernel) || !NeedsSeamSplit(face)) continue;
            // A wall less round than the smallest element (a fine wire's): each piece would be a
            // strip a fraction of one seed span wide, whose triangles in the parameter plane cut
            // across it and on which the front finds no room.
            const double width = WidthRound(face);
            if (width > 0.0 && width < smallest) {
                narrow.insert(kernel);
                continue;
            }
            toSplit.push_back(face);
            kernels.push_back(kernel);
        }
        if (toSplit.empty()) break;
        known = KernelFaces(model);
        cmdC_WIP::Get().CheckInterrupt(__FILE__, __LINE__);
        std::vector<bool> split;
        if (!gml_Split::PeriodicFaces(toSplit.data(), static_cast<int>(toSplit.size()), false, split))
            split.assign(toSplit.size(), false);
        bool any = false;
        for (std::size_t i = 0; i < kernels.size(); ++i) {
            if (!split[i]) {
                refused.insert(kernels[i]);
                continue;
            }
            untouched.erase(kernels[i]);
            known.erase(kernels[i]);
            ++facts.periodic;
            any = true;
        }
        if (!any) break;
    }
    facts.facesAfter = model.NumberOfFaces();
    // The faces refused and left whole, by their numbers in the model as the splits left it.
    for (int f = 1; f <= facts.facesAfter; ++f) {
        const void* kernel = model.GetFace(f)->CaxRepresentation().entity;
        if (refused.count(kernel)) Append(facts.refused, f);
        if (narrow.count(kernel)) Append(facts.narrow, f);
    }
    if (facts.periodic > 0)
        for (int f = 1; f <= facts.facesAfter; ++f) {
            const void* kernel = model.GetFace(f)->CaxRepresentation().entity;
            if (!untouched.count(kernel)) facts.pieces.insert(kernel);
        }
    return facts;
}
