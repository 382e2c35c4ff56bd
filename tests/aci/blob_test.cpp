// Bodies in model-database blobs: the stream layout, round trips through memory and through the
// model database (attributes and cells included), damaged blobs (fuzzed), options, and the
// migration of cell-face sets of old records.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SeamCrackProp.h"
#include "aci/impl/aci_Set.h"
#include "aci/impl/aci_caxBlob.h"
#include "aci/impl/aci_caxDatum.h"
#include "aci/impl/aci_caxRefNode.h"
#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_BlobReader.h"
#include "app/cls/cls_BlobWriter.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/omi/omi_Singleton.h"
#include "aci/impl/aci_ValidMesh.h"
#include "fixtures/kernel_fixtures.h"
#include "attrib_flat_test_util.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/io/io_errors.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/options.h"
#include "mut/impl/mut_Startup.h"

namespace CAE_TEST_FILE {

using namespace attrib_flat_test;

namespace {

// --- callbacks: every call is recorded (bytes, length, swap flag); numbers are kept
// little-endian whatever the host order, as the database's typed number writers do.
struct Call {
    // WriteToMemory adds one record per call and the read side adds none, so the order of the
    // records is the order of the pieces in the stream.
    unsigned length;
    int swap;
};

// The first byte of a 16-bit 1 decides: it is 01 where the low byte comes first and 00 where the
// high byte does.
bool HostIsLittleEndian() {
    const std::uint16_t one = 1;
    unsigned char b;
    std::memcpy(&b, &one, 1);
    return b == 1;
}

// Reversing the bytes twice gives them back, so the same function serves writing and reading. Only
// widths 2, 4 and 8 are reversed; a length byte or a run of characters is copied as it stands
// whatever the flag says. The two buffers must not overlap.
void ToStored(const void* in, char* out, unsigned n, int swap) {
    std::memcpy(out, in, n);
    if (swap && (n == 2 || n == 4 || n == 8) && !HostIsLittleEndian())
        for (unsigned i = 0; i < n / 2; ++i) std::swap(out[i], out[n - 1 - i]);
}

// Writes append at the end and leave pos alone; pos is the read cursor only. A plain copy of the
// struct is an independent blob, which the damage tests use to start from a good one each time.
struct MemoryBlob {
    std::string bytes;
    std::vector<Call> calls;
    std::size_t pos = 0;
};

// The bytes are converted in a copy because the caller's data is const and still belongs to the
// body being written.
void WriteToMemory(void* ctx, const void* data, unsigned int length, int swap) {
    auto* b = static_cast<MemoryBlob*>(ctx);
    std::string chunk(length, '\0');
    ToStored(data, chunk.data(), length, swap);
    b->bytes += chunk;
    b->calls.push_back({length, swap});
}

// Hands out what is left when more is asked for: with 10 bytes left and 15 wanted it gives 10 and
// returns 10, which is how the reader learns of the end. Since pos grows by no more than what is
// left, the subtraction cannot wrap.
unsigned int ReadFromMemory(void* ctx, void* buffer, unsigned int length, int swap) {
    auto* b = static_cast<MemoryBlob*>(ctx);
    const std::size_t left = b->bytes.size() - b->pos;
    const unsigned n = static_cast<unsigned>(left < length ? left : length);
    // A number cut short is not reversed, as half of its bytes would land in the wrong places.
    ToStored(b->bytes.data() + b->pos, static_cast<char*>(buffer), n, n == length ? swap : 0);
    b->pos += n;
    return n;
}

int WriteBody(BODY* body, MemoryBlob& blob) { return cax_WriteBodyToDatabase(CaxBody(body), &blob, WriteToMemory); }

// Rewinds first, so one blob can be read several times. The handle goes in holding a junk address
// instead of null: the reader has to overwrite it, even when it fails, and may not look at what it
// was given. The stored version is an argument of the caller's and is not taken from the stream.
int ReadBody(MemoryBlob& blob, BODY*& out, int storedVersion = 0) {
    blob.pos = 0;
    cax_BODY h{reinterpret_cast<BODY*>(0x1)};
    const int r = cax_ReadBodyFromDatabase(&h, &blob, ReadFromMemory, storedVersion);
    out = h.body;
    return r;
}

int CountFaces(ENTITY* body) { return attrib_test::Faces(body).iteration_count(); }

// The cell is reached through the cell attribute on the first lump, so cells of further lumps are
// not seen. Gives null for a null body, a body without lumps, or a lump whose cells were not
// attached.
CELL3D* FirstCell(BODY* body) {
    const ATTRIB* a = body && body->lump() ? find_attrib(body->lump(), ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE) : nullptr;
    return a ? static_cast<CELL3D*>(static_cast<const ATTRIB_CELL*>(a)->cell()) : nullptr;
}

class Blob : public ::testing::Test {
protected:
    void SetUp() override {
        Start();
        body_ = kernel_fixtures::make_cuboid();
        ASSERT_NE(body_, nullptr);
    }
    BODY* body_ = nullptr;
};

// The stream opens with 15 characters in one unswapped call, followed by four swapped 4-byte
// numbers, 31 bytes in all. The call records show this split, which the bytes alone would not.
TEST_F(Blob, StreamStartsWithTheHeaderAndSplitsChainedIdentifiers) {
    ENTITY_LIST faces = attrib_test::Faces(body_);
    new aci_Set(faces[0], 3, SPLIT_COPY, MERGE_EXPAND);
    MemoryBlob blob;
    ASSERT_EQ(WriteBody(body_, blob), 1);
    ASSERT_GE(blob.calls.size(), 5u);
    EXPECT_EQ(blob.bytes.substr(0, 15), "ACIS BinaryFile");
    EXPECT_EQ(blob.calls[0].length, 15u);
    EXPECT_EQ(blob.calls[0].swap, 0);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(blob.calls[i].length, 4u);
        EXPECT_EQ(blob.calls[i].swap, 1);
    }
    std::int32_t version = 0;
    // The first number sits right behind the 15 characters. It is copied raw, without going
    // through ToStored, so its value can only be compared where the host order is the stored
    // order.
    std::memcpy(&version, blob.bytes.data() + 15, 4);
    if (HostIsLittleEndian()) {
        EXPECT_EQ(version, 1700);
    }
    // The set's chain "aci_Set-aci_Feature-wpj-attrib": parts tagged 14, 14, 14, 13.
    const std::string chain = std::string("\x0e\x07") + "aci_Set" + "\x0e\x0b" + "aci_Feature" + "\x0e\x03" + "wpj" +
                              "\x0d\x06" + "attrib";
    // Each part is a tag, a length byte and the characters: 0x0e is 14 (another part follows),
    // 0x0d is 13 (the last one), and 0x0b is the 11 letters of "aci_Feature". The escapes stand in
    // strings of their own because a hexadecimal escape runs on as long as hexadecimal digits
    // follow, and the "a" of "aci_Set" is one.
    EXPECT_NE(blob.bytes.find(chain), std::string::npos);
}

TEST_F(Blob, IdentifierWriterTagsAndLimits) {
    MemoryBlob blob;
    aci_IOfilter filter(&blob, WriteToMemory);
    filter.write_id("BackPointerAttrib-wpj-attrib", 1);
    // The length 0x11 is 17, the letters of "BackPointerAttrib"; the hyphens are not stored, as
    // the tags already say where a chain goes on.
    const std::string expected = std::string("\x0e\x11") + "BackPointerAttrib" + "\x0e\x03" + "wpj" + "\x0d\x06" + "attrib";
    EXPECT_EQ(blob.bytes, expected);
    // Tag, then the length byte with swap 1, then the characters with swap 0.
    ASSERT_EQ(blob.calls.size(), 9u);
    // Nine calls are three parts of three calls each, so calls 0 to 2 are the tag, length and
    // characters of the first part.
    EXPECT_EQ(blob.calls[1].length, 1u);
    EXPECT_EQ(blob.calls[1].swap, 1);
    EXPECT_EQ(blob.calls[2].swap, 0);

    // The filter holds the address of this object, so assigning a fresh value to it empties the
    // stream without building a new filter.
    blob = MemoryBlob();
    filter.write_id("body", 2);
    EXPECT_EQ(blob.bytes, std::string("\x0e\x04") + "body") << "level 2: more follows";

    blob = MemoryBlob();
    // The length is stored in one byte, so 255 is the longest part that fits; 256 would wrap to 0.
    const std::string longPart(256, 'x');
    try {
        filter.write_id(longPart.c_str(), 1);
        ADD_FAILURE() << "a part of 256 characters must be refused";
    } catch (...) {
    }
    // The refusal has to come before the tag is written, or the stream would be left with the
    // start of an identifier.
    EXPECT_TRUE(blob.bytes.empty());

    // Reading: bounded by the buffer, bad tags refused.
    MemoryBlob in;
    in.bytes = expected;
    aci_IOfilter reader(&in, ReadFromMemory);
    char buf[64];
    // The result counts the joined text with its hyphens and without the closing zero: 17 + 1 + 3
    // + 1 + 6 = 28.
    EXPECT_EQ(reader.read_id(buf, sizeof buf), 28);
    EXPECT_STREQ(buf, "BackPointerAttrib-wpj-attrib");
    in.pos = 0;
    // No single part is too long for 20 characters. The first takes 17, and "-wpj" brings the text
    // to 21, so the limit must be held against the running total.
    char small[20];
    EXPECT_ANY_THROW(reader.read_id(small, sizeof small));
    MemoryBlob bad;
    // The length 3 fits its text, so the tag 7, neither 13 nor 14, is the one thing wrong here.
    bad.bytes = std::string("\x07\x03") + "abc";
    aci_IOfilter badReader(&bad, ReadFromMemory);
    EXPECT_ANY_THROW(badReader.read_id(buf, sizeof buf));
}

// Each attribute gets a feature id of its own (4 and 6, 13, 5, 8), so that what comes back can be
// told apart by its numbers, since no pointer into the old body is of use in the new one.
TEST_F(Blob, RoundTripKeepsTheBodyAttributesAndCells) {
    ASSERT_TRUE(api_ct_attach(body_).ok());
    ENTITY_LIST faces = attrib_test::Faces(body_);
    ENTITY_LIST edges = attrib_test::Edges(body_);
    aci_Set* s = new aci_Set(faces[1], 4, SPLIT_COPY, MERGE_STABLE);
    s->AddFeatureId(6);
    aci_BoolMark* m = new aci_BoolMark(edges[2], 13, -1, -1);
    m->SetPosition(SPAposition(1, 2, 3));
    new aci_SeamCrackProp(edges[3], 5, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MESH, 0, cax_SeamCrack(true));
    new aci_Set(FirstCell(body_), 8, SPLIT_COPY, MERGE_EXPAND);
    new ATTRIB_SG(faces[0]);
    MemoryBlob blob;
    ASSERT_EQ(WriteBody(body_, blob), 1);
    EXPECT_EQ(find_attrib(faces[0], ATTRIB_SG_TYPE), nullptr) << "the written body loses its geometry-side attributes";
    const option_header* fmt = find_option("binary_read_format");
    ASSERT_NE(fmt, nullptr);
    // Looked up after the write has returned, so these are the values it leaves in the options,
    // not ones in force only while it runs.
    EXPECT_EQ(fmt->count(), 3);
    EXPECT_EQ(find_option("binary_format")->count(), 3);

    BODY* back = nullptr;
    ASSERT_EQ(ReadBody(blob, back), 1) << aci_GetErrorText();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, body_);
    EXPECT_EQ(CountFaces(back), 6);
    EXPECT_EQ(find_option("ct_validity_check")->count(), 1);
    int sets = 0, marks = 0, seams = 0;
    ENTITY_LIST all;
    api_get_entities(back, all, topo_filter::ALL_TOPOLOGY);
    for (int i = 0; i < all.iteration_count(); ++i) {
        // The set is known by its two ids with 6 in second place, which also shows that the ids
        // kept their order. The other sets hold one id and are passed over.
        for (aci_Set* r = aci_Set::FirstSet(all[i]); r; r = aci_Set::NextSet(r))
            if (r->GetFeatureIdCount() == 2 && r->FeatureIds()[1] == 6) ++sets;
        if (const aci_BoolMark* b = aci_BoolMark::First(all[i])) {
            ++marks;
            EXPECT_EQ(b->GetValue(0), 13);
            EXPECT_EQ(b->Position().z(), 3.0);
        }
        seams += Count<aci_SeamCrackProp>(all[i]);
    }
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(seams, 1);
    CELL3D* cell = FirstCell(back);
    ASSERT_NE(cell, nullptr) << "the cells come back";
    ASSERT_NE(aci_Set::FirstSet(cell), nullptr);
    EXPECT_EQ(aci_Set::FirstSet(cell)->GetFeatureId(0), 8);
    // The one cell fills the cuboid, so its shells together carry one cell face for each of the 6
    // faces.
    int cfaces = 0;
    for (CSHELL* sh = cell->cshell(); sh; sh = sh->next())
        for (CFACE* f = sh->cface(); f; f = f->next()) ++cfaces;
    EXPECT_EQ(cfaces, 6);
}

