#pragma once
// The record writers and readers that an entity's save and restore use. They act on the save or
// restore in progress (api_save_entity_list / api_restore_entity_list); outside one, a writer
// does nothing and a reader raises the file error "no save or restore in progress".
//
// A class's save writes, in this order: its type id and level (write_id_level), the save part
// of its base, its own fields. An attribute class's save therefore looks like
//
//     void MyAttrib::save() const {
//         entity_save_begin(this);
//         save_part();          // write_id_level("MyAttrib", 3); Base::save_part(); fields
//         entity_save_end(this);
//     }
//
// where the bottom of the chain is attrib_save_common(this) (it writes the id "attrib" and
// the kernel's common attribute part). Its restore callback makes a default object and reads
// in the same order: attrib_restore_common(a), then the fields of each class from the base
// down. Entity pointers are written as record indices; read_ptr gives the index wrapped as a
// pointer that the kernel turns into the restored entity by the entity's fix_copy (pointer
// fix-up) once every record has been read.

#include <string>

#include "kernel/geom/spa_values.h"
#include "kernel/kernel_base.h"

class ENTITY;
class ATTRIB;

// --- writing
void entity_save_begin(const ENTITY* e);
void entity_save_end(const ENTITY* e);
void write_id_level(const char* id, int level);
void attrib_save_common(const ATTRIB* a);
void write_int(int v);
void write_long(long v);
void write_real(double v);
void write_double(double v);
void write_position(const SPAposition& p);
void write_vector(const SPAvector& v);
void write_unit_vector(const SPAunit_vector& v);
void write_ptr(const ENTITY* e);
void write_string(const char* s);
void write_string(const std::string& s);
void write_logical(logical v, const char* false_word = "F", const char* true_word = "T");
void write_enum(int v, const char* name = nullptr);
void write_interval(const SPAinterval& i);
void write_transf(const SPAtransf& t);

// --- reading (from the record being restored; raise the file errors of io_errors.h)
void attrib_restore_common(ATTRIB* a);
int read_int();
long read_long();
double read_real();
double read_double();
SPAposition read_position();
SPAvector read_vector();
SPAunit_vector read_unit_vector();
ENTITY* read_ptr();
// A new[]-allocated, terminated copy of the string (the caller delete[]s it) and its length.
char* read_string(int& length);
std::string read_std_string();
logical read_logical(const char* false_word = "F", const char* true_word = "T");
// An enumeration written with write_enum: its value from the name table (names[i] is value i)
// or from the number; raises for a value outside the table.
int read_enum(const char* const names[], int count);
SPAinterval read_interval();
SPAtransf read_transf();
// True while values remain in the current record.
logical record_has_more();

// The save version of the save or restore in progress (major * 100 + minor; 0 outside one).
int current_save_version();
