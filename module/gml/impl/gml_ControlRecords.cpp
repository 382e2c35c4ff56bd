#include "gml/impl/gml_ControlRecords.h"

#include <vector>

#include "cax/impl/cax_Types.h"

cax_SeedControls gml_makeSeedControls(cax_SeedStatus status, cax_SeedType type, cax_SeedCreator creator, int numElems,
                                      double approxElemSz, double lfRatio, const cls_xp1DArrayListDouble& positions) {
    cax_SeedControls seed(numElems, approxElemSz, lfRatio, type, status, creator);
    if (static_cast<int>(status) == 4 && !positions.Items().empty()) {
        std::vector<double> values = positions.Items();
        const cax_DoubleArray array{static_cast<int>(values.size()), values.data()};
        seed.SetExplPosns(array);
    }
    return seed;
}
