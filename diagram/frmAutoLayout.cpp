/*
 * Lets the user try automatic layouts on a hidden copy of a diagram and carries the result over to
 * the real one on acceptance. The constructor builds the controls and the copy, PrepareShow loads
 * the stored options, and GenerateLayout rearranges the copy as often as wanted. The preview
 * widgets call back into the form, which scales the copy to fit and paints it. ApplyOK stores the
 * options and moves the real objects to the copied positions, matching them by model object ID.
 * ShowLayoutDialog wraps all this and keeps the project's diagram callbacks switched off while the
 * copy exists.
 */
#include "diagram/frmAutoLayout.h"

#include "diagram/core/DGConnector.h"
#include "diagram/core/DiagramOverview.h"
#include "diagram/core/zAutoLayout.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "foundation/gfx/QtCanvas.h"
#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/frmProgress.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The position here is the radio button id and also the method number passed to
// LayoutControlsWithFallback, so the order matters. The text is what the settings store, so a
// renamed entry no longer matches a saved choice.
const char* const kAutoLayoutMethodNames[] = {"Linear", "Sugiyama", "Hierarchical"};
// GroupingItems drops the entries containing "schema" when schemas are off, so a button id is no
// fixed index into this array. The choice is therefore stored and compared as text.
const char* const kAutoLayoutGroupingNames[] = {"Do not group", "Schema/owner name", "Connected objects",
                                  "Schema name and connected objects"};
const char* const kAutoLayoutDirectionNames[] = {"Top to bottom", "Left to right", "Bottom to top", "Right to left"};

// The preview: the dialog paints the working copy on it.
class TLayoutPreview : public QWidget {
public:
    TLayoutPreview(TFormAutolayout* form, QWidget* parent) : QWidget(parent), m_form(form) {}

protected:
    // The canvas draws through the painter, so it is declared second and destroyed first.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TQtCanvas canvas(painter);
        m_form->PaintPreview(canvas);
    }

private:
    TFormAutolayout* m_form;
};

// The frame around the preview. The preview sits in no Qt layout, so each resize of the frame has
// to recompute its scale and position by hand.
class TLayoutPaintBox : public QFrame {
public:
    TLayoutPaintBox(TFormAutolayout* form, QWidget* parent) : QFrame(parent), m_form(form)
    {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    }

protected:
    void resizeEvent(QResizeEvent*) override { m_form->UpdatePreviewGeometry(); }

private:
    TFormAutolayout* m_form;
};

// Button ids are the item positions, so checkedId can be used as an index into items. No button is
// checked here; PrepareShow does that from the settings. The button group handed back through
// buttons belongs to the box.
QGroupBox* autoLayoutRadioGroup(const QString& caption, const QStringList& items, QButtonGroup*& buttons,
                                QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    buttons = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        buttons->addButton(b, i);
        layout->addWidget(b);
    }
    layout->addStretch(1);
    return box;
}

} // namespace

