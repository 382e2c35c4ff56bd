/*
 * Puts a datum point and a datum coordinate system on a part's straight edges and reports where
 * they regenerate. The adding step searches the model's coedges for one straight edge and for a
 * pair that meets at an angle, then inserts features that refer to those edges. The evaluated
 * results live in the datum store of instance 1000, from which the text is later read by feature
 * id. The store therefore has to be installed before there are results to report.
 */
#include "datum_features.h"

#include <cstdio>

#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_Utils.h"
#include "dtm/ftr/impl/dtmF_FeatDatumCsys.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPoint.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gmu/impl/gmu_Dot.h"
#include "gmu/impl/gmu_StLine.h"

namespace {

// Six significant digits keep each number to 13 characters at most, so three of them fit the
// buffer with room to spare.
std::string Text(const gsl_Point& p) {
    char s[96];
    std::snprintf(s, sizeof s, "(%.6g, %.6g, %.6g)", p.X(), p.Y(), p.Z());
    return s;
}
std::string Text(const gsl_Vector& v) { return Text(gsl_Point(v.GetX(), v.GetY(), v.GetZ())); }

}  // namespace

void InstallDatumStore(ftr_FeatureList& list) { brp_InstallEvaluatedDatum(list.EvaluatedRep(), 1000); }

bool AddDatumFeatures(ftr_FeatureList& list, std::string& reason) {
    const gml_GeometricModel* model = brp_ConstGetGM(&list.ConstEvaluatedRep(), 1000);
    if (!model) {
        reason = "the part has no geometry";
        return false;
    }
    const auto& coedges = model->GetComps(COEDGE_TYPE);
    const gml_CoedgeGI* straight = nullptr;
    const gml_CoedgeGI *first = nullptr, *second = nullptr;
    // The search ends at the first usable pair; the inner break leaves only the inner loop, and
    // the test on first stops the outer one.
    for (int i = 0; i < coedges.length() && !first; ++i) {
        const auto* a = static_cast<const gml_CoedgeGI*>(coedges.at(i));
        // Type 1 is what this search takes as a straight edge.
        if (!a || a->Type() != 1) continue;
        // Remembered apart from the pair, so the failure text can tell a part without straight
        // edges from one whose straight edges do not meet.
        if (!straight) straight = a;
        for (int j = i + 1; j < coedges.length(); ++j) {
            const auto* b = static_cast<const gml_CoedgeGI*>(coedges.at(j));
            const gml_VertexGI* shared = nullptr;
            if (!b || b->Type() != 1 || !a->CommonVertex(b, shared) || !shared) continue;
            gsl_Vector ta, tb;
            // One parameter is enough, since a straight edge has the same direction along its
            // whole length.
            a->EvaluateTangent(ta, 0.0);
            b->EvaluateTangent(tb, 0.0);
            if (ta.IsOn(tb)) continue;  // the same edge's other coedge, or a straight continuation
            first = a;
            second = b;
            break;
        }
    }
    if (!straight || !first) {
        reason = straight ? "no two straight edges of the part meet at a vertex" : "the part has no straight edge";
        return false;
    }
    // Nothing is inserted until both searches have succeeded, so a refusal leaves the list without
    // a lone datum point.
    list.Insert(new dtmF_FeatDatumPoint(&list, new gmu_Dot({1000, straight}, 0.5, list), 1000));
    gsl_StLine* lines[2] = {new gmu_StLine({1000, first}, list, false), new gmu_StLine({1000, second}, list, false)};
    list.Insert(new dtmF_FeatDatumCsys(&list, lines, 1000, dtu_CSYS_CARTESIAN));
    return true;
}

std::string DatumText(const ftr_FeatureList& list) {
    const ftr_EvaluatedDatum* store = ftr_GetEvalDatum(1000, list.ConstEvaluatedRep());
    if (!store) return "";
    std::string text;
    // Feature and datum share an id. The feature's class decides how the entry is worded, and the
    // datum is cast separately, so one that is absent or of another class prints as "nothing".
    for (unsigned id : list.GetIds()) {
        const ftr_Feature* f = list.Get(id);
        const dtu_Datum* d = store->GetDatum(id);
        if (dynamic_cast<const dtmF_FeatDatumPoint*>(f)) {
            const auto* p = dynamic_cast<const dtu_DatumPoint*>(d);
            text += (text.empty() ? "" : "; ") + f->GetName() + " at " + (p ? Text(p->Point()) : "nothing");
        } else if (dynamic_cast<const dtmF_FeatDatumCsys*>(f)) {
            const auto* c = dynamic_cast<const dtu_DatumCsys*>(d);
            text += (text.empty() ? "" : "; ") + f->GetName() +
                    (c ? " origin " + Text(c->Origin()) + ", X " + Text(c->XAxis()) + ", Y " + Text(c->YAxis()) + ", Z " +
                             Text(c->ZAxis())
                       : " nothing");
        }
    }
    return text;
}
