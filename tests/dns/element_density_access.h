/*
 * Lets tests run the inner steps of dns_ElementDensity one at a time, and gives them helpers that
 * list faces and coedges, attach densities and count them. The access class holds no state: its
 * functions pass their arguments on, splitting a vector into pointer and count where the step
 * wants an array. Results come back through the model, so a test seeds edges, runs a step and then
 * reads the densities with dns_GetDensity.
 */
#pragma once
// The private steps of dns_ElementDensity for the seeding tests, and small lookups over models.

#include <algorithm>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_ElementDensity.h"
#include "dns_models.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceList.h"

class dns_ElementDensityTestAccess {
public:
    static void Walk(const dns_ElementDensity& e, const gml_FaceGI* face, bool strict) { e.Propagate(face, strict); }
    static void Passes(const dns_ElementDensity& e, gml_FaceList& list, bool strict) {
        e.PropagateInFaceList(list, strict);
    }
    // The vector comes by value, so the step gets an array it may reorder without touching the
    // caller's.
    static void Coedges(const dns_ElementDensity& e, std::vector<const gml_CoedgeGI*> c, bool defaults) {
        e.Propagate(c.data(), static_cast<int>(c.size()), defaults);
    }
    static void Shell(const dns_ElementDensity& e, const gml_GeometricModel& m) { e.PropagateInShell(m); }
    static void OnModel(const dns_ElementDensity& e, const gml_GeometricModel& m) { e.Propagate(m); }
    static void MPSSolidFace(const dns_ElementDensity& e, const gml_FaceGI* f) { e.PropagateInMPSSolidFace(f); }
    static void SetSide(const dns_ElementDensity& e, gml_CoedgeList& side, int target) {
        e.SetSideIntproElems(side, target);
    }
    // The caller owns the returned list and has to delete it.
    static gml_CoedgeList* Chain(const dns_ElementDensity& e, const gml_CoedgeGI* original,
                                 std::vector<const gml_CoedgeGI*> pieces) {
        return e.ChainPiecesFromRefVertex(original, pieces.data(), static_cast<int>(pieces.size()));
    }
    static void Match(const dns_ElementDensity& e, const gml_CoedgeGI* original,
                      std::vector<const gml_CoedgeGI*> pieces) {
        e.MatchPiecesToFixedSeed(original, pieces.data(), static_cast<int>(pieces.size()));
    }
};

namespace dns_test {

inline std::vector<gml_CoedgeGI*> FaceCoedges(const gml_FaceGI* face) {
    int n = 0;
    gml_CoedgeGI** a = face->Coedges(n);
    // A null array gives an empty vector, whatever n holds.
    std::vector<gml_CoedgeGI*> out(a, a + (a ? n : 0));
    mem_Free(a);
    return out;
}

inline std::vector<gml_FaceGI*> Faces(gml_GeometricModel& m) {
    std::vector<gml_FaceGI*> out;
    // Face numbers start at 1, and the first null ends the walk.
    for (int i = 1; gml_FaceGI* f = m.GetFace(i); ++i) out.push_back(f);
    return out;
}

// The number of edges of the model that carry a density.
inline int SeededEdges(const Model& m) {
    int n = 0;
    std::vector<const dns_EdgeDensity*> seen;
    // Coedges of one edge share a density object, so distinct pointers are counted, not coedges.
    for (gml_CoedgeGI* c : m.Coedges())
        if (const dns_EdgeDensity* d = dns_GetDensity(c); d && std::find(seen.begin(), seen.end(), d) == seen.end()) {
            seen.push_back(d);
            ++n;
        }
    return n;
}

// ApplyToEdge attaches the density to the edge, so callers may ignore the returned pointer.
inline dns_EdgeDensity* Seed(const gml_CoedgeGI* c, int n) {
    auto* d = new dns_EdgeDensity(c, n);
    d->ApplyToEdge();
    return d;
}

// The count comes from the edge's seed controls, so these must be set first.
inline dns_EdgeDensity* SeedFromControls(const gml_CoedgeGI* c) {
    auto* d = new dns_EdgeDensity(c);
    d->ApplyToEdge();
    return d;
}

inline bool AllSeeded(const std::vector<gml_CoedgeGI*>& coedges) {
    for (gml_CoedgeGI* c : coedges)
        if (!dns_GetDensity(c)) return false;
    return true;
}

// The face of the model whose centroid is nearest the point.
inline gml_FaceGI* FaceAt(gml_GeometricModel& m, double x, double y, double z) {
    gml_FaceGI* best = nullptr;
    double dist = 1e300;
    for (gml_FaceGI* f : Faces(m)) {
        gsl_Point c;
        double area = 0;
        // A face whose properties cannot be computed is skipped; null comes back if none is left.
        if (!f->GetMassProp(c, area, 1e-6)) continue;
        const double d = c.GetDistance(gsl_Point(x, y, z));
        if (d < dist) {
            dist = d;
            best = f;
        }
    }
    return best;
}

}  // namespace dns_test
