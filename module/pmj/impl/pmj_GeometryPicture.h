#pragma once
// The part as a user sees it in the viewer: its geometry shown through the b-rep display editor
// and the presentation display object of instance 1000 (the paint pass shading the faces in the
// body colour, the draft pass drawing the edges, seams thinner than the other edges), recorded
// and written as an SVG picture. The interesting-point editor marks every interesting point of
// the model in the same picture, and the facts list them. Throws JobError when the file cannot
// be written.
#include <memory>
#include <string>

class gml_GeometricModel;

struct GeometryPictureFacts {
    int faceBatches = 0;   // faces shaded (one triangle batch each)
    // Faces inside the solid (between two of its cells): the shaded view does not draw them, so
    // the faces it shades are the model's less these.
    int insideFaces = 0;
    int edgeBatches = 0;   // edges drawn (one line strip each)
    int seams = 0;         // of which seams
    int interestingPoints = 0;   // the model's (gml_GeometricModel::GetNumIPs)
    int centres = 0;             // of which centres of circular edges
    int circularEdges = 0;       // edges whose curve is a circle or an arc
    int centresFound = 0;        // circular edges whose centre is among the points
    int markers = 0;             // interesting-point markers drawn into the picture
    // "#n RULE (x, y, z)" of each point, separated by "; ".
    std::string pointList;
    std::string path;
};

// A picture's file being written on a thread of its own: the picture is drawn from the model,
// and writing its text needs the model no more, so the job's next stages run meanwhile.
class PictureWrite {
public:
    PictureWrite() = default;
    PictureWrite(const PictureWrite&) = delete;
    PictureWrite& operator=(const PictureWrite&) = delete;
    // Waits for the file (its failure then goes unsaid: Finish says it).
    ~PictureWrite();
    // Waits for the file; JobError when it could not be written.
    void Finish();

private:
    friend GeometryPictureFacts DrawGeometry(gml_GeometricModel&, const std::string&, std::unique_ptr<PictureWrite>*);
    struct Work;
    std::unique_ptr<Work> m;
};

// With later, the file is opened here (JobError when it cannot be) and written on a thread
// that later holds; without, the file is whole when this returns.
GeometryPictureFacts DrawGeometry(gml_GeometricModel& model, const std::string& path,
                                  std::unique_ptr<PictureWrite>* later = nullptr);
