/*
 * Holds the settings of one diagram and turns model objects into the controls and connectors that
 * draw them. Many settings start from the application's options, are replaced when a saved diagram
 * is loaded, and reach existing controls through ApplyDisplaySettings, while
 * CreateControlForObject copies them into new ones. Colours, fonts and indicator texts come from a
 * preferences list instead, which several diagrams may share. The editing commands work on one
 * object or on the selection, and announce pen, brush and font changes beforehand through
 * callbacks. The free routines at the end recompute the whole diagram or paint its used area to a
 * canvas or an image.
 */
#include "diagram/core/zDiagram.h"

#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGGroupBoxControl.h"
#include "diagram/core/DGMath.h"
#include "diagram/core/DGRelationshipConnector.h"
#include "diagram/core/DGSmallControls.h"
#include "diagram/core/DiagramOptions.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/GfxTextForms.h"
#include "foundation/gfx/MarkupText.h"
#include "foundation/gfx/QtCanvas.h"
#include "foundation/gfx/RecordingCanvas.h"
#include "model/DataDictionaryHelpers.h"
#include "model/zConnection.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zTextArea.h"
#include "model/zSubCategoryConnection.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TBRNDisplayPreferences

TBRNDisplayPreferences::TBRNDisplayPreferences()
{
    // Values are kept as text and parsed at each read, so a key that is read with ReadInt needs a
    // plain whole number here; anything else throws when a control is created, not when the list
    // is filled.
    static const char* const kDefaults[][2] = {
        {"UseIndicatorLine", "0"},
        {"IndicatorBitmaps", "0"},
        {"PKIndicator", "PK"},
        {"FKIndicator", "FK"},
        {"PFIndicator", "PF"},
        {"NotNullIndicator", "*"},
        {"IndicatorPosition", "0"},
        {"UseGradient", "1"},
        {"DefTextAreaColor", "16777215"},
        {"DefEntColor", "16119285"},
        {"DefViewColor", "8377599"},
        {"DefStampColor", "16777215"},
        {"DefGroupBoxColor", "8421504"},
        {"DefTextAreaLineColor", "0"},
        {"DefEntLineColor", "0"},
        {"DefViewLineColor", "0"},
        {"DefStampLineColor", "0"},
        {"DefSubCatLineColor", "0"},
        {"DefConLineColor", "0"},
        {"DefGroupBoxLineColor", "0"},
        {"DefTextAreaTransParent", "0"},
        {"DefStampTransparent", "0"},
        {"DefTextAreaLineWidth", "1"},
        {"DefStampLineWidth", "1"},
        {"DefGroupBoxLineWidth", "0"},
        {"DefTextAreaLineStyle", "0"},
        {"DefStampLineStyle", "0"},
        {"DefGroupBoxLineStyle", "0"},
        {"EntNameFont", "Arial,9,B,0,clNavy,0"},
        {"EntPKFont", "Arial,8,B,0,clWindowText,0"},
        {"EntFKFont", "Arial,8,I,0,clWindowText,0"},
        {"EntAttrFont", "Arial,8,,0,clWindowText,0"},
        {"TextAreaFont", "Arial,8,,0,clWindowText,0"},
        {"GroupBoxFont", "Arial,8,,0,clWindowText,0"},
        {"CaptionFont", "Arial,8,,0,clWindowText,0"},
        {"ViewNameFont", "Arial,9,B,0,clRed,0"},
        {"ViewCodeFont", "Arial,8,,0,clWindowText,0"},
    };
    for (const auto& d : kDefaults)
        InternalSetValue(QString::fromLatin1(d[0]), QString::fromLatin1(d[1]));
}

// Font is touched only when the key exists. A caller can therefore fill in a font first and keep
// it when the result is false, and the caption callbacks pass this result straight on to their
// connector.
bool TBRNDisplayPreferences::ReadFont(const QString& key, TFont& font) const
{
    if (IndexOf(key) < 0)
        return false;
    TextToFont(GetValue(key), font);
    return true;
}

int TBRNDisplayPreferences::ReadInt(const QString& key) const
{
    return DGStrToInt(GetValue(key));
}

bool TBRNDisplayPreferences::ReadBool(const QString& key) const
{
    return IsOneOrYes(GetValue(key));
}

// ---------------------------------------------------------------------------
// TBRNDiagram

