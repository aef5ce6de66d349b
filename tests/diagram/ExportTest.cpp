// Image export: every format written and read back, the extension rules,
// sizes, the metafile's records and failures that leave nothing behind.
#include "diagram/DiagramImageExport.h"
#include "diagram/EmfCanvas.h"
#include "diagram/core/DiagramFixture.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/gfx/Colors.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <set>

namespace {

// A control that uses every drawing call the metafile carries.
class TShapesBox : public TDGControl {
public:
    explicit TShapesBox(TDGPanel* diagram) : TDGControl(diagram) { TypeTag = QStringLiteral("SHAPEC"); }
    // Each call sets the pen, brush or font it depends on first, since the canvas keeps them from
    // one call to the next. A drawing call added to the canvas belongs here too, or the metafile
    // test no longer covers all kinds.
    void PaintContent(TCanvas& canvas, const TRect& r, int zoom) override
    {
        PaintBackground(canvas, r, zoom);
        // A clear brush leaves the background painted above visible inside the dashed frame.
        canvas.Brush = TBrush{bsClear, 0};
        canvas.Pen = TPen{psDash, 2, pmCopy, TColor(0x2040C0)};
        canvas.Rectangle(r);
        canvas.Brush = TBrush{bsSolid, TColor(0x30A030)};
        // Back to the default pen, or the dashes would carry over to the shapes below.
        canvas.Pen = TPen{};
        canvas.Ellipse(TRect{r.Left + 4, r.Top + 4, r.Left + 20, r.Top + 20});
        canvas.RoundRect(TRect{r.Left + 24, r.Top + 4, r.Left + 60, r.Top + 20}, 6, 6);
        canvas.Polygon({{r.Left + 4, r.Bottom - 4}, {r.Left + 14, r.Bottom - 14}, {r.Left + 24, r.Bottom - 4}});
        // describe() turns colours into RGB before comparing, so this one matches even if the
        // metafile stores only the resolved value.
        canvas.Pen.Color = kGfxWindowText;   // a system colour
        canvas.MoveTo(r.Left, r.Top + 30);
        canvas.LineTo(r.Right, r.Top + 30);
        canvas.Font.Name = QStringLiteral("Liberation Sans");
        canvas.Font.Size = 9;
        canvas.Font.Style = fsBold | fsItalic;
        canvas.Font.Color = TColor(0x0000C0);
        canvas.Brush = TBrush{bsClear, 0};
        canvas.TextOut(r.Left + 4, r.Top + 34, QStringLiteral("Kunde \u00e4"));
        canvas.Brush = TBrush{bsSolid, TColor(0xE0E0FF)};
        // Corner sizes of 0 make this a plain rectangular clip.
        canvas.SetClipRoundRect(r, 0, 0);
        // The box is 38 by 14 pixels, too narrow for the text, so the clip rectangle stored with
        // the text has an effect on the picture.
        canvas.TextRect(TRect{r.Left + 2, r.Top + 50, r.Left + 40, r.Top + 64}, r.Left + 2, r.Top + 50,
                        QStringLiteral("clipped long text"));
        canvas.ClearClip();
        // A 4 by 3 image drawn into 8 by 6 pixels. Source and target sizes differ, so a metafile
        // that mixed them up would be noticed.
        QImage icon(4, 3, QImage::Format_RGB32);
        icon.fill(Qt::red);
        canvas.StretchDraw(TRect{r.Right - 12, r.Top + 2, r.Right - 4, r.Top + 8}, icon);
    }
};

// The parts of a drawing call that it depends on, colours as RGB.
QString describe(const TCanvasOp& op)
{
    // System colours and plain ones become the same six-digit kind of value, and higher bits are
    // masked off.
    auto rgb = [](TColor c) { return QString::number(ColorToRGB(c) & 0xFFFFFF, 16); };
    auto rect = [](const TRect& r) { return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom); };
    // A clear pen draws nothing, so its width and colour are left out and may differ. The pen's
    // mode is not part of the text either.
    auto pen = [&](const TPen& p) {
        return p.Style == psClear ? QStringLiteral("pen none")
                                  : QStringLiteral("pen %1/%2/%3").arg(p.Style).arg(p.Width).arg(rgb(p.Color));
    };
    auto brush = [&](const TBrush& b) {
        return b.Style == bsClear ? QStringLiteral("brush none") : QStringLiteral("brush %1/%2").arg(b.Style).arg(rgb(b.Color));
    };
    QStringList points;
    for (const TPoint& p : op.Points)
        points << QStringLiteral("%1,%2").arg(p.X).arg(p.Y);
    // Only the fields that a kind uses are written. The others may hold leftovers in one list and
    // defaults in the other without counting as a difference.
    switch (op.Kind) {
    case TCanvasOpKind::Line: return QStringLiteral("line %1 %2").arg(points.join(QLatin1Char(' ')), pen(op.Pen));
    case TCanvasOpKind::Polygon:
        return QStringLiteral("polygon %1 %2 %3").arg(points.join(QLatin1Char(' ')), pen(op.Pen), brush(op.Brush));
    case TCanvasOpKind::Rectangle: return QStringLiteral("rect %1 %2 %3").arg(rect(op.Rect), pen(op.Pen), brush(op.Brush));
    case TCanvasOpKind::Ellipse: return QStringLiteral("ellipse %1 %2 %3").arg(rect(op.Rect), pen(op.Pen), brush(op.Brush));
    case TCanvasOpKind::RoundRect:
        return QStringLiteral("roundrect %1 %2x%3 %4 %5")
            .arg(rect(op.Rect)).arg(op.CornerWidth).arg(op.CornerHeight).arg(pen(op.Pen), brush(op.Brush));
    case TCanvasOpKind::FillRect: return QStringLiteral("fill %1 %2").arg(rect(op.Rect), brush(op.Brush));
    // Covers position and source size only. The pixels are compared where the metafile is
    // converted to a picture.
    case TCanvasOpKind::Image:
        return QStringLiteral("image %1 %2x%3").arg(rect(op.Rect)).arg(op.ImageSize.width()).arg(op.ImageSize.height());
    case TCanvasOpKind::Text:
        return QStringLiteral("text '%1' at %2 clip %3 font %4/%5/%6/%7 %8")
            .arg(op.Text, points.join(QLatin1Char(' ')), rect(op.Rect), op.Font.Name)
            .arg(op.Font.Size).arg(op.Font.Style).arg(rgb(op.Font.Color), brush(op.Brush));
    case TCanvasOpKind::ClipRoundRect: return QStringLiteral("clip %1").arg(rect(op.Rect));
    case TCanvasOpKind::ClearClip: return QStringLiteral("clip none");
    }
    // A new kind needs a case above. Without one it gives an empty text on both sides, and
    // differences in its fields go unnoticed.
    return QString();
}

}   // namespace