// Tolerant edges and vertices (a Boolean's result keeps the engine's widened tolerances on them)
// come back from a blob tolerant, with their tolerances.
TEST_F(Blob, RoundTripKeepsTolerantEdgesAndVerticesWithTheirTolerances) {
    ENTITY_LIST edges = attrib_test::Edges(body_);
    TEDGE* te = nullptr;
    ASSERT_TRUE(api_replace_edge_with_tedge(static_cast<EDGE*>(edges[0]), te, 1.5e-4).ok());
    TVERTEX* tv = nullptr;
    // The vertex is taken from the new tolerant edge, because the replacement has taken edges[0]
    // out of the body.
    ASSERT_TRUE(api_replace_vertex_with_tvertex(te->start(), tv, 2.5e-4).ok());
    MemoryBlob blob;
    ASSERT_EQ(WriteBody(body_, blob), 1);
    BODY* back = nullptr;
    ASSERT_EQ(ReadBody(blob, back), 1);
    ASSERT_NE(back, nullptr);
    ENTITY_LIST tedges, tvertices;
    ASSERT_TRUE(api_get_tedges(back, tedges).ok());
    ASSERT_TRUE(api_get_tvertices(back, tvertices).ok());
    ASSERT_EQ(tedges.iteration_count(), 1);
    ASSERT_EQ(tvertices.iteration_count(), 1);
    // The two tolerances differ, so one stored in place of the other would show.
    EXPECT_DOUBLE_EQ(static_cast<EDGE*>(tedges[0])->get_tolerance(), 1.5e-4);
    EXPECT_DOUBLE_EQ(static_cast<VERTEX*>(tvertices[0])->get_tolerance(), 2.5e-4);
    // Only the number of entries in the old list is used, as its first entry names the replaced
    // edge. The replacement itself leaves the number of edges as it was.
    EXPECT_EQ(attrib_test::Edges(back).iteration_count(), edges.iteration_count());
}

