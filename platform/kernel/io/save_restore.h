#pragma once
// Saving and restoring lists of entities in the kernel's save files.
//
// A save writes every entity of the list and everything they reach (owned topology, geometry,
// attributes, entities that attributes point at) as numbered records, pointers as record
// indices; the file starts with the header, the file information and the indices of the listed
// entities, and ends with the end-of-data marker. A restore reads the whole file first, then
// makes the entities in a modifying bracket: a damaged, truncated or unknown file fails with a
// file error number (io_errors.h) and builds nothing.
//
// Text form: text_mode TRUE (TextFile); binary form: the tagged binary stream (BinaryFile).
// Records of attribute classes that no restore definition knows are restored as their deepest
// known class (the rest of the record is skipped).

#include <cstdio>

#include "kernel/entity_list.h"
#include "kernel/io/file_info.h"
#include "kernel/kernel_base.h"

class FileInterface;

// The save version of later saves: major.minor, from 1.0 up to the kernel's own version
// (17.0). Fails with kernel_io_err::BAD_VERSION otherwise.
outcome api_save_version(int major_version, int minor_version);
// The save version in force (major * 100 + minor).
int get_save_version();

outcome api_save_entity_list(FILE* fp, logical text_mode, const ENTITY_LIST& list);
outcome api_save_entity_list_file(FileInterface* file, const ENTITY_LIST& list);
outcome api_restore_entity_list(FILE* fp, logical text_mode, ENTITY_LIST& list);
outcome api_restore_entity_list_file(FileInterface* file, ENTITY_LIST& list);
