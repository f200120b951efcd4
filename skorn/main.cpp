// Skorn's program entry. The command line was parsed while the common library was initialised.

#include "skorn/ui/RMmain.h"

#include "common/ui/main_form.h"

int main(int argc, char **argv)
{
    return kst::RunProgram<skorn::TfMain>(argc, argv, kst::SkornMutexName, QStringLiteral("Skorn"));
}