TEST_F(Blob, WritingAnEntityWritesItsBodyAndANullBodyAnEmptyList) {
    ENTITY_LIST edges = attrib_test::Edges(body_);
    MemoryBlob blob;
    // The handle is typed as a body but holds an edge, so the writer has to go by what the entity
    // is and climb to its owner.
    EXPECT_EQ(cax_WriteBodyToDatabase(cax_BODY{reinterpret_cast<BODY*>(edges[0])}, &blob, WriteToMemory), 1);
    BODY* back = nullptr;
    EXPECT_EQ(ReadBody(blob, back), 1);
    EXPECT_EQ(CountFaces(back), 6);

    // A free edge has no owning body: nothing is written.
    EDGE* free = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), free).ok());
    MemoryBlob none;
    EXPECT_EQ(cax_WriteBodyToDatabase(cax_BODY{reinterpret_cast<BODY*>(free)}, &none, WriteToMemory), 0);
    EXPECT_TRUE(none.bytes.empty());

    EXPECT_EQ(cax_WriteBodyToDatabase(CaxBody(body_), &none, nullptr), 0) << "no callback: nothing written";

    MemoryBlob empty;
    // A null body still makes a well-formed stream, so the write reports 1. The read finds no body
    // in it and reports 0, yet hands out a body without lumps instead of null, so callers can use
    // the result without a null check.
    EXPECT_EQ(cax_WriteBodyToDatabase(cax_BODY{nullptr}, &empty, WriteToMemory), 1);
    EXPECT_EQ(ReadBody(empty, back), 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->lump(), nullptr);
    EXPECT_STREQ(aci_GetErrorText(), "Database read failed");
}

