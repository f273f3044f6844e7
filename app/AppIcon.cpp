#include "app/AppIcon.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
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
    // Read as the PNG it is: a reader left to guess the format asks every image plug-in first,
    // and loads them all.
    QImageReader reader(QStringLiteral(":/resources/programicon.png"), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
