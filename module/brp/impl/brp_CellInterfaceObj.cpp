/*
 * Lets scripts measure one cell and list the components around it. Static handlers unpack the
 * script arguments and call the matching const method. The size comes from the kernel by way of
 * the cell's entity, while the neighbour lists come from a topology query on the model, keyed by
 * the cell's index, and are turned from bits into a tuple. Both constructors have to register the
 * same tables, or objects made one way would lack the methods.
 */
#include "brp/impl/brp_CellInterfaceObj.h"

#include <string>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxCell.h"
#include "app/atr/atr_StringBase.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/nex/nex_TextException.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_TopologyQuery.h"

namespace {

struct CellHandlers {
    static const brp_CellInterfaceObj& Self(const omu_InterfaceObj& o) { return static_cast<const brp_CellInterfaceObj&>(o); }
    static omu_Primitive* Size(omu_InterfaceObj& o, omu_Arguments& a) {
        bool print = true;
        a.Begin("getSize");
        a.Optional();
        a.Get("printResults", print);
        a.End();
        return new omu_PrimFloat(Self(o).GetSize(print));
    }
    // The member function is a template argument, so each instantiation is a plain static function
    // whose address fits the method table. A new method without arguments needs only a table
    // entry, provided it is const and returns a primitive.
    template <omu_Primitive* (brp_CellInterfaceObj::*F)() const>
    static omu_Primitive* Plain(omu_InterfaceObj& o, omu_Arguments& a) {
        a.Begin();
        a.End();
        return (Self(o).*F)();
    }
    static omu_Primitive* PointOn(const omu_InterfaceObj& o) { return Self(o).PointOn(); }
    static omu_Primitive* Index(const omu_InterfaceObj& o) { return Self(o).IndexNumber(); }
};
const omu_MethodTableEntry kCellMethods[] = {{"getSize", &CellHandlers::Size},
                                             {"getFaces", &CellHandlers::Plain<&brp_CellInterfaceObj::GetFaces>},
                                             {"getEdges", &CellHandlers::Plain<&brp_CellInterfaceObj::GetEdges>},
                                             {"getVertices", &CellHandlers::Plain<&brp_CellInterfaceObj::GetVertices>},
                                             {nullptr, nullptr}};
const omu_MemberTableEntry kCellMembers[] = {
    {"pointOn", &CellHandlers::PointOn, nullptr}, {"index", &CellHandlers::Index, nullptr}, {nullptr, nullptr, nullptr}};

std::string Real(double v) { return atr_StringBase(v).Text(); }

}  // namespace

brp_CellInterfaceObj::brp_CellInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point)
    : brp_GeomInterfaceObj(owner, hit, point), m_Suffix(DefaultSuffix()) {
    DescribeType(TypeName(), kCellMethods, kCellMembers, nullptr, nullptr);
}

brp_CellInterfaceObj::brp_CellInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit)
    : brp_GeomInterfaceObj(owner, hit), m_Suffix(DefaultSuffix()) {
    DescribeType(TypeName(), kCellMethods, kCellMembers, nullptr, nullptr);
}

brp_CellInterfaceObj::~brp_CellInterfaceObj() = default;

cow_String brp_CellInterfaceObj::FullRepr() const {
    return cow_String(std::string(OwnerPath().CStr()) + ".cells" + m_Suffix.CStr());
}

double brp_CellInterfaceObj::GetSize(bool printResults) const {
    const gml_CellGI* cell = brp_GetCellGI(Rep(), Hit());
    // The cell is dereferenced on the next line, so Gone must not return.
    if (!cell) Gone();
    cax_CELL handle = CaxCellFromEntity(cell->CaxRepresentation().entity);
    double volume = 0;
    cax_Point centroid{};
    cax_Transform inertia{};
    // Clears any message left by an earlier kernel call, so that the text read after a failure
    // belongs to this computation.
    cax_ClearError();
    const int status = cax_Cell_GetMassProp(&handle, &volume, &centroid, &inertia, 0.01);
    // A failed computation leaves the volume at 0: say so rather than answer a volume of 0.
    if (cax_IsError(status)) {
        // The kernel may report a failure with a null or empty text; the general message then
        // takes its place, so the exception always says something.
        const char* text = cax_GetErrorString();
        nex_TextException(atr_String(text && *text ? text : "The mass properties of the cell could not be computed"))
            .Throw("brp/impl/brp_CellInterfaceObj", 0);
    }
    if (printResults) {
        std::string text = "Volume of cell = %1$s\nCentroid: %2$s, %3$s, %4$s";
        const std::string values[4] = {Real(volume), Real(centroid.x), Real(centroid.y), Real(centroid.z)};
        for (int i = 0; i < 4; ++i) {
            std::string key("%");
            key.append(std::to_string(i + 1)).append("$s");
            // Fills one placeholder per pass: i = 0 replaces "%1$s" with the volume, i = 3
            // replaces "%4$s" with the centroid's z. Each placeholder must occur in the template,
            // because a failed find would make replace throw std::out_of_range. With values 8, 1,
            // 2 and 3 the message reads "Volume of cell = 8" and, on the next line, "Centroid: 1,
            // 2, 3".
            text.replace(text.find(key), key.size(), values[i]);
        }
        cmdC_WIP::Get().Verbose(atr_String(text.c_str()));
    }
    return volume;
}

omu_Primitive* brp_CellInterfaceObj::GetFaces() const {
    omi_BlkBitVect bits;
    // The query object is a temporary that lives just for this statement; its result survives in
    // the local bits, from which the tuple is then built. Edges and vertices below follow the same
    // pattern.
    gml_TopologyQuery(&Model()).CellFaces(static_cast<unsigned>(Component().GetGCIndex()), bits);
    return brp_IndexTuple(bits);
}

omu_Primitive* brp_CellInterfaceObj::GetEdges() const {
    omi_BlkBitVect bits;
    gml_TopologyQuery(&Model()).CellEdges(static_cast<unsigned>(Component().GetGCIndex()), bits);
    return brp_IndexTuple(bits);
}

omu_Primitive* brp_CellInterfaceObj::GetVertices() const {
    omi_BlkBitVect bits;
    gml_TopologyQuery(&Model()).CellVertices(static_cast<unsigned>(Component().GetGCIndex()), bits);
    return brp_IndexTuple(bits);
}
