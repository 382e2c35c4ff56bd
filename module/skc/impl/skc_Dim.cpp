/*
 * Provides what the dimension kinds share: entering and leaving the DCM solver, label text, the
 * label's placement code and the start of extension lines. The solver node also records whether a
 * dimension takes part in the solve. AddRelation sets it, and UpdateIfRefChanged compares it with
 * the reference flag to decide whether to erase or add.
 */
#include "skc/impl/skc_Dim.h"

#include <cmath>

#include "app/atr/atr_Translate.h"
#include "app/gsl/gsl_Util.h"
#include "app/uti/uti_NumFormat.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

skc_Dim::~skc_Dim() = default;

bool skc_Dim::FixedDirection(double*) const { return false; }

bool skc_Dim::AddRelation(skc_Sketch& sketch, DCM_node first, DCM_node second, bool radial) {
    if (m_IsReference && !sketch.HasParameterForDimension(GetID())) return true;
    DCM_system system = sketch.GetDcmSystem();
    if (!system) return false;
    // The cast fixes which base address the solver holds; code that turns the void pointer back
    // must use skc_Relation too, or the address may be wrong.
    void* self = static_cast<skc_Relation*>(this);
    DCM_node node = radial ? DCM_add_r(system, self, first) : DCM_add_d(system, self, first, second);
    if (!node) return false;
    SetDcmNode(node);
    return true;
}

void skc_Dim::UpdateIfRefChanged(skc_Sketch& sketch) {
    if (m_IsReference && GetDcmNode()) {
        if (sketch.GetDcmSystem()) DCM_erase_d(sketch.GetDcmSystem(), GetDcmNode());
        // Cleared even when the sketch has no solver system, so no old handle stays behind to
        // block a later add.
        SetDcmNode(nullptr);
        SetStatus(skc_RelationStatus::VALID);
    } else if (!m_IsReference && !GetDcmNode()) {
        // An add refused in AddRelation leaves the node null, so the next call tries again.
        AddToDcm(sketch);
    }
}

atr_String skc_Dim::GetLabelText(const skc_Sketch& sketch, int precision, bool showParameterNames) const {
    if (showParameterNames) {
        if (const skc_Parameter* p = sketch.GetParameterName(GetID())) {
            const atr_String name(p->GetName());
            return atr_TranslateFormat1(m_IsReference ? "( %s )\\@sketch parameter name" : "%s\\@sketch parameter name",
                                        name);
        }
    }
    const uti_NumFormat format(1, 10, precision, false);
    return FormatLabel(format.Format(m_Value));
}

atr_String skc_Dim::FillLabel(const char* driving, const char* reference, const cow_String& number) const {
    return atr_TranslateFormat1(m_IsReference ? reference : driving, atr_String(number));
}

// The two diagonal tests come first, so 7 and 3 serve offsets that are essentially horizontal. For
// a = (10, 0) and b = (0, 0), dy is 0, both diagonal tests fail and the result is 7; a = (0, 10)
// gives 1.
int skc_Dim::GetPositionCode(const gsl_Point& a, const gsl_Point& b) {
    const double t = 5.0 * gsl_Util::GetTolerance();
    const double dx = std::fabs(a.X() - b.X());
    const double dy = std::fabs(a.Y() - b.Y());
    if (a > b && dx > t && dy > t) return 1;
    if (b > a && dx > t && dy > t) return 5;
    if (b.X() < a.X() && dx > t) return 7;
    if (b.X() > a.X() && dx > t) return 3;
    if (b.Y() < a.Y() && dy > t) return 1;
    if (b.Y() > a.Y() && dy > t) return 5;
    return 9;
}

gsl_Vector skc_DimGeom::Unit(const gsl_Vector& v) {
    if (v.Length() == 0.0) return gsl_Vector();
    return gsl_Vector(v.GetX(), v.GetY(), 0.0);
}

gsl_Point skc_DimGeom::ExtensionStart(const skc_Geom* curve, const gsl_Point& foot) {
    // A curve with fewer than two vertices, such as a construction line, has no end to fall back
    // on, so the foot itself is used.
    if (!curve || curve->NmrVertices() < 2) return foot;
    const skc_Vertex* v1 = curve->ConstGetVertex(0);
    const skc_Vertex* v2 = curve->ConstGetVertex(1);
    if (!v1 || !v2) return foot;
    const double length = curve->Length();
    const double d1 = foot.GetDistance(v1->Coords());
    const double d2 = foot.GetDistance(v2->Coords());
    // On a segment from (0, 0) to (10, 0), the foot (4, 0) is 4 and 6 from the ends and is kept.
    // The foot (12, 0) is 12 from the first end, more than the length 10, so the nearer end (10,
    // 0) is returned.
    if (d1 <= length && d2 <= length) return foot;
    return d1 <= d2 ? v1->Coords() : v2->Coords();
}
