// Prints what the library parsed from this process's own arguments: the mode on one line, then the
// argument.
#include "common/command_line.h"

#include <cstdio>

int main()
{
    std::printf("%d\n%s", kst::CmdMode(), kst::CmdArgument().c_str());
    return 0;
}