TBRNDiagram::TBRNDiagram()
{
    SetDiagramWidth(DefaultDiagramWidth);
    SetDiagramHeight(DefaultDiagramHeight);
    // Copied, not referenced: a later change to the options does not alter this diagram's fields
    // by itself.
    const TDiagramOptions& options = DiagramOptions();
    ShowGrid = options.DisplayGrid;
    ShowPageBreaks = options.DisplayPageDividers;
    SnapGrid = options.SnapToGrid;
    SetGridSize(options.GridSize);
    GridColor = options.GridPointColor;
    AutoSizeEntities = options.AutoSizeEntities;
    DisplayShadows = options.DisplayShadows;
    // PaperSize picks a row, width first and height second: 4 gives a page of 210 by 297. An index
    // outside the table leaves PageWidth and PageHeight as the base class set them.
    static const int kPaper[13][2] = {{212, 279}, {212, 356}, {184, 267}, {297, 420}, {210, 297},
                                      {148, 210}, {127, 212}, {254, 355}, {279, 431}, {212, 279},
                                      {420, 594}, {594, 841}, {841, 1189}};
    if (PaperSize >= 0 && PaperSize < 13) {
        PageWidth = kPaper[PaperSize][0];
        PageHeight = kPaper[PaperSize][1];
    }
}

TBRNDiagram::~TBRNDiagram() = default;

// Returns a reference, so a write through it while SharedPreferences is set changes the values for
// every diagram that points to the same list. The choice is made at each call; callers that must
// notice a later switch have to ask again instead of keeping the reference.
TBRNDisplayPreferences& TBRNDiagram::GetDisplayPreferences()
{
    return SharedPreferences ? *SharedPreferences : OwnPreferences;
}

// An unchanged name raises no event. The new name is stored before OnNameChange runs, so a handler
// that calls Name() already sees it, and the old one has to be copied first to be passed along.
void TBRNDiagram::SetDiagramName(const QString& name)
{
    if (name == m_name)
        return;
    const QString old = m_name;
    m_name = name;
    if (OnNameChange)
        OnNameChange(this, name, old);
}

// Refuses blank labels and those already present in any letter case: with "Key" in the list, "KEY"
// is turned down. Trimming serves the blank test alone; the label is stored with its outer spaces.
bool TBRNDiagram::AddLabel(const QString& label)
{
    if (label.trimmed().isEmpty() || Labels.contains(label, Qt::CaseInsensitive))
        return false;
    Labels.append(label);
    return true;
}

bool TBRNDiagram::RemoveLabel(const QString& label)
{
    const qsizetype i = Labels.indexOf(label);
    if (i < 0)
        return false;
    Labels.removeAt(i);
    return true;
}

QString TBRNDiagram::SaveToText() const
{
    QString text;
    // All values leave as text in a tag of their own. Numbers are turned into digits by num first,
    // and flags are written as 0 or 1, which IsOneOrYes reads back.
    auto tag = [&](const char* name, const QString& value) { text += WriteXMLTag(QLatin1String(name), value); };
    auto num = [&](const char* name, int value) { tag(name, QString::number(value)); };
    tag("ID", DiagramID);
    tag("NAME", m_name);
    tag("DESC", Description);
    tag("TODO", ToDo);
    num("POSNR", Position);
    tag("ISMAINDIAGRAM", BoolTo01(IsMainDiagram));
    num("BGCOLOR", BackgroundColor());
    num("DISPLAYLEVEL", DisplayLevel);
    num("INDEXESTODISPLAY", IndexesToDisplay);
    num("VISIBLEATTR", VisibleAttr);
    num("CAPTIONSTYLE", CaptionStyle);
    tag("SHOWPKINDICATOR", BoolTo01(ShowPKIndicator));
    tag("SHOWFKINDICATOR", BoolTo01(ShowFKIndicator));
    tag("SHOWNOTNULLINDICATOR", BoolTo01(ShowNotNullIndicator));
    tag("SHOWINDEXINDICATOR", BoolTo01(ShowIndexIndicator));
    num("ENTCAPTSTYLE", EntCaptStyle);
    num("ENTLABELDISPLAYTYPE", EntLabelDisplayType);
    num("NOTATION", Notation);
    // A diagram that grew to hold a large layout keeps its size; the usual
    // size is not written.
    if (DiagramWidth > DefaultDiagramWidth || DiagramHeight > DefaultDiagramHeight) {
        // Both sides are written as soon as one exceeds the usual size. For 20000 by 11600 the
        // height goes out too, and on loading into a new diagram it changes nothing, because it is
        // not larger than the height already set.
        num("DIAGRAMWIDTH", DiagramWidth);
        num("DIAGRAMHEIGHT", DiagramHeight);
    }
    // Without labels the tag is left out. LoadFromText then reads an empty text and ends with an
    // empty list, so the two agree.
    if (!Labels.isEmpty())
        text += WriteXMLLinesTag(QStringLiteral("OBJLABELS"), Labels);
    return text;
}

