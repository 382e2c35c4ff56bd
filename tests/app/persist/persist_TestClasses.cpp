/*
 * Gives the test classes their storage code, their metadata and the upgrades from older versions,
 * and compares node graphs by value. Each DBWrite opens a record under the object's uid and writes
 * fields by index and name; the read constructors ask for the same handles with a default, and
 * BuildTestMetadata declares them again. A changed field therefore has to change in all three
 * places. tst_RegisterClasses hands the metadata and the old versions to the registrars, and the
 * fixture calls it before each test.
 */
#include "persist_TestClasses.h"

#include "app/cls/cls_BlobReader.h"
#include "app/cls/cls_BlobWriter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/dbc/dbc_Row.h"
#include "mut/impl/mut_Startup.h"

// Raised only by the read constructors and not reset here, so a test sets the counter to zero
// before it counts.
int tst_Node::s_Reads = 0;
int tst_Big::s_Reads = 0;

// ---- tst_Point
tst_Point::tst_Point(const cls_ReadVisitor& v)
    : x(v.Read(cls_FieldHandle(0, "x"), 0.0)),
      y(v.Read(cls_FieldHandle(1, "y"), 0.0)),
      z(v.Read(cls_FieldHandle(2, "z"), 0.0)),
      uid(v.GetUid()) {}

void tst_Point::DBWrite(const cls_WriteVisitor& v) const {
    // StartWrite refuses an id the session already holds. Returning then leaves the stored record
    // alone and lets several owners write the same object.
    if (!v.StartWrite(TypeId(), uid)) return;
    v.Write(cls_FieldHandle(0, "x"), x);
    v.Write(cls_FieldHandle(1, "y"), y);
    v.Write(cls_FieldHandle(2, "z"), z);
}

// ---- tst_Node
tst_Node::tst_Node(int id, std::string name) : id(id), name(std::move(name)) {}
tst_Node::~tst_Node() = default;

tst_Node::tst_Node(const cls_ReadVisitor& v)
    : id(v.Read(cls_FieldHandle(0, "id"), 0)),
      value(v.Read(cls_FieldHandle(1, "value"), 0.0)),
      name(v.Read(cls_FieldHandle(2, "name"), std::string())),
      shared(v.ReadShared<cow_CountedHld<tst_Node>>(cls_FieldHandle(3, "shared"), TypeId())),
      owned(v.ReadObject<tst_Node>(cls_FieldHandle(4, "owned"))),
      list(cls_ReadVisitor(v, cls_FieldHandle(5, "list"))),
      uid(v.GetUid()) {
    // Children are read in the initializers, so they are counted before their parent. Reading a
    // tst_Derived counts here as well, through its base part.
    ++s_Reads;
}

void tst_Node::DBWrite(const cls_WriteVisitor& v) const {
    if (!v.StartWrite(TypeId(), uid)) return;
    v.Write(cls_FieldHandle(0, "id"), id);
    v.Write(cls_FieldHandle(1, "value"), value);
    v.Write(cls_FieldHandle(2, "name"), name);
    if (shared) {
        cls_WriteVisitor sub(v, cls_FieldHandle(3, "shared"), &shared);
        // The call is virtual, so a derived child writes all its levels. For a child already
        // written under another owner it returns at StartWrite, and only the reference is new.
        shared->DBWrite(sub);
    } else {
        v.WriteNull(cls_FieldHandle(3, "shared"), TypeId());
    }
    // The pointer may be null, as it is at the end of a chain of owned children.
    v.WriteObject(cls_FieldHandle(4, "owned"), owned.get());
    {
        cls_WriteVisitor sub(v, cls_FieldHandle(5, "list"));
        list.DBWrite(sub);
    }
}

// ---- tst_Derived
tst_Derived::tst_Derived(const cls_ReadVisitor& v)
    : tst_Node(cls_ReadVisitor(v)),
      f(v.Read(cls_FieldHandle(0, "f"), 0.0f)),
      u(v.Read(cls_FieldHandle(1, "u"), 0u)),
      flag(v.Read(cls_FieldHandle(2, "flag"), false)),
      points(cls_ReadVisitor(v, cls_FieldHandle(4, "points"))),
      uid(v.GetUid()) {
    // The blob is read in the body because its length must be known before the string can be
    // sized. The reader also fills blobUid, so a later save writes the blob under its stored id.
    cls_BlobReader reader(v, cls_FieldHandle(3, "blob"), &blobUid);
    blob.resize(reader.Size());
    reader.Read(blob.data(), blob.size());
}

void tst_Derived::DBWrite(const cls_WriteVisitor& v) const {
    // uid here is the derived level's own id, which hides tst_Node::uid; the base part is stored
    // under that other id.
    if (!v.StartWrite(TypeId(), uid)) return;
    {
        cls_WriteVisitor base(v, tst_Node::TypeId());
        // The qualified name switches off virtual dispatch. A plain DBWrite(base) would come back
        // to this override and the base fields would never be written.
        tst_Node::DBWrite(base);
    }
    v.Write(cls_FieldHandle(0, "f"), f);
    v.Write(cls_FieldHandle(1, "u"), u);
    v.Write(cls_FieldHandle(2, "flag"), flag);
    {
        cls_BlobWriter writer(v, cls_FieldHandle(3, "blob"), blobUid);
        // The length goes with the bytes, so zero bytes inside the blob are kept.
        writer.Write(blob.data(), blob.size());
    }
    cls_WriteVisitor sub(v, cls_FieldHandle(4, "points"));
    points.DBWrite(sub);
}

