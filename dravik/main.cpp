// Dravik's program entry. The command line was parsed while the common library was initialised.

#include "dravik/ui/DXmain.h"

#include "common/already_running.h"
#include "platform/ui/application.h"

int main(int argc, char **argv)
{
    // A second copy ends at once, before any window exists.
    if (kst::AlreadyRunning(kst::DravikMutexName))
        return 0;
    platform::Application application(argc, argv);
    application.setTitle(QStringLiteral("Dravik"));
    // fMain makes fAuto and fOpts after its own creation.
    dravik::TfMain fMain;
    fMain.show();
    return application.exec();
}