// Fills the fields from the tags that SaveToText writes. Tags are looked up by name, so their
// order in the text does not matter, and an absent one takes the default given with it.
bool TBRNDiagram::LoadFromText(const QString& text)
{
    auto read = [&](const char* name, const char* def) {
        return ReadXMLTag(QLatin1String(name), text, QLatin1String(def));
    };
    // DGStrToInt is strict: a tag that holds something other than a number throws, and the fields
    // read after it keep their former values.
    auto readInt = [&](const char* name) { return DGStrToInt(read(name, "0")); };
    // Goes through the setter, so OnNameChange fires when the loaded name differs. At that moment
    // DiagramID and the other fields still have their values from before the load.
    SetDiagramName(read("NAME", ""));
    try {
        // The ID falls back to "1" both when the tag is absent and when the search throws, so a
        // faulty ID does not stop the rest from loading.
        int position = 1;
        DiagramID = GetXMLTagValue(QStringLiteral("ID"), position, text, QStringLiteral("1"));
    } catch (...) {
        DiagramID = QStringLiteral("1");
    }
    Description = read("DESC", "");
    ToDo = read("TODO", "");
    IsMainDiagram = IsOneOrYes(read("ISMAINDIAGRAM", "0"));
    SetBackgroundColor(DGStrToInt(read("BGCOLOR", "8421440")));
    DisplayLevel = readInt("DISPLAYLEVEL");
    IndexesToDisplay = readInt("INDEXESTODISPLAY");
    VisibleAttr = readInt("VISIBLEATTR");
    CaptionStyle = readInt("CAPTIONSTYLE");
    ShowPKIndicator = IsOneOrYes(read("SHOWPKINDICATOR", "1"));
    ShowFKIndicator = IsOneOrYes(read("SHOWFKINDICATOR", "1"));
    ShowNotNullIndicator = IsOneOrYes(read("SHOWNOTNULLINDICATOR", "1"));
    ShowIndexIndicator = IsOneOrYes(read("SHOWINDEXINDICATOR", "1"));
    EntCaptStyle = readInt("ENTCAPTSTYLE");
    EntLabelDisplayType = readInt("ENTLABELDISPLAYTYPE");
    Notation = readInt("NOTATION");
    // Before the controls are read: they are kept inside the diagram. A size
    // that is no number, or below the usual or beyond the largest size,
    // leaves the size as it is.
    auto readSize = [&](const char* name, int usual) {
        bool ok = false;
        const int value = read(name, "").trimmed().toInt(&ok);
        return ok && value >= usual && value <= MaxDiagramSize ? value : 0;
    };
    // Loading can enlarge the diagram but not shrink it. With the usual width of 13600, a saved
    // 20000 widens a new diagram, while a diagram already 25000 wide stays so. Rejected sizes
    // arrive as 0, which this comparison drops without a further test.
    if (const int width = readSize("DIAGRAMWIDTH", DefaultDiagramWidth); width > DiagramWidth)
        SetDiagramWidth(width);
    if (const int height = readSize("DIAGRAMHEIGHT", DefaultDiagramHeight); height > DiagramHeight)
        SetDiagramHeight(height);
    // Cleared first, so that a second load replaces the labels instead of adding to them. Empty
    // lines between the line breaks are dropped.
    Labels.clear();
    const QString labels = read("OBJLABELS", "");
    for (const QString& line : labels.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        Labels.append(line);
    // The result carries no error information; a value that cannot be converted leaves this method
    // as an exception.
    return true;
}

// Pushes the diagram's fields into the controls and connectors that already exist. Assigning a
// field such as Notation or VisibleAttr changes nothing on screen until this has run, also after
// LoadFromText.
void TBRNDiagram::ApplyDisplaySettings()
{
    for (int i = 0; i < ControlCount(); ++i) {
        auto* e = dynamic_cast<TDGEntityControl*>(GetControl(i));
        if (!e)
            continue;
        // Ready is off while the fields that decide what the entity lists are exchanged, and on
        // again before SetAutoSize, which thus meets a ready control with the new levels in place.
        e->Ready = false;
        e->DisplayLevel = DisplayLevel;
        e->IndexesToDisplay = IndexesToDisplay;
        e->VisibleAttr = VisibleAttr;
        e->Ready = true;
        e->SetAutoSize(AutoSizeEntities);
        e->Shadow = DisplayShadows;
        e->ShowPKIndicator = ShowPKIndicator;
        e->ShowFKIndicator = ShowFKIndicator;
        e->ShowNotNullIndicator = ShowNotNullIndicator;
        e->ShowIndexIndicator = ShowIndexIndicator;
        e->EntCaptStyle = EntCaptStyle;
        e->EntLabelDisplayType = EntLabelDisplayType;
        e->Notation = Notation;
        // Comes after the last assignment, so the control recomputes once with the full set of
        // settings and not with a mixture of old and new.
        e->Changed();
    }
    // Connectors follow the entity controls, whose size may just have changed. Connectors that are
    // not relationships have neither caption style nor notation and are passed over.
    for (int i = 0; i < ConnectorCount(); ++i) {
        auto* rel = dynamic_cast<TDGRelationshipConnector*>(GetConnector(i));
        if (!rel)
            continue;
        rel->SetCaptionStyle(CaptionStyle);
        rel->Notation = Notation;
        rel->Changed();
    }
}

// The handler runs while the diagram is still whole and can read from it. The object then deletes
// itself, so it must have been made with new, and the caller may not touch it after this call.
void TBRNDiagram::Release()
{
    if (OnReleased)
        OnReleased(this);
    delete this;
}

// Turns the Object argument of the editing commands into a list: one entry for a given object,
// otherwise the selection. With nothing selected the list is empty and the commands do nothing.
// The list is separate from the diagram's own, so a command may reorder controls while it walks
// through it.
std::vector<TDGObject*> TBRNDiagram::targets(TDGObject* object) const
{
    std::vector<TDGObject*> list;
    if (object)
        list.push_back(object);
    else
        GetSelectedObjects(list);
    return list;
}

bool TBRNDiagram::IsFramedObject(const TDGObject* object)
{
    return dynamic_cast<const TDGGroupBoxControl*>(object) || dynamic_cast<const TDGTextAreaControl*>(object) ||
           dynamic_cast<const TDGStampControl*>(object);
}

// Applies to controls and connectors alike, without the frame test of the width and style
// commands. The event comes before the change, so a handler still finds the old pen and can keep
// it for undoing.
void TBRNDiagram::SetLineColor(TDGObject* object, TColor color)
{
    for (TDGObject* o : targets(object)) {
        if (OnBeforePenChange)
            OnBeforePenChange(o);
        // Works on a copy of the whole pen, so that width and style survive when only the colour
        // is exchanged.
        TPen pen = o->Pen;
        pen.Color = color;
        o->SetPen(pen);
    }
}

void TBRNDiagram::SetLineWidth(TDGObject* object, int width)
{
    for (TDGObject* o : targets(object)) {
        if (!IsFramedObject(o))
            continue;
        if (OnBeforePenChange)
            OnBeforePenChange(o);
        // Changed runs once with the old width and once after the new one is set, so both the
        // former and the new extent of the frame are taken into account.
        o->Changed();
        TPen pen = o->Pen;
        pen.Width = width;
        o->SetPen(pen);
        o->Changed();
    }
}

void TBRNDiagram::SetLineStyle(TDGObject* object, TPenStyle style)
{
    for (TDGObject* o : targets(object)) {
        if (!IsFramedObject(o))
            continue;
        if (OnBeforePenChange)
            OnBeforePenChange(o);
        TPen pen = o->Pen;
        pen.Style = style;
        o->SetPen(pen);
    }
}

// Takes any control, entities included, not just the framed ones. Connectors have no brush to
// fill: AsControl gives null for them and they are skipped before the event is raised.
void TBRNDiagram::SetFillColor(TDGObject* object, TColor color)
{
    for (TDGObject* o : targets(object)) {
        TDGControl* c = o->AsControl();
        if (!c)
            continue;
        if (OnBeforeBrushChange)
            OnBeforeBrushChange(o);
        TBrush brush = c->Brush;
        brush.Color = color;
        c->SetBrush(brush);
    }
}

// Entity controls are left out by the frame test; their several fonts come from the preferences
// through the callback set in CreateControlForObject.
void TBRNDiagram::SetObjectFont(TDGObject* object, const TFont& font)
{
    for (TDGObject* o : targets(object)) {
        if (!IsFramedObject(o))
            continue;
        if (OnBeforeFontChange)
            OnBeforeFontChange(o);
        o->SetFont(font);
    }
}

// AsControl needs no null test here, because IsFramedObject accepts nothing but control classes. A
// new framed class that is not a control would break this.
void TBRNDiagram::SetTransparency(TDGObject* object, bool transparent)
{
    for (TDGObject* o : targets(object))
        if (IsFramedObject(o))
            o->AsControl()->SetTransparent(transparent);
}

// Padding exists for text areas alone, so group boxes and stamps in the selection stay as they
// are.
void TBRNDiagram::SetPadding(TDGObject* object, int padding)
{
    for (TDGObject* o : targets(object)) {
        auto* area = dynamic_cast<TDGTextAreaControl*>(o);
        if (!area)
            continue;
        area->Changed();
        area->SetPadding(padding);
        area->Changed();
    }
}

// Narrower than IsFramedObject: stamps have a frame but are not given rounded corners here.
void TBRNDiagram::SetRounded(TDGObject* object, int corner)
{
    for (TDGObject* o : targets(object)) {
        if (!dynamic_cast<TDGTextAreaControl*>(o) && !dynamic_cast<TDGGroupBoxControl*>(o))
            continue;
        o->Changed();
        o->AsControl()->SetRounded(corner);
        o->Changed();
    }
}

void TBRNDiagram::ChangeZOrder(TDGObject* object, bool toFront)
{
    for (TDGObject* o : targets(object)) {
        if (TDGControl* c = o->AsControl()) {
            MoveControlInOrder(c, toFront);
            c->Changed();
        }
    }
}

// Works on all connectors of the diagram, whatever is selected. OnConnectorPress comes first, so
// that its handler sees each connector with the route it had.
void TBRNDiagram::StraightenConnectors()
{
    for (int i = 0; i < ConnectorCount(); ++i) {
        TDGConnector* k = GetConnector(i);
        if (OnConnectorPress)
            OnConnectorPress(k);
        k->Straighten();
    }
}

QString TBRNDiagram::BuildObjectHint(const TDGObject* object) const
{
    // A null object, or one without a model object, ends in an empty hint; the tests below can
    // then use both pointers freely.
    TBRNNamedObject* model = object ? object->ModelObject() : nullptr;
    if (!model)
        return QString();
    QString list;
    if (dynamic_cast<const TDGEntityControl*>(object))
        list = DiagramOptions().EntityHint.trimmed();
    else if (object->IsConnector())
        list = DiagramOptions().RelationshipHint.trimmed();
    if (list.isEmpty())
        return QString();
    QStringList values;
    // The option names properties with plus signs between them, and blanks around a name are
    // ignored: "A + B" asks the model object for A and then for B.
    for (const QString& property : list.split(QLatin1Char('+')))
        values << model->GetPropertyValue(property.trimmed());
    // The text is only measured and wrapped, so a recording canvas does and no window or image is
    // needed.
    TRecordingCanvas canvas;
    QStringList lines;
    WrapTextLines(canvas, TRect{0, 0, 220, 0}, values.join(QStringLiteral("\n\n")), lines);
    // Blanks and line breaks trimmed at both ends.
    return lines.join(QLatin1Char('\n')).trimmed();
}

// ---------------------------------------------------------------------------
// Free routines

TDGObject* CreateControlForObject(TBRNDiagram* diagram, TBRNNamedObject* object)
{
    if (!diagram || !object)
        return nullptr;
    TBRNDisplayPreferences& prefs = diagram->GetDisplayPreferences();
    // Writes the pen directly instead of using SetPen or SetLineColor, so creating a control
    // raises no OnBeforePenChange event.
    auto lineColor = [&](TDGObject* o, const char* key) {
        o->Pen.Color = prefs.ReadInt(QLatin1String(key));
    };
    // The branches test the model object's actual class and the first match wins. An object that
    // matches none leaves the result null, and nothing has been added to the diagram.
    TDGObject* result = nullptr;
    if (auto* connection = dynamic_cast<TBRNConnection*>(object)) {
        // Both ends are looked up on the diagram, so the controls of the connected objects have to
        // be created before the connection. The test comes ahead of CreateObject, so a connection
        // with a missing end leaves no half-made connector behind.
        TDGObject* parent = diagram->FindObjectByID(connection->ParentObjectID);
        TDGObject* child = diagram->FindObjectByID(connection->ChildObjectID);
        if (!parent || !child || !parent->IsControl() || !child->IsControl())
            return nullptr;
        TDGConnector* k = nullptr;
        if (dynamic_cast<TBRNRelationship*>(object)) {
            auto* rel = diagram->CreateObject<TDGRelationshipConnector>();
            rel->SetCaptionStyle(diagram->CaptionStyle);
            rel->Notation = diagram->Notation;
            prefs.ReadFont(QStringLiteral("CaptionFont"), rel->Font);
            // Reads the preferences when it is called, not now, so a changed font or a newly set
            // shared list takes effect. It holds the diagram's address, so the diagram must live
            // at least as long as the connector can call it.
            rel->CaptionFontSource = [diagram](TFont& font) {
                return diagram->GetDisplayPreferences().ReadFont(QStringLiteral("CaptionFont"), font);
            };
            k = rel;
        } else if (dynamic_cast<TBRNSubCategoryConnection*>(object)) {
            auto* sub = diagram->CreateObject<TDGSubCategoryConnector>();
            sub->CaptionFontSource = [diagram](TFont& font) {
                return diagram->GetDisplayPreferences().ReadFont(QStringLiteral("CaptionFont"), font);
            };
            k = sub;
        } else {
            return nullptr;
        }
        k->SetModelObject(object);
        k->SetEnds(parent->AsControl(), child->AsControl());
        lineColor(k, "DefConLineColor");
        result = k;
    } else if (dynamic_cast<TBRNEntity*>(object)) {
        auto* e = diagram->CreateObject<TDGEntityControl>();
        // Lasts until the end of this branch, so it spans all the setters and assignments below.
        TDGNotReady notReady(e);
        e->SetModelObject(object);
        e->ShowNotNullIndicator = diagram->ShowNotNullIndicator;
        e->ShowIndexIndicator = diagram->ShowIndexIndicator;
        e->EntCaptStyle = diagram->EntCaptStyle;
        e->EntLabelDisplayType = diagram->EntLabelDisplayType;
        e->ShowPKIndicator = diagram->ShowPKIndicator;
        e->ShowFKIndicator = diagram->ShowFKIndicator;
        e->VisibleAttr = diagram->VisibleAttr;
        e->DisplayLevel = diagram->DisplayLevel;
        e->IndexesToDisplay = diagram->IndexesToDisplay;
        e->Notation = diagram->Notation;
        // Auto size and shadows are taken from the options here, not from the diagram's fields of
        // the same name. ApplyDisplaySettings puts the diagram's values in their place when it
        // runs.
        e->SetAutoSize(DiagramOptions().AutoSizeEntities);
        e->Shadow = DiagramOptions().DisplayShadows;
        // Serves twice: called at once for the new control, then kept as its callback for when the
        // preferences change. It gets the control as an argument and captures just the diagram. A
        // font whose key is absent stays as it was.
        auto applyFonts = [diagram](TDGEntityControl* control) {
            TBRNDisplayPreferences& p = diagram->GetDisplayPreferences();
            p.ReadFont(QStringLiteral("EntNameFont"), control->NameFont);
            p.ReadFont(QStringLiteral("EntPKFont"), control->PKFont);
            p.ReadFont(QStringLiteral("EntFKFont"), control->FKFont);
            p.ReadFont(QStringLiteral("EntAttrFont"), control->Font);
        };
        applyFonts(e);
        e->OnApplyPreferenceFonts = applyFonts;
        e->IndicatorBitmaps = prefs.ReadInt(QStringLiteral("IndicatorBitmaps"));
        e->UseIndicatorLine = prefs.ReadBool(QStringLiteral("UseIndicatorLine"));
        e->PKIndicator = prefs.GetValue(QStringLiteral("PKIndicator"));
        e->FKIndicator = prefs.GetValue(QStringLiteral("FKIndicator"));
        e->PFIndicator = prefs.GetValue(QStringLiteral("PFIndicator"));
        e->NotNullIndicator = prefs.GetValue(QStringLiteral("NotNullIndicator"));
        e->IndicatorPosition = prefs.ReadInt(QStringLiteral("IndicatorPosition"));
        e->Gradient = prefs.ReadBool(QStringLiteral("UseGradient"));
        lineColor(e, "DefEntLineColor");
        e->Brush.Color = prefs.ReadInt(QStringLiteral("DefEntColor"));
        // Cleared before the test, so an attribute counts as visible when there is no attribute or
        // no handler. The diagram's handler is looked up at each call and may be set after the
        // control was made.
        e->OnIsAttributeHidden = [diagram](TBRNAttribute* attribute, bool& hidden) {
            hidden = false;
            if (attribute && diagram->OnIsAttributeHidden)
                diagram->OnIsAttributeHidden(diagram, attribute, hidden);
        };
        e->OnGetLabelColor = [diagram](const QString& label) {
            return diagram->OnGetLabelColor ? diagram->OnGetLabelColor(diagram, label) : clMedGray;
        };
        result = e;
    } else if (dynamic_cast<TBRNTextArea*>(object)) {
        auto* area = diagram->CreateObject<TDGTextAreaControl>();
        area->SetModelObject(object);
        lineColor(area, "DefTextAreaLineColor");
        area->Pen.Width = prefs.ReadInt(QStringLiteral("DefTextAreaLineWidth"));
        area->Brush.Color = prefs.ReadInt(QStringLiteral("DefTextAreaColor"));
        area->Brush.Style = prefs.ReadBool(QStringLiteral("DefTextAreaTransparent")) ? bsClear : bsSolid;
        area->Gradient = prefs.ReadBool(QStringLiteral("UseGradient"));
        prefs.ReadFont(QStringLiteral("TextAreaFont"), area->Font);
        result = area;
    } else if (dynamic_cast<TBRNSubCategory*>(object)) {
        auto* sub = diagram->CreateObject<TDGSubCategoryControl>();
        sub->SetModelObject(object);
        lineColor(sub, "DefSubCatLineColor");
        result = sub;
    } else if (dynamic_cast<TBRNStamp*>(object)) {
        auto* stamp = diagram->CreateObject<TDGStampControl>();
        stamp->SetModelObject(object);
        stamp->DiagramName = diagram->Name();
        lineColor(stamp, "DefStampLineColor");
        stamp->Pen.Width = prefs.ReadInt(QStringLiteral("DefStampLineWidth"));
        stamp->Brush.Color = prefs.ReadInt(QStringLiteral("DefStampColor"));
        stamp->Brush.Style = prefs.ReadBool(QStringLiteral("DefStampTransparent")) ? bsClear : bsSolid;
        stamp->Gradient = prefs.ReadBool(QStringLiteral("UseGradient"));
        prefs.ReadFont(QStringLiteral("StampFont"), stamp->Font);
        result = stamp;
    } else if (dynamic_cast<TBRNGroupbox*>(object)) {
        auto* box = diagram->CreateObject<TDGGroupBoxControl>();
        box->SetModelObject(object);
        lineColor(box, "DefGroupBoxLineColor");
        box->Pen.Width = prefs.ReadInt(QStringLiteral("DefGroupBoxLineWidth"));
        static const TPenStyle kStyles[4] = {psSolid, psDash, psDot, psDashDot};
        const int style = prefs.ReadInt(QStringLiteral("DefGroupBoxLineStyle"));
        // The stored number is an index into kStyles and is checked before use: 2 gives a dotted
        // line, while 7 or a negative number falls back to a solid one.
        box->Pen.Style = style >= 0 && style < 4 ? kStyles[style] : psSolid;
        box->Brush.Color = prefs.ReadInt(QStringLiteral("DefGroupBoxColor"));
        box->Brush.Style = prefs.ReadBool(QStringLiteral("DefGroupBoxTransparent")) ? bsClear : bsSolid;
        box->Gradient = prefs.ReadBool(QStringLiteral("UseGradient"));
        prefs.ReadFont(QStringLiteral("GroupBoxFont"), box->Font);
        result = box;
    }
    return result;
}

// Controls go first and connectors second, because a connector's ends depend on where the controls
// have their edges once they are recomputed.
void RefreshDiagramControls(TDGPanel* diagram)
{
    // One look at the relationships for all entity controls of one dictionary.
    const TBRNDataDictionary* dictionary = nullptr;
    // Takes the dictionary of the first entity control that has one and stops there. A diagram
    // without entities leaves it null, and the scope below is opened with that.
    for (int i = 0; i < diagram->ControlCount() && !dictionary; ++i)
        if (auto* e = dynamic_cast<TDGEntityControl*>(diagram->GetControl(i)); e && e->Entity())
            dictionary = dynamic_cast<const TBRNDataDictionary*>(GetOwningDataDictionary(e->Entity()));
    const TDGRelationsScope relations(dictionary);
    for (int i = 0; i < diagram->ControlCount(); ++i) {
        TDGControl* c = diagram->GetControl(i);
        c->Updating = true;
        // Clears the flag even when Changed throws; otherwise the control would stay marked as
        // updating. As it is declared inside the loop, the flag is off again before the next
        // control's turn.
        struct TUpdatingOff {
            TDGControl* c;
            ~TUpdatingOff() { c->Updating = false; }
        } off{c};
        c->Changed();
    }
    for (int i = 0; i < diagram->ConnectorCount(); ++i)
        diagram->GetConnector(i)->Changed();
}

void PaintDiagramToCanvas(TBRNDiagram* diagram, TCanvas& canvas, bool shadows, int zoom, bool fillWhite,
                          bool whiteBackground, bool selectedOnly)
{
    // The left and top edges are taken without regard to shadows, the right and bottom ones with
    // them, so shadows enlarge the area on the far sides only. For objects from 100 to 500 without
    // shadows, w is 400 scaled and the paint offset is 100 scaled.
    const int left = diagram->GetObjectsLeft(selectedOnly);
    const int top = diagram->GetObjectsTop(selectedOnly);
    const int w = DGScale(diagram->GetObjectsRight(selectedOnly, shadows) - left, zoom);
    const int h = DGScale(diagram->GetObjectsBottom(selectedOnly, shadows) - top, zoom);
    TCanvasSaver saver(canvas);
    // There are three outcomes: the diagram's own colour, plain white reaching one pixel further,
    // or no fill at all when whiteBackground is set without fillWhite. In the last case whatever
    // is on the canvas shows between the objects.
    if (!whiteBackground) {
        canvas.Brush = TBrush{bsSolid, diagram->GetBackgroundColor()};
        canvas.FillRect(TRect{0, 0, w, h});
    } else if (fillWhite) {
        canvas.Brush = TBrush{bsSolid, TColor(0xFFFFFF)};
        canvas.FillRect(TRect{0, 0, w + 1, h + 1});
    }
    std::vector<TDGEntityControl*> entities;
    for (int i = 0; i < diagram->ControlCount(); ++i)
        if (auto* e = dynamic_cast<TDGEntityControl*>(diagram->GetControl(i)))
            entities.push_back(e);
    // Puts the shadows back when the function ends, also after an exception in painting. All
    // entity controls get the diagram's DisplayShadows, not the value each had before. It refers
    // to the list above, which must therefore be declared first.
    struct TShadowsBack {
        std::vector<TDGEntityControl*>& list;
        bool on;
        ~TShadowsBack()
        {
            for (TDGEntityControl* e : list)
                e->Shadow = on;
        }
    } back{entities, diagram->DisplayShadows};
    // The flag is set on the controls themselves because they carry their own Shadow, besides the
    // argument that is given to PaintObjects.
    for (TDGEntityControl* e : entities)
        e->Shadow = shadows;
    // Offsets in surface pixels at the zoom painted, so the used area lands at (0, 0).
    diagram->PaintObjects(canvas, TRect{0, 0, 1, 1}, DGScale(left, zoom), DGScale(top, zoom), false, shadows,
                          selectedOnly, true, zoom);
}

QImage PaintDiagramToImage(TBRNDiagram* diagram, bool shadows, int zoom, bool whiteBackground, bool selectedOnly)
{
    const int left = diagram->GetObjectsLeft(selectedOnly);
    const int top = diagram->GetObjectsTop(selectedOnly);
    // Sized at the zoom at which it is painted.
    const int w = std::max(1, DGScale(diagram->GetObjectsRight(selectedOnly, shadows) - left, zoom));
    // At least one pixel each way: an empty diagram could give zero or less, and a QImage of that
    // size is null and cannot be painted on.
    const int h = std::max(1, DGScale(diagram->GetObjectsBottom(selectedOnly, shadows) - top, zoom));
    QImage image(w, h, QImage::Format_RGB32);
    // QImage leaves its pixels uninitialised, so they need a value before anything is drawn over
    // them.
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    PaintDiagramToCanvas(diagram, canvas, shadows, zoom, true, whiteBackground, selectedOnly);
    return image;
}