// Builds the option column on the left and the preview on the right, then the working copy if both
// a project and a diagram were given. Without them Copy is not created, and the methods that need
// it return early. The option values are not set here but in PrepareShow.
TFormAutolayout::TFormAutolayout(TBRNProject* project, TBRNDiagram* diagram, QWidget* owner)
    : TFormSTD(owner), Diagram(diagram), m_project(project)
{
    setObjectName(QStringLiteral("FormAutolayout"));
    setWindowTitle(QStringLiteral("Layout diagram"));
    resize(800, 590);
    auto* main = new QHBoxLayout(Panel1);
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(10);
    auto* left = new QWidget(Panel1);
    left->setFixedWidth(277);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QStringList methods;
    for (const char* m : kAutoLayoutMethodNames)
        methods << QLatin1String(m);
    rgLayoutMethod = autoLayoutRadioGroup(QStringLiteral("Layout method: "), methods, LayoutMethodButtons, left);
    rgLayoutMethod->setObjectName(QStringLiteral("rgLayoutMethod"));
    column->addWidget(rgLayoutMethod);
    gpLayoutOptions = new QGroupBox(QStringLiteral("Layout options: "), left);
    gpLayoutOptions->setObjectName(QStringLiteral("gpLayoutOptions"));
    auto* options = new QVBoxLayout(gpLayoutOptions);
    options->setContentsMargins(8, 4, 8, 4);
    chStraightenLines = new QCheckBox(QStringLiteral("Straighten lines"), gpLayoutOptions);
    chStraightenLines->setObjectName(QStringLiteral("chStraightenLines"));
    chAutosizeControls = new QCheckBox(QStringLiteral("Autosize controls"), gpLayoutOptions);
    chAutosizeControls->setObjectName(QStringLiteral("chAutosizeControls"));
    options->addWidget(chStraightenLines);
    options->addWidget(chAutosizeControls);
    column->addWidget(gpLayoutOptions);
    rgGrouping = autoLayoutRadioGroup(QStringLiteral("Grouping: "), GroupingItems(), GroupingButtons, left);
    rgGrouping->setObjectName(QStringLiteral("rgGrouping"));
    // Allows 24 pixels per button plus 18 for the frame: four groupings give 114, the two left
    // without schemas give 66.
    rgGrouping->setFixedHeight(int(GroupingButtons->buttons().size()) * 24 + 18);
    column->addWidget(rgGrouping);
    gpGroupingOptions = new QGroupBox(QStringLiteral("Grouping options: "), left);
    gpGroupingOptions->setObjectName(QStringLiteral("gpGroupingOptions"));
    auto* grouping = new QFormLayout(gpGroupingOptions);
    grouping->setContentsMargins(8, 4, 8, 4);
    eMinControlsPerGroup = new QSpinBox(gpGroupingOptions);
    eMinControlsPerGroup->setObjectName(QStringLiteral("eMinControlsPerGroup"));
    // The wide range lets zero and negative numbers be typed; WriteValues then rejects them with a
    // message instead of the box silently correcting them.
    eMinControlsPerGroup->setRange(-1000000, 1000000);
    eMaxControlsPerGroup = new QSpinBox(gpGroupingOptions);
    eMaxControlsPerGroup->setObjectName(QStringLiteral("eMaxControlsPerGroup"));
    eMaxControlsPerGroup->setRange(-1000000, 1000000);
    grouping->addRow(QStringLiteral("Min. objects per group:"), eMinControlsPerGroup);
    grouping->addRow(QStringLiteral("Max objects per group:"), eMaxControlsPerGroup);
    column->addWidget(gpGroupingOptions);
    gpHierarchicalLayoutMethodOptions = new QGroupBox(QStringLiteral("Hierarchical layout method options: "), left);
    gpHierarchicalLayoutMethodOptions->setObjectName(QStringLiteral("gpHierarchicalLayoutMethodOptions"));
    auto* hier = new QFormLayout(gpHierarchicalLayoutMethodOptions);
    hier->setContentsMargins(8, 4, 8, 4);
    cbDirection = new QComboBox(gpHierarchicalLayoutMethodOptions);
    cbDirection->setObjectName(QStringLiteral("cbDirection"));
    for (const char* d : kAutoLayoutDirectionNames)
        cbDirection->addItem(QLatin1String(d));
    hier->addRow(QStringLiteral("Direction: "), cbDirection);
    column->addWidget(gpHierarchicalLayoutMethodOptions);
    bRegenerateLayout = new QPushButton(QStringLiteral("Generate new layout"), left);
    bRegenerateLayout->setObjectName(QStringLiteral("bRegenerateLayout"));
    column->addWidget(bRegenerateLayout);
    column->addStretch(1);
    main->addWidget(left);
    pPaintBox = new TLayoutPaintBox(this, Panel1);
    pPaintBox->setObjectName(QStringLiteral("pPaintBox"));
    pPaintBox->setMinimumSize(300, 300);
    pPaintBox->setAutoFillBackground(true);
    QPalette pal = pPaintBox->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pPaintBox->setPalette(pal);
    pbdiagram = new TLayoutPreview(this, pPaintBox);
    pbdiagram->setObjectName(QStringLiteral("pbdiagram"));
    main->addWidget(pPaintBox, 1);

    // idClicked is emitted for user clicks only, not for setChecked, which is why PrepareShow
    // calls methodChanged itself.
    connect(LayoutMethodButtons, &QButtonGroup::idClicked, this, [this](int) { methodChanged(); });
    connect(bRegenerateLayout, &QPushButton::clicked, this, [this] {
        // Bad option values and layout failures arrive here as exceptions. They are shown as a
        // message, since an exception must not travel through Qt's event loop.
        try {
            GenerateLayout();
        } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromUtf8(e.what()));
        }
    });

    // The hidden working copy: the diagram's properties, all its controls
    // and then all its connectors; text areas, group boxes and stamps are
    // not laid out and go.
    if (m_project && Diagram) {
        TBRNDiagrams& diagrams = *m_project->Diagrams;
        Copy = diagrams.AddTemporaryDiagram();
        // The text comes from the original, so the ID, the main flag and the name are replaced
        // after loading, not before.
        Copy->LoadFromText(Diagram->SaveToText());
        Copy->DiagramID.clear();
        Copy->IsMainDiagram = false;
        Copy->SetDiagramName(QStringLiteral("tmpdiagram"));
        std::vector<TDGObject*> objects;
        for (int i = 0; i < Diagram->ControlCount(); ++i)
            objects.push_back(Diagram->GetControl(i));
        for (int i = 0; i < Diagram->ConnectorCount(); ++i)
            objects.push_back(Diagram->GetConnector(i));
        diagrams.CopyControlsToDiagram(objects, Copy);
        // Counting down keeps the indices still to be visited valid when a control leaves the
        // list.
        for (int i = Copy->ControlCount() - 1; i >= 0; --i) {
            TDGControl* c = Copy->GetControl(i);
            if (c->TypeTag == QLatin1String("TEXTC") || c->TypeTag == QLatin1String("GROUPBOXC") ||
                c->TypeTag == QLatin1String("STAMPC"))
                c->Delete();
        }
        // Taken after the deletions, so the list handed to the layout routine names only controls
        // that are still there.
        Copy->GetControls(Controls);
    }
}

