/*
 * Holds one set of file information for the whole process, which api_set_file_info changes by mask
 * and api_get_file_info copies out.
 */
#include "kernel/io/file_info.h"

#include <cmath>

#include "kernel/kernel_api.h"

FileInfo::FileInfo() = default;

// Null becomes the empty id, which valid() refuses.
void FileInfo::set_product_id(const char* id) { product_id_ = id ? id : ""; }
void FileInfo::set_units(double units) { units_ = units; }

void FileInfo::reset() {
    product_id_.clear();
    units_ = 1.0;
    kernel_version_.clear();
    date_.clear();
    file_version_ = 0;
}

logical FileInfo::valid() const { return !product_id_.empty() && units_ > 0.0 && std::isfinite(units_); }

namespace {
FileInfo& kernel_info() {
    static FileInfo f;
    return f;
}
}  // namespace

outcome api_set_file_info(unsigned long mask, const FileInfo& info) {
    // Tested before anything is stored, so that bad units leave the product id unchanged as well.
    // Units are not looked at unless the mask selects them.
    if ((mask & FileInfo::units_mask) && !(info.units() > 0.0 && std::isfinite(info.units())))
        return outcome(kernel_err::BAD_ARGUMENT);
    if (mask & FileInfo::product_id_mask) kernel_info().set_product_id(info.product_id());
    if (mask & FileInfo::units_mask) kernel_info().set_units(info.units());
    return outcome(0);
}

outcome api_get_file_info(FileInfo& info) {
    info = kernel_info();
    return outcome(0);
}
