#pragma once
// The part's mesh controls kept in a feature list: the global element size is a part seed of the
// list's part (instance 1000), whose evaluated geometry is the job's own model, so the seed
// reaches the model when the list regenerates. The list is saved in the model database beside
// the model; reading both back and regenerating the list must give every edge the seeds it had.
#include <memory>
#include <string>
#include <vector>

class bas_Mdb;
class cls_WriteVisitor;
class ftr_FeatureList;
class gml_GeometricModel;

class PartControls {
public:
    // The list shares the model (it holds one count of it).
    explicit PartControls(gml_GeometricModel* model);
    ~PartControls();
    PartControls(const PartControls&) = delete;
    PartControls& operator=(const PartControls&) = delete;

    // Inserts the part seed (element size and curvature limit, status free) and regenerates the
    // list; the reason when the regeneration failed, empty otherwise. The part seed's own element
    // counts of the model's edges are kept for the read-back check.
    // minSizeFactor: the smallest curvature seed as a fraction of the size (0 or less: the
    // seeds' default, a tenth).
    std::string SetElementSize(double size, double maxRelativeSag, double minSizeFactor = -1.0);
    void DBWrite(const cls_WriteVisitor& visitor) const;

    // Reads the controls stored under `root` back, regenerates them on the part read back from
    // the same database (readPart: read from its "part" root, its virtual faces and edges built
    // again where the job's model has some; taken over) and compares the part seed's element
    // counts edge by edge (edges found by persistent id); the first difference, empty when every
    // edge is the same.
    std::string CheckReadBack(bas_Mdb& mdb, const std::string& root, std::unique_ptr<gml_GeometricModel> readPart) const;
    int SeededEdges() const { return static_cast<int>(m_Counts.size()); }
    // The property manager's summary of the list's mesh controls.
    std::string Summary() const;

private:
    std::unique_ptr<ftr_FeatureList> m_List;
    const gml_GeometricModel* m_Model;
    std::vector<int> m_Counts;   // the part seed's element count, edge by edge
};