TEST_F(Blob, AChangedHeaderGivesAnEmptyBody) {
    MemoryBlob good;
    ASSERT_EQ(WriteBody(body_, good), 1);
    for (int i = 0; i < 15; ++i) {
        MemoryBlob blob = good;
        // Flipping this one bit changes any character: a capital turns into its small letter and
        // the space at index 4 into a zero byte. Each of the 15 positions is tried alone.
        blob.bytes[i] ^= 0x20;
        BODY* back = nullptr;
        EXPECT_EQ(ReadBody(blob, back), 0) << i;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->lump(), nullptr);
        EXPECT_EQ(back->wire(), nullptr);
        EXPECT_NE(aci_GetErrorNumber(), 0);
    }
    // Cut short inside the header and inside the records.
    for (std::size_t keep : {std::size_t{0}, std::size_t{10}, std::size_t{20}, good.bytes.size() / 2,
                             good.bytes.size() - 1}) {
        MemoryBlob blob = good;
        // The lengths end the stream at different places: nothing at all, inside the text (10),
        // one byte into the second number (20, as the first ends at 19), halfway, and one byte
        // before the end.
        blob.bytes.resize(keep);
        BODY* back = nullptr;
        EXPECT_EQ(ReadBody(blob, back), 0) << keep;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->lump(), nullptr);
    }
}

