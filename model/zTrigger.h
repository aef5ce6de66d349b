// A trigger of a table: a code object owned by its table, written into the
// create script through the target's trigger template. A trigger may number
// a column (simulated autonumbering); it cannot be deleted while it does.
#pragma once

#include "model/zDatabaseObject.h"

// What a trigger needs of a column it may number. The column class implements it.
class IBRNAutoNumberColumn {
public:
    virtual ~IBRNAutoNumberColumn() = default;
    // The ID of the table's trigger that numbers the column; "" when none.
    virtual QString GetAutoNumberTriggerID() const = 0;
    // The sequence that numbers the column; nullptr when none.
    virtual TBRNNamedObject* GetSequence() const = 0;
};

class TBRNTrigger : public TBRNCodeObject {
    TBRN_MODEL_CLASS(TBRNTrigger)

    explicit TBRNTrigger(TBRNPersistent* owner);

    // The table that owns the trigger; nullptr when the owner is no table.
    TBRNObjectWithConnections* GetEntity() const;
    // The first column of the table numbered by this trigger; nullptr when none.
    TBRNNamedObject* GetAutoNumberAttribute() const;
    // That column's sequence; nullptr when there is no such column or sequence.
    TBRNNamedObject* GetAutoNumberSequence() const;

    // Raises while a column is numbered through the trigger.
    bool CanDelete() override;
    // The trigger's name.
    void GetColumnTexts(QStringList& strings) const override;
    // A new "ObjectName" must be a valid trigger name of the table (raises otherwise).
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    // The name as a trigger name of the table, and a code that is not empty.
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;

    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;

private:
    void ValidateTriggerName(const QString& name, const TBRNModelMessageEvent& callback);
};
