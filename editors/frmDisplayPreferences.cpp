/*
 * Edits the display preferences of a project, with an example table that is redrawn along the way.
 * The values are strings in m_values under their preference names; addRow builds the control for
 * each name according to its kind and showValue fills it. User input goes through SetValue, which
 * stores the value, shows it again and, for entity and indicator names, calls UpdateExample. The
 * example lives in a small project of its own, and the form writes to the edited project only in
 * ApplyOK.
 */
#include "editors/frmDisplayPreferences.h"

#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zDiagram.h"
#include "foundation/Services.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/GfxTextForms.h"
#include "foundation/gfx/QtGfx.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/brennholtctrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Finds a definition by its exact name. Null for an unknown name, which both callers handle:
// addRow falls back to a text field and showValue does nothing.
const TDisplayPreferenceDef* displayprefs_Def(const QString& name)
{
    for (const TDisplayPreferenceDef& def : DisplayPreferenceDefs())
        if (name == QLatin1String(def.Name))
            return &def;
    return nullptr;
}

// The combo boxes store the position of an item, not its text, so the order here is part of the
// stored format. "Version 2 style bitmaps" is stored as "1"; putting an item before it would
// change the meaning of existing projects.
QStringList displayprefs_Items(const char* name)
{
    const QString n = QLatin1String(name);
    if (n == QLatin1String("IndicatorPosition"))
        return {QStringLiteral("Left"), QStringLiteral("Right")};
    if (n == QLatin1String("IndicatorBitmaps"))
        return {QStringLiteral("Text indicators"), QStringLiteral("Version 2 style bitmaps"),
                QStringLiteral("Version 3 style bitmaps")};
    // Here text and position agree: the item "3" is at index 3.
    if (n.endsWith(QLatin1String("LineWidth")))
        return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    // Reached by every name not caught above, so a new index preference that isn't a line style
    // needs a branch of its own before this.
    return {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"), QStringLiteral("Dash Dot")};
}

// Describes a stored font on its button, such as "Arial, 8 bold italic". Each style brings its own
// leading space, so a plain font gives "Arial, 8" with nothing after it.
QString displayprefs_FontCaption(const QString& text)
{
    TFont font;
    // A text that can't be read must not keep the dialog from opening; the caption then comes from
    // what the font object holds.
    try {
        TextToFont(text, font);
    } catch (const std::exception&) {
    }
    QString styles;
    if (font.Style & fsBold)
        styles += QStringLiteral(" bold");
    if (font.Style & fsItalic)
        styles += QStringLiteral(" italic");
    return QStringLiteral("%1, %2%3").arg(font.Name).arg(font.Size).arg(styles);
}

QIcon displayprefs_Swatch(int colour)
{
    QPixmap pixmap(28, 14);
    pixmap.fill(ToQColor(TColor(colour)));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // Qt draws the outline of a rectangle one pixel further than its width and height, so 27 by 13
    // runs exactly along the edge of the 28 by 14 pixmap.
    painter.drawRect(0, 0, 27, 13);
    return QIcon(pixmap);
}

} // namespace

// The example table on a hidden diagram at 100 %.
struct TFormDisplayPreferences::TExample {
    TBRNProject Project;
    // Diagram and Control point into Project and are valid only as long as it is.
    TBRNDiagram* Diagram = nullptr;
    TDGEntityControl* Control = nullptr;
    // The last drawn picture, kept so that ExampleImage can return it without painting again.
    QImage Image;
};

