// A sequence (a generator on some targets): a number generator that
// autonumbered columns refer to by ID.
#pragma once

#include "model/zDatabaseObject.h"

class TBRNSequence : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNSequence)

    explicit TBRNSequence(TBRNPersistent* owner);

    int Increment = 1;
    int Seed = 0;
    // The limits as written in the target's SQL.
    QString Max;
    QString Min;
    // One of the target's cycle codes.
    QString Cycle;
    // The cache size and the cache keyword.
    QString Cache;
    QString CacheCode;
    QString Order;
    QString IntegerType;

    void Assign(const TBRNPersistent* source) override;
    QString GetPropertyValue(const QString& propertyName) const override;
    // "Increment" must be a whole number (raises EConvertError); a "Seed" that
    // is not one becomes 0.
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    int GetPropertyAccess(const QString& propertyName) const override;
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    // The name, then the options the target cannot hold are cleared (warnings).
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;
    // Raises while columns of the model are numbered by the sequence.
    bool CanDelete() override;

    QString WriteProperties() const override;
    // INCREMENT and SEED default to 1; a value that is not a whole number
    // raises EConvertError.
    bool ReadProperties(const QString& text) override;

    // The columns of the data dictionary numbered by this sequence.
    int CountUsingAttributes() const;
};
