/*
 * Checks the platform window helpers. centreOnScreen and keepOnScreen place a window's frame,
 * including the frame added when it is shown, within its screen's available area without resizing
 * it. A move made before the window is shown overrides them. BusyCursor acts as a scope guard for
 * an override cursor, and the text conversions map game text as Latin-1 and file names as UTF-8.
 */
#include "test_application.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QRect availableArea(const QWidget &window)
{
    // The available geometry leaves out areas the desktop reserves, so windows are placed relative
    // to what is usable.
    return window.screen()->availableGeometry();
}

TEST(CentreOnScreen, PutsTheFrameCentreAtTheScreenCentre)
{
    QWidget window;
    window.resize(301, 203);
    platform::centreOnScreen(&window);
    EXPECT_EQ(window.frameGeometry().center(), availableArea(window).center());
    EXPECT_EQ(window.size(), QSize(301, 203));

    window.show();
    // Once shown and moved to the origin, centring again must move the real, framed window.
    window.move(0, 0);
    platform::centreOnScreen(&window);
    EXPECT_EQ(window.frameGeometry().center(), availableArea(window).center());
}

TEST(CentreOnScreen, CentresTheWindowOfAChild)
{
    QWidget window;
    window.resize(240, 120);
    auto *child = new QWidget(&window);
    // Given a child, the child's top-level window is centred.
    platform::centreOnScreen(child);
    EXPECT_EQ(window.frameGeometry().center(), availableArea(window).center());
}

TEST(CentreOnScreen, WindowNeverResizedIsCentredAtTheSizeItWillShowWith)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *content = new QWidget;
    content->setFixedSize(150, 90);
    layout->addWidget(content);

    // The window was never resized, so its size comes from the layout around the 150 by 90
    // content. The centre must not move when show applies that size.
    platform::centreOnScreen(&window);
    const QPoint centre = window.frameGeometry().center();
    window.show();

    EXPECT_EQ(window.frameGeometry().center(), centre);
    EXPECT_EQ(centre, availableArea(window).center());
}

TEST(CentreOnScreen, FrameAddedWhenShownIsCentredToo)
{
    QWidget window;
    window.resize(300, 200);
    platform::centreOnScreen(&window);
    // Centring twice must not shift the window, and the frame added on show is still centred.
    platform::centreOnScreen(&window);
    window.show();

    EXPECT_EQ(window.frameGeometry().center(), availableArea(window).center());
}

TEST(CentreOnScreen, WindowMovedAfterCentringBeforeShownStaysWhereItWasMoved)
{
    QWidget window;
    window.resize(300, 200);
    platform::centreOnScreen(&window);
    // An explicit move after centring but before showing wins over the pending placement.
    window.move(40, 30);
    window.show();

    EXPECT_EQ(window.pos(), QPoint(40, 30));
}

TEST(CentreOnScreen, NullIsIgnored)
{
    platform::centreOnScreen(nullptr);
}

// Where the frame of a window of that size at that place ends up: the whole of it on the screen,
// or, larger than the screen, its top-left corner. The window system adds the frame as the window
// is shown; it is counted too.
TEST(KeepOnScreen, MovesTheFrameAsLittleAsNeeded)
{
    // The windows are assumed to open on the primary screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    enum class Kept { Where, AtBottomRight, AtTopLeft };
    const struct
    {
        const char *name;
        QPoint asked;
        QSize size;
        Kept kept;
    } cases[] = {
        { "on the screen", area.topLeft() + QPoint(10, 20), QSize(300, 200), Kept::Where },
        { "past the right and bottom edges", area.bottomRight() - QPoint(100, 50), QSize(300, 200),
            Kept::AtBottomRight },
        { "touching the right and bottom edges", area.bottomRight() - QPoint(299, 199), QSize(300, 200),
            Kept::AtBottomRight },
        { "past the left and top edges", area.topLeft() - QPoint(40, 30), QSize(300, 200), Kept::AtTopLeft },
        { "far beyond the screen", area.topLeft() + QPoint(5000, 4000), QSize(300, 200),
            Kept::AtBottomRight },
        { "larger than the screen", area.topLeft() + QPoint(50, 60), area.size() + QSize(100, 80),
            Kept::AtTopLeft },
    };
    for (const auto &c : cases) {
        // Each case runs before and after showing, since the frame size is known only once the
        // window is shown.
        for (const bool shownFirst : { false, true }) {
            QWidget window;
            window.resize(c.size);
            window.move(c.asked);
            if (shownFirst)
                window.show();
            platform::keepOnScreen(&window);
            window.show();
            const QRect frame = window.frameGeometry();
            const QPoint expected = c.kept == Kept::Where ? c.asked
                : c.kept == Kept::AtTopLeft
                ? area.topLeft()
                : area.bottomRight() + QPoint(1, 1) - QPoint(frame.width(), frame.height());
            EXPECT_EQ(frame.topLeft(), expected) << c.name << (shownFirst ? ", shown first" : "");
            // A window larger than the area cannot be contained, so only its top-left is checked.
            EXPECT_TRUE(c.kept == Kept::AtTopLeft || area.contains(frame)) << c.name;
            EXPECT_EQ(window.size(), c.size) << c.name;
        }
    }
}

TEST(KeepOnScreen, WindowMovedBeforeItIsShownStaysWhereItWasMoved)
{
    QWidget window;
    window.resize(300, 200);
    window.move(-50, -50);
    platform::keepOnScreen(&window);
    // As with centring, a move before showing overrides the pending adjustment.
    window.move(40, 30);
    window.show();
    EXPECT_EQ(window.pos(), QPoint(40, 30));
}

TEST(BusyCursor, ShowsTheBusyCursorAndRestoresItWhenAnExceptionPasses)
{
    // The test needs a clean start, since any leftover override cursor would make the checks
    // meaningless.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        platform::BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        // The throw shows the destructor restores the cursor during unwinding.
        throw std::runtime_error("read error");
    } catch (const std::runtime_error &) { }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BusyCursor, NestedCursorsRestoreInTurn)
{
    {
        platform::BusyCursor outer;
        {
            // The inner guard pops only its own cursor, so the outer one still shows busy.
            platform::BusyCursor inner;
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Texts, GameTextIsLatin1ByteForByte)
{
    std::string all;
    // Every byte value maps to the code point of the same number, so the round trip is lossless.
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(char(byte));
    const QString shown = platform::fromLatin1(all);
    ASSERT_EQ(shown.size(), 256);
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(shown.at(byte).unicode(), byte);
    EXPECT_EQ(platform::toLatin1(shown), all);

    EXPECT_EQ(platform::fromLatin1("Ca\xefn"), QString::fromUtf8("Caïn"));
    EXPECT_EQ(platform::toLatin1(QString::fromUtf8("Caïn")), "Ca\xefn");
    EXPECT_EQ(platform::fromLatin1(""), QString());
}

TEST(Texts, FileNamesRoundTrip)
{
    // The path's bytes decode as UTF-8, as the expected string shows, and toFileName gives back
    // the same bytes.
    const std::string path = "/games/Ever Quest/K\xc3\xa6lin_tarew.ini";
    const QString shown = platform::fromFileName(path);
    EXPECT_EQ(shown, QString::fromUtf8("/games/Ever Quest/Kælin_tarew.ini"));
    EXPECT_EQ(platform::toFileName(shown), path);
    EXPECT_EQ(platform::fromFileName(""), QString());
}

} // namespace
