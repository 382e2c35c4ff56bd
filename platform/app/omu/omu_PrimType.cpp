/*
 * Translates between type names and enum values by searching one table in both directions, so a
 * new type needs a row in kTypes. Unknown input gives the same result as a real NONE.
 */
#include "app/omu/omu_PrimType.h"

namespace {

struct Named {
    const char* name;
    int type;
};
constexpr Named kTypes[] = {
    {"NONE", omu_PrimType::kNone},
    {"PART", omu_PrimType::kPart},
    {"ASSEMBLY", omu_PrimType::kAssembly},
    {"SKETCH", omu_PrimType::kSketch},
};

}  // namespace

int omu_PrimType::ConverStringToType(const std::string& text) {
    for (const Named& n : kTypes)
        if (text == n.name) return n.type;
    return kNone;
}

const char* omu_PrimType::TypeName(int type) {
    for (const Named& n : kTypes)
        if (type == n.type) return n.name;
    return "NONE";
}
