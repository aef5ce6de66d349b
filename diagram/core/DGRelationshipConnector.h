// The connectors of the model diagram: a relationship between a parent and a
// child entity, and a subcategory connection. They add line style, end
// symbols, the child-end letter and captions taken from the model object, the
// diagram's notation (0 relational, 1 IDEF1X) and the caption style (0 none,
// 1 parent and child phrase, 2 relationship name).
#pragma once

#include "diagram/core/DGConnector.h"

#include <functional>

class TDGRelationshipConnector : public TDGConnector {
public:
    explicit TDGRelationshipConnector(TDGPanel* diagram);
    void Changed() override;
    void ReadProperties(const QString& text) override;
    // The font that replaces a saved one on reading ("CaptionFont" of the
    // diagram's display preferences); unset keeps the saved font.
    std::function<bool(TFont&)> CaptionFontSource;
};

class TDGSubCategoryConnector : public TDGConnector {
public:
    explicit TDGSubCategoryConnector(TDGPanel* diagram);
    void ReadProperties(const QString& text) override;
    std::function<bool(TFont&)> CaptionFontSource;
};
