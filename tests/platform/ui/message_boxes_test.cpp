/*
 * Checks the message box layer at three levels. makeMessageBox must build a QMessageBox for each
 * MessageKind with its icon, buttons, default and escape buttons and plain text.
 * WidgetMessageBoxes runs real modal boxes; zero-delay timers answer them, firing once the box's
 * own loop runs. messageBoxes() must return an installed FakeMessageBoxes until it is destroyed
 * and then the real boxes again.
 */
#include "test_application.h"

#include "fake_message_boxes.h"
#include "platform/ui/message_box_factory.h"
#include "platform/ui/message_boxes.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::MessageKind;

struct BoxCase
{
    // Becomes the suffix of each instantiated test's name.
    const char *name;
    MessageKind kind;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
};

class MessageBoxKindTest : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(MessageBoxKindTest, BuildsTheBoxOfItsKind)
{
    const BoxCase &c = GetParam();
    auto box = platform::makeMessageBox(c.kind, nullptr, "Skorn", "Delete Kaelin_tarew.ini?");

    EXPECT_EQ(box->windowTitle(), "Skorn");
    EXPECT_EQ(box->text(), "Delete Kaelin_tarew.ini?");
    EXPECT_EQ(box->icon(), c.icon);
    EXPECT_EQ(box->standardButtons(), c.buttons);
    // button() yields null for a button the box lacks, so without this check two nulls would
    // compare equal and pass.
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton));
    ASSERT_NE(box->escapeButton(), nullptr);
    EXPECT_EQ(box->escapeButton(), box->button(c.escapeButton));
    // Plain text keeps markup in a message, such as a file name, from being rendered.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessageBoxKindTest,
    ::testing::Values(BoxCase { "Confirmation", MessageKind::Confirmation, QMessageBox::Question,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No },
        BoxCase { "WarningQuestion", MessageKind::WarningQuestion, QMessageBox::Warning,
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No },
        BoxCase { "Warning", MessageKind::Warning, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok,
            QMessageBox::Ok },
        BoxCase { "Error", MessageKind::Error, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok,
            QMessageBox::Ok },
        BoxCase { "Information", MessageKind::Information, QMessageBox::Information, QMessageBox::Ok,
            QMessageBox::Ok, QMessageBox::Ok }),
    [](const ::testing::TestParamInfo<BoxCase> &param) { return std::string(param.param.name); });

TEST(MessageBoxText, MarkupIsShownLiterally)
{
    for (MessageKind kind :
        { MessageKind::Confirmation, MessageKind::WarningQuestion, MessageKind::Warning, MessageKind::Error,
            MessageKind::Information }) {
        auto box = platform::makeMessageBox(kind, nullptr, "Dravik", "<b>x</b>");
        // The box is shown, and its label is found by the object name Qt gives it, so the test
        // checks the label actually displayed.
        box->show();
        const auto *label = box->findChild<QLabel *>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), "<b>x</b>");
        box->hide();
    }
}

// Sends a key press and release to the widget that has the focus in the box, as a user's key would.
void pressKey(QMessageBox *box, Qt::Key key)
{
    // Falls back to the box itself when no child has the focus yet.
    QWidget *target = box->focusWidget() ? box->focusWidget() : box;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Asks the real boxes a question and answers it with one key once the box is up.
bool answerWithKey(Qt::Key key, QString *seenTitle = nullptr, QString *seenText = nullptr)
{
    bool boxSeen = false;
    // This timer is queued before confirm opens the box and fires inside the box's modal loop,
    // when activeModalWidget is the box. If no box is up, boxSeen stays false and the check below
    // fails.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxSeen = true;
        if (seenTitle)
            *seenTitle = box->windowTitle();
        if (seenText)
            *seenText = box->text();
        pressKey(box, key);
    });
    // Keeps a broken key handling from blocking the test run: the box is closed as the close
    // button would, which must also answer No.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    // After 10 seconds any modal box still up is closed, which answers No. A Return test then
    // fails instead of hanging the run.
    watchdog.start(10000);

    platform::WidgetMessageBoxes boxes;
    // Blocks in the box's modal loop until the queued key or the watchdog ends it.
    const bool answer = boxes.confirm(nullptr, "Vantor", "Save changes?");
    EXPECT_TRUE(boxSeen);
    return answer;
}

