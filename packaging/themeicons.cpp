// Writes the application icon in the hicolor theme sizes for the desktop
// entries, from the window icon file:
//   zorvek88_theme_icons ICON.ico OUTDIR SIZE...  ->  OUTDIR/<SIZE>x<SIZE>/apps/zorvek88.png
// A size the icon file carries is copied as drawn (its small entries are
// drawn for their size, not scaled); any other size is scaled down from the
// smallest larger entry, so that no size is ever blown up.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMap>

#include <cstdio>

namespace {

QMap<int, QImage> ReadEntries(const QString& path)
{
    QMap<int, QImage> entries;
    QImageReader reader(path, "ico");
    do {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        if (image.width() == image.height())
            entries.insert(image.width(), image.convertToFormat(QImage::Format_ARGB32));
    } while (reader.jumpToNextImage());
    if (entries.isEmpty())
        std::fprintf(stderr, "%s: no square image read (%s)\n", qPrintable(path),
                     qPrintable(reader.errorString()));
    return entries;
}

QImage IconOfSize(const QMap<int, QImage>& entries, int size)
{
    const auto larger = entries.lowerBound(size);
    if (larger == entries.end())
        return QImage();
    if (larger.key() == size)
        return larger.value();
    return larger.value().scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ICON.ico OUTDIR SIZE...\n", argv[0]);
        return 1;
    }
    const QMap<int, QImage> entries = ReadEntries(QString::fromLocal8Bit(argv[1]));
    if (entries.isEmpty())
        return 1;
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool isNumber = false;
        const int size = QByteArray(argv[i]).toInt(&isNumber);
        if (!isNumber || size <= 0) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
            return 1;
        }
        const QImage icon = IconOfSize(entries, size);
        if (icon.isNull()) {
            std::fprintf(stderr, "%s: no entry of %d px or larger to make the %d px icon from\n",
                         argv[1], size, size);
            return 1;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(folder + QStringLiteral("/zorvek88.png"));
        if (!out.mkpath(folder) || !icon.save(file, "png")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
