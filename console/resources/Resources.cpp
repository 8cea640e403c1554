#include "console/resources/Resources.h"

#include <QFile>
#include <QString>

// Qt's resource registration of a static library runs only when something names it.
static void InitConsoleArt() { Q_INIT_RESOURCE(console_art); }

namespace ravelo {

namespace {

QString PathOf(EResourceKind kind, unsigned id)
{
    static const bool registered = (InitConsoleArt(), true);
    (void)registered;
    const char* prefix = kind == EResourceKind::kPng ? "png" : kind == EResourceKind::kBitmap ? "bmp" : "ico";
    return QStringLiteral(":/art/%1%2.png").arg(QLatin1String(prefix)).arg(id);
}

}  // namespace

QByteArray LoadResourceBytes(EResourceKind kind, unsigned id)
{
    QFile file(PathOf(kind, id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage LoadResourceImage(EResourceKind kind, unsigned id)
{
    const QByteArray bytes = LoadResourceBytes(kind, id);
    QImage image;
    if (!bytes.isEmpty())
        image.loadFromData(bytes, "PNG");
    return image;
}

}  // namespace ravelo
