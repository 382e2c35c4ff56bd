// The solver's element-quality checks of a mesh: which type each class is checked as, which
// nodes are passed, and the sorting of the elements into failures and warnings.
#include <algorithm>
#include <vector>

#include "app/eqc/eqc_BasicElemClassData.h"
#include "app/eqc/eqc_BasicElemJeltvTable.h"
#include "app/eqc/eqc_BasicElemQualChecks.h"
#include "app/eqc/eqc_ElementQualityChecks.h"
#include "app/omu/omu_Varray.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_Utils.h"

namespace {

// These codes count as unsupported even when the type table knows them. The class form of
// GetSolverQualityChecks lets them through when extended is set; the single-element form and
// ElemClassSolverChecksSupported do not.
bool IsUnsupportedCode(int code) {
    return (code >= 101 && code <= 105) || code == 412 || code == 424;
}

// Node positions (from 0) passed for one element of the class, in the order the check reads
// them: gasket classes pass their corners in the regular first-order corner order.
std::vector<int> PassedPositions(const bme_ElementClass& cls) {
    const unsigned width = cls.NumNodesPerElem();
    std::vector<int> all(width);
    for (unsigned i = 0; i < width; ++i) all[i] = static_cast<int>(i);
    const shp_Topology* s = cls.GetShape();
    // Without a shape, or with one that is not a gasket, the row is passed in its stored order.
    if (!s || !s->IsGasket()) return all;
    const int kind = s->ShapeKind(), order = s->InterpolationOrder();
    std::vector<int> pos;
    // Position 3 is read before position 2 here, so a row 10, 11, 12, 13 is passed as 10, 11, 13,
    // 12.
    if (kind == 4 && order == 1) pos = {0, 1, 3, 2};
    else if (kind == 4) pos = {0, 2, 5, 3};
    else if (kind == 6 && order > 1) pos = {0, 1, 2, 3, 8, 9, 10, 11};
    else if (kind == 7 && order > 1) pos = {0, 1, 2, 6, 7, 8};
    else return all;
    // One position past the row's width drops the reordering and gives the stored order, so Check
    // can index the row without a range test.
    for (int p : pos)
        if (static_cast<unsigned>(p) >= width) return all;
    return pos;
}

// The check of every element of one class under one type name.
class ClassCheck {
public:
    ClassCheck(const gme_Mesh& mesh, const bme_ElementClass& cls, const cow_String& typeName)
        : m_Mesh(mesh), m_Class(cls), m_Interp(eqc_BasicElemClassData(typeName).InitializeInterpolators()) {
        m_Known = eqc_BasicElemJeltvTable::Instance().GetJeltv(typeName, m_Jeltv);
        m_Positions = PassedPositions(cls);
        // Room for the larger of the positions written and the interpolators' nodes: 4 positions
        // with an 8-node type give 24 values, of which the last 12 stay 0. Check reuses the buffer
        // for each element.
        m_Coords.assign(3 * std::max<std::size_t>(m_Positions.size(), static_cast<std::size_t>(m_Interp.NumNodes())), 0.0);
    }
    // False when the table has no entry for the type name; callers test it before they use Code or
    // Check.
    bool Known() const { return m_Known; }
    int Code() const { return m_Jeltv.ElementCode(); }
    // The check's answer for element i of the class.
    int Check(unsigned i) {
        const int* row = m_Class.GetElemConnectivity(i);
        const bme_NodeData& nodes = m_Mesh.GetNodeData();
        for (std::size_t k = 0; k < m_Positions.size(); ++k) {
            float p[3] = {0, 0, 0};
            const int node = row[m_Positions[k]];
            // A negative node number is not looked up; the origin is passed in its place.
            if (node >= 0) nodes.GetNodalCoord(static_cast<unsigned>(node), p);
            for (int d = 0; d < 3; ++d) m_Coords[3 * k + d] = p[d];
        }
        static const double kParams[3] = {1.0, 0.0, 0.0};
        return eqc_BasicElemQualChecks().CheckElementQuality(m_Jeltv, m_Interp, m_Coords.data(), kParams);
    }

private:
    // Mesh and class are held by reference and must outlive this object, which the methods below
    // keep as a local.
    const gme_Mesh& m_Mesh;
    const bme_ElementClass& m_Class;
    eqc_InterpolatorArray m_Interp;
    eqc_JeltvArray m_Jeltv;
    bool m_Known = false;
    std::vector<int> m_Positions;
    std::vector<double> m_Coords;
};

// Null for a kind outside 3 to 7; the caller tests that range first, so the name is built from a
// real string.
const char* StandardType(int shapeKind) {
    switch (shapeKind) {
        case 3: return "S3";
        case 4: return "S4R";
        case 5: return "C3D4";
        case 6: return "C3D8R";
        case 7: return "C3D6";
        default: return nullptr;
    }
}

}  // namespace

