// Fuzz targets of the readers of a part's stored model: a feature list with region and datum
// features, the whole model database with a part, its features and both kinds of sketch, and the
// import holder over a kernel or VDA file.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "app/bas/bas_Mdb.h"
#include "app/bme/bme_Types.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_Exception.h"
#include "brp/impl/brp_ImportHolder.h"
#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_Enums.h"
#include "dtm/ftr/impl/dtmF_FeatDatumAxis.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPlane.h"
#include "fixtures/vtp_models.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_targets.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SatFile.h"
#include "rgn/ftr/impl/rgnF_DelPartSeedProp.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "rgn/ftr/impl/rgnF_MeshSidedSet.h"
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"
#include "skc/impl/skc_Sketch.h"
#include "ske/impl/ske_Sketch.h"

namespace cae_fuzz {
namespace {

// The static local runs its initialiser on the first call only, so each target and seed maker can
// call this freely. The sketch classes start before the feature modules.
void StartModel() {
    static const bool started = [] {
        vtp_fixtures::Start();
        start_sketches();   // a part's database holds its sketches
        int geu = 0, rgn = 0, dtm = 0;
        geu_initialize(geu);
        rgnF_initialize(rgn);
        dtmF_initialize(dtm);
        return true;
    }();
    (void)started;
}

// Datum features on instance 1000 (with its evaluated datum store) and region features that
// name the instance and its mesh.
std::unique_ptr<ftr_FeatureList> SeedFeatures() {
    // The list lives on the heap because each feature below is given its address, which stays the
    // same when the unique_ptr is returned.
    auto list = std::make_unique<ftr_FeatureList>();
    list->GetEvaluatedRep().SetData(1000, new ftr_EvaluatedDatum(1000));
    list->Insert(new dtmF_FeatDatumAxis(list.get(), dtmF_PrincipalAxisEnm(dtmF_XAXIS), 1000));
    list->Insert(new dtmF_FeatDatumPlane(list.get(), dtmF_PrincipalPlaneEnm(dtmF_XYPLANE), 2.0, 1000));
    list->Insert(new rgnF_PartSeedProp(list.get(), 1000, 0.5, 0.1, 0.2, SEED_FREE, PART_PROPERTY_SEED));
    list->Insert(new rgnF_DelPartSeedProp(list.get(), 1000, DEL_PART_PROPERTY_SEED));
    list->Insert(new rgnF_MeshSet(list.get(), "Mesh", std::vector<int>{bme_NODE, 1000, 3, 116}, 0, 3));
    list->Insert(new rgnF_MeshSidedSet(list.get(), "Mesh", std::vector<int>{bme_ELEMENT_FACE, 1000, 2, 102}, 0, 3));
    return list;
}

// One signature for each stored class lets ReadRoots keep the loaders in a table of plain function
// pointers. The object is destroyed as soon as it has loaded.
template <class T>
void LoadAndDrop(bas_Mdb& mdb, const std::string& root) {
    std::unique_ptr<T> object(mdb.LoadRoot<T>(root));
}

// Reads every root whose class the model database of a part holds; false when one is refused.
bool ReadRoots(const std::string& path) {
    // The first nex_Exception, from the opening or from a load, ends the walk and leaves the later
    // roots unread. Other exception types pass through to the caller.
    try {
        auto mdb = bas_Mdb::Open(path);
        const struct {
            std::uint32_t typeId;
            void (*load)(bas_Mdb&, const std::string&);
        } loaders[] = {
            {gml_GeometricModel::TypeId(), LoadAndDrop<gml_GeometricModel>},
            {ftr_FeatureList::TypeId(), LoadAndDrop<ftr_FeatureList>},
            {ske_Sketch::TypeId(), LoadAndDrop<ske_Sketch>},
            {skc_Sketch::TypeId(), LoadAndDrop<skc_Sketch>},
        };
        // Roots are matched by type id, not by name. One that matches no loader is skipped without
        // counting as a failure, so a database with no known roots still gives true.
        for (const dbm_RecordStore::Root& root : mdb->Store().Roots())
            for (const auto& l : loaders)
                if (l.typeId == root.typeId) l.load(*mdb, root.name);
        return true;
    } catch (const nex_Exception&) {
        return false;
    }
}

}  // namespace

bool feature_list(const std::uint8_t* data, std::size_t size) {
    start();
    const HistoryCleared cleared;
    StartModel();
    TempFile file(data, size, "features");
    try {
        // The handle from Open lasts only for this statement, so the Get calls below run after it
        // has gone.
        std::unique_ptr<ftr_FeatureList> list(bas_Mdb::Open(file.path())->LoadRoot<ftr_FeatureList>("features"));
        // A null list becomes an empty id vector, so the loop does nothing and the target returns
        // false.
        for (unsigned id : list ? list->GetIds() : std::vector<unsigned>()) (void)list->Get(id);
        return list != nullptr;
    } catch (const nex_Exception&) {
        return false;
    }
}

bool model_file(const std::uint8_t* data, std::size_t size) {
    start();
    StartModel();
    TempFile file(data, size, "model");
    // Declared after the file, so it is destroyed before the file is removed, but after ReadRoots
    // has dropped its objects.
    const HistoryCleared cleared;
    return ReadRoots(file.path());
}

// The first byte chooses the kind (even: a kernel file, odd: a VDA file); the rest is the file.
bool import_holder(const std::uint8_t* data, std::size_t size) {
    start();
    const HistoryCleared cleared;
    StartModel();
    // The kind byte must exist before data[0] is read. An input of one byte passes and gives an
    // empty file.
    if (size == 0) return false;
    const bool vda = data[0] & 1;
    TempFile file(data + 1, size - 1, "import", vda ? ".vda" : ".sat");
    brp_ImportHolder holder;
    holder.SetFile(cow_String(file.path().c_str()), cow_String(vda ? "vda" : "sat"));
    // Stays false when ReadBodies throws. Both handlers fall through, so the queries below also
    // run on a holder whose reading failed.
    bool read = false;
    try {
        read = holder.ReadBodies(false);
    } catch (const nex_Exception&) {
    } catch (const std::exception&) {
    }
    cow_List<cow_String> lines;
    holder.GetHeaderLines(lines);
    (void)holder.IsFileLegal();
    (void)holder.isPlanar();
    // The range takes in -1 and the count itself, to try indices outside the bodies: with two
    // bodies, i runs -1, 0, 1, 2.
    for (int i = -1; i <= holder.NumBodies(); ++i) {
        (void)holder.IsThreeD(i);
        (void)holder.IsPlanar2D(i);
        (void)holder.IsAxisSym(i);
        // Each returned body is deleted here, since the replay test compares the live entity count
        // before and after the target. The first argument is true for even i and false for odd i,
        // -1 included.
        delete_body(holder.GetBody(i % 2 == 0, false, i));
    }
    holder.Clear();
    return read && holder.NumBodies() >= 0;
}

// Builds a valid input for the named target with the current writers. An unknown name gives an
// empty string, which the replay test rejects.
std::string model_seed(const std::string& target) {
    StartModel();
    if (target == "feature_list") {
        // With size 0 nothing is written; this only sets up an empty file and its path for the
        // database.
        TempFile file(nullptr, 0, "seed");
        // The root name must be the one feature_list loads. The temporary handle is gone before
        // the bytes are read back.
        bas_Mdb::Create(file.path())->Save("features", *SeedFeatures());
        return file.bytes();
    }
    if (target == "model_file") {
        TempFile file(nullptr, 0, "seed");
        {
            std::unique_ptr<gml_GeometricModel> part = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
            auto features = SeedFeatures();
            const gsl_Matrix identity;
            ske_Sketch sketch(&identity, 100.0, -1.0);
            sketch.CreateLine(gsl_Point(0, 0, 0), gsl_Point(4, 0, 0), FOREGROUND, 0);
            skc_Sketch constrained;
            // Declared last in this block, so the handle goes first, ahead of the objects it
            // saved, and before bytes() reads the file.
            auto mdb = bas_Mdb::Create(file.path());
            // Without a part the seed still holds the features and both sketches.
            if (part) mdb->Save("part", *part);
            mdb->Save("features", *features);
            mdb->Save("sketch", sketch);
            mdb->Save("constraint sketch", constrained);
        }
        return file.bytes();
    }
    if (target == "import_holder") {
        TempFile file(nullptr, 0, "seed", ".sat");
        std::unique_ptr<gml_GeometricModel> box = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        if (!box) return "";
        {
            gml_SatFile out(cow_String(file.path().c_str()), cow_String("export"));
            cax_ENTITY_LIST bodies = cax_CreateEntityList(1);
            bodies.items[0] = CaxEntity(box->GetCaxBody()).entity;
            out.SetBodies(bodies);
            out.WriteBodies(omu_Varray<gsl_Matrix*>());
            // The list is released only after WriteBodies has used it; the box that supplied the
            // body is still alive then.
            cax_ClearEntityList(&bodies);
        }
        box.reset();
        // The leading zero byte is even, so import_holder takes the rest as a kernel file. The
        // count constructor is needed because a "\0" literal would make an empty string.
        return std::string(1, '\0') + file.bytes();
    }
    return "";
}

}  // namespace cae_fuzz
