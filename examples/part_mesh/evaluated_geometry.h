#pragma once
// The part's evaluated geometry kept in the model database: the model read from the database
// becomes the evaluated geometry of the part (instance 1000) of a feature list, is stored as its
// own record, and is read back. The model must stay unread until it is asked for, then come back
// with the counts and box it was stored with; its display data must show it as one body.
#include <string>

struct EvaluatedGeometryFacts {
    std::string record;          // the stored record's class name
    bool unreadUntilAsked = false;
    int faces = 0, edges = 0, vertices = 0, cells = 0;
    bool sameModel = false;      // the read model has the stored counts and box
    int displayGeoms = 0;        // display geometries of the part in its display representation
    int bodies = 0;              // displayed bodies of the part
    bool bodyBoxIsModels = false;
    std::string difference;      // what went wrong, empty when nothing did
};

// Reads the model under the root "part" of the database, stores its evaluated geometry under the
// root "evaluated geometry", reads that back and appends its display data. Throws on a database
// failure.
EvaluatedGeometryFacts KeepEvaluatedGeometry(const std::string& database);
