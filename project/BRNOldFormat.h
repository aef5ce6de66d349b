// The line-oriented text format of the oldest project files ("version 2"),
// turned into one VERSION element of the version-3 element format, which the
// file converter then brings up to date. The file itself is never changed.
#pragma once

#include "model/SLDatatypes.h"

#include <QString>
#include <QStringList>

#include <vector>

class TBRNOldFormat {
public:
    explicit TBRNOldFormat(const QString& fileName);

    QStringList Lines;
    // The target DBMS chosen by the user; it must name a known target.
    QString DBID;
    TSLDatatypes DataTypes;
    int NextID = 0;
    int RelationshipCounter = 0;

    void Convert(QString& text);

private:
    struct TObjectRow {
        int ID = 0;
        QString Name;
        QString Element;
        QString Control;
        QString Kind; // "ENTITY", "DOMAIN", "TEXTAREA", "RELATIONSHIP"
        int ParentID = -1;
        int ChildID = -1;
    };
    struct TChildRow {
        int ID = 0;
        QString Name;
        int OwnerID = -1;
        QString Element;
    };
    struct TKeyLink {
        QString Relationship;
        QString KeyName;
        QString AttributeName;
    };

    const QString& line(int index) const;
    int newID() { return ++NextID; }
    int entityID(const QString& name) const;
    int objectID(const QString& name) const;
    int attributeID(const QString& name, int entityID) const;
    QString relationshipBetween(const QString& parent, const QString& child) const;
    // The list name of a data type of the target for an old type name, and
    // the note of the match ("" for an exact one).
    QString matchDataType(const QString& name, QString& note);

    int readDomain(int n);
    int readDomainItem(int n);
    int readTextArea(int n);
    int readIndex(int n);
    int readEntity(int n);
    int readAttribute(int n);
    int readRelation(int n);

    std::vector<TObjectRow> m_objects;
    std::vector<TChildRow> m_attributes;
    std::vector<TChildRow> m_indexes;
    std::vector<TKeyLink> m_keyLinks;
    std::vector<std::pair<QString, QString>> m_domainItems;
    QString m_fileName;
};
