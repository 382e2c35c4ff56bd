// The quality tests of the node smoother: the acceptance table, the element bounds, the
// distortion measure, the per-node move and vertex swap tests, and the whole-face, solid, cell and
// relaxation tests.
#include <algorithm>
#include <cmath>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_Node.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Smoother.h"

namespace {

constexpr signed char kDim = 3;
constexpr float kSame = 1e-6f;

const shp_Topology* ShapeOf(const bme_ElementData& elements, unsigned element) {
    const bme_ElementClass* cls = elements.GetElemClass(element);
    return cls ? cls->GetShape() : nullptr;
}

// Position of the node among the element's corners; -1 when it is none of them.
int CornerOf(const bme_ElementData& elements, unsigned element, unsigned node) {
    unsigned cls = 0, index = 0;
    if (!elements.GetClassAndElemIndex(element, cls, index)) return -1;
    const bme_ElementClass* c = elements.GetClass(cls);
    const shp_Topology* shape = c->GetShape();
    const int* row = c->GetElemConnectivity(index);
    const int corners = shape ? shape->GetNumCorners() : static_cast<int>(c->NumNodesPerElem());
    for (int k = 0; k < corners && k < 4; ++k) {
        const int local = shape ? shape->CornerNode(k) : k;
        if (row[local] == static_cast<int>(node)) return k;
    }
    return -1;
}

// Running maxima of one set of elements (-1 before the first element).
struct SetMaxima {
    float oldDeviation = -1, newDeviation = -1, oldAspect = -1, newAspect = -1;
    void Add(float oldAspectValue, float newAspectValue, float oldDeviationValue, float newDeviationValue) {
        oldAspect = std::max(oldAspect, oldAspectValue);
        newAspect = std::max(newAspect, newAspectValue);
        oldDeviation = std::max(oldDeviation, oldDeviationValue);
        newDeviation = std::max(newDeviation, newDeviationValue);
    }
    bool Accepted(bool relaxed) const {
        return msh_Smoother::QualityAcceptance(oldDeviation, newDeviation, newAspect, oldAspect, relaxed);
    }
};

float Stored(const float* values, unsigned element, float fallback) { return values ? values[element] : fallback; }

}  // namespace

// ------------------------------------------------------------------------------------- rules

bool msh_Smoother::QualityAcceptance(float oldDeviation, float newDeviation, float newAspect, float oldAspect,
                                     bool relaxed) {
    if (relaxed && newDeviation < 30.0f) return newAspect <= 3.0f || newAspect <= 1.33f * oldAspect;
    if (oldDeviation < 70.0f)
        return newAspect <= 1.33f * oldAspect && newDeviation <= 1.33f * oldDeviation && newDeviation <= 77.0f;
    if (oldDeviation < 80.0f) return newAspect <= 3.0f * oldAspect && newDeviation <= oldDeviation + 5.0f;
    if (oldDeviation < 85.0f) return newAspect <= 10.0f * oldAspect && newDeviation <= oldDeviation + 3.0f;
    return newAspect <= 20.0f * oldAspect && newDeviation <= oldDeviation + 3.0f;
}

float msh_Smoother::AspectBound(float aspect) {
    if (aspect < 3.0f) return 4.0f;
    if (aspect < 5.0f) return 1.2f * aspect;
    return 1.15f * aspect;
}

float msh_Smoother::DeviationBound(float deviation) {
    if (deviation < 50.0f) return 60.0f;
    if (deviation < 60.0f) return 1.2f * deviation;
    if (deviation < 70.0f) return 1.15f * deviation;
    if (deviation < 80.0f) return 1.1f * deviation;
    return 1.04f * deviation;
}

float msh_Smoother::DistortionMeasure(float d, float e) {
    if (d > 0.8889f) return e + 0.74f * d * d - 1.117f * d + 1.3747f;
    if (d > 0.6667f) return e + 2.8557f * d - 1.3537f * d * d - 0.5022f;
    if (d > 0.3333f) return e + 0.6f * d * d + 0.3f * d + 0.3223f;
    return e + 1.5f * d;
}

bool msh_Smoother::ElementNormaliser(const bme_ElementData& elements, unsigned element, float& angle) {
    angle = 90.0f;
    const shp_Topology* shape = ShapeOf(elements, element);
    if (!shape || shape->GetDimension() < 2) return false;
    if (shape->GetNumCorners() == 3) angle = 60.0f;
    return true;
}

// ------------------------------------------------------------------------------------ bounds

