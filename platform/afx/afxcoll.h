// afxcoll.h - the named collection classes (declared with the rest of the core in afx.h).
#ifndef TB_AFXCOLL_H
#define TB_AFXCOLL_H
#include "afx.h"
#endif
