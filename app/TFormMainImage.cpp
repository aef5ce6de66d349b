// The image and printing commands of the main window: print preview, page
// setup, export of the active diagram as an image file and its selection's
// picture on the clipboard.
#include "app/TFormMain.h"

#include "diagram/DGPanelView.h"
#include "diagram/DiagramImageExport.h"
#include "diagram/core/zDiagram.h"
#include "diagram/frmImageExportOptions.h"
#include "diagram/frmPageSetup.h"
#include "diagram/frmPrintPreview.h"
#include "diagram/frmResizeBitmap.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"
#include "project/BRNProject.h"
#include "ui/frmDialog.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStandardPaths>

namespace {

TBRNDiagram* image_diagramWithControls()
{
    TBRNDiagram* diagram = GetActiveDiagram();
    if (!diagram || diagram->ControlCount() == 0)
        throw EBRNException(QStringLiteral("Cannot export as image because the diagram window is empty."));
    return diagram;
}

} // namespace

void TFormMain::mnuPrintClick()
{
    ShowPrintPreview(GetActiveDiagram(), this);
}

void TFormMain::mnuPageSetupClick()
{
    TBRNProject* project = GetActiveProject();
    if (!project)
        return;
    if (ShowPageSetup(*project->Diagrams) && ActiveView())
        ActiveView()->viewport()->update();
}

void TFormMain::mnuExportImageClick()
{
    ExportDiagramAsImage();
}

void TFormMain::mnuCopyAsImageClick()
{
    CopyDiagramAsImage();
}

namespace {

// The last folder used, unless it is one of the program's own (the sample
// models folder after opening a sample) or cannot be written: then the
// user's documents folder.
QString image_StartFolder()
{
    const QString last = GetLastFolder();
    const QString app = QDir(GetAppFolder()).canonicalPath();
    const QString canonical = QDir(last).canonicalPath();
    const bool programs = !app.isEmpty() && !canonical.isEmpty() &&
                          (canonical == app || canonical.startsWith(app + QLatin1Char('/')));
    if (!last.isEmpty() && !programs && QFileInfo(last).isWritable())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

void TFormMain::ExportDiagramAsImage()
{
    TBRNDiagram* diagram = image_diagramWithControls();
    TImageExportOptions options;
    if (!ShowImageExportOptions(options))
        return;
    if (options.SelectedOnly && diagram->Selection.CountControls() == 0)
        throw EBRNException(QStringLiteral("No objects selected."));
    const QString fileName = SelectSaveFileName(
        QString(), image_StartFolder(),
        QStringLiteral("Windows meta file (*.emf)|*.emf|Bitmap (*.bmp)|*.bmp|Jpeg image (*.jpg)|*.jpg|GIF image "
                       "(*.gif)|*.gif|PNG image (*.png)|*.png"),
        QStringLiteral("emf"));
    if (fileName.isEmpty())
        return;
    const QString folder = QFileInfo(fileName).absolutePath();
    LastDirectory = folder + QLatin1Char('/');
    int width = 0;
    int height = 0;
    if (QFileInfo(fileName).suffix().toUpper() != QLatin1String("EMF")) {
        const int usedWidth = diagram->GetObjectsWidth(options.SelectedOnly, options.Shadows);
        const int usedHeight = diagram->GetObjectsHeight(options.SelectedOnly, options.Shadows);
        if (!ShowResizeImage(usedWidth, usedHeight, false, width, height))
            return;
    }
    ExportDiagramToImage(diagram, fileName, width, height, options.Shadows, options.SelectedOnly,
                         options.WhiteBackground, 100);
    // Opened only as a file that cannot run; otherwise the user is told where it is.
    if (OpenWithShell(folder, fileName) != 33)
        ShowInfoMessage(QStringLiteral("Image saved to file \"%1\".").arg(QFileInfo(fileName).absoluteFilePath()));
}

void TFormMain::CopyDiagramAsImage()
{
    TBRNDiagram* diagram = image_diagramWithControls();
    if (diagram->Selection.CountControls() == 0)
        throw EBRNException(QStringLiteral("No objects selected."));
    // The picture stays in memory: no file is written for the clipboard.
    const QImage image = PaintDiagramToImage(diagram, true, 100, true, true);
    if (image.isNull())
        throw EBRNException(QStringLiteral("The picture of the selected objects cannot be made."));
    QGuiApplication::clipboard()->setImage(image);
}