void msh_Smoother::SetElementBounds(const gme_MeshQualityEvaluator& evaluator, unsigned elementCount) {
    const float* aspects = evaluator.AspectRatio();
    const float* deviations = evaluator.AngularDeviation();
    m_AspectBound.assign(elementCount, 4.0f);
    m_DeviationBound.assign(elementCount, 60.0f);
    for (unsigned e = 0; e < elementCount; ++e) {
        m_AspectBound[e] = AspectBound(Stored(aspects, e, 1.0f));
        m_DeviationBound[e] = DeviationBound(Stored(deviations, e, 0.0f));
    }
}

void msh_Smoother::LowerElementBounds(unsigned node, const gme_MeshQualityEvaluator& evaluator) {
    const int* row = nullptr;
    const unsigned count = ElementRow(node, row);
    const float* aspects = evaluator.AspectRatio();
    const float* deviations = evaluator.AngularDeviation();
    for (unsigned i = 0; i < count; ++i) {
        const auto e = static_cast<unsigned>(row[i]);
        if (e < m_AspectBound.size())
            m_AspectBound[e] = std::min(m_AspectBound[e], AspectBound(Stored(aspects, e, 1.0f)));
        if (e < m_DeviationBound.size())
            m_DeviationBound[e] = std::min(m_DeviationBound[e], DeviationBound(Stored(deviations, e, 0.0f)));
    }
}

// -------------------------------------------------------------------------------- node tests

bool msh_Smoother::GatherMoveMaxima(const msh_NodeData& work, const bme_ElementData& elements, unsigned node,
                                    gme_MeshQualityEvaluator& evaluator, float* aspects, float* deviations,
                                    unsigned slot, bool strictAspect, MoveMaxima& maxima) {
    const int* row = nullptr;
    const unsigned count = ElementRow(node, row);
    const float* storedAspects = evaluator.AspectRatio();
    const float* storedDeviations = evaluator.AngularDeviation();
    const float* storedNodal = evaluator.NodalAngDev();
    const bool onEdge = node < m_NodeCount && m_Nodes[node].nodeType == ON_EDGE;
    for (unsigned i = 0; i < count; ++i) {
        const auto e = static_cast<unsigned>(row[i]);
        float angle = 90.0f;
        if (!ElementNormaliser(elements, e, angle)) continue;
        const shp_Topology* shape = ShapeOf(elements, e);
        float* out = deviations + 5u * (slot + i);
        const float newAspect = evaluator.EvaluateAspectRatio(e, work, kDim);
        aspects[slot + i] = newAspect;
        const float aspectBound = e < m_AspectBound.size() ? m_AspectBound[e] : AspectBound(Stored(storedAspects, e, 1));
        if (strictAspect && newAspect > aspectBound) return false;

        float oldDeviation = 0, newDeviation = 0;
        if (shape->GetDimension() >= 3) {
            // A solid element is measured as a whole: the per-corner rules are those of faces.
            newDeviation = evaluator.EvaluateAngularDeviation(e, work, kDim);
            oldDeviation = Stored(storedDeviations, e, 0);
            out[0] = newDeviation;
            for (int k = 0; k < 4; ++k) out[1 + k] = storedNodal ? storedNodal[4u * e + k] : 0.0f;
        } else if (shape->GetNumCorners() == 3) {
            newDeviation = evaluator.EvaluateAngDevAtNodesTri(e, node, work, out);
            oldDeviation = Stored(storedDeviations, e, 0);
        } else {
            newDeviation = evaluator.EvaluateAngDevAtNodesQuad(e, node, work, out);
            oldDeviation = evaluator.GetAngDevAtNodeQuad(e, node);
        }
        if (onEdge && storedNodal && std::fabs(newDeviation - oldDeviation) <= kSame && shape->GetDimension() < 3) {
            // An edge node sliding along its edge: judge the corners whose deviation changed.
            const int own = CornerOf(elements, e, node);
            const int corners = std::min(shape->GetNumCorners(), 4);
            float oldOther = -1, newOther = -1;
            for (int k = 0; k < corners; ++k) {
                if (k == own) continue;
                const float stored = storedNodal[4u * e + k];
                if (std::fabs(out[1 + k] - stored) <= kSame) continue;
                oldOther = std::max(oldOther, stored);
                newOther = std::max(newOther, out[1 + k]);
            }
            if (oldOther >= 0) {
                oldDeviation = oldOther;
                newDeviation = newOther;
            }
        }
        const float deviationBound = e < m_DeviationBound.size() ? m_DeviationBound[e] : DeviationBound(oldDeviation);
        const float oldAspect = Stored(storedAspects, e, 1);
        maxima.boundAspect = std::max({maxima.boundAspect, aspectBound, oldAspect});
        maxima.newAspect = std::max(maxima.newAspect, newAspect);
        maxima.boundDeviation = std::max({maxima.boundDeviation, deviationBound, oldDeviation});
        maxima.newDeviation = std::max(maxima.newDeviation, newDeviation);
        maxima.oldD = std::max(maxima.oldD, oldDeviation / angle);
        maxima.newD = std::max(maxima.newD, newDeviation / angle);
        maxima.oldE = std::max(maxima.oldE, oldAspect > 0 ? 1.0f - 1.0f / oldAspect : 0.0f);
        maxima.newE = std::max(maxima.newE, newAspect > 0 ? 1.0f - 1.0f / newAspect : 0.0f);
    }
    return true;
}

