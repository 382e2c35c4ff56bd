// Cellular topology in the kernel file: cells saved and restored, damaged cell records refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <algorithm>
#include <thread>
#include <vector>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/touching_boxes.h"
#include "kernel/cells/cells_fixture.h"
#include "kernel/api_bracket.h"
#include "kernel/bulletin.h"
#include "kernel/cells/ct_api.h"
#include "kernel/io/io_errors.h"
#include "kernel/io/save_restore.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/options.h"

namespace CAE_TEST_FILE {

namespace {

using namespace cells_fixture;

// Saves a partitioned block with its cells to a temporary file, restores it and compares the two
// bodies cell by cell, in text and in binary form. The damage test then changes one field of a
// text save at a time and expects the restore to refuse it. There save_text turns a body into a
// string, TextRecords splits that string into records whose fields can be replaced, and
// restore_text feeds the result back to the kernel. A replacement is a pointer built from the
// index of another record in the same file, so it is well formed and only its target is wrong.
TEST_F(CellsTest, SaveAndRestoreGiveBackTheSameCells) {
    for (logical text : {TRUE, FALSE}) {
        SCOPED_TRACE(text ? "text" : "binary");
        // The slabs are 3, 4.5 and 2.5 long, with volumes 300, 450 and 250. As the three differ,
        // the comparison by index below also catches cells restored in another order.
        BODY* b = split_block({3.0, 7.5});
        ASSERT_TRUE(api_ct_attach(b).ok());
        std::vector<double> vols;
        for (CELL3D* c : cells_of(b)) vols.push_back(volume(c));
        std::FILE* fp = std::tmpfile();
        ASSERT_NE(fp, nullptr);
        ENTITY_LIST out;
        out.add(b);
        ASSERT_TRUE(api_save_entity_list(fp, text, out).ok());
        // One stream is written and then read: it must be repositioned between the two, and the
        // restore has to start at the first byte.
        std::rewind(fp);
        ENTITY_LIST in;
        ASSERT_TRUE(api_restore_entity_list(fp, text, in).ok());
        std::fclose(fp);
        ASSERT_EQ(in.iteration_count(), 1);
        BODY* r = static_cast<BODY*>(in[0]);
        ASSERT_NE(r, b);
        std::vector<CELL3D*> cells = cells_of(r);
        ASSERT_EQ(cells.size(), vols.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i]->lump(), r->lump());
            EXPECT_TRUE(cells[i]->valid());
            EXPECT_NEAR(volume(cells[i]), vols[i], 1e-6);
        }
        EXPECT_NE(cell_at(r, 5, 5, 5), nullptr);
        EXPECT_EQ(check_faults(r), 0);
        // Outer faces have a cell on their back only, so just the partitions at x = 3 and x = 7.5
        // are counted.
        int internal = 0;
        for (FACE* f : faces_of(r))
            if (front_cell(f) && back_cell(f)) ++internal;
        EXPECT_EQ(internal, 2);
    }
}

// --- damaged cell records in a kernel file
// The records of a text file, one a line: "-<index> <type> <fields> #".
struct TextRecords {
    // Lines that are no records are kept too, so that text() gives back the whole file; a run of
    // blanks comes back as one.
    std::vector<std::vector<std::string>> lines;   // tokens of each line
    explicit TextRecords(const std::string& text) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::vector<std::string> tokens;
            for (std::string w; words >> w;) tokens.push_back(w);
            lines.push_back(tokens);
        }
    }
    // The k-th record (from 0) of the type.
    std::vector<std::string>* find(const std::string& type, int k = 0) {
        // The size test comes first because it guards t[0] and t[1]. k falls only on a record of
        // the right type: with k = 1 the first match is passed over and the second returned. The
        // pointer leads into lines, so an edit through it shows in text().
        for (auto& t : lines)
            if (t.size() > 2 && t[0][0] == '-' && t[1] == type && k-- == 0) return &t;
        return nullptr;
    }
    // "$<index>" of the k-th record of the type.
    std::string ptr(const std::string& type, int k = 0) {
        std::vector<std::string>* t = find(type, k);
        // Dropping the dash turns a record's "-12" into the pointer "$12"; when there is no such
        // record the result is "$-2".
        std::string p = "$";
        p.append(t ? t->at(0).c_str() + 1 : "-2");
        return p;
    }
    std::string text() const {
        std::string out;
        for (const auto& t : lines) {
            for (std::size_t i = 0; i < t.size(); ++i) {
                if (i) out += ' ';
                out += t[i];
            }
            out += "\n";
        }
        return out;
    }
};

