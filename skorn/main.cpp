// Skorn's program entry. The command line was parsed while the common library was initialised.

#include "skorn/ui/RMmain.h"

#include "common/already_running.h"
#include "platform/ui/application.h"

int main(int argc, char **argv)
{
    // A second copy ends at once, before any window exists.
    if (kst::AlreadyRunning(kst::SkornMutexName))
        return 0;
    platform::Application application(argc, argv);
    application.setTitle(QStringLiteral("Skorn"));
    skorn::TfMain fMain;
    fMain.show();
    return application.exec();
}