// A diagram with two boxes and a connector between them, built afresh for each test, and a
// temporary folder for the files.
class ExportTest : public ::testing::Test {
protected:
    TBRNDiagram diagram;
    // Owns the model objects; the controls get plain pointers to them. The vector may move its
    // unique_ptrs as it grows, but the objects stay where they are.
    std::vector<std::unique_ptr<TBRNNamedObject>> models;
    testsupport::TempDir dir;

    void SetUp() override
    {
        diagram.DiagramWidth = 2000;
        diagram.DiagramHeight = 2000;
        // Creation order counts: A becomes control 0, used below as the connector's start, and B
        // control 1, which a later test selects.
        add<TShapesBox>(40, 30, 120, 80, QStringLiteral("A"));
        auto* b = add<TShapesBox>(260, 150, 120, 80, QStringLiteral("B"));
        auto* k = diagram.CreateObject<TDGConnector>();
        models.push_back(std::make_unique<TBRNNamedObject>(nullptr));
        models.back()->ID = QStringLiteral("K");
        k->SetModelObject(models.back().get());
        k->SetEnds(diagram.GetControl(0), b);
        // Gives the connector an end symbol, so more than its plain line has to survive the
        // export.
        k->FromSymbols = dsyCrowsFoot;
        // Comes last, when both ends and the symbol are set.
        k->Changed();
    }

    // Creates a control of type T with its bounds, a fixed fill colour and a model object carrying
    // the given id. The diagram creates the control, so the returned pointer is not for the caller
    // to delete.
    template <class T>
    T* add(int l, int t, int w, int h, const QString& id)
    {
        auto* c = diagram.CreateObject<T>();
        c->SetBounds(l, t, w, h);
        c->Brush = TBrush{bsSolid, TColor(0xC0F0F0)};
        models.push_back(std::make_unique<TBRNNamedObject>(nullptr));
        models.back()->ID = id;
        c->SetModelObject(models.back().get());
        return c;
    }
};