// Reads the values, builds the pages and then the example, in that order. The project is held by
// reference and must outlive the form.
TFormDisplayPreferences::TFormDisplayPreferences(QWidget* owner, TBRNProject& project)
    : TFormSTD(owner), m_project(project)
{
    setObjectName(QStringLiteral("FormDisplayPreferences"));
    setWindowTitle(QStringLiteral("Display preferences"));
    HelpTopic = QStringLiteral("Settingprojectdisplayprefer");
    resize(560, 540);

    // Must come before the first addRow, which shows the value of its preference at once.
    const TDisplayPreferenceValues read = ReadDisplayPreferenceValues(project.Diagrams->DisplayPreferences);
    m_values = read.Values;
    m_warnings = read.Warnings;

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(6, 6, 6, 6);
    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    // Entities: the three groups on pages of their own beside the example.
    auto* entities = new QWidget(PageControl);
    auto* entitiesLayout = new QHBoxLayout(entities);
    pcEntities = new QTabWidget(entities);
    pcEntities->setObjectName(QStringLiteral("pcEntities"));
    // Gives each page the form layout that addRow expects; a page with another layout must not be
    // passed to it.
    const auto groupPage = [this](QTabWidget* tabs, const QString& caption) {
        auto* page = new QWidget(tabs);
        auto* form = new QFormLayout(page);
        form->setLabelAlignment(Qt::AlignLeft);
        tabs->addTab(page, caption);
        return page;
    };
    QWidget* fonts = groupPage(pcEntities, QStringLiteral("Entity fonts"));
    addRow(fonts, "EntNameFont", QStringLiteral("Entity name font:"));
    addRow(fonts, "EntAttrFont", QStringLiteral("Attributes font:"));
    addRow(fonts, "EntPKFont", QStringLiteral("Primary key font:"));
    addRow(fonts, "EntFKFont", QStringLiteral("Foreign key font:"));
    QWidget* colours = groupPage(pcEntities, QStringLiteral("Entity colors"));
    addRow(colours, "DefEntLineColor", QStringLiteral("Default line color:"));
    addRow(colours, "DefEntColor", QStringLiteral("Default color:"));
    QWidget* indicators = groupPage(pcEntities, QStringLiteral("Indicators"));
    addRow(indicators, "UseIndicatorLine", QStringLiteral("Line next to the indicator"));
    addRow(indicators, "IndicatorPosition", QStringLiteral("Indicator position"));
    addRow(indicators, "IndicatorBitmaps", QStringLiteral("Indicator style: "));
    addRow(indicators, "PKIndicator", QStringLiteral("PK:"));
    addRow(indicators, "FKIndicator", QStringLiteral("FK:"));
    addRow(indicators, "PFIndicator", QStringLiteral("PK/FK:"));
    entitiesLayout->addWidget(pcEntities, 1);
    auto* exampleBox = new QGroupBox(QStringLiteral("Example"), entities);
    auto* exampleLayout = new QVBoxLayout(exampleBox);
    imgExample = new QLabel(exampleBox);
    imgExample->setObjectName(QStringLiteral("imgExample"));
    imgExample->setMinimumSize(200, 150);
    imgExample->setAlignment(Qt::AlignCenter);
    imgExample->setStyleSheet(QStringLiteral("background: white;"));
    exampleLayout->addWidget(imgExample);
    entitiesLayout->addWidget(exampleBox);
    PageControl->addTab(entities, QStringLiteral("Entities"));

    // Other objects: the groups in two columns.
    auto* others = new QWidget(PageControl);
    auto* grid = new QGridLayout(others);
    grid->setSpacing(10);
    // Same contract as groupPage: the box gets a form layout for addRow.
    const auto groupBox = [others, grid](const QString& caption, int row, int column) {
        auto* box = new QGroupBox(caption, others);
        auto* form = new QFormLayout(box);
        form->setLabelAlignment(Qt::AlignLeft);
        grid->addWidget(box, row, column);
        return box;
    };
    QWidget* stamps = groupBox(QStringLiteral("Stamps: "), 0, 0);
    addRow(stamps, "StampFont", QStringLiteral("Default font:"));
    addRow(stamps, "DefStampLineColor", QStringLiteral("Default line color:"));
    addRow(stamps, "DefStampColor", QStringLiteral("Default color:"));
    addRow(stamps, "DefStampLineWidth", QStringLiteral("Default line width:"));
    addRow(stamps, "DefStampLineStyle", QStringLiteral("Default line style:"));
    addRow(stamps, "DefStampTransparent", QStringLiteral("Default transparent"));
    QWidget* texts = groupBox(QStringLiteral("Text areas: "), 0, 1);
    addRow(texts, "TextAreaFont", QStringLiteral("Default font:"));
    addRow(texts, "DefTextAreaLineColor", QStringLiteral("Default line color:"));
    addRow(texts, "DefTextAreaColor", QStringLiteral("Default color:"));
    addRow(texts, "DefTextAreaLineWidth", QStringLiteral("Default line width:"));
    addRow(texts, "DefTextAreaLineStyle", QStringLiteral("Default line style:"));
    addRow(texts, "DefTextAreaTransparent", QStringLiteral("Default transparent"));
    QWidget* connectors = groupBox(QStringLiteral("Connectors: "), 1, 0);
    addRow(connectors, "CaptionFont", QStringLiteral("Caption font:"));
    addRow(connectors, "DefConLineColor", QStringLiteral("Default line color:"));
    QWidget* subCategories = groupBox(QStringLiteral("SubCategories: "), 1, 1);
    addRow(subCategories, "DefSubCatLineColor", QStringLiteral("Default line color:"));
    QWidget* groups = groupBox(QStringLiteral("Group boxes: "), 2, 0);
    addRow(groups, "GroupBoxFont", QStringLiteral("Default font:"));
    addRow(groups, "DefGroupBoxLineColor", QStringLiteral("Default line color:"));
    addRow(groups, "DefGroupBoxColor", QStringLiteral("Default color:"));
    addRow(groups, "DefGroupBoxLineWidth", QStringLiteral("Default line width:"));
    addRow(groups, "DefGroupBoxLineStyle", QStringLiteral("Default line style:"));
    // Row 3 is empty and takes the spare height, which keeps the boxes in rows 0 to 2 together at
    // the top.
    grid->setRowStretch(3, 1);
    PageControl->addTab(others, QStringLiteral("Other objects"));

    // Miscellaneous
    auto* misc = new QWidget(PageControl);
    auto* miscForm = new QFormLayout(misc);
    miscForm->setContentsMargins(8, 12, 8, 8);
    addRow(misc, "UseGradient", QStringLiteral("Use gradient"));
    PageControl->addTab(misc, QStringLiteral("Miscellaneous"));

    // The example: a private table "Customer" on a hidden diagram.
    m_example = std::make_unique<TExample>();
    m_example->Project.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
    m_example->Diagram = m_example->Project.Diagrams->AddMainDiagram();
    auto* entity = static_cast<TBRNEntity*>(
        m_example->Project.AddNewObject(ClassOf<TBRNEntity>(), m_example->Diagram, 10, 10));
    entity->SetName(QStringLiteral("Customer"));
    // One primary key, two plain columns and one shown as a foreign key, so that the fonts and
    // indicators have rows to appear on.
    for (const char* name : {"Customer_id", "Name", "Company", "FK_ContactID"}) {
        TBRNAttribute* attribute = entity->AddAttribute();
        attribute->SetName(QLatin1String(name));
        if (attribute->GetName() == QLatin1String("Customer_id"))
            attribute->SetPrimaryKey(true);
    }
    // Null if the entity got no such control; UpdateExample then returns without drawing.
    m_example->Control = dynamic_cast<TDGEntityControl*>(m_example->Diagram->FindObjectByID(entity->ID));
    // The column has no relationship behind it, so its mark is written into the row text. The
    // character at index 1 is replaced: a row "[ ] FK_ContactID" would become "[F] FK_ContactID".
    if (m_example->Control)
        m_example->Control->OnRowText = [](TDGEntityControl*, QString& row) {
            // The example shows its last column as a foreign key.
            if (row.endsWith(QLatin1String("FK_ContactID")) && row.size() > 1)
                row[1] = QLatin1Char('F');
        };

    PageControl->setCurrentIndex(0);
    pcEntities->setCurrentIndex(0);
    // SetValue hasn't run for the loaded values, so the read-only state of the indicator texts and
    // the first picture are set up here, once the controls and the example exist.
    indicatorStyleChanged();
    UpdateExample();
}

