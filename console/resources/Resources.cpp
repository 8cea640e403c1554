#include "console/resources/Resources.h"

#include <QFile>
#include <QString>
#include <QTextStream>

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

bool LoadToolbarResource(unsigned id, QImage& bitmap, std::vector<unsigned>& commands)
{
    commands.clear();
    bitmap = LoadResourceImage(EResourceKind::kBitmap, id);
    QFile file(QStringLiteral(":/art/tbr%1.txt").arg(id));
    if (bitmap.isNull() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream words(&file);
    while (!words.atEnd()) {
        QString word;
        words >> word;
        bool number = false;
        const unsigned command = word.toUInt(&number);
        if (number)
            commands.push_back(command);
    }
    return true;
}

}  // namespace ravelo