TEST_F(ExportTest, RasterFormatsAreWrittenAndReadBack)
{
    // The reference is painted without going through a file, with the same zoom as the exports
    // below.
    const QImage direct = PaintDiagramToImage(&diagram, true, 100, false, false);
    struct Case {
        const char* name;
        bool exact;   // lossless and without colour reduction of this picture
    } cases[] = {{"d.png", true}, {"d.PnG", true}, {"d.bmp", true}, {"d.gif", false}, {"d.JPG", false}};
    for (const Case& c : cases) {
        const QString file = dir.file(QString::fromLatin1(c.name));
        ExportDiagramToImage(&diagram, file, 0, 0, true, false, false, 100);
        const QByteArray data = testsupport::readBytes(file);
        // GIF data goes through DecodeGif and the other formats through Qt's own readers.
        QImage back = file.endsWith(QLatin1String(".gif")) ? DecodeGif(data) : QImage::fromData(data);
        ASSERT_FALSE(back.isNull()) << c.name;
        // Comparing two QImages also compares their pixel formats, and a reader may choose another
        // one than the painter did.
        back = back.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(back.size(), direct.size()) << c.name;
        if (c.exact) {
            EXPECT_TRUE(back == direct) << c.name;
            continue;
        }
        // Lossy: the box fill and the background stay close.
        for (QPoint p : {QPoint(100, 110), QPoint(direct.width() - 2, 2), QPoint(5, direct.height() - 5)}) {
            const QColor a = direct.pixelColor(p), b = back.pixelColor(p);
            // The limit is for the three channels together: differences of 10, 8 and 6 add up to
            // 24 and just pass.
            EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 24)
                << c.name << " at " << p.x() << "," << p.y();
        }
    }
    // Qt recognises the format from the content, so a file of the wrong format could pass the loop
    // above. The first bytes prove that the extension, in any case, chose the format.
    const QByteArray png = testsupport::readBytes(dir.file(QStringLiteral("d.PnG")));
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_TRUE(testsupport::readBytes(dir.file(QStringLiteral("d.gif"))).startsWith("GIF8"));
    EXPECT_TRUE(testsupport::readBytes(dir.file(QStringLiteral("d.bmp"))).startsWith("BM"));
}

TEST_F(ExportTest, ExtensionsAndSizes)
{
    // "d.jpeg" is refused although "d.jpg" is accepted, and in "d.png.tmp" only the last extension
    // counts.
    for (const char* bad : {"d.jpeg", "d.txt", "d", "d.png.tmp"}) {
        const QString file = dir.file(QString::fromLatin1(bad));
        try {
            ExportDiagramToImage(&diagram, file, 0, 0, true, false, false, 100);
            // Reached only if no exception came. The failure is recorded and the loop goes on to
            // the next name.
            ADD_FAILURE() << bad << " was accepted";
        } catch (const EBRNException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid file extension."));
        }
        // The name has to be refused before a file is created.
        EXPECT_FALSE(QFile::exists(file)) << bad;
    }
    const QImage direct = PaintDiagramToImage(&diagram, true, 100, false, false);
    // A size of 0 by 0 or with a negative width falls back to the natural size. Otherwise the file
    // gets exactly the size asked for, even when it is just one pixel wider.
    struct Case {
        int w, h;
        QSize expected;
    } cases[] = {{0, 0, direct.size()},
                 {direct.width(), direct.height(), direct.size()},
                 {direct.width() + 1, direct.height(), direct.size() + QSize(1, 0)},
                 {200, 100, QSize(200, 100)},
                 {-1, 100, direct.size()}};
    for (const Case& c : cases) {
        const QString file = dir.file(QStringLiteral("s.png"));
        ExportDiagramToImage(&diagram, file, c.w, c.h, true, false, false, 100);
        EXPECT_EQ(QImage(file).size(), c.expected) << c.w << "x" << c.h;
    }
    // Only the selection: its own used area, shadow included.
    diagram.SelectObject(diagram.GetControl(1), false);
    ExportDiagramToImage(&diagram, dir.file(QStringLiteral("sel.png")), 0, 0, true, true, true, 100);
    // Box B is 120 by 80, and its surroundings add 4 pixels each way. Box A and the connector
    // would make the picture larger.
    EXPECT_EQ(QImage(dir.file(QStringLiteral("sel.png"))).size(), QSize(124, 84));
}

