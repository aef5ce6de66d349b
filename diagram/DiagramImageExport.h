// Writing a diagram, or its selected objects, to an image file whose format
// the extension chooses: ".EMF" (our own metafile writer), ".BMP", ".JPG",
// ".GIF" (256 colours, no dithering) and ".PNG". Files are written whole or
// not at all: a failure raises and leaves any earlier file in place.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class TBRNDiagram;

// Width and Height below 1 mean the used area's own size; a different size
// resamples the picture and applies the format's settings. Raises
// EBRNException "Invalid file extension." for any other extension (nothing
// is written) and EFileError when the file cannot be written.
void ExportDiagramToImage(TBRNDiagram* diagram, const QString& fileName, int width, int height, bool shadows,
                          bool selectedOnly, bool whiteBackground, int zoom);

// A metafile file written as the image file named by Target (its
// extension): ".EMF" copies it unchanged; the raster formats take their
// settings (JPEG quality 90) and are resampled to Width x Height when that
// differs from the metafile's size. Raises as ExportDiagramToImage does,
// and EFileError for a metafile that cannot be read.
void ConvertMetafileToImageFile(const QString& metafileName, const QString& targetName, int width, int height);

// The metafile of the used area.
QByteArray PaintDiagramToMetafile(TBRNDiagram* diagram, bool shadows, int zoom, bool whiteBackground,
                                  bool selectedOnly);

// A picture as GIF data: reduced to a palette of at most 256 colours
// without dithering. Raises EFileError when the encoder fails.
QByteArray EncodeGif(const QImage& image);
// A GIF file's first picture; a null image when it cannot be read.
QImage DecodeGif(const QByteArray& data);
