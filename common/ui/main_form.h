#pragma once

// What the three programs' main forms share: the program entry that makes one, the frame it is
// drawn in, and the title its boxes carry.

#include "common/already_running.h"
#include "platform/ui/application.h"

#include <QString>

class QWidget;

namespace kst {

// The program entry, once the command line was parsed: a second copy ends at once with 0, before
// any window exists; otherwise the application object with its title, the main form (which makes
// the program's dialogs after its own creation), and the message loop, whose result is returned.
template<class MainForm> int RunProgram(int &argc, char **argv, const char *mutexName, const QString &title)
{
    if (AlreadyRunning(mutexName))
        return 0;
    platform::Application application(argc, argv);
    application.setTitle(title);
    MainForm fMain;
    fMain.show();
    return application.exec();
}

// The form named "fMain" with its caption, a fixed client area, and a minimise box but no
// maximise box.
void SetUpMainForm(QWidget *form, const QString &caption, int clientWidth, int clientHeight);

// The title of the application object, which error boxes and questions carry; programName where
// the application is not one of the suite's (tests).
QString applicationTitle(const QString &programName);

} // namespace kst