TEST_F(Blob, FuzzedBlobsFailCleanly) {
    ENTITY_LIST faces = attrib_test::Faces(body_);
    new aci_Set(faces[0], 3, SPLIT_COPY, MERGE_EXPAND);
    new aci_BoolMark(faces[1], 1, 2, 3);
    MemoryBlob good;
    ASSERT_EQ(WriteBody(body_, good), 1);
    // The fixed seed makes a failing round come back on the next run with the same standard
    // library.
    std::mt19937 rng(1234);
    int ok = 0, failed = 0;
    for (int round = 0; round < 400; ++round) {
        MemoryBlob blob = good;
        // Damage starts at byte 15, behind the header text. A hit there is refused at once, as the
        // test above shows, and the record reader would get little exercise.
        std::uniform_int_distribution<std::size_t> at(15, blob.bytes.size() - 1);
        const int kind = round % 4;
        // Four kinds and one to five edits have no common factor, so the pairs repeat after 20
        // rounds and 400 rounds try each pair 20 times.
        const int edits = 1 + round % 5;
        for (int k = 0; k < edits; ++k) {
            const std::size_t p = at(rng);
            switch (kind) {
            case 0: blob.bytes[p] = static_cast<char>(rng()); break;   // any byte
            case 1: blob.bytes[p] = static_cast<char>(0xff); break;    // huge lengths and counts
            case 2: blob.bytes.erase(p, 1 + rng() % 8); break;         // bytes dropped
            default: blob.bytes.insert(p, 1 + rng() % 8, static_cast<char>(rng())); break;
            }
            // Below 16 bytes there is no position 15 left, and the range built next would have its
            // lower end above its upper one.
            if (blob.bytes.size() < 16) break;
            // Dropping and inserting bytes changes the size. With the old range a position could
            // lie past the end, where erase and insert throw.
            at = std::uniform_int_distribution<std::size_t>(15, blob.bytes.size() - 1);
        }
        BODY* back = nullptr;
        const int r = ReadBody(blob, back);
        ASSERT_NE(back, nullptr);
        EXPECT_LE(blob.pos, blob.bytes.size());
        // Success is allowed: a changed byte inside a coordinate can still give a readable body.
        // That is why failures only have a lower bound below.
        if (r == 1) {
            ++ok;
        } else {
            ++failed;
            EXPECT_EQ(back->lump(), nullptr);
        }
    }
    EXPECT_GT(failed, 100) << "most damaged blobs must be refused";
    EXPECT_EQ(ok + failed, 400);
}

