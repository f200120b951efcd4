/*
 * Checks that platform::Application catches exceptions escaping user events, button clicks and
 * queued calls. Each one is reported as an error box titled with the current application title,
 * and later events still run. The fixture's FakeMessageBoxes records the reports. Each test posts
 * work, drains the queue with runEventLoop, then inspects the recorded calls. A second group
 * checks that tool tips looking like HTML are shown as written.
 */
#include "test_application.h"

#include "fake_message_boxes.h"

#include <QEventLoop>
#include <QHelpEvent>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using testing_support::FakeMessageBoxes;

// Runs a handler for each user event it receives.
class EventTarget : public QObject
{
public:
    // The handler gets the running count, so a test can throw on the first event only and still
    // see later ones arrive.
    std::function<void(int)> handler;
    int received = 0;

    bool event(QEvent *event) override
    {
        // Other event types go to the base class so QObject's own handling keeps working.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++received;
        if (handler)
            handler(received);
        return true;
    }
};

// Runs the event loop until everything posted before has been handled.
void runEventLoop()
{
    QEventLoop loop;
    // The zero-delay timer is queued behind events already posted, so quit runs only after they
    // are dispatched. The local loop makes this work without the application's main loop running.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

class ApplicationTest : public ::testing::Test
{
protected:
    // The application object is shared by the whole run and some tests change its title, so each
    // test starts from a known one.
    void SetUp() override { testApplication().setTitle("Dravik"); }

    // While this member lives, messageBoxes() returns it, so no real modal box blocks the test.
    FakeMessageBoxes m_boxes;
};

TEST_F(ApplicationTest, ExceptionFromAnEventHandlerIsShownAndTheLoopGoesOn)
{
    EventTarget target;
    target.handler = [](int count) {
        if (count == 1)
            throw std::runtime_error("Unable to write to /games/eq/eqclient.ini");
    };
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // The second event shows that the exception from the first did not stop dispatching, hence
    // received must reach 2.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));

    runEventLoop();

    EXPECT_EQ(target.received, 2);
    ASSERT_EQ(m_boxes.calls().size(), 1u);
    const FakeMessageBoxes::Call &call = m_boxes.calls().front();
    EXPECT_EQ(call.kind, FakeMessageBoxes::Kind::Error);
    EXPECT_EQ(call.title, "Dravik");
    EXPECT_EQ(call.text, "Unable to write to /games/eq/eqclient.ini");
}

TEST_F(ApplicationTest, NameInAnEscapedMessageShowsBytesThatAreNotUtf8AsEscapes)
{
    EventTarget target;
    target.handler
        = [](int) { throw std::runtime_error("Unable to write to /games/\xE9q\n\xE2\x80\xAE/eqclient.ini"); };
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));

    runEventLoop();

    ASSERT_EQ(m_boxes.calls().size(), 1u);
    // The newline passes through unchanged, while the listed bytes appear as backslash-x escapes
    // with upper-case hex digits.
    EXPECT_EQ(m_boxes.calls().front().text, "Unable to write to /games/\\xE9q\n\\xE2\\x80\\xAE/eqclient.ini");
}

TEST_F(ApplicationTest, ExceptionOfAnUnknownKindIsShownAsUnknownError)
{
    EventTarget target;
    // A thrown int is no std::exception, so only the generic text can be shown.
    target.handler = [](int) { throw 42; };
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));

    runEventLoop();

    ASSERT_EQ(m_boxes.calls().size(), 1u);
    EXPECT_EQ(m_boxes.calls().front().kind, FakeMessageBoxes::Kind::Error);
    EXPECT_EQ(m_boxes.calls().front().title, "Dravik");
    EXPECT_EQ(m_boxes.calls().front().text, "Unknown error");
}