// ---- tst_Big
tst_Big::tst_Big(int tag, std::size_t n) : tag(tag) {
    // The values depend on both arguments: tag 1 with n = 3 gives 1, 1.5 and 2. With n = 0 the
    // list stays empty.
    for (std::size_t i = 0; i < n; ++i) data.Items().push_back(0.5 * static_cast<double>(i) + tag);
}

tst_Big::tst_Big(const cls_ReadVisitor& v)
    : tag(v.Read(cls_FieldHandle(0, "tag"), 0)), data(cls_ReadVisitor(v, cls_FieldHandle(1, "data"))), uid(v.GetUid()) {
    // Counts real reads only, which is how the tests show that a lazy handle has not loaded its
    // object.
    ++s_Reads;
}

void tst_Big::DBWrite(const cls_WriteVisitor& v) const {
    if (!v.StartWrite(TypeId(), uid)) return;
    v.Write(cls_FieldHandle(0, "tag"), tag);
    cls_WriteVisitor sub(v, cls_FieldHandle(1, "data"));
    data.DBWrite(sub);
}

// ---- tst_Holder
tst_Holder::tst_Holder(const cls_ReadVisitor& v)
    : tag(v.Read(cls_FieldHandle(0, "tag"), 0)), big(cls_ReadVisitor(v, cls_FieldHandle(1, "big"))), uid(v.GetUid()) {}

void tst_Holder::DBWrite(const cls_WriteVisitor& v) const {
    if (!v.StartWrite(TypeId(), uid)) return;
    v.Write(cls_FieldHandle(0, "tag"), tag);
    cls_WriteVisitor sub(v, cls_FieldHandle(1, "big"));
    // The handle writes itself and does not load an unread object for it, so a holder can be saved
    // again with big still unread.
    big.DBWrite(sub);
}

// ---- tst_Versioned
tst_Versioned::tst_Versioned(const cls_ReadVisitor& v)
    : a(v.Read(cls_FieldHandle(0, "a"), 0)),
      b(v.Read(cls_FieldHandle(1, "b"), 0)),
      c(v.Read(cls_FieldHandle(2, "c"), 0)),
      uid(v.GetUid()) {}

void tst_Versioned::DBWrite(const cls_WriteVisitor& v) const {
    if (!v.StartWrite(TypeId(), uid)) return;
    v.Write(cls_FieldHandle(0, "a"), a);
    v.Write(cls_FieldHandle(1, "b"), b);
    v.Write(cls_FieldHandle(2, "c"), c);
}

namespace {

void* Convert1To2(const dbc_Row&, dbc_Row& newRow, int) {
    // Sets only the field that version 2 adds; carrying over a is left to the converter.
    newRow.SetInt(rfm_FieldHandle("b"), 7);
    return nullptr;
}

void* Convert2To3(const dbc_Row& oldRow, dbc_Row& newRow, int) {
    // The new field is computed from the old row: a = 4 gives c = 40. A version 1 row with that
    // value passes both steps and ends with b = 7 and c = 40.
    newRow.SetInt(rfm_FieldHandle("c"), 10 * oldRow.GetInt(rfm_FieldHandle("a")));
    return nullptr;
}

class tst_Versioned_1 : public dbc_OldClassVersion {
public:
    void OldClassMetadata(cls_ClassRegistrar& r) override {
        r.CreateClassMD("tst_Versioned", tst_Versioned::TypeId(), 1, nullptr, 1).AddAttribute(cls_FieldHandle(0, "a"), 5, 1, 0);
    }
    void SchemaChanges(dbc_DatabaseConverter& c) override {
        // The converter is chosen by the version it leads to, 2, while Upgrade names the version
        // it starts from, 1. The next class follows the same pattern with 3 and 2.
        c.GetConverter(2).Upgrade("tst_Versioned", tst_Versioned::TypeId(), 1).BindConversionFunction(&Convert1To2);
    }
};

class tst_Versioned_2 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& r) override {
        r.CreateClassMD("tst_Versioned", tst_Versioned::TypeId(), 2, nullptr, 1)
            .AddAttribute(cls_FieldHandle(0, "a"), 5, 1, 0)
            .AddAttribute(cls_FieldHandle(1, "b"), 5, 1, 0);
    }
    void SchemaChanges(dbc_DatabaseConverter& c) override {
        c.GetConverter(3).Upgrade("tst_Versioned", tst_Versioned::TypeId(), 2).BindConversionFunction(&Convert2To3);
    }
};

