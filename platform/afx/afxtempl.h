// afxtempl.h - the collection templates CArray, CList, CMap and the typed pointer wrappers
// (declared with the rest of the core in afx.h, through afxcoll_impl.h).
#ifndef TB_AFXTEMPL_H
#define TB_AFXTEMPL_H
#include "afx.h"
#endif