TEST_F(ApplicationTest, ExceptionFromAClickHandlerLeavesTheButtonWorking)
{
    // The title is changed after SetUp to show the box takes the title at the time of the throw.
    testApplication().setTitle("Skorn");
    QPushButton button("&Delete");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] {
        if (++clicks == 1)
            throw std::runtime_error("Cannot delete file");
    });
    button.show();

    // The click is queued so the slot throws inside the event loop, where the application catches
    // it, rather than in the test body.
    QTimer::singleShot(0, &button, &QPushButton::click);
    runEventLoop();
    QTimer::singleShot(0, &button, &QPushButton::click);
    runEventLoop();

    EXPECT_EQ(clicks, 2);
    // Only Error calls are counted, so any other kind of call does not affect the count.
    ASSERT_EQ(m_boxes.callsOf(FakeMessageBoxes::Kind::Error).size(), 1u);
    EXPECT_EQ(m_boxes.calls().front().title, "Skorn");
    EXPECT_EQ(m_boxes.calls().front().text, "Cannot delete file");
}

TEST_F(ApplicationTest, ExceptionFromAQueuedSlotIsShown)
{
    QObject context;
    bool laterRan = false;
    QMetaObject::invokeMethod(
        &context, [] { throw std::invalid_argument("Invalid data type for 'Left'"); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &context, [&laterRan] { laterRan = true; }, Qt::QueuedConnection);

    runEventLoop();

    EXPECT_TRUE(laterRan);
    ASSERT_EQ(m_boxes.calls().size(), 1u);
    EXPECT_EQ(m_boxes.calls().front().text, "Invalid data type for 'Left'");
}

TEST_F(ApplicationTest, ShowExceptionUsesTheCurrentTitle)
{
    testApplication().setTitle("Vantor");
    // showException is called directly here, with no event loop involved.
    testApplication().showException(std::runtime_error("Unable to access eqclient.ini!"));

    ASSERT_EQ(m_boxes.calls().size(), 1u);
    EXPECT_EQ(m_boxes.calls().front().kind, FakeMessageBoxes::Kind::Error);
    EXPECT_EQ(m_boxes.calls().front().title, "Vantor");
    EXPECT_EQ(m_boxes.calls().front().text, "Unable to access eqclient.ini!");
}

TEST_F(ApplicationTest, MessagesAreDecodedAsFileNames)
{
    testApplication().showException(std::runtime_error("Unable to write to /home/k\xc3\xa6lin/eqclient.ini"));

    ASSERT_EQ(m_boxes.calls().size(), 1u);
    // The message bytes are decoded as a file name, so UTF-8 sequences become their characters,
    // matching fromFileName.
    EXPECT_EQ(m_boxes.calls().front().text, QString::fromUtf8("Unable to write to /home/kælin/eqclient.ini"));
}

} // namespace

namespace {

// The text a hint request shows, as the reader sees it.
QString shownHint(QWidget *widget)
{
    // Hiding first makes isVisible reflect this request rather than a tip left by an earlier call.
    QToolTip::hideText();
    QHelpEvent request(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(widget, &request);
    // Rendering the tip's HTML back to plain text shows what the reader sees. Had a hint been
    // taken as rich text, its tags, the &amp; entity and the double blank would not survive, and
    // the comparison would fail.
    return QToolTip::isVisible() ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText() : QString();
}

TEST(PlainHints, HintThatLooksLikeMarkupShowsAsItIs)
{
    testApplication();
    QWidget window;
    window.resize(200, 100);
    auto *button = new QPushButton(QStringLiteral("Process"), &window);
    auto *inner = new QWidget(button);
    // The window is shown so the help event reaches visible widgets.
    window.show();

    for (const QString &hint : { QStringLiteral("Process Log File for <b>Bob</b> on Server tunare"),
             QStringLiteral("a &amp; b  <i>two blanks</i>"), QStringLiteral("plain") }) {
        button->setToolTip(hint);
        EXPECT_EQ(shownHint(button).toStdString(), hint.toStdString());
        // A widget without a hint of its own shows its parent's.
        EXPECT_EQ(shownHint(inner).toStdString(), hint.toStdString());
    }
    // Hides the last tip so no later test starts with a visible tool tip.
    QToolTip::hideText();
}

} // namespace
