// The diagram's popups of the main window: the object popup (PopupMenu) with
// its "Related objects" and "In diagrams" lists and its format commands, the
// diagram popup (PopupDiagramWindow), and the window's side of the clipboard
// (the copy and duplicate buffers, whether the clipboard holds objects).
// Every item is a QAction named after its handler; which items an object
// shows and checks comes from ComputePopupItems, applied by name.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class TBRNDiagram;
class TBRNNamedObject;
class TDGObject;
class TFormMain;
struct TFormatTarget;

class TMainPopup : public QObject {
public:
    explicit TMainPopup(TFormMain& window);
    ~TMainPopup() override;

    QMenu* PopupMenu = nullptr;
    QMenu* PopupDiagramWindow = nullptr;

    // The copy buffer (Copy, read back by Paste) and the duplicate buffer.
    QString CopyBuffer;
    QString DuplicateBuffer;
    // Kept from the clipboard's change signal.
    bool ClipboardHasObjects = false;

    // The IDs behind the items of "Related objects" and "In diagrams" and the
    // object they were built for.
    QStringList RelatedIDs;
    QStringList DiagramIDs;
    QString CurrentObjectID;

    // The diagram's popup event: the diagram popup for empty space, else the
    // object popup prepared for the object; shown at the point (screen).
    void ObjectPopup(TDGObject* object, const QPoint& at);
    // Prepares the object popup for the object without showing it: the items
    // shown and checked, the lists rebuilt, the object kept as the popup object.
    void PreparePopup(TDGObject* object);
    // The popup object, found again on the diagram it was on (nullptr when gone).
    TDGObject* PopupObject() const;

    void BuildRelatedObjectsMenu(TBRNNamedObject* object, QMenu* menu);
    void BuildInDiagramsMenu(TBRNNamedObject* object, QMenu* menu);

    // The Edit menu's clipboard commands.
    void Copy(TDGObject* control);
    void Paste();
    void Duplicate(TDGObject* control);

private:
    void build();
    QAction* item(QMenu* menu, const char* name, const QString& caption, void (TMainPopup::*handler)());
    void run(void (TMainPopup::*handler)());
    TFormatTarget popupTarget() const;
    void afterChange();
    void clipboardChanged();

    // Handlers of the object popup.
    void puPropertiesClick();
    void puEditTextClick();
    void puAttributesClick();
    void puIndexesClick();
    void puTriggersClick();
    void puCopyClick();
    void puCopyAsImageClick();
    void puDeleteClick();
    void puDuplicateClick();
    void puCopyAttributesClick();
    void puTableSQLSelectClick();
    void puTableSQLInsertClick();
    void puTableSQLUpdateClick();
    void puRecalculateSizeClick();
    void puAutoSizeClick();
    void puColorClick();
    void puLineColorClick();
    void puSolidClick();
    void puDashClick();
    void puDotClick();
    void puDashDotClick();
    void puFontClick();
    void puTransparencyClick();
    void puWordWrapClick();
    void puLeftClick();
    void puRightClick();
    void puCenterClick();
    void puLeftTopClick();
    void puRightTopClick();
    void puCenterTopClick();
    void puLeftBottomClick();
    void puRightBottomClick();
    void puCenterbottomClick();
    void puBringtofrontClick();
    void puSendtobackClick();
    void puStraightenClick();
    void puHideRelationshipClick();
    void puAttributeDisplaySettingsClick();
    void puShowhideattributesClick();
    void tableSQL(int kind, const QString& caption);
    void editPopupObject(int page);

    // Clicks of the lists.
    void DoClickRelatedObjectMenu(int index);
    void DoClickInDiagramsMenu(int index);
    void DoClickManageDiagramOccurrencesMenu();

    TFormMain& m_window;
    QString m_popupID;
    QString m_popupDiagramID;
    bool m_popupIsConnector = false;
};

// A caption made from a name: "&" shows as written.
QString MenuCaptionOf(const QString& name);
