// dravik-window-bench FILE [ROUNDS]: processes FILE through the main window (offscreen) and through
// the engine alone, ROUNDS times each in turn (default 3), and reports the best time of each and
// the window's share above the engine's. Then it presses Stop and the close box from another
// thread at several moments of a window run and reports how long the window took to answer.
// FILE is linked under a log's name into a private game folder; the settings store is private too.

#include "dravik/core/process_run.h"
#include "dravik/ui/DXmain.h"

#include "common/command_line.h"
#include "common/test_hooks.h"
#include "platform/files.h"
#include "platform/ui/application.h"
#include "platform/ui/message_boxes.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The engine alone, pumping on the budget that dravik-bench uses.
class HeadlessHost : public dravik::RunHost
{
public:
    void processEvents() override { }
    std::chrono::nanoseconds eventInterval() const override { return std::chrono::milliseconds(20); }
    bool stopRequested() const override { return false; }
    void setTitle(const std::string &) override { }
};

// Answers the close box's question with Yes and notes when it was asked.
class AnsweringBoxes : public platform::MessageBoxes
{
public:
    bool confirm(QWidget *, const QString &, const QString &) override
    {
        asked = Clock::now();
        return true;
    }
    bool askWarning(QWidget *, const QString &, const QString &) override { return false; }
    void warning(QWidget *, const QString &, const QString &) override { }
    void error(QWidget *, const QString &, const QString &text) override
    {
        std::fprintf(stderr, "error box: %s\n", text.toLocal8Bit().constData());
    }
    void information(QWidget *, const QString &, const QString &) override { }

    Clock::time_point asked;
};

double headlessRun(const std::string &gameFolder, const std::string &programFolder)
{
    dravik::ProcessOptions options;
    dravik::CharacterFacts facts;
    dravik::StatTables tables;
    dravik::StatusList status;
    HeadlessHost host;
    dravik::RunInput input;
    input.GameFolder = gameFolder;
    input.LogsFolder = gameFolder + "logs/";
    input.ProgramFolder = programFolder;
    input.SelectedEntry = "bench_Bench";
    dravik::ProcessRun run(options, facts, tables, status, host);
    const auto start = Clock::now();
    run.ProcessLog(input);
    return secondsSince(start);
}

// Presses the window's Stop button (or its close box) from another thread after delay, as input
// arriving from outside; returns how long the window took to handle it.
double answerTime(
    dravik::TfMain &window, std::chrono::milliseconds delay, bool closeBox, AnsweringBoxes &boxes)
{
    std::atomic<long long> posted { 0 };
    Clock::time_point handled {};
    QObject::connect(
        window.bStop, &QPushButton::clicked, &window, [&] { handled = Clock::now(); },
        Qt::SingleShotConnection);
    std::thread input([&] {
        std::this_thread::sleep_for(delay);
        posted = Clock::now().time_since_epoch().count();
        if (closeBox)
            QCoreApplication::postEvent(&window, new QCloseEvent);
        else
            QMetaObject::invokeMethod(window.bStop, &QPushButton::click, Qt::QueuedConnection);
    });
    window.bProcClick();
    input.join();
    if (closeBox) {
        handled = boxes.asked;
        window.show();
    }
    const Clock::time_point sent { Clock::duration(posted.load()) };
    if (posted == 0 || handled < sent)
        return -1; // the run ended before the input came
    return std::chrono::duration<double, std::milli>(handled - sent).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: dravik-window-bench FILE [ROUNDS]\n");
        return 2;
    }
    std::error_code error;
    const std::filesystem::path log = std::filesystem::canonical(argv[1], error);
    if (error || !platform::fileExists(log.string())) {
        std::fprintf(stderr, "dravik-window-bench: no such file: %s\n", argv[1]);
        return 1;
    }
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;

    std::string pattern = (std::filesystem::temp_directory_path() / "dravik-window-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("dravik-window-bench");
        return 1;
    }
    const std::filesystem::path work = pattern;
    const std::filesystem::path game = work / "game";
    std::filesystem::create_directories(game / "logs");
    std::filesystem::create_directory(work / "store");
    std::ofstream(game / "EverQuest.exe").put('\n');
    std::ofstream(game / "eqclient.ini") << "[Defaults]\r\nLog=TRUE\r\n";
    std::filesystem::create_symlink(log, game / "logs" / "eqlog_Bench_bench.txt", error);
    if (error) {
        std::fprintf(stderr, "dravik-window-bench: %s\n", error.message().c_str());
        return 1;
    }
    setenv("KESTRUM_REGISTRY_DIR", (work / "store").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kst::setCommandLineForTest(kst::CmdModeFolder, game.string());

    platform::Application application(argc, argv);
    application.setTitle(QStringLiteral("Dravik"));
    AnsweringBoxes boxes;
    platform::setMessageBoxes(&boxes);
    const std::string programFolder = platform::programFolder();
    const std::string gameFolder = game.string() + "/";
    int result = 0;
    {
        dravik::TfMain window(programFolder + "dravik");
        window.show();
        while (window.FirstActivate)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

        headlessRun(gameFolder, programFolder); // brings the file into the cache
        std::vector<double> headless;
        std::vector<double> windowed;
        for (int round = 0; round < rounds; ++round) {
            headless.push_back(headlessRun(gameFolder, programFolder));
            const auto start = Clock::now();
            window.bProcClick();
            windowed.push_back(secondsSince(start));
        }
        const double bestHeadless = *std::min_element(headless.begin(), headless.end());
        const double bestWindowed = *std::min_element(windowed.begin(), windowed.end());
        if (!window.status.lines().empty())
            std::printf("last status line: %s\n", window.status.lines().back().c_str());
        std::printf("headless %.3f s, window %.3f s (best of %d): window %+.1f %%\n", bestHeadless,
            bestWindowed, rounds, (bestWindowed / bestHeadless - 1) * 100);

        double worstStop = 0;
        double worstClose = 0;
        const auto spread
            = std::chrono::milliseconds(std::max<long long>(50, (long long)(bestWindowed * 800)));
        for (int i = 1; i <= 5; ++i) {
            const auto delay = spread * i / 6;
            worstStop = std::max(worstStop, answerTime(window, delay, false, boxes));
            worstClose = std::max(worstClose, answerTime(window, delay, true, boxes));
        }
        std::printf("Stop answered within %.1f ms, the close box within %.1f ms (worst of 5 each)\n",
            worstStop, worstClose);
        if (worstStop < 0 || worstClose < 0)
            result = 1;
    }
    platform::setMessageBoxes(nullptr);
    std::filesystem::remove_all(work, error);
    return result;
}
