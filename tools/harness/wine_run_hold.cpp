/* A test-only console program for tools/harness/wine_run_test.sh:
 *     wine_run_hold SECONDS EXIT_CODE [MARK]
 * prints a line (flushed at once, as a test program's first lines are), waits SECONDS,
 * prints a second line and exits with EXIT_CODE.  MARK is not read: it lets the script find
 * the processes of this one run on the process list. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    printf("wine_run_hold: waiting %s s\n", argv[1]);
    fflush(stdout);
    Sleep((DWORD)atoi(argv[1]) * 1000u);
    printf("wine_run_hold: done\n");
    return atoi(argv[2]);
}