// --- migration of cell-face sets (records of stored versions 1 to 14)
class BlobCellSets : public Blob {
protected:
    // A blob of a body whose first cell face carries the given sets and whose cell one.
    void Write(MemoryBlob& blob, bool twoOnFace, bool equalOnCell) {
        // An ASSERT in here ends this helper, not the test that called it; the test then goes on
        // to its own check of ReadBody.
        ASSERT_TRUE(api_ct_attach(body_).ok());
        CELL3D* cell = FirstCell(body_);
        ASSERT_NE(cell, nullptr);
        CFACE* cf = cell->cshell()->cface();
        new aci_Set(cf, 5, SPLIT_COPY, MERGE_EXPAND);
        // The id is 5 throughout, so that the sets of the cell face and of the cell count as equal
        // in the migration.
        if (twoOnFace) new aci_Set(cf, 5, SPLIT_COPY, MERGE_EXPAND);
        if (equalOnCell) new aci_Set(cell, 5, SPLIT_COPY, MERGE_EXPAND);
        ASSERT_EQ(WriteBody(body_, blob), 1);
    }
    // Follows the attributes of the first cell only and never its next pointer, so it also ends
    // while a cell chain is damaged.
    static int SetsOnCell(BODY* b) {
        int n = 0;
        for (aci_Set* s = aci_Set::FirstSet(FirstCell(b)); s; s = aci_Set::NextSet(s)) ++n;
        return n;
    }
    // Needs a body that has a cell. It walks the cell face chains to their null end, so they must
    // not be rings when this is called.
    static int SetsOnCellFaces(BODY* b) {
        int n = 0;
        for (CSHELL* sh = FirstCell(b)->cshell(); sh; sh = sh->next())
            for (CFACE* f = sh->cface(); f; f = f->next())
                for (aci_Set* s = aci_Set::FirstSet(f); s; s = aci_Set::NextSet(s)) ++n;
        return n;
    }
};

// The versions tried are both ends of the range and their outer neighbours. One blob serves all
// four reads, since only the argument differs. The single set is either moved or left, so the two
// counts always add up to 1.
TEST_F(BlobCellSets, OnlyStoredVersionsOneToFourteenMoveSets) {
    MemoryBlob blob;
    Write(blob, false, false);
    for (const auto& [version, moved] : {std::pair{0, false}, {1, true}, {14, true}, {15, false}}) {
        BODY* back = nullptr;
        ASSERT_EQ(ReadBody(blob, back, version), 1);
        ASSERT_NE(FirstCell(back), nullptr);
        EXPECT_EQ(SetsOnCell(back), moved ? 1 : 0) << version;
        EXPECT_EQ(SetsOnCellFaces(back), moved ? 0 : 1) << version;
    }
}

TEST_F(BlobCellSets, EqualSetsOnTheCellMakeTheFaceSetsGo) {
    MemoryBlob blob;
    // Three equal sets go in, two on the cell face and one on the cell. One is left: the cell
    // keeps its own, and those of the face are dropped without being added.
    Write(blob, true, true);
    BODY* back = nullptr;
    ASSERT_EQ(ReadBody(blob, back, 7), 1);
    EXPECT_EQ(SetsOnCell(back), 1);
    EXPECT_EQ(SetsOnCellFaces(back), 0);
}

