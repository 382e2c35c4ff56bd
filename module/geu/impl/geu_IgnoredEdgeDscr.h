#pragma once
// geu_IgnoredEdgeDscr: the edge descriptor of a softened edge. It stores what an edge descriptor
// stores, under a class id of its own, and finds its coedge among the soft coedges of the model's
// virtual-component integrator; no virtual test and no curve-sense check (the stored flag is
// kept).
#include "geu/impl/geu_EdgeDescriptor.h"

class geu_IgnoredEdgeDscr : public geu_EdgeDescriptor {
public:
    geu_IgnoredEdgeDscr() = default;
    explicit geu_IgnoredEdgeDscr(const geu_EdgeDescriptor* other);
    geu_IgnoredEdgeDscr(const gml_CoedgeGI* coedge, unsigned partInst, bool useLowerDim);
    // A part-instance component always takes part with its end vertices: the bool is not used.
    geu_IgnoredEdgeDscr(const gml_BaseIGC<gml_CoedgeGI>& coedge, bool useLowerDim);
    explicit geu_IgnoredEdgeDscr(const cls_ReadVisitor& visitor);
    ~geu_IgnoredEdgeDscr() override;

    gml_GeometricComponent* FindEntityUnique(const gml_GeometricModel* model, bool relaxed) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static constexpr std::uint32_t TypeId() { return 0x032D0011u; }
    static constexpr std::uint32_t ClassVersion = 1135;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool operator==(const geu_IgnoredEdgeDscr& other) const { return geu_EdgeDescriptor::operator==(other); }
    bool operator!=(const geu_IgnoredEdgeDscr& other) const { return !(*this == other); }

    const cls_Uid& IgnoredUid() const { return m_IgnoredUid; }

private:
    // The soft coedge, reporting the stored curve-sense flag.
    gml_CoedgeGI* FindSoftCoedge(const gml_GeometricModel* model, bool& flipped);

    cls_Uid m_IgnoredUid;
};
