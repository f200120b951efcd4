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

void WriteProgramIdentity(
    const std::string &programKey, const std::string &title, const std::string &version, const std::string &build)
{
    platform::Registry identity(platform::RootKey::LocalMachine);
    if (!identity.openKey(programKey, true))
        return;
    identity.writeString("", title);
    identity.writeString("Version", version);
    identity.writeString("Build", build);
    identity.closeKey();
}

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
