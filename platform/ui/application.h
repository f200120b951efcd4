#pragma once

#include <QApplication>

namespace platform {

// The application object of each program. An exception that escapes an event handler is caught
// here, its message shown in an error box titled with the application title, and the program
// goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    // The application title (the Delphi Application.Title); also the error boxes' title.
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the message of an escaped exception the way notify does.
    void showException(const std::exception &error);

private:
    QString m_title;
};

// A hint's text as the tool tip shows it: plain text, every character as it is, blanks kept. (Qt
// would take a hint that looks like markup, such as a file name holding "<b>", for rich text.)
QString plainHintMarkup(const QString &hint);

// Game text and file names as shown on screen.
QString fromLatin1(const std::string &text);
QString fromFileName(const std::string &path);
// A message (a box's text, a status line that is not game text) as shown: displayMessage's form,
// so a name in it that is not UTF-8 shows its bytes as "\xHH" escapes, never as U+FFFD.
QString fromMessage(const std::string &message);
std::string toLatin1(const QString &text);
std::string toFileName(const QString &path);

// Centres a top-level window on the screen it is on.
void centreOnScreen(QWidget *window);

// Moves a top-level window as little as needed for its whole frame to lie on the available area of
// the screen that shows most of it (a window stored for a larger screen, or a larger scale); a frame
// larger than that area keeps its top-left corner on it. Before the window is first shown its frame
// is not known yet: it is kept on the screen again as it is shown, unless moved elsewhere meanwhile.
void keepOnScreen(QWidget *window);

// The busy cursor (the arrow with a small hourglass) for the lifetime of the object; restored also
// when an exception passes.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace platform
