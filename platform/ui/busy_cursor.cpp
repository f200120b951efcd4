#include "platform/ui/application.h"

namespace platform {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::BusyCursor); // the arrow with a small hourglass
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace platform
