/*
 * Writes a diagram, or an existing metafile, to a picture file whose format follows from the file
 * name's extension. Both export functions check the extension first, then take one of two paths:
 * EMF bytes are saved as they are, while the other formats are painted to an image, optionally
 * resampled, and encoded. Encoding goes to a byte array in memory, GIF through giflib and the rest
 * through Qt's image writer, and the finished bytes are saved in one step at the end. Failures to
 * read, encode or save are raised as exceptions, but the GIF decoder answers unreadable data with
 * a null image.
 */
#include "diagram/DiagramImageExport.h"

#include "diagram/EmfCanvas.h"
#include "diagram/core/DGMath.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/gfx/QtCanvas.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <gif_lib.h>

#include <QHash>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

void export_save(const QString& fileName, const QByteArray& data)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // open or a short write throws with an existing target file left as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFileError(QStringLiteral("Cannot write the file %1: %2").arg(fileName, file.errorString()));
}

int gif_write(GifFileType* gif, const GifByteType* bytes, int length)
{
    // UserData is the byte array that EncodeGif gave to EGifOpen. Returning the full length tells
    // giflib that all bytes were taken.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

struct TGifRead {
    const QByteArray* data;
    int at;
};

int gif_read(GifFileType* gif, GifByteType* bytes, int length)
{
    auto* r = static_cast<TGifRead*>(gif->UserData);
    // Clamps the request to what is left: with 10 bytes of data and at = 8, a request for 5 copies
    // 2. At the end it returns 0, which giflib sees as a failed read.
    const int n = std::max(0, std::min(length, int(r->data->size()) - r->at));
    std::memcpy(bytes, r->data->constData() + r->at, size_t(n));
    r->at += n;
    return n;
}

// The picture with a palette of its 256 most frequent colours, every pixel
// taking the nearest of them (no dithering): the few fills and line colours
// of a diagram stay exact.
QImage gif_reduce(const QImage& source)
{
    // RGB32 gives one QRgb per pixel for the scans below. The top byte is forced to 0xFF on
    // counting and on lookup, so equal colours share one key.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    std::vector<std::pair<qint64, QRgb>> byCount;
    byCount.reserve(size_t(counts.size()));
    // Negated counts make the ascending sort put the most frequent colour first: 900 and 5 pixels
    // become -900 and -5. Equal counts are ordered by colour value, so the palette doesn't depend
    // on the hash's iteration order.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byCount.emplace_back(-it.value(), it.key());
    std::sort(byCount.begin(), byCount.end());
    QList<QRgb> palette;
    for (size_t i = 0; i < byCount.size() && i < 256; ++i)
        palette << byCount[i].second;
    // An image without pixels has no counts; one white entry keeps the colour table from being
    // empty.
    if (palette.isEmpty())
        palette << qRgb(255, 255, 255);
    // The search runs once per distinct colour, not per pixel. A colour that is in the palette
    // finds itself at distance 0, which ends its loop. The largest distance, 3 * 255 * 255 =
    // 195075, fits an int, and best stays below 256, so it fits a uchar.
    QHash<QRgb, uchar> nearest;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QRgb c = it.key();
        int best = 0;
        int bestDistance = INT_MAX;
        for (int i = 0; i < palette.size() && bestDistance > 0; ++i) {
            const int dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                      db = qBlue(c) - qBlue(palette[i]);
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        nearest.insert(c, uchar(best));
    }
    QImage indexed(image.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        QRgb last = 0;
        uchar lastIndex = nearest.value(0xFF000000u);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x] | 0xFF000000u;
            // Runs of one colour reuse the last index without a hash lookup. The x == 0 test is
            // needed because last starts as 0, which would count as a match for a line beginning
            // with black.
            if (c != (last | 0xFF000000u) || x == 0) {
                last = c;
                lastIndex = nearest.value(c);
            }
            out[x] = lastIndex;
        }
    }
    return indexed;
}

}   // namespace

QByteArray PaintDiagramToMetafile(TBRNDiagram* diagram, bool shadows, int zoom, bool whiteBackground,
                                  bool selectedOnly)
{
    const int left = diagram->GetObjectsLeft(selectedOnly);
    const int top = diagram->GetObjectsTop(selectedOnly);
    // The extent is taken in unscaled units and then zoomed. Only the right and bottom edges take
    // the shadows flag, so shadows can enlarge the picture but don't move its origin.
    const int w = DGScale(diagram->GetObjectsRight(selectedOnly, shadows) - left, zoom);
    const int h = DGScale(diagram->GetObjectsBottom(selectedOnly, shadows) - top, zoom);
    TEmfCanvas canvas(w, h);
    PaintDiagramToCanvas(diagram, canvas, shadows, zoom, false, whiteBackground, selectedOnly);
    return canvas.Finish();
}

QByteArray EncodeGif(const QImage& image)
{
    const QImage indexed = gif_reduce(image);
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gif_write, &error);
    if (!gif)
        throw EFileError(QStringLiteral("GIF encoder: %1").arg(QString::fromLatin1(GifErrorString(error))));
    const QList<QRgb> table = indexed.colorTable();
    // giflib accepts only colour maps whose size is a power of two, so the table is rounded up: 5
    // colours need 3 bits and 8 entries, the last 3 filled with black.
    int bits = 1;
    while ((1 << bits) < table.size())
        ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    // giflib needs the screen descriptor, then the image descriptor, then the lines from top to
    // bottom. The first failure clears ok and skips the rest.
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifByteType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    // Closing frees gif, so its error code is saved first. The close comes first in the condition
    // below, so it also runs after a failed write, and the saved code is then the one reported.
    const int lastError = gif->Error;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok)
        throw EFileError(QStringLiteral("GIF encoder: %1").arg(QString::fromLatin1(GifErrorString(ok ? error : lastError))));
    return out;
}