// The list is emptied before the objects it refers to are cleared, and the copy is released last.
TFormAutolayout::~TFormAutolayout()
{
    Controls.clear();
    if (Copy) {
        Copy->ClearObjects();
        Copy->Release();
    }
}

// A missing project, data dictionary or settings object counts as schemas being off. In that case
// only "Do not group" and "Connected objects" remain, with ids 0 and 1.
QStringList TFormAutolayout::GroupingItems() const
{
    const TBRNDatabaseSettings* settings =
        m_project && m_project->DataDictionary ? m_project->DataDictionary->DatabaseSettings.get() : nullptr;
    const bool schemas = settings && settings->enableschemas;
    QStringList items;
    for (const char* g : kAutoLayoutGroupingNames) {
        const QString text = QLatin1String(g);
        if (schemas || !text.toLower().contains(QLatin1String("schema")))
            items << text;
    }
    return items;
}

// With nothing checked, the id -1 becomes 0, the Linear method.
int TFormAutolayout::SelectedMethod() const { return std::max(0, LayoutMethodButtons->checkedId()); }

QString TFormAutolayout::SelectedGrouping() const
{
    QAbstractButton* b = GroupingButtons->checkedButton();
    return b ? b->text() : QString();
}

// The direction applies to the Hierarchical method alone, so the combo box is disabled for the
// other two.
void TFormAutolayout::methodChanged()
{
    cbDirection->setEnabled(QString::fromLatin1(kAutoLayoutMethodNames[SelectedMethod()]).contains(QLatin1String("Hierarchical")));
}

// Fills the controls from the project's common settings. Without a project each value reads as an
// empty string and the defaults apply: first button of each group, boxes unchecked, 1 and 10000
// objects per group, first direction.
void TFormAutolayout::PrepareShow()
{
    const TBRNSettingsList* settings = m_project ? &m_project->GetCommonSettings() : nullptr;
    auto value = [settings](const char* key) {
        return settings ? settings->GetValue(QLatin1String(key)) : QString();
    };
    auto select = [](QButtonGroup* group, const QString& text) {
        const QList<QAbstractButton*> buttons = group->buttons();
        // The first button stands in when the stored text matches none, for example a schema
        // grouping saved earlier while schemas are now off. value(0) gives null for an empty
        // group, hence the check below.
        QAbstractButton* chosen = buttons.value(0);
        for (QAbstractButton* b : buttons)
            if (b->text().compare(text, Qt::CaseInsensitive) == 0) {
                chosen = b;
                break;
            }
        if (chosen)
            chosen->setChecked(true);
    };
    select(GroupingButtons, value("AutoLayoutGrouping"));
    select(LayoutMethodButtons, value("AutoLayoutMethod"));
    auto yes = [](const QString& v) {
        return v == QLatin1String("1") || v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    };
    chAutosizeControls->setChecked(yes(value("AutoLayoutResizeControls")));
    chStraightenLines->setChecked(yes(value("AutoLayoutStraightenAll")));
    bool ok = false;
    // toInt sets ok on every call, so the flag can be reused for the maximum. A stored minimum of
    // -5 or "abc" shows as 1; a stored maximum of 0 or "abc" shows as 10000.
    const int min = value("AutoLayoutMinControlsPerGroup").trimmed().toInt(&ok);
    eMinControlsPerGroup->setValue(ok ? std::max(1, min) : 1);
    const int max = value("AutoLayoutMaxControlsPerGroup").trimmed().toInt(&ok);
    eMaxControlsPerGroup->setValue(ok && max >= 1 ? max : 10000);
    // The fixed-string match ignores case. An unknown direction gives -1, which is raised to 0,
    // "Top to bottom".
    const int direction = cbDirection->findText(value("AutoLayoutDirection"), Qt::MatchFixedString);
    cbDirection->setCurrentIndex(std::max(0, direction));
    methodChanged();
}