TEST_F(ExportTest, MetafileHoldsTheSameDrawingCalls)
{
    // Records the calls of a direct paint. They are the expected list for the calls read back from
    // the file.
    TRecordingCanvas recording;
    PaintDiagramToCanvas(&diagram, recording, true, 100, false, false, false);
    const QString file = dir.file(QStringLiteral("d.Emf"));
    ExportDiagramToImage(&diagram, file, 0, 0, true, false, false, 100);
    const TEmfPicture picture = ReadEmf(testsupport::readBytes(file));
    QStringList expected, actual;
    for (const TCanvasOp& op : recording.Ops)
        expected << describe(op);
    for (const TCanvasOp& op : picture.Ops)
        actual << describe(op);
    // Joined line by line, so a missing, extra or swapped call fails as well as a changed one.
    EXPECT_EQ(actual.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    const QImage direct = PaintDiagramToImage(&diagram, true, 100, false, false);
    EXPECT_EQ(QSize(picture.Width, picture.Height), direct.size());
    // Every kind of call is in there.
    std::set<TCanvasOpKind> kinds;
    for (const TCanvasOp& op : picture.Ops)
        kinds.insert(op.Kind);
    // describe() has ten cases, one for each kind. Without this check the comparison above could
    // pass while some kind never occurs.
    EXPECT_EQ(kinds.size(), 10u);
}

TEST_F(ExportTest, BrokenMetafilesAreRejected)
{
    TEmfCanvas canvas(10, 10);
    canvas.Rectangle(TRect{0, 0, 5, 5});
    // The smallest useful metafile: one rectangle. It must be readable itself, or the rejections
    // below would prove nothing.
    const QByteArray good = canvas.Finish();
    EXPECT_EQ(ReadEmf(good).Ops.size(), 1u);
    // The copy separates from the original when it is written to, so good stays intact for the cut
    // version below.
    QByteArray badSize = good;
    badSize[4] = 3;   // header size not a multiple of 4
    // Covers no data, a file whose last 8 bytes are gone, plain text and the damaged header.
    for (const QByteArray& bad : {QByteArray(), good.left(good.size() - 8), QByteArray("not a metafile at all"), badSize})
        EXPECT_THROW(ReadEmf(bad), EEmfError);
}

TEST_F(ExportTest, FailedWritesRaiseAndLeaveNothing)
{
    // The extension is valid, so the error has to come from writing into a folder that does not
    // exist.
    const QString missing = dir.file(QStringLiteral("no such folder/d.png"));
    EXPECT_THROW(ExportDiagramToImage(&diagram, missing, 0, 0, true, false, false, 100), EFileError);
    EXPECT_FALSE(QFile::exists(missing));
    // A target that is a folder raises and the folder stays.
    const QString folder = dir.file(QStringLiteral("taken.emf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(ExportDiagramToImage(&diagram, folder, 0, 0, true, false, false, 100), EFileError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(ExportTest, MetafileConvertsToTheSamePicture)
{
    const QString emf = dir.file(QStringLiteral("d.emf"));
    ExportDiagramToImage(&diagram, emf, 0, 0, true, false, true, 100);
    // Has to be painted with settings that match the export above, or the comparison below would
    // set two different pictures against each other.
    const QImage direct = PaintDiagramToImage(&diagram, true, 100, true, false);

    // The natural size is passed in, so nothing is scaled and every pixel must agree.
    ConvertMetafileToImageFile(emf, dir.file(QStringLiteral("c.png")), direct.width(), direct.height());
    const QImage converted = QImage(dir.file(QStringLiteral("c.png"))).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(converted == direct);

    ConvertMetafileToImageFile(emf, dir.file(QStringLiteral("c.jpg")), 100, 50);
    EXPECT_EQ(QImage(dir.file(QStringLiteral("c.jpg"))).size(), QSize(100, 50));

    // With a metafile as target the bytes arrive unchanged. The extension's case does not matter
    // here either.
    ConvertMetafileToImageFile(emf, dir.file(QStringLiteral("c.EMF")), 0, 0);
    EXPECT_EQ(testsupport::readBytes(dir.file(QStringLiteral("c.EMF"))), testsupport::readBytes(emf));

    // Something else than a metafile raises and writes nothing.
    testsupport::writeBytes(dir.file(QStringLiteral("bad.emf")), QByteArray("plain text"));
    // ReadEmf reports bad data as EEmfError, while the conversion raises EFileError for it.
    EXPECT_THROW(ConvertMetafileToImageFile(dir.file(QStringLiteral("bad.emf")), dir.file(QStringLiteral("x.png")), 0, 0),
                 EFileError);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.png"))));
}