void msh_Smoother::StoreMoveMeasures(const bme_ElementData& elements, unsigned node,
                                     gme_MeshQualityEvaluator& evaluator, const float* aspects,
                                     const float* deviations, unsigned slot) const {
    const int* row = nullptr;
    const unsigned count = ElementRow(node, row);
    for (unsigned i = 0; i < count; ++i) {
        const auto e = static_cast<unsigned>(row[i]);
        float angle = 90.0f;
        if (!ElementNormaliser(elements, e, angle)) continue;
        evaluator.SetAspectRatio(e, aspects[slot + i]);
        evaluator.SetAngularDeviation(e, deviations[5u * (slot + i)]);
        evaluator.SetNodalAngDev(e, 5u * (slot + i) + 1u, deviations);
    }
}

namespace {

// Refusal of a gathered set: a new worst deviation or aspect above the worst bound-or-old, or a
// distortion above `allowance` times the old one.
template <class Maxima>
bool MaximaPass(const Maxima& m, float allowance) {
    if (m.newDeviation > m.boundDeviation) return false;
    if (m.newAspect > m.boundAspect) return false;
    return msh_Smoother::DistortionMeasure(m.newD, m.newE) <= allowance * msh_Smoother::DistortionMeasure(m.oldD, m.oldE);
}

}  // namespace

bool msh_Smoother::NodeMoveTest(const msh_NodeData& work, const bme_ElementData& elements, unsigned node,
                                gme_MeshQualityEvaluator& evaluator, float* aspects, float* deviations) {
    MoveMaxima maxima;
    GatherMoveMaxima(work, elements, node, evaluator, aspects, deviations, 0, false, maxima);
    if (!MaximaPass(maxima, 1.02f)) return false;
    StoreMoveMeasures(elements, node, evaluator, aspects, deviations, 0);
    return true;
}

bool msh_Smoother::VertexSwapTest(const msh_NodeData& work, const bme_ElementData& elements, unsigned vertexNode,
                                  unsigned neighbour, gme_MeshQualityEvaluator& evaluator, float* aspects,
                                  float* deviations) {
    const int* row = nullptr;
    const unsigned first = ElementRow(vertexNode, row);
    MoveMaxima atVertex;
    if (!GatherMoveMaxima(work, elements, vertexNode, evaluator, aspects, deviations, 0, true, atVertex)) return false;
    if (!MaximaPass(atVertex, 1.0f)) return false;
    MoveMaxima atNeighbour;
    if (!GatherMoveMaxima(work, elements, neighbour, evaluator, aspects, deviations, first, true, atNeighbour))
        return false;
    if (!MaximaPass(atNeighbour, 1.0f)) return false;
    StoreMoveMeasures(elements, vertexNode, evaluator, aspects, deviations, 0);
    StoreMoveMeasures(elements, neighbour, evaluator, aspects, deviations, first);
    return true;
}

// ------------------------------------------------------------------------------- whole tests

bool msh_Smoother::ElementsTest(const msh_NodeData& work, gme_MeshQualityEvaluator& evaluator,
                                const unsigned* elements, unsigned count, bool relaxed) {
    SetMaxima m;
    const float* aspects = evaluator.AspectRatio();
    const float* deviations = evaluator.AngularDeviation();
    for (unsigned i = 0; i < count; ++i) {
        const unsigned e = elements[i];
        m.Add(Stored(aspects, e, 1), evaluator.EvaluateAspectRatio(e, work, kDim), Stored(deviations, e, 0),
              evaluator.EvaluateAngularDeviation(e, work, kDim));
    }
    return m.Accepted(relaxed);
}

