// skorn-window-bench FOLDER [FILES]: Delete All through the main window (offscreen) of one
// character with FILES read-only files (default 99,999) beside its option file, every question
// answered Yes. Reports the time from the click to the error box, the longest time the window went
// without handling its events meanwhile, and the size of the box. FOLDER must be new or empty; the
// settings store lives in it too.

#include "skorn/ui/RMmain.h"

#include "common/command_line.h"
#include "common/test_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Answers Yes and keeps the last error box's text.
class AnsweringBoxes : public platform::MessageBoxes
{
public:
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
    bool askWarning(QWidget *, const QString &, const QString &) override { return true; }
    bool askError(QWidget *, const QString &, const QString &) override
    {
        asked = Clock::now();
        return true;
    }
    void warning(QWidget *, const QString &, const QString &) override { }
    void error(QWidget *, const QString &, const QString &text) override
    {
        shown = Clock::now();
        errorShown = true;
        errorText = text;
    }
    void information(QWidget *, const QString &, const QString &) override { }

    Clock::time_point asked;
    Clock::time_point shown;
    bool errorShown = false;
    QString errorText;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: skorn-window-bench FOLDER [FILES]\n");
        return 2;
    }
    const std::filesystem::path work = std::filesystem::absolute(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 99999;
    std::filesystem::create_directories(work);
    if (!std::filesystem::is_empty(work)) {
        std::fprintf(stderr, "skorn-window-bench: %s is not empty\n", work.c_str());
        return 2;
    }
    const std::filesystem::path game = work / "game";
    const std::filesystem::path program = work / "program";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(work / "store");
    std::ofstream(game / "EverQuest.exe");
    std::ofstream(game / "eqclient.ini") << "[Defaults]\r\n";
    std::ofstream(game / "Bob_tarew.ini") << "[Defaults]\r\n";
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path path = game / ("eqlog_Bob_tarew.txt." + std::to_string(i));
        std::ofstream(path) << "x";
        ::chmod(path.c_str(), 0444);
    }

    setenv("KESTRUM_REGISTRY_DIR", (work / "store").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kst::setCommandLineForTest(kst::CmdModeFolder, game.string());
    platform::Application application(argc, argv);
    AnsweringBoxes boxes;
    platform::setMessageBoxes(&boxes);

    auto start = Clock::now();
    skorn::TfMain window((program / "skorn").string());
    window.show();
    while (window.FirstActivate)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("%-44s %9.1f ms (%d files listed)\n", "window up, lists filled", millisecondsSince(start),
        int(window.cleaner.files().size()));

    // A timer that the window runs whenever it handles its events.
    bool clicking = false;
    Clock::time_point lastRound = Clock::now();
    double longestGap = 0;
    int rounds = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        if (clicking && !boxes.errorShown) {
            longestGap
                = std::max(longestGap, std::chrono::duration<double, std::milli>(now - lastRound).count());
            ++rounds;
        }
        lastRound = now;
    });
    ticker.start();
    QCoreApplication::processEvents();

    clicking = true;
    lastRound = Clock::now();
    window.bDelAll->click();
    const double toBox = std::chrono::duration<double, std::milli>(boxes.shown - boxes.asked).count();
    std::printf("%-44s %9.1f ms (the lists filled again)\n", "Delete All: answer to error box", toBox);
    std::printf("%-44s %9.1f ms (%d event rounds)\n", "  longest time without handling events",
        std::max(longestGap, std::chrono::duration<double, std::milli>(boxes.shown - lastRound).count()),
        rounds);
    std::printf("%-44s %9lld chars, %lld lines\n", "  error box",
        static_cast<long long>(boxes.errorText.size()),
        static_cast<long long>(boxes.errorText.count(QLatin1Char('\n')) + 1));
    std::printf("%-44s %s\n", "  status bar", window.statusText().c_str());
    platform::setMessageBoxes(nullptr);
    return 0;
}
