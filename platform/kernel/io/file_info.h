#pragma once
// FileInfo: the information a save file carries in its header: the product that wrote it, the
// model units, and (read only) the kernel version text and the date of the save.
// api_set_file_info hands the kernel the parts selected by the mask (FileInfo::product_id_mask,
// FileInfo::units_mask); every later save writes them.

#include <string>

#include "kernel/kernel_base.h"

class FileInfo {
public:
    static constexpr unsigned long product_id_mask = 1;
    static constexpr unsigned long units_mask = 2;

    FileInfo();
    const char* product_id() const { return product_id_.c_str(); }
    double units() const { return units_; }
    const char* kernel_version() const { return kernel_version_.c_str(); }
    const char* date() const { return date_.c_str(); }
    int file_version() const { return file_version_; }   // major * 100 + minor
    void set_product_id(const char* id);
    void set_units(double units);
    // Back to no product id and units 1.0.
    void reset();
    // A product id has been set and the units are positive.
    logical valid() const;

private:
    friend class kernel_file_info_access;
    std::string product_id_;
    double units_ = 1.0;
    std::string kernel_version_;
    std::string date_;
    int file_version_ = 0;
};

// Sets the parts of the kernel's file information chosen by the mask (1 product id, 2 units).
outcome api_set_file_info(unsigned long mask, const FileInfo& info);
// The kernel's file information for the next save.
outcome api_get_file_info(FileInfo& info);
// The file information of the last restored file (product, units, kernel version, date).
const FileInfo& last_restored_file_info();
