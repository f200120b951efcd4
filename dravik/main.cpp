// Dravik's program entry. The command line was parsed while the common library was initialised.

#include "dravik/ui/DXmain.h"

#include "common/ui/main_form.h"

int main(int argc, char **argv)
{
    // fMain makes fAuto and fOpts after its own creation.
    return kst::RunProgram<dravik::TfMain>(argc, argv, kst::DravikMutexName, QStringLiteral("Dravik"));
}
