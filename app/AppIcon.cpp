#include "app/AppIcon.h"

#include <QtGlobal>

// Registers the resources of the app library, which a static library does not do by itself.
static void registerResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered);
}

QIcon programIcon() {
    registerResources();
    return QIcon(QStringLiteral(":/resources/programicon.png"));
}
