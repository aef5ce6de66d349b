// A diagram-only captioned frame.
#pragma once

#include "model/zDatabaseObject.h"

class TBRNGroupbox : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNGroupbox)

    explicit TBRNGroupbox(TBRNPersistent* owner);

    // Kept apart from the object's name; Assign copies it and the written properties carry it as
    // OBJECTCAPTION.
    QString ObjectCaption;

    void Assign(const TBRNPersistent* source) override;

    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;
};