// Defined here because TExample is complete only in this file, and deleting the example needs the
// complete type.
TFormDisplayPreferences::~TFormDisplayPreferences() = default;

// Adds the control for one preference to the group, whose layout must be a QFormLayout, as the
// cast isn't checked. The name serves as lookup name, key in m_values and m_controls, and object
// name at once. With an unknown name the result is an empty text field.
QWidget* TFormDisplayPreferences::addRow(QWidget* group, const char* name, const QString& caption)
{
    const TDisplayPreferenceDef* def = displayprefs_Def(QLatin1String(name));
    auto* form = static_cast<QFormLayout*>(group->layout());
    const QString key = QLatin1String(name);
    QWidget* control = nullptr;
    switch (def ? def->Kind : dpkText) {
    case dpkFont: {
        auto* button = new QPushButton(group);
        connect(button, &QPushButton::clicked, this, [this, key] { pickFont(key); });
        control = button;
        break;
    }
    case dpkColor: {
        auto* button = new QPushButton(group);
        connect(button, &QPushButton::clicked, this, [this, key] { pickColour(key); });
        control = button;
        break;
    }
    case dpkIndex: {
        auto* combo = new QComboBox(group);
        // Filled before the signal is connected: adding the first item makes index 0 current, and
        // a connected handler would store "0" over the loaded value.
        combo->addItems(displayprefs_Items(name));
        connect(combo, &QComboBox::currentIndexChanged, this, [this, key](int index) {
            // Index -1 means that nothing is selected, which is no value to store.
            if (index >= 0)
                SetValue(key, QString::number(index));
        });
        control = combo;
        break;
    }
    case dpkFlag: {
        auto* check = new QCheckBox(caption, group);
        connect(check, &QCheckBox::toggled, this,
                [this, key](bool on) { SetValue(key, on ? QStringLiteral("1") : QStringLiteral("0")); });
        control = check;
        break;
    }
    default: {
        auto* edit = new QLineEdit(group);
        // textEdited is emitted for typing only and not for setText, so showing a value doesn't
        // count as input.
        connect(edit, &QLineEdit::textEdited, this, [this, key](const QString& text) { SetValue(key, text); });
        control = edit;
        break;
    }
    }
    control->setObjectName(key);
    // A check box carries the caption itself and gets the whole row; the other controls get the
    // caption as a label beside them.
    if (qobject_cast<QCheckBox*>(control))
        form->addRow(control);
    else
        form->addRow(caption, control);
    // Must come before showValue, which looks the control up in this map.
    m_controls.insert(key, control);
    showValue(key);
    return control;
}

