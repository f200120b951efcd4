// Vantor's program entry. The command line was parsed while the common library was initialised.

#include "vantor/ui/RMmain.h"

#include "common/ui/main_form.h"

int main(int argc, char **argv)
{
    // fMain makes fSaveS and fChannels after its own creation.
    kst::RunProgram<vantor::TfMain>(argc, argv, kst::VantorMutexName, QStringLiteral("Vantor"));
    // The editor's entry ends with 0 in every case.
    return 0;
}