void BuildTestMetadata(cls_ClassRegistrar& r) {
    r.AddClassMD(new cls_TypeAdapter<tst_Point>("tst_Point", 800, 1))
        .AddAttribute(cls_FieldHandle(0, "x"), 10, 1, 0)
        .AddAttribute(cls_FieldHandle(1, "y"), 10, 1, 0)
        .AddAttribute(cls_FieldHandle(2, "z"), 10, 1, 0);
    // The second argument of AddAttribute follows the C++ type of the field: 5 for int, 10 for
    // double and float, 11 for string, 15 for nested objects and lists.
    r.AddClassMD(new cls_TypeAdapter<tst_Node>("tst_Node", 801, 1))
        .AddAttribute(cls_FieldHandle(0, "id"), 5, 1, 0)
        .AddAttribute(cls_FieldHandle(1, "value"), 10, 1, 0)
        .AddAttribute(cls_FieldHandle(2, "name"), 11, 1, 0)
        .AddAttribute(cls_FieldHandle(3, "shared"), 15, tst_Node::TypeId(), 0)
        .AddAttribute(cls_FieldHandle(4, "owned"), 15, tst_Node::TypeId(), 0)
        .AddAttribute(cls_FieldHandle(5, "list"), 15, 0x230001, 54);
    // Naming tst_Node as the base replaces the 1 that the other classes pass. Only the derived
    // level's fields are listed, and their indexes start again at 0.
    r.AddClassMD(new cls_TypeAdapter<tst_Derived>("tst_Derived", 802, tst_Node::TypeId()))
        .AddAttribute(cls_FieldHandle(0, "f"), 10, 1, 0)
        .AddAttribute(cls_FieldHandle(1, "u"), 7, 1, 0)
        .AddAttribute(cls_FieldHandle(2, "flag"), 13, 1, 0)
        .AddAttribute(cls_FieldHandle(3, "blob"), 17, 0x00230005, 6)
        .AddAttribute(cls_FieldHandle(4, "points"), 15, 0x230001, 1);
    r.AddClassMD(new cls_TypeAdapter<tst_Big>("tst_Big", 800, 1))
        .AddAttribute(cls_FieldHandle(0, "tag"), 5, 1, 0)
        .AddAttribute(cls_FieldHandle(1, "data"), 15, 0x230001, 52);
    // The field big of tst_Holder refers to the handle's type id, not to that of tst_Big, so the
    // handle type needs metadata of its own.
    dbm_PtrAdo<tst_Big>::InitializeMetadata(r);
    r.AddClassMD(new cls_TypeAdapter<tst_Holder>("tst_Holder", 800, 1))
        .AddAttribute(cls_FieldHandle(0, "tag"), 5, 1, 0)
        .AddAttribute(cls_FieldHandle(1, "big"), 15, dbm_PtrAdo<tst_Big>::TypeId(), 0);
    r.AddClassMD(new cls_TypeAdapter<tst_Versioned>("tst_Versioned", tst_Versioned::Version(), 1))
        .AddAttribute(cls_FieldHandle(0, "a"), 5, 1, 0)
        .AddAttribute(cls_FieldHandle(1, "b"), 5, 1, 0)
        .AddAttribute(cls_FieldHandle(2, "c"), 5, 1, 0);
}

}  // namespace

void tst_RegisterClasses() {
    static bool done = false;
    // SetUp runs before each test in the process, and the flag keeps the classes from being
    // registered again.
    if (done) return;
    done = true;
    mut_StartUp();
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&BuildTestMetadata, 3);
    auto& old = omi_Singleton<dbc_OldClassRegistrar>::Instance();
    old.Register(cow_CountedHld<dbc_OldClassVersion>(new tst_Versioned_1), 1);
    old.Register(cow_CountedHld<dbc_OldClassVersion>(new tst_Versioned_2), 1);
}

bool tst_SameNode(const tst_Node& a, const tst_Node& b) {
    // Numbers are compared exactly, since storage must not round them. The uids are left out, so a
    // deep copy with new ids still counts as equal.
    if (a.id != b.id || a.value != b.value || a.name != b.name || a.list.Items() != b.list.Items()) return false;
    // Equal dynamic types are what allow both casts further down.
    if (a.DynTypeId() != b.DynTypeId()) return false;
    if (static_cast<bool>(a.shared) != static_cast<bool>(b.shared)) return false;
    // A shared child is compared again from each owner, by value and not by address, so whether it
    // is one object needs a separate check. The graph must have no cycles, or the recursion would
    // not end.
    if (a.shared && !tst_SameNode(*a.shared, *b.shared)) return false;
    if (static_cast<bool>(a.owned) != static_cast<bool>(b.owned)) return false;
    if (a.owned && !tst_SameNode(*a.owned, *b.owned)) return false;
    if (a.DynTypeId() == tst_Derived::TypeId()) {
        const auto& da = static_cast<const tst_Derived&>(a);
        const auto& db = static_cast<const tst_Derived&>(b);
        if (da.f != db.f || da.u != db.u || da.flag != db.flag || da.blob != db.blob ||
            da.points.Items() != db.points.Items())
            return false;
    }
    return true;
}
