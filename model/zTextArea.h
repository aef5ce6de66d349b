// Diagram-only objects that hold text: the text area (free text) and the
// stamp (a block of project facts shown row by row).
#pragma once

#include "model/zDatabaseObject.h"

#include <QString>
#include <QStringList>

class TBRNTextArea : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNTextArea)

    explicit TBRNTextArea(TBRNPersistent* owner);

    QString Text;

    void Assign(const TBRNPersistent* source) override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;

    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;
};

class TBRNStamp : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNStamp)

    explicit TBRNStamp(TBRNPersistent* owner);

    QString ProjectName;
    QString Created;
    QString Modified;
    QString Author;
    QString Copyright;
    QString DBMSName;
    // The captions of the rows the stamp shows, in order.
    QStringList Properties;

    // The rows a stamp placed on a diagram starts with.
    static QStringList DefaultRows();
    // The value shown in the row of a caption ("Project Name", "Created",
    // "Modified", "Author", "Copyright", "Target DBMS", "Diagram Name");
    // "" for an unknown caption.
    QString GetRowValue(const QString& caption, const QString& diagramName = QString()) const;

    void Assign(const TBRNPersistent* source) override;

    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;
};