// Decodes the first frame only, at the frame's own size. The result is a null image when the data
// can't be read or the frame has no colour map or no area.
QImage DecodeGif(const QByteArray& data)
{
    TGifRead input{&data, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, gif_read, &error);
    if (!gif)
        return QImage();
    QImage image;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& frame = gif->SavedImages[0];
        // A frame's own colour map takes precedence over the file's global one.
        const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        const int w = frame.ImageDesc.Width, h = frame.ImageDesc.Height;
        if (map && w > 0 && h > 0) {
            image = QImage(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    const int index = frame.RasterBits[y * w + x];
                    // An index beyond the colour map becomes black instead of reading past its
                    // end.
                    const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
                    line[x] = qRgb(c.Red, c.Green, c.Blue);
                }
            }
        }
    }
    // This frees the frame and the colour maps, so it has to come after the pixels are copied.
    DGifCloseFile(gif, &error);
    return image;
}

namespace {

// Raises "Invalid file extension." unless the name ends in one of the five
// extensions; returns it upper-cased without its dot.
QString export_format(const QString& fileName)
{
    // Only the part after the last dot counts, in any case: "a.b.png" gives PNG, while "a.jpeg" is
    // refused.
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    static const QStringList known{QStringLiteral("EMF"), QStringLiteral("BMP"), QStringLiteral("JPG"),
                                   QStringLiteral("GIF"), QStringLiteral("PNG")};
    if (!known.contains(suffix))
        throw EBRNException(QStringLiteral("Invalid file extension."));
    return suffix;
}

// Resamples to Width x Height when both are above 0 and differ, then writes
// the format with its settings (when Settings) or the writer's defaults.
void export_raster(QImage image, const QString& fileName, const QString& format, int width, int height,
                   bool settings, int jpegQuality)
{
    if (width > 0 && height > 0 && (width != image.width() || height != image.height()))
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray data;
    if (format == QLatin1String("GIF")) {
        data = EncodeGif(image);
    } else {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format.toLower().toLatin1());
        // GIF has no settings here. For PNG, quality only sets the compression effort: Qt computes
        // (100 - 89) * 9 / 91 = 1 in integers. The last branch is BMP, as callers handle EMF
        // before this.
        if (settings) {
            if (format == QLatin1String("JPG"))
                writer.setQuality(jpegQuality);
            else if (format == QLatin1String("PNG"))
                writer.setQuality(89);   // compression level 1
            else
                image = image.convertToFormat(QImage::Format_ARGB32);   // 8 bits, 4 samples per pixel
        }
        if (!writer.write(image))
            throw EFileError(QStringLiteral("Cannot write the file %1: %2").arg(fileName, writer.errorString()));
    }
    export_save(fileName, data);
}

}   // namespace

void ExportDiagramToImage(TBRNDiagram* diagram, const QString& fileName, int width, int height, bool shadows,
                          bool selectedOnly, bool whiteBackground, int zoom)
{
    const QString format = export_format(fileName);
    if (format == QLatin1String("EMF")) {
        // A metafile is written at its zoomed size; width and height are not used.
        export_save(fileName, PaintDiagramToMetafile(diagram, shadows, zoom, whiteBackground, selectedOnly));
        return;
    }
    const QImage image = PaintDiagramToImage(diagram, shadows, zoom, whiteBackground, selectedOnly);
    // A requested size other than the used area's resamples the picture and
    // applies the format's settings; otherwise the writer's defaults hold.
    const bool resized = width > 0 && height > 0 && (width != image.width() || height != image.height());
    // For an 800 x 600 picture, a request of 400 x 300 resamples and uses JPEG quality 100. A
    // request of 800 x 600, or one with either side 0, passes false, and the 100 is ignored.
    export_raster(image, fileName, format, width, height, resized, 100);
}

void ConvertMetafileToImageFile(const QString& metafileName, const QString& targetName, int width, int height)
{
    const QString format = export_format(targetName);
    QFile file(metafileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot read the file %1: %2").arg(metafileName, file.errorString()));
    const QByteArray data = file.readAll();
    // The bytes are copied without being parsed, so a source that is not a metafile raises no
    // error on this path.
    if (format == QLatin1String("EMF")) {
        export_save(targetName, data);   // unchanged
        return;
    }
    TEmfPicture picture;
    try {
        picture = ReadEmf(data);
    } catch (const EEmfError& e) {
        throw EFileError(QStringLiteral("The file %1 is not a metafile this program can read (%2).")
                             .arg(metafileName, QString::fromLatin1(e.what())));
    }
    // A side of 0 would make a null image that can't be painted on, hence at least 1 pixel. New
    // image memory is uninitialised, so the white fill supplies the background.
    QImage image(std::max(1, picture.Width), std::max(1, picture.Height), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The canvas lives only in this block, so it is gone before the image is handed on.
        TQtCanvas canvas(&image);
        PlayEmf(picture, canvas);
    }
    // Unlike a diagram export, the format's settings apply here even without resampling, with JPEG
    // quality 90.
    export_raster(image, targetName, format, width, height, true, 90);
}
