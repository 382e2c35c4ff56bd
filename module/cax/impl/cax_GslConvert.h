#pragma once
// Value conversions between the application's core-geometry types (gsl_) and the flat
// interface's records. None of them fails; a gsl_ box that is empty becomes the empty cax_ box
// and back.

#include "cax/impl/cax_Types.h"

class gsl_Point;
class gsl_Vector;
class gsl_BBox;
class gsl_Matrix;

cax_Point GslToCax(const gsl_Point& p);
cax_Vector GslToCax(const gsl_Vector& v);
cax_BBox GslToCax(const gsl_BBox& b);
cax_Transform GslToCax(const gsl_Matrix& m);

gsl_Point CaxToGsl(const cax_Point& p);
gsl_Vector CaxToGsl(const cax_Vector& v);
gsl_BBox CaxToGsl(const cax_BBox& b);
gsl_Matrix CaxToGsl(const cax_Transform& t);
