/*
 * Turns a project's stored display preferences into checked value texts, and writes edited values
 * back to the project. One static table of names, kinds and defaults drives the reading. Applying
 * reads the default colours before and after the values are stored, recolours the objects that
 * still carry an old default, lets the diagrams apply the preferences and then signals the
 * remaining recoloured kinds as changed. That order matters, because the old colours can no longer
 * be read once the new values are stored.
 */
#include "editors/core/DisplayPreferencesCore.h"

#include "diagram/core/DGConnector.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGGroupBoxControl.h"
#include "diagram/core/DGRelationshipConnector.h"
#include "diagram/core/DGSmallControls.h"
#include "diagram/core/zDiagram.h"
#include "foundation/gfx/GfxTextForms.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"

namespace {

// Accepts decimal integers that fit an int, with blanks around them. An empty text, "12a" or
// "0x10" is not a number here.
bool displayprefs_IsNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

// The conversion itself is the test: the parsed font is thrown away, and a standard exception from
// TextToFont means the text is no font.
bool displayprefs_IsFont(const QString& text)
{
    TFont font;
    try {
        TextToFont(text, font);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A value in the map wins over the stored preference. A text that is no number counts as 0, so
// callers cannot tell it from a real 0.
int displayprefs_Int(const QMap<QString, QString>& values, const TBRNDisplayPreferences& prefs, const char* name)
{
    const QString key = QLatin1String(name);
    bool ok = false;
    const int value = values.value(key, prefs.GetValue(key)).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The old default colours, by kind: fill and line.
struct displayprefs_Defaults {
    int EntFill, EntLine, TextFill, TextLine, GroupFill, GroupLine, StampFill, StampLine, ConLine;
};

// The values fill the struct by position, so this list must keep the order of the fields. They are
// all int, and two swapped entries would still compile.
displayprefs_Defaults displayprefs_Read(const QMap<QString, QString>& values, const TBRNDisplayPreferences& p)
{
    return {displayprefs_Int(values, p, "DefEntColor"),       displayprefs_Int(values, p, "DefEntLineColor"),
            displayprefs_Int(values, p, "DefTextAreaColor"),  displayprefs_Int(values, p, "DefTextAreaLineColor"),
            displayprefs_Int(values, p, "DefGroupBoxColor"),  displayprefs_Int(values, p, "DefGroupBoxLineColor"),
            displayprefs_Int(values, p, "DefStampColor"),     displayprefs_Int(values, p, "DefStampLineColor"),
            displayprefs_Int(values, p, "DefConLineColor")};
}

// A control of one kind: a fill that equals the old default takes the new
// one (only when not transparent where asked), and so does its line.
void displayprefs_Recolour(TDGControl* control, int oldFill, int newFill, int oldLine, int newLine,
                           bool skipTransparent)
{
    // With the default going from 16777215 to 255, a control filled with 16777215 becomes 255 and
    // one filled with 128 keeps its colour. Only the colour is compared, so a fill that was chosen
    // by hand and happens to equal the old default moves too.
    if (oldFill != newFill && int(control->Brush.Color) == oldFill && !(skipTransparent && control->IsTransparent())) {
        TBrush brush = control->Brush;
        brush.Color = TColor(newFill);
        control->Brush = brush;
    }
    // Transparency plays no part for the line: a transparent control keeps its fill colour but
    // still takes the new line colour.
    if (oldLine != newLine && int(control->Pen.Color) == oldLine) {
        TPen pen = control->Pen;
        pen.Color = TColor(newLine);
        control->Pen = pen;
    }
}

} // namespace

// The names are the keys under which values are stored and under which the default colours are
// looked up when applying, so a renamed entry must be renamed in displayprefs_Read too. Colours
// and indexes are decimal texts; 16777215, for example, is hexadecimal FFFFFF. The table is built
// on the first call and shared afterwards.
const std::vector<TDisplayPreferenceDef>& DisplayPreferenceDefs()
{
    static const std::vector<TDisplayPreferenceDef> defs{
        {"EntNameFont", dpkFont, "Arial,9,B,0,clNavy,0"},
        {"EntAttrFont", dpkFont, "Arial,8,,0,clWindowText,0"},
        {"EntPKFont", dpkFont, "Arial,8,B,0,clWindowText,0"},
        {"EntFKFont", dpkFont, "Arial,8,I,0,clWindowText,0"},
        {"DefEntLineColor", dpkColor, "0"},
        {"DefEntColor", dpkColor, "16119285"},
        {"UseIndicatorLine", dpkFlag, "0"},
        {"IndicatorPosition", dpkIndex, "0"},
        {"PKIndicator", dpkText, "PK"},
        {"FKIndicator", dpkText, "FK"},
        {"PFIndicator", dpkText, "PF"},
        {"IndicatorBitmaps", dpkIndex, "0"},
        {"StampFont", dpkFont, nullptr},
        {"DefStampLineColor", dpkColor, "0"},
        {"DefStampColor", dpkColor, "16777215"},
        {"DefStampLineWidth", dpkIndex, "1"},
        {"DefStampLineStyle", dpkIndex, "0"},
        {"DefStampTransparent", dpkFlag, "0"},
        {"CaptionFont", dpkFont, "Arial,8,,0,clWindowText,0"},
        {"DefConLineColor", dpkColor, "0"},
        {"TextAreaFont", dpkFont, "Arial,8,,0,clWindowText,0"},
        {"DefTextAreaLineColor", dpkColor, "0"},
        {"DefTextAreaColor", dpkColor, "16777215"},
        {"DefTextAreaLineWidth", dpkIndex, "1"},
        {"DefTextAreaLineStyle", dpkIndex, "0"},
        {"DefTextAreaTransparent", dpkFlag, "0"},
        {"DefSubCatLineColor", dpkColor, "0"},
        {"GroupBoxFont", dpkFont, "Arial,8,,0,clWindowText,0"},
        {"DefGroupBoxLineColor", dpkColor, "0"},
        {"DefGroupBoxColor", dpkColor, "8421504"},
        {"DefGroupBoxLineWidth", dpkIndex, "0"},
        {"DefGroupBoxLineStyle", dpkIndex, "0"},
        {"ViewNameFont", dpkFont, "Arial,9,B,0,clRed,0"},
        {"ViewCodeFont", dpkFont, "Arial,8,,0,clWindowText,0"},
        {"DefViewLineColor", dpkColor, "0"},
        {"DefViewColor", dpkColor, "8377599"},
        {"UseGradient", dpkFlag, "1"},
    };
    return defs;
}

// Walks the definitions and gives each preference a value text in a uniform form. Preferences that
// are stored but not in the table are left out of the result.
TDisplayPreferenceValues ReadDisplayPreferenceValues(const TBRNDisplayPreferences& preferences)
{
    TDisplayPreferenceValues result;
    for (const TDisplayPreferenceDef& def : DisplayPreferenceDefs()) {
        const QString name = QLatin1String(def.Name);
        const QString fallback = def.Default ? QLatin1String(def.Default) : QString();
        // Presence is asked separately because a stored empty text differs from a missing entry. A
        // missing colour takes its default silently, while a stored empty one fails the number
        // check and adds a warning.
        const bool present = preferences.IndexOf(name) >= 0;
        QString value = present ? preferences.GetValue(name) : fallback;
        if (!present && !def.Default)
            continue; // filled from the text area font below
        bool good = true;
        switch (def.Kind) {
        case dpkColor:
        case dpkIndex:
            good = displayprefs_IsNumber(value);
            // Rewriting the number gives one spelling per value: " 007 " becomes "7".
            if (good)
                value = QString::number(value.trimmed().toInt());
            break;
        case dpkFlag:
            // Flags never fail: "1" and "yes" in any case become "1", and everything else, "true"
            // included, becomes "0".
            value = value == QLatin1String("1") || value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
                        ? QStringLiteral("1")
                        : QStringLiteral("0");
            break;
        case dpkFont:
            // The font text is only checked and keeps its stored spelling.
            good = displayprefs_IsFont(value);
            break;
        default:
            break;
        }
        if (!good) {
            // The message has to be built before the value is replaced, since it quotes the
            // unreadable text. Passing the three texts to one arg call fills the markers in a
            // single pass, so a "%1" inside the stored value stays as it is.
            result.Warnings << QStringLiteral("The display preference %1 holds \"%2\", which cannot be read; "
                                              "its default \"%3\" is used instead.")
                                   .arg(name, value, fallback);
            value = fallback;
        }
        // Empty values are dropped except for texts, where an empty indicator is a valid choice.
        // An unreadable stamp font has no default, becomes empty and is dropped here as well,
        // which lets the step after the loop fill it.
        if (!value.isEmpty() || def.Kind == dpkText)
            result.Values.insert(name, value);
    }
    // This waits until the loop is done because StampFont stands before TextAreaFont in the table.
    // By now the text area font has been checked or replaced by its default.
    if (!result.Values.contains(QStringLiteral("StampFont")))
        result.Values.insert(QStringLiteral("StampFont"), result.Values.value(QStringLiteral("TextAreaFont")));
    return result;
}

// The values are stored without a check, so they should have the form that
// ReadDisplayPreferenceValues gives. Preferences missing from the map keep their stored value.
void ApplyDisplayPreferenceValues(TBRNProject& project, const QMap<QString, QString>& values)
{
    TBRNDiagrams& diagrams = *project.Diagrams;
    TBRNDisplayPreferences& preferences = diagrams.DisplayPreferences;
    // Every table is recomputed: their relations are looked up once.
    const TDGRelationsScope relations(project.DataDictionary.get());
    // The loop below overwrites the same preferences object, so the old colours must be copied out
    // first.
    const displayprefs_Defaults before = displayprefs_Read({}, preferences);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        preferences.SetValue(it.key(), it.value());
    const displayprefs_Defaults after = displayprefs_Read({}, preferences);

    // The colours first: applying the preferences recomputes the tables and
    // relationship lines once; the other objects are recomputed after it.
    std::vector<TDGObject*> others;
    for (TBRNDiagram* diagram : diagrams.Items()) {
        std::vector<TDGObject*> objects;
        diagram->GetAllObjects(objects);
        for (TDGObject* object : objects) {
            if (auto* connector = dynamic_cast<TDGConnector*>(object)) {
                // Relationship lines are compared with DefConLineColor like every other connector;
                // only the later recomputing treats them differently.
                if (before.ConLine != after.ConLine && int(connector->Pen.Color) == before.ConLine) {
                    TPen pen = connector->Pen;
                    pen.Color = TColor(after.ConLine);
                    connector->Pen = pen;
                }
                if (!dynamic_cast<TDGRelationshipConnector*>(connector))
                    others.push_back(connector);
                continue;
            }
            auto* control = dynamic_cast<TDGControl*>(object);
            if (!control)
                continue;
            // Tables are recoloured but not put into the list of others, because applying the
            // preferences already recomputes them.
            if (dynamic_cast<TDGEntityControl*>(control)) {
                displayprefs_Recolour(control, before.EntFill, after.EntFill, before.EntLine, after.EntLine, false);
                continue;
            }
            // Text areas and group boxes keep their fill colour while transparent; stamps, like
            // tables, change it regardless. Controls of further kinds are neither recoloured nor
            // recomputed here.
            if (dynamic_cast<TDGTextAreaControl*>(control))
                displayprefs_Recolour(control, before.TextFill, after.TextFill, before.TextLine, after.TextLine, true);
            else if (dynamic_cast<TDGGroupBoxControl*>(control))
                displayprefs_Recolour(control, before.GroupFill, after.GroupFill, before.GroupLine, after.GroupLine,
                                      true);
            else if (dynamic_cast<TDGStampControl*>(control))
                displayprefs_Recolour(control, before.StampFill, after.StampFill, before.StampLine, after.StampLine,
                                      false);
            else
                continue;
            others.push_back(control);
        }
    }
    diagrams.ApplyDisplayPreferences();
    // The pointers were gathered before the preferences were applied, so applying them must not
    // delete or replace diagram objects.
    for (TDGObject* object : others)
        object->Changed();
}
