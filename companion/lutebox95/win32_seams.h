// The player's seams of the Windows program (win32_seams.cpp).
#pragma once

struct player_seams;
const player_seams *lutebox_win32_seams(void);
