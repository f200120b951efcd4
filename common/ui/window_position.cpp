#include "common/ui/window_position.h"

#include "common/kstlib.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui/application.h"

#include <QWidget>

namespace kst {

namespace {

// Missing or not a number counts as 0.
int storedPosition(const platform::Registry &key, const char *name)
{
    return platform::strToIntDef(key.readString(name), 0);
}

} // namespace

bool RestoreWindowPosition(QWidget *window, const std::string &programKey)
{
    platform::Registry position(platform::RootKey::CurrentUser);
    if (!position.openKey(programKey, true))
        return false;
    const int left = storedPosition(position, "Left");
    if (left <= 0) {
        platform::centreOnScreen(window);
    } else {
        window->move(AtLeastOne(left), window->y());
        const int top = storedPosition(position, "Top");
        if (top <= 0)
            platform::centreOnScreen(window);
        else
            window->move(AtLeastOne(left), AtLeastOne(top));
        // A position stored on a larger screen, or at a smaller scale, would leave the window's
        // buttons out of reach.
        platform::keepOnScreen(window);
    }
    position.closeKey();
    return true;
}

void StoreWindowPosition(const QWidget *window, const std::string &programKey)
{
    platform::Registry position(platform::RootKey::CurrentUser);
    if (!position.openKey(programKey, true))
        return;
    position.writeString("Left", platform::intToStr(AtLeastOne(window->x())));
    position.writeString("Top", platform::intToStr(AtLeastOne(window->y())));
    position.closeKey();
}

} // namespace kst