bool msh_Smoother::FaceTest(const msh_NodeData& work, const msh_DiscreteFace* face,
                            gme_MeshQualityEvaluator& evaluator) const {
    if (!face) return false;
    return ElementsTest(work, evaluator, face->ElementsIndices(), face->NumElements(), false);
}

bool msh_Smoother::SolidFaceTest(const msh_NodeData& work, const int* packed, unsigned recordCount,
                                 const gme_MeshQualityEvaluator& evaluator) {
    SetMaxima m;
    const float* aspects = evaluator.AspectRatio();
    const float* deviations = evaluator.AngularDeviation();
    for (unsigned r = 0; r < recordCount; ++r) {
        const unsigned offset = 5u * r;
        if (packed[offset] != 3 && packed[offset] != 4) continue;
        m.Add(Stored(aspects, r, 1), evaluator.EvaluateAspectRatio(packed, offset, work, kDim), Stored(deviations, r, 0),
              evaluator.EvaluateAngularDeviation(packed, offset, work, kDim));
    }
    return m.Accepted(false);
}

bool msh_Smoother::SolidTest(const msh_NodeData& work, gme_MeshQualityEvaluator& evaluator, unsigned elementCount) {
    SetMaxima m;
    const float* aspects = evaluator.AspectRatio();
    const float* deviations = evaluator.AngularDeviation();
    for (unsigned e = 0; e < elementCount; ++e)
        m.Add(Stored(aspects, e, 1), evaluator.EvaluateAspectRatio(e, work, kDim), Stored(deviations, e, 0),
              evaluator.EvaluateAngularDeviation(e, work, kDim));
    return m.Accepted(false);
}

bool msh_Smoother::CellTest(const msh_NodeData& work, gme_MeshQualityEvaluator& evaluator,
                            const bme_ElementData& elements, const unsigned* classes, unsigned classCount) {
    SetMaxima m;
    const float* aspects = evaluator.AspectRatio();
    const float* deviations = evaluator.AngularDeviation();
    for (unsigned k = 0; k < classCount; ++k) {
        const bme_ElementClass* cls = elements.GetClass(classes[k]);
        if (!cls) continue;
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const unsigned e = cls->GetFirstElemIndex() + i;
            m.Add(Stored(aspects, e, 1), evaluator.EvaluateAspectRatio(e, work, kDim), Stored(deviations, e, 0),
                  evaluator.EvaluateAngularDeviation(e, work, kDim));
        }
    }
    return m.Accepted(false);
}

bool msh_Smoother::RelaxationTest(const msh_NodeData& work, const bme_ElementData& elements, msh_FaceData& record,
                                  gme_MeshQualityEvaluator& evaluator, const float* referenceAspects,
                                  const float* referenceDeviations) {
    if (!record.face) return true;
    SetMaxima m;
    bool failed = false;
    const unsigned* list = record.face->ElementsIndices();
    for (unsigned i = 0; i < record.face->NumElements(); ++i) {
        const unsigned e = list[i];
        const int kind = e < m_ElementEdgeKind.size() ? m_ElementEdgeKind[e] : 2;
        if (kind == 2) continue;
        const float oldAspect = Stored(referenceAspects, e, 1), oldDeviation = Stored(referenceDeviations, e, 0);
        const float newAspect = evaluator.EvaluateAspectRatio(e, work, kDim);
        const float newDeviation = evaluator.EvaluateAngularDeviation(e, work, kDim);
        m.Add(oldAspect, newAspect, oldDeviation, newDeviation);
        bool listed = false;
        float angle = 90.0f;
        if (kind == 1 && ElementNormaliser(elements, e, angle)) {
            const float before = DistortionMeasure(oldDeviation / angle, oldAspect > 0 ? 1 - 1 / oldAspect : 0);
            const float after = DistortionMeasure(newDeviation / angle, newAspect > 0 ? 1 - 1 / newAspect : 0);
            if (after > 1.02f * before) failed = listed = true;
        } else if (kind == 0) {
            listed = newAspect > 3.0f * oldAspect || (newDeviation > 30.0f && newDeviation > 1.33f * oldDeviation);
        }
        if (listed) {
            if (record.listedCount < record.listedElements.size())
                record.listedElements[record.listedCount] = e;
            else
                record.listedElements.push_back(e);
            ++record.listedCount;
        }
    }
    return !failed && m.Accepted(true);
}