gme_SolverQualityType gme_Mesh::GetSolverQualityChecks(unsigned element, bool& unsupported) const {
    eqc_ElementQualityChecks::Instance().UpdateImprovedChecksFlag();
    unsigned c = 0, i = 0;
    // Set before the first return, so an element without a class, an unknown type and an
    // unsupported code all come back as failed with unsupported true.
    unsupported = true;
    if (!GetElementData().GetClassAndElemIndex(element, c, i)) return gme_SOLVER_QUALITY_FAILED;
    const bme_ElementClass& cls = *GetElementData().GetClass(c);
    ClassCheck check(*this, cls, cls.GetElemType());
    if (!check.Known() || IsUnsupportedCode(check.Code())) return gme_SOLVER_QUALITY_FAILED;
    unsupported = false;
    const int r = check.Check(i);
    // -1 is a warning, -2 and below a failure, 0 and above a pass; the class form uses the same
    // limits.
    if (r == -1) return gme_SOLVER_QUALITY_WARNING;
    return r < -1 ? gme_SOLVER_QUALITY_FAILED : gme_SOLVER_QUALITY_PASSED;
}

// Adds to the two lists without clearing them, so that the whole-mesh form can gather class after
// class into the same pair.
void gme_Mesh::GetSolverQualityChecks(unsigned classIndex, omu_Varray<int>& failures, omu_Varray<int>& warnings,
                                      bool& unsupported, bool standardTypes, bool extended, bool refreshFlag) const {
    if (refreshFlag) eqc_ElementQualityChecks::Instance().UpdateImprovedChecksFlag();
    if (classIndex >= GetElementData().GetNumClasses()) {
        unsupported = true;
        return;
    }
    const bme_ElementClass& cls = *GetElementData().GetClass(classIndex);
    cow_String name = cls.GetElemType();
    if (standardTypes) {
        const shp_Topology* s = cls.GetShape();
        const int kind = s ? s->ShapeKind() : 0;
        // Returns with unsupported as the caller set it, and nothing is checked.
        if (kind == 2) return;
        if (kind >= 3 && kind <= 7) {
            // The standard name replaces the class's own in three cases. For example, kind 6 of
            // order 2 without the alternative check is checked as C3D8R, whatever extended says.
            const bool alt = s->IsAlternativeCheck();
            if ((alt && extended) || (!alt && s->InterpolationOrder() > 1) || (s->IsGasket() && extended))
                name = cow_String(StandardType(kind));
        }
    }
    ClassCheck check(*this, cls, name);
    if (!check.Known() || (!extended && IsUnsupportedCode(check.Code()))) {
        unsupported = true;
        return;
    }
    unsupported = false;
    // The lists hold mesh-wide element indices: with a first index of 100, row 3 is reported as
    // 103.
    const int first = static_cast<int>(cls.GetFirstElemIndex());
    for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
        const int r = check.Check(i);
        if (r == -1) warnings.append(first + static_cast<int>(i));
        else if (r < -1) failures.append(first + static_cast<int>(i));
    }
}

void gme_Mesh::GetSolverQualityChecks(omu_Varray<int>& failures, omu_Varray<int>& warnings, bool& unsupported,
                                      bool standardTypes, bool extended) const {
    // One unsupported class sets the flag, but the results of the other classes are still
    // collected. The improved-checks flag is refreshed once here, hence the false passed for each
    // class.
    unsupported = false;
    eqc_ElementQualityChecks::Instance().UpdateImprovedChecksFlag();
    for (unsigned c = 0; c < GetElementData().GetNumClasses(); ++c) {
        bool classUnsupported = false;
        GetSolverQualityChecks(c, failures, warnings, classUnsupported, standardTypes, extended, false);
        if (classUnsupported) unsupported = true;
    }
}

// Judges the class by its own type name, so a class that is checked only under a standard name can
// still give false here.
bool gme_Mesh::ElemClassSolverChecksSupported(unsigned classIndex) const {
    if (classIndex >= GetElementData().GetNumClasses()) return false;
    eqc_JeltvArray jeltv;
    if (!eqc_BasicElemJeltvTable::Instance().GetJeltv(GetElementData().GetClass(classIndex)->GetElemType(), jeltv))
        return false;
    return !IsUnsupportedCode(jeltv.ElementCode());
}

unsigned gme_Mesh::NumSolverChecksSupportedElem() const {
    unsigned n = 0;
    for (unsigned c = 0; c < GetElementData().GetNumClasses(); ++c)
        if (ElemClassSolverChecksSupported(c)) n += GetElementData().GetClass(c)->GetNumElems();
    return n;
}

bool gme_Mesh::IsMeshAcceptable(bool skipInvertedTest) const {
    omu_Varray<int> failures, warnings;
    bool unsupported = false;
    // Only failures reject the mesh; warnings and unsupported classes are passed over. Elements of
    // an unsupported class are therefore judged by the inverted test alone.
    GetSolverQualityChecks(failures, warnings, unsupported, false, false);
    if (failures.length() > 0) return false;
    if (!skipInvertedTest)
        for (unsigned e = 0; e < GetNumElems(); ++e)
            if (gme_ElementIsInverted(this, static_cast<int>(e))) return false;
    return true;
}