// The preview is measured again here because its scale depends on the size the paint box has once
// the window is shown.
void TFormAutolayout::AfterShow()
{
    UpdatePreviewGeometry();
    pbdiagram->update();
    ShowInfoMessage(QStringLiteral(
        "The preview pane displays the current layout. Click button \"Generate new layout\" to preview a new layout."));
}

// Checks everything before the first SetValue, so a throw leaves the given settings unchanged. A
// minimum of 10 with a maximum of 8 fails the last test, while 5 and 5 already fails the second.
// The texts and "1"/"0" flags written are the forms PrepareShow reads back.
void TFormAutolayout::WriteValues(TBRNSettingsList& settings) const
{
    const int min = eMinControlsPerGroup->value();
    const int max = eMaxControlsPerGroup->value();
    if (min <= 0)
        throw EBRNException(QStringLiteral("Min. number of controls per group may not be less or equal than zero."));
    if (max < 6)
        throw EBRNException(QStringLiteral("Max. number of controls per group may not be less than 6."));
    if (max < min)
        throw EBRNException(QStringLiteral(
            "Max. number of controls per group may not be less than min. number of controls per group."));
    settings.SetValue(QStringLiteral("AutoLayoutMethod"), QLatin1String(kAutoLayoutMethodNames[SelectedMethod()]));
    settings.SetValue(QStringLiteral("AutoLayoutResizeControls"),
                      chAutosizeControls->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    settings.SetValue(QStringLiteral("AutoLayoutStraightenAll"),
                      chStraightenLines->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    settings.SetValue(QStringLiteral("AutoLayoutGrouping"), SelectedGrouping());
    settings.SetValue(QStringLiteral("AutoLayoutMinControlsPerGroup"), QString::number(min));
    settings.SetValue(QStringLiteral("AutoLayoutMaxControlsPerGroup"), QString::number(max));
    settings.SetValue(QStringLiteral("AutoLayoutDirection"), cbDirection->currentText());
}

void TFormAutolayout::GenerateLayout()
{
    if (!Copy)
        return;
    ShowProgressWindow(QStringLiteral("Executing auto layout routine."));
    try {
        // A local list carries the options to the layout routine, so trying out layouts does not
        // alter the project's settings.
        TBRNSettingsList settings;
        WriteValues(settings);
        LayoutControlsWithFallback(Copy, SelectedMethod(), Controls, &settings);
    } catch (...) {
        // The progress window is closed on the failure path too, before the exception goes on to
        // the caller. LayoutGenerated is not set then, so a failed first attempt does not count as
        // a new layout.
        HideProgressWindow();
        throw;
    }
    HideProgressWindow();
    LayoutGenerated = true;
    UpdatePreviewGeometry();
    pbdiagram->update();
}

// The options are saved even when no layout was generated; the diagram is touched only after a
// successful GenerateLayout. If WriteValues throws, nothing below it runs.
void TFormAutolayout::ApplyOK()
{
    if (m_project)
        WriteValues(m_project->GetCommonSettings());
    if (!LayoutGenerated || !Copy || !Diagram)
        return;
    // The copy grew when the new layout did not fit: the diagram grows with it.
    if (Copy->DiagramWidth > Diagram->DiagramWidth)
        Diagram->SetDiagramWidth(Copy->DiagramWidth);
    if (Copy->DiagramHeight > Diagram->DiagramHeight)
        Diagram->SetDiagramHeight(Copy->DiagramHeight);
    for (int i = 0; i < Copy->ControlCount(); ++i) {
        TDGControl* from = Copy->GetControl(i);
        // The model object's ID is the link between a copied control and its original. Controls
        // without one, or whose ID finds no control in the real diagram, are left where they are.
        if (!from->ModelObject())
            continue;
        TDGObject* object = Diagram->FindObjectByID(from->ModelObject()->ID);
        TDGControl* to = object ? object->AsControl() : nullptr;
        if (!to)
            continue;
        // Invalidate is called on both sides of the change, first with the old bounds and then
        // with the new, so that both areas are covered.
        to->Invalidate();
        to->Left = from->Left;
        to->Top = from->Top;
        to->Width = from->Width;
        to->Height = from->Height;
        to->Invalidate();
    }
    for (int i = 0; i < Copy->ConnectorCount(); ++i) {
        TDGConnector* from = Copy->GetConnector(i);
        if (!from->ModelObject())
            continue;
        TDGObject* object = Diagram->FindObjectByID(from->ModelObject()->ID);
        TDGConnector* to = object ? object->AsConnector() : nullptr;
        if (!to)
            continue;
        to->FromRelativeX = from->FromRelativeX;
        to->FromRelativeY = from->FromRelativeY;
        to->ToRelativeX = from->ToRelativeX;
        to->ToRelativeY = from->ToRelativeY;
        // Points is assigned after SetRouting, so the copied route is what remains whatever that
        // call does to the points.
        to->SetRouting(from->Routing);
        to->Points = from->Points;
    }
    Diagram->GeometryChanged();
    RefreshDiagramControls(Diagram);
    Diagram->Repaint();
}

// Gives the rectangle to preview in diagram units, at least as large as the copy's client area
// where the objects fill less. Client pixels are converted by the zoom: 1000 pixels at 50 percent
// are 2000 units. Objects from 300 to 700 are then widened to 0 to 2000, since centring would
// start at -500 and is stopped at 0; the final step raises the left edge to 1. Copy must not be
// null, which the caller checks.
void TFormAutolayout::previewExtent(int& left, int& top, int& right, int& bottom) const
{
    left = Copy->GetObjectsLeft(false);
    top = Copy->GetObjectsTop(false);
    right = Copy->GetObjectsRight(false, false);
    bottom = Copy->GetObjectsBottom(false, false);
    const int zoom = std::max(1, Copy->Zoom());
    const int clientWidth = Copy->ClientWidth() * 100 / zoom;
    const int clientHeight = Copy->ClientHeight() * 100 / zoom;
    if (right - left < clientWidth) {
        left = std::max(0, left - (clientWidth - (right - left)) / 2);
        right = left + clientWidth;
    }
    if (bottom - top < clientHeight) {
        top = std::max(0, top - (clientHeight - (bottom - top)) / 2);
        bottom = top + clientHeight;
    }
    left = std::max(1, left);
    top = std::max(1, top);
}

void TFormAutolayout::UpdatePreviewGeometry()
{
    if (!Copy || !pbdiagram)
        return;
    int left, top, right, bottom;
    previewExtent(left, top, right, bottom);
    // At least 1, so the divisions below cannot be by zero.
    const int height = std::max(1, bottom - top);
    const int width = std::max(1, right - left);
    // The tighter direction decides the scale, and 0.7 is the upper limit for small diagrams. A
    // 1200 by 700 extent in a 480 by 560 box gives 0.8 for the height and 0.4 for the width, so
    // 0.4 is used. The preview becomes 480 by 280 and is centred at 0, 140.
    m_scale = std::min({double(pPaintBox->height()) / height, double(pPaintBox->width()) / width, 0.7});
    m_left = left;
    m_top = top;
    const int w = int(std::nearbyint(width * m_scale));
    const int h = int(std::nearbyint(height * m_scale));
    pbdiagram->setGeometry((pPaintBox->width() - w) / 2, (pPaintBox->height() - h) / 2, w, h);
}

// Uses the scale and origin last stored by UpdatePreviewGeometry, so that must run after the copy
// or the box changes size. The m_painting flag makes a nested call return at once.
void TFormAutolayout::PaintPreview(TCanvas& canvas)
{
    if (!Copy || m_painting)
        return;
    m_painting = true;
    // The offsets are passed top first, then left, negated to bring the extent's corner to the
    // preview's origin.
    PaintDiagramOverview(Copy, canvas, pbdiagram->width(), m_scale, -m_top, -m_left, pbdiagram->height());
    m_painting = false;
}

bool ShowLayoutDialog(TBRNProject* project, TBRNDiagram* diagram)
{
    if (!project || !diagram)
        return false;
    // The working copy comes and goes unseen by the project's listeners.
    auto deleted = std::move(project->OnDiagramDeleted);
    auto added = std::move(project->OnDiagramAdded);
    // A moved-from callback is not guaranteed to be empty, so both are cleared explicitly.
    project->OnDiagramDeleted = nullptr;
    project->OnDiagramAdded = nullptr;
    // Puts the callbacks back on every way out, including an exception from the form or the
    // dialog. It holds references, so the two saved locals must be declared before it.
    struct Restore {
        TBRNProject* p;
        decltype(deleted)& d;
        decltype(added)& a;
        ~Restore()
        {
            p->OnDiagramDeleted = std::move(d);
            p->OnDiagramAdded = std::move(a);
        }
    } restore{project, deleted, added};
    // Declared after restore and therefore destroyed first: the form's destructor releases the
    // copy while the callbacks are still off.
    TFormAutolayout form(project, diagram);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
