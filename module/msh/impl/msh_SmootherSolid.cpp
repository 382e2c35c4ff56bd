#include "msh/impl/msh_Smoother.h"