// Brings the control in line with m_values. A name without a control or a definition is ignored.
void TFormDisplayPreferences::showValue(const QString& name)
{
    QWidget* control = m_controls.value(name);
    const TDisplayPreferenceDef* def = displayprefs_Def(name);
    if (!control || !def)
        return;
    const QString value = m_values.value(name);
    // Setting a combo box or check box emits the same signal as a click, which would call SetValue
    // again from within the display.
    const QSignalBlocker block(control);
    // The casts below rely on addRow having chosen the control by the same kind; a new kind with a
    // control of its own needs a case in both places.
    switch (def->Kind) {
    case dpkFont:
        static_cast<QPushButton*>(control)->setText(displayprefs_FontCaption(value));
        break;
    case dpkColor:
        // A colour is stored as a decimal number; text that is no number counts as 0.
        static_cast<QPushButton*>(control)->setIcon(displayprefs_Swatch(value.toInt()));
        static_cast<QPushButton*>(control)->setText(ColorToString(TColor(value.toInt())));
        break;
    case dpkIndex:
        static_cast<QComboBox*>(control)->setCurrentIndex(value.toInt());
        break;
    case dpkFlag:
        // Only "1" is on; an empty or missing value shows as off.
        static_cast<QCheckBox*>(control)->setChecked(value == QLatin1String("1"));
        break;
    default:
        static_cast<QLineEdit*>(control)->setText(value);
        break;
    }
}

// The way for every edit, whether typed, clicked or picked. The value is stored first, because
// showValue and the calls after it read m_values.
void TFormDisplayPreferences::SetValue(const QString& name, const QString& value)
{
    m_values.insert(name, value);
    showValue(name);
    if (name == QLatin1String("IndicatorBitmaps"))
        indicatorStyleChanged();
    // Spares the redraw for other names: "EntPKFont", "DefEntColor" and "PKIndicator" pass the
    // test, "DefStampColor" doesn't.
    if (name.startsWith(QLatin1String("Ent")) || name.startsWith(QLatin1String("DefEnt"))
        || name.contains(QLatin1String("Indicator")))
        UpdateExample();
}

void TFormDisplayPreferences::indicatorStyleChanged()
{
    // The indicator texts are used by the text indicators only.
    const bool texts = m_values.value(QStringLiteral("IndicatorBitmaps")).toInt() == 0;
    for (const char* name : {"PKIndicator", "FKIndicator", "PFIndicator"})
        if (auto* edit = qobject_cast<QLineEdit*>(m_controls.value(QLatin1String(name))))
            edit->setReadOnly(!texts);
}

