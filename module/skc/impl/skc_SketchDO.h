#pragma once
// skc_SketchDO: the display lists of one sketch. Flat float records of every curve, vertex,
// dimension and constraint, built once per load so that drawing and picking never evaluate a
// curve or a dimension; the box of what was loaded; a trim/extend engine on the sketch; and the
// per-entity lists with which constraint symbols are spread apart.
//
// Tables are ordered by id so that drawing and picking walk them in the sketch's own order.
#include <map>
#include <memory>
#include <vector>

#include "app/g3d/g3d_Point.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "skc/impl/skc_Enums.h"

class skc_Constraint;
class skc_ConstructionLine;
class skc_Dim;
class skc_Geom;
class skc_Sketch;
class skc_TrimExtend;

// The flavour a temporary construction line is shown with (0: a sketch curve).
using skc_IPFlavor = int;

struct skc_DisplayGeom {
    skc_Geom* curve = nullptr;  // owned only when drawType is TEMP_CONS
    std::vector<g3d_Point> points;
    int pointCount = 0;
    int id = 0;
    int colorCode = 1;
    skc_DrawType drawType = skc_DrawType::FG;
    bool highlight = false;
    skc_IPFlavor flavor = 0;
};

struct skc_DisplayVertex {
    g3d_Point position;
    int id = 0;
    int displayKind = 1;  // 2: a background vertex
    bool highlight = false;
};

struct skc_DisplayDim {
    const skc_Dim* dim = nullptr;  // the sketch's dimension (as fresh as the load)
    std::vector<g3d_Point> arcPoints;  // angular dimensions only
    int arcPointCount = 0;
    g3d_Point textAnchor;
    int id = 0;
    int colorCode = 0;
    bool highlight = false;
};

struct skc_DisplayConstraint {
    const skc_Constraint* constraint = nullptr;  // the sketch's constraint (as fresh as the load)
    bool internal = false;                       // draws nothing and cannot be picked
    int id = 0;
    int colorCode = 0;
    bool highlight = false;
};

struct skc_DisplayPoint {
    g3d_Point position;
    gsl_Point point;
    int ownerId = 0;
};

class skc_SketchDO {
public:
    template <class R>
    using Table = std::map<int, std::unique_ptr<R>>;
    using SymbolLists = std::map<int, std::vector<int>>;

    explicit skc_SketchDO(const skc_Sketch* sketch = nullptr);
    ~skc_SketchDO();
    skc_SketchDO(const skc_SketchDO&) = delete;
    skc_SketchDO& operator=(const skc_SketchDO&) = delete;

    void Load(skc_Sketch* sketch);
    void Clear();
    void ClearGeoms();
    void ClearVertices();
    void ClearDims();
    void ClearConstraints();
    void ClearPoints() { m_Points.clear(); }

    // Shows a construction line that is not part of the sketch. The lists take `line` over (it
    // must come from new) and delete it when the geometry records are cleared.
    void AddTempConstructionLine(skc_ConstructionLine* line, int id, skc_IPFlavor flavor, const skc_Sketch* sketch);

    // Symbol recording: appends the constraint to the entity's list while recording is on.
    void AddAlongCurveSymbol(int entityId, int constraintId);
    void AddAlongXSymbol(int entityId, int constraintId);
    void SetRecording(bool on) { m_Recording = on; }
    bool Recording() const { return m_Recording; }
    const SymbolLists& AlongCurveSymbols() const { return m_AlongCurve; }
    const SymbolLists& AlongXSymbols() const { return m_AlongX; }

    Table<skc_DisplayGeom>& Geoms() { return m_Geoms; }
    Table<skc_DisplayVertex>& Vertices() { return m_Vertices; }
    Table<skc_DisplayPoint>& Points() { return m_Points; }
    Table<skc_DisplayDim>& Dims() { return m_Dims; }
    Table<skc_DisplayConstraint>& Constraints() { return m_Constraints; }
    const Table<skc_DisplayGeom>& Geoms() const { return m_Geoms; }
    const Table<skc_DisplayVertex>& Vertices() const { return m_Vertices; }
    const Table<skc_DisplayPoint>& Points() const { return m_Points; }
    const Table<skc_DisplayDim>& Dims() const { return m_Dims; }
    const Table<skc_DisplayConstraint>& Constraints() const { return m_Constraints; }
    const gsl_BBox& Box() const { return m_Box; }
    skc_TrimExtend* TrimExtend() const { return m_TrimExtend.get(); }

private:
    void LoadGeoms(const skc_Sketch& sketch, gsl_BBox& box);
    void LoadDims(const skc_Sketch& sketch, gsl_BBox& box);
    void LoadConstraints(const skc_Sketch& sketch);
    void LoadVertices(const skc_Sketch& sketch, gsl_BBox& box);

    Table<skc_DisplayGeom> m_Geoms;
    Table<skc_DisplayVertex> m_Vertices;
    Table<skc_DisplayPoint> m_Points;
    Table<skc_DisplayDim> m_Dims;
    Table<skc_DisplayConstraint> m_Constraints;
    gsl_BBox m_Box;
    std::unique_ptr<skc_TrimExtend> m_TrimExtend;
    bool m_Recording = false;
    SymbolLists m_AlongCurve;
    SymbolLists m_AlongX;
};
