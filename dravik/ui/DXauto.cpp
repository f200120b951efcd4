/*
 * Builds a fixed-size modal dialog that asks whether Dravik should switch on the game's automatic
 * logging: a drawn 32×32 picture, two plain-text labels, a "don't ask again" box and Yes/No
 * buttons. The two buttons end the modal loop with the result codes Yes and No. ask() centres the
 * dialog, runs it, and turns the result code and the check box into an AutoLogReply. Any other way
 * of closing gives Closed.
 */
#include "dravik/ui/DXauto.h"

#include "platform/ui/form_font.h"

#include "platform/ui/application.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace dravik {

namespace {

// A sheet of log lines with a pen writing on it: the game keeping its log by itself.
QPixmap logPicture()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 70, 40), 1));
    painter.setBrush(QColor(250, 240, 205));
    // Half-pixel offsets centre the 1-pixel outline on whole pixels, so the antialiased sheet edge
    // stays sharp instead of smearing over two pixel rows.
    painter.drawRect(QRectF(3.5, 2.5, 19, 26));
    painter.setPen(QPen(QColor(60, 60, 120), 1.5));
    for (int line = 0; line < 6; ++line)
        painter.drawLine(QPointF(7, 7.5 + line * 3.5), QPointF(line % 2 ? 15 : 19, 7.5 + line * 3.5));
    // A slanted five-point outline from the nib near (17,28) up to the cap at (29,9)–(31,11),
    // drawn last so it lies over the lines.
    QPainterPath pen;
    pen.moveTo(17, 28);
    pen.lineTo(19, 23);
    pen.lineTo(29, 9);
    pen.lineTo(31, 11);
    pen.lineTo(21, 25);
    pen.closeSubpath();
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(200, 40, 40));
    painter.drawPath(pen);
    return picture;
}

} // namespace

TfAuto::TfAuto(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fAuto"));
    setWindowTitle(QStringLiteral("Auto Log?"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(platform::formFont());
    setFixedSize(379, 160);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 12, 32, 32);
    Image1->setPixmap(logPicture());

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(56, 10, 300, 62);
    Label1->setText(
        QStringLiteral("In order for Dravik to provide current information, EQ must have logging enabled. To "
                       "do this, you can "
                       "use the /log command within each EQ session, or turn on EQ's Auto Logging."));

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Label2->setGeometry(56, 78, 313, 18);
    Label2->setText(QStringLiteral("Do you want Dravik to turn on EQ's Auto Logging?"));

    CheckBox1 = new QCheckBox(QStringLiteral("&Don't ask me this again"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(12, 126, 180, 22);

    Button1 = new QPushButton(QStringLiteral("&Yes"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(208, 124, 75, 25);

    Button2 = new QPushButton(QStringLiteral("&No"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(292, 124, 75, 25);

    // done() ends exec() with the given code, 6 for Yes and 7 for No, which ask() then maps.
    connect(Button1, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(No); });
}

AutoLogReply TfAuto::ask()
{
    platform::centreOnScreen(this);
    // exec() blocks until done() or a close. The close box and Escape return QDialog::Rejected,
    // which matches neither Yes nor No.
    const int result = exec();
    AutoLogReply reply;
    reply.answer = result == Yes ? AutoLogAnswer::Yes
        : result == No           ? AutoLogAnswer::No
                                 : AutoLogAnswer::Closed;
    // The check box is read however the dialog was closed, so it is reported even with Closed.
    reply.dontAskAgain = CheckBox1->isChecked();
    return reply;
}

} // namespace dravik