TEST_F(BlobCellSets, MovingSetsEndsOnACyclicCellFaceChain) {
    ASSERT_TRUE(api_ct_attach(body_).ok());
    CELL3D* cell = FirstCell(body_);
    ASSERT_NE(cell, nullptr);
    CFACE* cf = cell->cshell()->cface();
    new aci_Set(cf, 5, SPLIT_COPY, MERGE_EXPAND);
    // A damaged chain that comes back to its first cell face, and a cell chain onto itself.
    CFACE* last = cf;
    while (last->next()) last = last->next();
    // The end of the chain has to be found before the ring is closed, as the search stops at null.
    last->set_next(cf);
    cell->set_next(cell);
    aci_MoveCellFaceSetsToCells(body_);
    EXPECT_EQ(SetsOnCell(body_), 1);
    // The chains are opened again before the cell faces are counted, because that count would run
    // round the ring for ever. The count on the cell above can be taken with the ring in place.
    last->set_next(nullptr);
    cell->set_next(nullptr);
    EXPECT_EQ(SetsOnCellFaces(body_), 0);
}

// --- through the model database
class tst_GeomHolder {
public:
    static constexpr std::uint32_t TypeId() { return 0x7E160001u; }
    tst_GeomHolder() = default;
    // The members are all set up before the body of the constructor runs, so the reader can be
    // given the address of blobUid. The reader object must outlive the call that follows, which
    // reaches it through the callback's context pointer.
    explicit tst_GeomHolder(const cls_ReadVisitor& v) : tag(v.Read(cls_FieldHandle(0, "tag"), 0)), uid(v.GetUid()) {
        cls_BlobReader reader(v, cls_FieldHandle(1, "geometry"), &blobUid);
        cax_BODY h{nullptr};
        readResult = cax_ReadBodyFromDatabase(&h, &reader, &Read, 0);
        body = h.body;
    }
    // When StartWrite declines, nothing is written and writeResult keeps its -1. The tag and the
    // blob use the same field numbers and names as the reading constructor.
    void DBWrite(const cls_WriteVisitor& v) const {
        if (!v.StartWrite(TypeId(), uid)) return;
        v.Write(cls_FieldHandle(0, "tag"), tag);
        cls_BlobWriter writer(v, cls_FieldHandle(1, "geometry"), blobUid);
        writeResult = cax_WriteBodyToDatabase(CaxBody(body), &writer, &Write);
    }

    static void Write(void* ctx, const void* data, unsigned int length, int swap) {
        std::string chunk(length, '\0');
        ToStored(data, chunk.data(), length, swap);
        static_cast<cls_BlobWriter*>(ctx)->Write(chunk.data(), length);
    }
    // The bytes go through a buffer of their own, since ToStored cannot convert in place. As in
    // ReadFromMemory, a short read is passed on unswapped with its true length.
    static unsigned int Read(void* ctx, void* buffer, unsigned int length, int swap) {
        std::string chunk(length, '\0');
        const auto n = static_cast<unsigned>(static_cast<cls_BlobReader*>(ctx)->Read(chunk.data(), length));
        ToStored(chunk.data(), static_cast<char*>(buffer), n, n == length ? swap : 0);
        return n;
    }

    int tag = 0;
    BODY* body = nullptr;
    // Mutable because the database writes through a const method. The -1 differs from both results
    // of the body calls, so a call that was never made is told from one that failed.
    mutable int writeResult = -1;
    int readResult = -1;
    cls_Uid uid;
    cls_Uid blobUid;
};

// The field numbers and names here must agree with those in the constructor and in DBWrite.
void BuildGeomMetadata(cls_ClassRegistrar& r) {
    r.AddClassMD(new cls_TypeAdapter<tst_GeomHolder>("tst_GeomHolder", 1, 1))
        .AddAttribute(cls_FieldHandle(0, "tag"), 5, 1, 0)
        .AddAttribute(cls_FieldHandle(1, "geometry"), 17, 0x00230005, 6);
}

