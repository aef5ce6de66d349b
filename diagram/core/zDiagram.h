// One diagram of a project: a surface with a name, description, to-do text,
// labels and the display settings that decide how entity controls and
// relationship connectors look; the display preferences that new controls
// take; the routine that makes the control of a model object; the
// diagram-wide editing commands; painting the used area onto any canvas.
#pragma once

#include "diagram/core/dgbase.h"
#include "foundation/zSettingsList.h"

#include <QImage>
#include <QStringList>

class TBRNAttribute;

class TBRNDisplayPreferences : public TBRNSettingsList {
public:
    TBRNDisplayPreferences();
    // A font setting applied to Font; false when the key is absent.
    bool ReadFont(const QString& key, TFont& font) const;
    // A number setting read strictly (EConvertError for anything else).
    int ReadInt(const QString& key) const;
    bool ReadBool(const QString& key) const;
};

class TBRNDiagram : public TDGPanel {
public:
    // The drawing area of a new diagram, in diagram units; a layout larger
    // than that makes it grow, and the larger size is saved with it.
    static constexpr int DefaultDiagramWidth = 13600;
    static constexpr int DefaultDiagramHeight = 11600;
    // The largest size read back from a project.
    static constexpr int MaxDiagramSize = 4000000;

    TBRNDiagram();
    ~TBRNDiagram() override;

    QString Name() const { return m_name; }
    TBRNDisplayPreferences OwnPreferences;
    QStringList Labels;
    QString Description;
    QString ToDo;
    // The project's shared preferences (not owned); nullptr until set.
    TBRNDisplayPreferences* SharedPreferences = nullptr;
    // The index in the project's list of diagrams (POSNR).
    int Position = 0;

    int DisplayLevel = 0;
    int IndexesToDisplay = 0;
    int VisibleAttr = 0;
    bool ShowPKIndicator = true;
    bool ShowFKIndicator = true;
    bool ShowNotNullIndicator = false;
    bool ShowIndexIndicator = true;
    bool AutoSizeEntities = true;
    bool DisplayShadows = true;
    int EntCaptStyle = 0;
    int EntLabelDisplayType = 0;
    int CaptionStyle = 0;
    bool IsMainDiagram = false;
    int Notation = 0;

    std::function<void(TBRNDiagram*)> OnReleased;
    std::function<void(TBRNDiagram*, const QString& newName, const QString& oldName)> OnNameChange;
    std::function<void(TDGObject*)> OnBeforeBrushChange;
    std::function<void(TDGObject*)> OnBeforeFontChange;
    std::function<void(TDGObject*)> OnBeforePenChange;
    std::function<void(TBRNDiagram*, TBRNAttribute*, bool& hidden)> OnIsAttributeHidden;
    // The colour of a project label by its name (label tags); unset: medium grey.
    std::function<TColor(TBRNDiagram*, const QString& label)> OnGetLabelColor;

    TBRNDisplayPreferences& GetDisplayPreferences();
    void SetDiagramName(const QString& name);
    bool AddLabel(const QString& label);
    bool RemoveLabel(const QString& label);
    // The properties of the DIAGRAM element (the caller wraps them).
    QString SaveToText() const;
    bool LoadFromText(const QString& text);
    void ApplyDisplaySettings();
    void Release() override;
    // The hint of an object under the pointer: for an entity control the
    // properties the option EntityHint names (joined by "+"), for a connector
    // those RelationshipHint names, each value of the model object on lines
    // of its own, an empty line between two, wrapped to 220 pixels; "" when
    // the option is empty or the object is of another kind.
    QString BuildObjectHint(const TDGObject* object) const override;

    // Editing commands: Object, or every selected object (and every connector
    // between two selected controls) when Object is nullptr.
    void SetLineColor(TDGObject* object, TColor color);
    // Stamps, text areas and group boxes: the controls with a frame of their
    // own, which take line widths, line styles, fonts and transparency.
    static bool IsFramedObject(const TDGObject* object);
    void SetLineWidth(TDGObject* object, int width);
    void SetLineStyle(TDGObject* object, TPenStyle style);
    void SetFillColor(TDGObject* object, TColor color);
    void SetObjectFont(TDGObject* object, const TFont& font);
    void SetTransparency(TDGObject* object, bool transparent);
    void SetRounded(TDGObject* object, int corner);
    void SetPadding(TDGObject* object, int padding);
    void ChangeZOrder(TDGObject* object, bool toFront);
    void StraightenConnectors();

private:
    std::vector<TDGObject*> targets(TDGObject* object) const;
    QString m_name;
};

// The control or connector that shows a model object on the diagram, with
// the diagram's preferences; nullptr for a connection whose ends are not
// shown and for objects that have no control.
TDGObject* CreateControlForObject(TBRNDiagram* diagram, TBRNNamedObject* object);
// Every control recomputed (its connectors held back), then every connector.
void RefreshDiagramControls(TDGPanel* diagram);
// The used area (of the selection) painted with its top-left corner at (0, 0).
void PaintDiagramToCanvas(TBRNDiagram* diagram, TCanvas& canvas, bool shadows, int zoom, bool fillWhite,
                          bool whiteBackground, bool selectedOnly);
// The same onto a new image sized to the used area at the zoom.
QImage PaintDiagramToImage(TBRNDiagram* diagram, bool shadows, int zoom, bool whiteBackground, bool selectedOnly);
