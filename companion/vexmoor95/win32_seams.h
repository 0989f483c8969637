// The Windows program's table of the machine's seams (win32_seams.cpp).
#pragma once

struct machine_seams;
const machine_seams *vexmoor_win32_seams(void);
