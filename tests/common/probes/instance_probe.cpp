// Takes the single-instance lock named by its argument. Prints "running" and ends when another
// process holds it; otherwise prints "held" and keeps it until it is killed.
#include "common/already_running.h"

#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    if (kst::AlreadyRunning(argv[1])) {
        std::printf("running\n");
        return 0;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
