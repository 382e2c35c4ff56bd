#pragma once
// Which interesting point of an edge is meant: the centre of a circular or elliptical edge, or
// the middle of the edge by its normalised parameter.
enum cax_IPRules : int {
    cax_IP_CENTER = 1,
    cax_IP_MIDDLE = 2,
};