// Opens the font picker on the stored font. If no picker is installed or the user cancels, the
// value stays as it is.
void TFormDisplayPreferences::pickFont(const QString& name)
{
    TFont font;
    try {
        TextToFont(m_values.value(name), font);
    } catch (const std::exception&) {
    }
    QFont qfont = ToQFont(font);
    if (!PickerDialogs().PickFont || !PickerDialogs().PickFont(qfont))
        return;
    font.Name = qfont.family();
    // Qt reports a point size of -1 for a font whose size was given in pixels; the former size is
    // kept then.
    font.Size = qfont.pointSize() > 0 ? qfont.pointSize() : font.Size;
    // The styles are built anew from the choice and not added to the old ones, so bold goes away
    // when it was switched off in the picker.
    font.Style = (qfont.bold() ? fsBold : 0) | (qfont.italic() ? fsItalic : 0) | (qfont.underline() ? fsUnderline : 0)
                 | (qfont.strikeOut() ? fsStrikeOut : 0);
    SetValue(name, FontToText(font));
}

// Turns the stored number into a Qt colour for the picker and the choice back into a number. Only
// red, green and blue go back, so transparency is not stored.
void TFormDisplayPreferences::pickColour(const QString& name)
{
    QColor colour = ToQColor(TColor(m_values.value(name).toInt()));
    if (!PickerDialogs().PickColour || !PickerDialogs().PickColour(colour))
        return;
    SetValue(name, QString::number(RGBToColor(colour.red(), colour.green(), colour.blue())));
}

// Copies the entity preferences from m_values to the example control and paints it again. All of
// them are set each time, so it doesn't matter which one changed.
void TFormDisplayPreferences::UpdateExample()
{
    if (!m_example || !m_example->Control)
        return;
    TDGEntityControl* control = m_example->Control;
    const auto font = [this](const char* name, TFont& target) {
        try {
            TextToFont(m_values.value(QLatin1String(name)), target);
        } catch (const std::exception&) {
        }
    };
    // Starts from the fonts the control has now, so that a stored text which can't be read leaves
    // a usable font in place.
    TFont nameFont = control->NameFont, attrFont = control->Font, pkFont = control->PKFont, fkFont = control->FKFont;
    font("EntNameFont", nameFont);
    font("EntAttrFont", attrFont);
    font("EntPKFont", pkFont);
    font("EntFKFont", fkFont);
    control->NameFont = nameFont;
    control->Font = attrFont;
    control->PKFont = pkFont;
    control->FKFont = fkFont;
    control->Brush.Color = TColor(m_values.value(QStringLiteral("DefEntColor")).toInt());
    control->Pen.Color = TColor(m_values.value(QStringLiteral("DefEntLineColor")).toInt());
    control->IndicatorPosition = m_values.value(QStringLiteral("IndicatorPosition")).toInt();
    control->UseIndicatorLine = m_values.value(QStringLiteral("UseIndicatorLine")) == QLatin1String("1");
    control->PKIndicator = m_values.value(QStringLiteral("PKIndicator"));
    control->FKIndicator = m_values.value(QStringLiteral("FKIndicator"));
    control->PFIndicator = m_values.value(QStringLiteral("PFIndicator"));
    control->IndicatorBitmaps = m_values.value(QStringLiteral("IndicatorBitmaps")).toInt();
    control->Gradient = m_values.value(QStringLiteral("UseGradient")) == QLatin1String("1");
    control->AutoSize = true;
    // Tells the control about the new values before the picture is taken; the fields above are set
    // directly.
    control->Changed();
    m_example->Image = PaintDiagramToImage(m_example->Diagram, true, 100, true, false);
    imgExample->setPixmap(QPixmap::fromImage(m_example->Image));
}

// Returns the last picture, or a null image if there is no example. Qt shares the pixels between
// copies, so this is cheap.
QImage TFormDisplayPreferences::ExampleImage() const
{
    return m_example ? m_example->Image : QImage();
}

// Hands over the whole set of values, also those the user didn't touch. After a cancel the edits
// are simply dropped with the form.
void TFormDisplayPreferences::ApplyOK()
{
    ApplyDisplayPreferenceValues(m_project, m_values);
}

// True only after OK; false when cancelled or without a project.
bool ShowDisplayPreferences(TBRNProject* project)
{
    if (!project)
        return false;
    TFormDisplayPreferences form(AppMainForm(), *project);
    // Notes from reading the stored values are shown before the dialog opens, all in one message
    // with a line for each.
    if (!form.Warnings().isEmpty())
        ShowInfoMessage(form.Warnings().join(QStringLiteral("\n")));
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
