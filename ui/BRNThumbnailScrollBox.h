// The start page's project tiles: a picture of the project's main diagram,
// the file name in bold and its folder in grey; a click opens the file.
#pragma once

#include "ui/BRNHotSpotPanel.h"

#include <QImage>
#include <QList>
#include <QScrollArea>

#include <functional>

class TBRNThumbnailPanel : public TBRNHotSpotPanel {
public:
    explicit TBRNThumbnailPanel(QWidget* parent = nullptr);
    // The picture: "<file>.bmp" beside the project, else the program folder's
    // "thumbnail.bmp", else none; the caption is the file name without folder.
    void SetFile(const QString& fileName);
    QString FileName() const { return m_fileName; }
    // The picture with its transparent colour (the pixel at (1, 1)) masked out.
    QImage Bitmap;
    // Where the parts were drawn at the last paint (tests).
    QRect PictureRect;
    int FolderTop = 0;
protected:
    void PaintPanel(TCanvas& canvas) override;
private:
    QString m_fileName;
};

class TBRNThumbnailScrollBox : public QScrollArea {
public:
    explicit TBRNThumbnailScrollBox(QWidget* parent = nullptr);
    static constexpr int kTileWidth = 240;
    static constexpr int kTileHeight = 200;
    static constexpr int kGap = 20;

    // One tile per listed file that exists, in list order.
    void SetFiles(const QStringList& files);
    void LayoutTiles();
    const QList<TBRNThumbnailPanel*>& Tiles() const { return m_tiles; }
    std::function<void(TBRNThumbnailScrollBox* sender, const QString& fileName)> OnFileClick;
protected:
    void resizeEvent(QResizeEvent* event) override;
private:
    QWidget* m_content = nullptr;
    QList<TBRNThumbnailPanel*> m_tiles;
};
