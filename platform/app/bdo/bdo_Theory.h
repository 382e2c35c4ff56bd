#pragma once
// The analysis theory of a part: its modelling space, the kind of analysis, the part type and
// a flag (generalized axisymmetric in the axisymmetric space), with an id of its own.
#include <cstdint>

#include "app/cls/cls_Uid.h"

class cls_ReadVisitor;
class cls_WriteVisitor;

enum bdo_Space : int {
    bdo_SPACE_THREE_D = 2000,
    bdo_SPACE_TWO_D_PLANAR = 2001,
    bdo_SPACE_AXISYMMETRIC = 2002,
    bdo_SPACE_UNSET = 2003,   // the space of a part geometry whose theory was never chosen
};

enum bdo_Analysis : int {
    bdo_ANALYSIS_UNSET = 4000,
    bdo_ANALYSIS_DEFORMABLE = 4001,
    bdo_ANALYSIS_DISCRETE_RIGID = 4002,
    bdo_ANALYSIS_ANALYTIC_RIGID = 4003,
    bdo_ANALYSIS_EULERIAN = 4004,
};

enum bdo_Type : int {
    bdo_TYPE_PART = 0,
    bdo_TYPE_ROOT_ASSEMBLY = 128,   // the theory of an assembly's root: its parts stay as they are
    bdo_TYPE_GEOMETRY = 133,   // the type of a part geometry's own theory
};

class bdo_Theory {
public:
    bdo_Theory() = default;
    bdo_Theory(bdo_Space space, bdo_Analysis analysis, bdo_Type type = bdo_TYPE_PART, bool flag = false)
        : m_Space(space), m_Analysis(analysis), m_Type(type), m_Flag(flag) {}

    // Reads a stored theory; a missing value reads as that of a default-constructed theory.
    explicit bdo_Theory(const cls_ReadVisitor& visitor);
    // Writes the record: "space", "analysis", "type" (ints) and "flag" (bool) under its own id.
    void DBWrite(const cls_WriteVisitor& visitor) const;
    static constexpr std::uint32_t TypeId() { return 0x00260001u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }

    // The theory a new part geometry starts with: space and analysis unset, because nobody has
    // chosen them yet, and the type that marks it as the geometry's own theory.
    static bdo_Theory GeometryDefault() { return bdo_Theory(bdo_SPACE_UNSET, bdo_ANALYSIS_UNSET, bdo_TYPE_GEOMETRY, false); }

    bdo_Space GetSpace() const { return m_Space; }
    bdo_Analysis GetAnalysis() const { return m_Analysis; }
    bdo_Type GetType() const { return m_Type; }
    bool GetFlag() const { return m_Flag; }
    void SetSpace(bdo_Space s) { m_Space = s; }
    void SetAnalysis(bdo_Analysis a) { m_Analysis = a; }
    void SetFlag(bool f) { m_Flag = f; }
    void SetType(bdo_Type t) { m_Type = t; }
    const cls_Uid& Uid() const { return m_Uid; }

private:
    bdo_Space m_Space = bdo_SPACE_THREE_D;
    bdo_Analysis m_Analysis = bdo_ANALYSIS_DEFORMABLE;
    bdo_Type m_Type = bdo_TYPE_PART;
    bool m_Flag = false;
    cls_Uid m_Uid;
};