TEST(WidgetMessageBoxes, EnterOnTheFreshConfirmationAnswersYes)
{
    QString title;
    QString text;
    // On a fresh box Return triggers the default button, Yes for a confirmation.
    EXPECT_TRUE(answerWithKey(Qt::Key_Return, &title, &text));
    EXPECT_EQ(title, "Vantor");
    EXPECT_EQ(text, "Save changes?");
}

TEST(WidgetMessageBoxes, EscapeAnswersNo)
{
    EXPECT_FALSE(answerWithKey(Qt::Key_Escape));
}

TEST(WidgetMessageBoxes, ClosingTheConfirmationAnswersNo)
{
    // close() has the same effect as the window's close button, which must count as No.
    QTimer::singleShot(0, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    platform::WidgetMessageBoxes boxes;
    EXPECT_FALSE(boxes.confirm(nullptr, "Vantor", "Save changes?"));
}

TEST(WidgetMessageBoxes, ErrorBoxClosesWithEnter)
{
    bool boxSeen = false;
    QTimer::singleShot(0, [&boxSeen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // boxSeen is true only when both the Critical icon and the title match.
        boxSeen = box->icon() == QMessageBox::Critical && box->windowTitle() == "Skorn";
        pressKey(box, Qt::Key_Return);
    });
    platform::WidgetMessageBoxes boxes;
    boxes.error(nullptr, "Skorn", "Unable to access eqclient.ini!");
    EXPECT_TRUE(boxSeen);
}

TEST(WidgetMessageBoxes, BoxWhoseParentGoesWhileItIsUpIsNotDeletedTwice)
{
    auto *parent = new QWidget;
    parent->show();
    // Deleting the parent also deletes its child widgets, the open box included. confirm must then
    // return No without deleting the box a second time.
    QTimer::singleShot(0, [parent] { delete parent; });
    platform::WidgetMessageBoxes boxes;
    EXPECT_FALSE(boxes.confirm(parent, "Dravik", "Process the log?"));
}

TEST(MessageBoxesIndirection, InstalledBoxesAnswerUntilRemoved)
{
    auto *real = &platform::messageBoxes();
    // With no fake installed, the indirection yields the real widget-based boxes.
    EXPECT_NE(dynamic_cast<platform::WidgetMessageBoxes *>(real), nullptr);
    {
        testing_support::FakeMessageBoxes fake;
        // Queued answers are used in order; after them the default answer applies, No until
        // setDefaultAnswer changes it. Every call is recorded, warnings included, giving five.
        fake.queueAnswers({ true, false });
        EXPECT_EQ(&platform::messageBoxes(), &fake);
        EXPECT_TRUE(platform::messageBoxes().confirm(nullptr, "Dravik", "one"));
        EXPECT_FALSE(platform::messageBoxes().confirm(nullptr, "Dravik", "two"));
        EXPECT_FALSE(platform::messageBoxes().confirm(nullptr, "Dravik", "three"));
        fake.setDefaultAnswer(true);
        EXPECT_TRUE(platform::messageBoxes().confirm(nullptr, "Dravik", "four"));
        platform::messageBoxes().warning(nullptr, "Dravik", "five");
        ASSERT_EQ(fake.calls().size(), 5u);
        EXPECT_EQ(fake.calls()[1].text, "two");
        EXPECT_EQ(fake.calls()[4].kind, testing_support::FakeMessageBoxes::Kind::Warning);
    }
    // Destroying the fake restores the real boxes.
    EXPECT_EQ(&platform::messageBoxes(), real);
}

} // namespace