TEST_F(Blob, ModelDatabaseRoundTripKeepsAttributesAndCells) {
    // The static makes the registration happen once per process, also when the test is repeated in
    // the same run.
    static const bool registered = [] {
        mut_StartUp();
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&BuildGeomMetadata, 3);
        return true;
    }();
    (void)registered;
    ASSERT_TRUE(api_ct_attach(body_).ok());
    ENTITY_LIST faces = attrib_test::Faces(body_);
    aci_Set* s = new aci_Set(faces[2], 41, SPLIT_COPY, MERGE_EXPAND);
    s->AddFeatureId(42);
    new aci_Set(FirstCell(body_), 43, SPLIT_COPY, MERGE_EXPAND);

    // The process number keeps test runs that share a temporary folder from writing to the same
    // file.
    const std::string path =
        ::testing::TempDir() + "cae_blob_" + std::to_string(::getpid()) + ".mdb";
    std::filesystem::remove(path);
    tst_GeomHolder holder;
    holder.tag = 77;
    holder.body = body_;
    bas_Mdb::Create(path)->Save("geometry", holder);
    EXPECT_EQ(holder.writeResult, 1);

    {
        // The inner scope lets the database handle and the loaded holder go before the files are
        // removed.
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<tst_GeomHolder> read(mdb->LoadRoot<tst_GeomHolder>("geometry"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->tag, 77);
        EXPECT_EQ(read->readResult, 1) << aci_GetErrorText();
        ASSERT_NE(read->body, nullptr);
        EXPECT_EQ(CountFaces(read->body), 6);
        int found = 0;
        ENTITY_LIST back = attrib_test::Faces(read->body);
        for (int i = 0; i < back.iteration_count(); ++i)
            for (aci_Set* r = aci_Set::FirstSet(back[i]); r; r = aci_Set::NextSet(r))
                found += r->GetFeatureId(0) == 41 && r->GetFeatureIdCount() == 2 ? 1 : 0;
        EXPECT_EQ(found, 1);
        CELL3D* cell = FirstCell(read->body);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(aci_Set::FirstSet(cell), nullptr);
        EXPECT_EQ(aci_Set::FirstSet(cell)->GetFeatureId(0), 43);
    }
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-journal");
}

}  // namespace

namespace {

// Datums and reference points live on their body's holders and travel with it in a blob.
TEST_F(Blob, DatumsAndReferencePointsTravelWithTheBody) {
    cax_BODY h = CaxBody(body_);
    const cax_Point p{1, 2, 3};
    const cax_Vector n{0, 0, 1};
    // These calls report success as 0, whereas the blob functions report it as 1.
    ASSERT_EQ(cax_DatumHolder_CreateDatumPoint(&h, 3, &p), 0);
    ASSERT_EQ(cax_DatumHolder_CreateDatumPlane(&h, 4, &p, &n), 0);
    ASSERT_EQ(cax_RefNodeHolder_Create(&h, 7, &p, "RP-1", 12, ""), 0);

    MemoryBlob blob;
    ASSERT_EQ(WriteBody(body_, blob), 1);
    BODY* back = nullptr;
    ASSERT_EQ(ReadBody(blob, back), 1) << aci_GetErrorText();
    // A handle on the body just read, so the answers below come from the blob and not from the
    // holders of the original.
    cax_BODY hb = CaxBody(back);

    int type = -1;
    EXPECT_EQ(cax_DatumHolder_GetDatumType(&hb, 4, &type), 0);
    cax_Point q{};
    ASSERT_EQ(cax_DatumHolder_GetDatumPoint(&hb, 3, &q), 0);
    EXPECT_DOUBLE_EQ(q.x, 1);
    EXPECT_DOUBLE_EQ(q.z, 3);
    cax_Point r{};
    ASSERT_EQ(cax_RefNodeHolder_GetRefNode(&hb, &r, 7), 0);
    EXPECT_DOUBLE_EQ(r.y, 2);
    // Id 8 was never given out: the lookup must say so and not answer with the only point there
    // is.
    EXPECT_EQ(cax_RefNodeHolder_GetRefNode(&hb, &r, 8), 1);
}

}  // namespace

}  // namespace CAE_TEST_FILE
