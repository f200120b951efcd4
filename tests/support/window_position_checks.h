#pragma once

// What the start-up tests of the three windows share about a stored window position.

#include <QRect>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testing_support {

// Stored positions ("left", "top") that leave the window partly or wholly off the test screen.
inline void addOffScreenPositionRows()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::newRow("partly off the screen") << "500"
                                           << "600";
    QTest::newRow("beyond the screen") << "5000"
                                       << "4000";
}

// The whole window, frame included, is on the screen, moved there as little as needed: against
// the lower right corner for the rows above.
inline void verifyKeptOnScreen(const QWidget &window)
{
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    QVERIFY(area.contains(frame));
    QCOMPARE(frame.bottomRight(), area.bottomRight());
}

} // namespace testing_support
