// Vantor's program entry. The command line was parsed while the common library was initialised.

#include "vantor/ui/RMmain.h"

#include "common/already_running.h"
#include "platform/ui/application.h"

int main(int argc, char **argv)
{
    // A second copy ends at once, before any window exists.
    if (kst::AlreadyRunning(kst::VantorMutexName))
        return 0;
    platform::Application application(argc, argv);
    application.setTitle(QStringLiteral("Vantor"));
    // fMain makes fSaveS and fChannels after its own creation.
    vantor::TfMain fMain;
    fMain.show();
    application.exec();
    return 0;
}
