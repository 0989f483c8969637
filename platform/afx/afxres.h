// afxres.h - standard command, string and control ids of the class library, for resource
// scripts and code alike.
#ifndef TB_AFXRES_H
#define TB_AFXRES_H
#ifndef RC_INVOKED
#include <windows.h>
#endif
#endif
