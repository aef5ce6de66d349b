// Pictures of widgets for a person to look at: saved as PNG into the folder
// named by TARVIK_UI_SHOTS when it is set.
#pragma once

#include <QDir>
#include <QImage>
#include <QWidget>

namespace uishots {

inline QImage Grab(QWidget* w)
{
    return w->grab().toImage();
}

inline QImage Save(QWidget* w, const QString& name)
{
    const QImage img = Grab(w);
    const QString dir = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        img.save(dir + u'/' + name + QStringLiteral(".png"));
    }
    return img;
}

// Number of pixels in Rect whose colour differs clearly from Background.
inline int InkPixels(const QImage& img, const QRect& rect, QColor background)
{
    int n = 0;
    const QRect r = rect.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue()) > 90)
                ++n;
        }
    return n;
}

} // namespace uishots