std::string save_text(BODY* b) {
    std::FILE* fp = std::tmpfile();
    ENTITY_LIST list;
    list.add(b);
    // A non-fatal expectation, since gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(api_save_entity_list(fp, TRUE, list).ok());
    std::rewind(fp);
    std::string bytes;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) bytes.append(buf, n);
    std::fclose(fp);
    return bytes;
}

outcome restore_text(const std::string& text, ENTITY_LIST& out) {
    std::FILE* fp = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), fp);
    std::rewind(fp);
    const outcome o = api_restore_entity_list(fp, TRUE, out);
    std::fclose(fp);
    return o;
}

TEST_F(CellsTest, DamagedCellRecordsAreRefusedAndBuildNothing) {
    BODY* b = split_block({5.0});
    ASSERT_TRUE(api_ct_attach(b).ok());
    const std::string good = save_text(b);
    {
        // The control for the cases below: were this text refused as well, their refusals would
        // prove nothing about the damage.
        ENTITY_LIST out;
        ASSERT_TRUE(restore_text(good, out).ok());   // the undamaged file restores
        ASSERT_EQ(out.iteration_count(), 1);
        EXPECT_EQ(check_faults(out[0]), 0);
        api_del_entity(out[0]);
    }
    // Field numbers count from the first field after the type name.
    struct Damage {
        const char* what;
        const char* type;
        int k;       // which record of the type
        // Field 0 is token 2 of the line, after the index and the type, hence the + 2 wherever
        // this is used.
        int field;
        std::string (*value)(TextRecords&);
        err_mess_type error;
    };
    // The BAD_POINTER cases point at a record of the wrong type. The BAD_TOPOLOGY cases point at
    // the right type but break the structure: making the second cell's first field lead to the
    // first cell, for example, closes a ring.
    const Damage cases[] = {
        {"cell face's face is an edge", "cface", 0, 1, [](TextRecords& r) { return r.ptr("edge"); },
         kernel_io_err::BAD_POINTER},
        {"cell face's shell is a cell", "cface", 0, 3, [](TextRecords& r) { return r.ptr("cell3d-cell"); },
         kernel_io_err::BAD_POINTER},
        {"cell's shell is a cell face", "cell3d-cell", 0, 4, [](TextRecords& r) { return r.ptr("cface"); },
         kernel_io_err::BAD_POINTER},
        {"lump's cells begin at a supercell", "cell-ct-attrib", 0, 1, [](TextRecords& r) { return r.ptr("supercell"); },
         kernel_io_err::BAD_POINTER},
        {"cell-face attribute's side is a face", "facecface-ct-attrib", 0, 2, [](TextRecords& r) { return r.ptr("face"); },
         kernel_io_err::BAD_POINTER},
        {"cyclic cell faces", "cface", 0, 0, [](TextRecords& r) { return r.ptr("cface", 0); },
         kernel_io_err::BAD_TOPOLOGY},
        {"cyclic cells", "cell3d-cell", 1, 0, [](TextRecords& r) { return r.ptr("cell3d-cell", 0); },
         kernel_io_err::BAD_TOPOLOGY},
        {"cell shell owned by the other cell", "cshell", 0, 2, [](TextRecords& r) { return r.ptr("cell3d-cell", 1); },
         kernel_io_err::BAD_TOPOLOGY},
        {"cyclic supercells", "supercell", 0, 0, [](TextRecords& r) { return r.ptr("supercell"); },
         kernel_io_err::BAD_TOPOLOGY},
        {"cell face of another face", "facecface-ct-attrib", 0, 2, [](TextRecords& r) { return r.ptr("cface", 1); },
         kernel_io_err::BAD_TOPOLOGY},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Parsed afresh for each case, so that the damages do not add up.
        TextRecords records(good);
        std::vector<std::string>* rec = records.find(d.type, d.k);
        ASSERT_NE(rec, nullptr);
        // These checks keep the case table honest: the field must exist, hold a pointer and really
        // change, or the case would test something else.
        ASSERT_LT(static_cast<std::size_t>(d.field + 2), rec->size());
        ASSERT_EQ(rec->at(d.field + 2)[0], '$');
        const std::string value = d.value(records);
        ASSERT_NE(value, rec->at(d.field + 2)) << "the damage changes nothing";
        rec->at(d.field + 2) = value;
        // The original body is alive at both counts, so a difference could only come from entities
        // the refused restore left behind.
        const std::size_t live = kernel_live_entity_count();
        ENTITY_LIST out;
        const outcome o = restore_text(records.text(), out);
        EXPECT_EQ(o.error_number(), d.error);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(kernel_live_entity_count(), live);
    }
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
