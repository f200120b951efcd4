// skorn-window-bench FOLDER [FILES]: one character with FILES read-only files (default 99,999)
// beside its option file, and a second character with one file, shown in the main window
// (offscreen), every question answered Yes. Selects the large character, then runs Delete All of
// it (every file read-only, so all stay and are listed again), then again with the files made
// writable. For each, reports the time it took and the longest time the window went without
// handling its events, from the action until the window has settled (its lists laid out), and the
// size of the error box. Also times "ls FOLDER | wc -l" on the same folder. FOLDER must be new or
// empty; the settings store lives in it too.

#include "skorn/ui/RMmain.h"

#include "common/command_line.h"
#include "common/test_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
    std::ofstream(game / "Ann_tarew.ini") << "[Defaults]\r\n";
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

    // The standard tool on the same folder.
    {
        const std::string command = "ls '" + game.string() + "' | wc -l > /dev/null";
        const auto lsStart = Clock::now();
        if (std::system(command.c_str()) == 0)
            std::printf("%-44s %9.1f ms\n", "ls FOLDER | wc -l", millisecondsSince(lsStart));
    }

    // A timer that the window runs whenever it handles its events.
    bool measuring = false;
    Clock::time_point lastRound = Clock::now();
    double longestGap = 0;
    int rounds = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        if (measuring) {
            longestGap
                = std::max(longestGap, std::chrono::duration<double, std::milli>(now - lastRound).count());
            ++rounds;
        }
        lastRound = now;
    });
    ticker.start();
    QCoreApplication::processEvents();

    // The action, then a quarter of a second more of the window's own work (laying out and
    // painting the lists), all measured.
    const auto measure = [&](const char *label, const std::function<void()> &action) {
        boxes.errorShown = false;
        boxes.errorText.clear();
        longestGap = 0;
        rounds = 0;
        measuring = true;
        lastRound = Clock::now();
        const auto actionStart = Clock::now();
        action();
        const double took = millisecondsSince(actionStart);
        longestGap = std::max(
            longestGap, std::chrono::duration<double, std::milli>(Clock::now() - lastRound).count());
        const auto settled = Clock::now() + std::chrono::milliseconds(250);
        while (Clock::now() < settled)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        measuring = false;
        std::printf("%-44s %9.1f ms (%d files listed)\n", label, took, int(window.cleaner.files().size()));
        std::printf("%-44s %9.1f ms (%d event rounds)\n", "  longest time without handling events",
            longestGap, rounds);
        if (boxes.errorShown)
            std::printf("%-44s %9lld chars, %lld lines\n", "  error box",
                static_cast<long long>(boxes.errorText.size()),
                static_cast<long long>(boxes.errorText.count(QLatin1Char('\n')) + 1));
        std::printf("%-44s %s\n", "  status bar", window.statusText().c_str());
    };

    const int bob = window.cChar->findText(QStringLiteral("tarew_Bob"));
    measure("select the character", [&] { window.cChar->setCurrentIndex(bob); });
    measure("Delete All, every file read-only", [&] { window.bDelAll->click(); });
    for (int i = 0; i < count; ++i)
        ::chmod((game / ("eqlog_Bob_tarew.txt." + std::to_string(i))).c_str(), 0644);
    window.cChar->setCurrentIndex(window.cChar->findText(QStringLiteral("tarew_Ann")));
    measure("select the character again", [&] { window.cChar->setCurrentIndex(bob); });
    measure("Delete All, every file writable", [&] { window.bDelAll->click(); });
    platform::setMessageBoxes(nullptr);
    return 0;
}
