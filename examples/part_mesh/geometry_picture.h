#pragma once
// The part as a user sees it in the viewer: its geometry shown through the b-rep display editor
// and the presentation display object of instance 1000 (the paint pass shading the faces in the
// body colour, the draft pass drawing the edges, seams thinner than the other edges), recorded
// and written as an SVG picture. Throws JobError when the file cannot be written.
#include <string>

class gml_GeometricModel;

struct GeometryPictureFacts {
    int faceBatches = 0;   // faces shaded (one triangle batch each)
    int edgeBatches = 0;   // edges drawn (one line strip each)
    int seams = 0;         // of which seams
    std::string path;
};

GeometryPictureFacts DrawGeometry(gml_GeometricModel& model, const std::string& path);
