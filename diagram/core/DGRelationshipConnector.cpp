/*
 * Derives a connector's line style, end symbols and captions from its relationship whenever it
 * recomputes, then passes on to the base class, which runs even when Ready is false or no
 * relationship is set. Reading lets the base class restore the saved state first and then gives
 * CaptionFontSource the chance to replace the font.
 */
#include "diagram/core/DGRelationshipConnector.h"

#include "model/zRelationship.h"

TDGRelationshipConnector::TDGRelationshipConnector(TDGPanel* diagram) : TDGConnector(diagram)
{
    TypeTag = QStringLiteral("RELC");
}

void TDGRelationshipConnector::Changed()
{
    auto* rel = dynamic_cast<TBRNRelationship*>(ModelObject());
    if (Ready && rel) {
        SymbolText.clear();
        QString start;
        QString end;
        QString middle;
        if (CaptionStyle == 2) {
            middle = rel->Name;
        } else if (CaptionStyle == 1) {
            start = rel->ParentPhrase;
            end = rel->ChildPhrase;
        }
        if (start != StartCaption || end != EndCaption || middle != MiddleCaption) {
            // Invalidated once with the old captions still in place and once with the new ones, so
            // that the areas of both are repainted.
            Invalidate();
            StartCaption = start;
            EndCaption = end;
            MiddleCaption = middle;
            Invalidate();
        }
        Pen.Style = rel->RelType == rtNonIdentifying ? psDash : psSolid;
        if (rel->RelType != rtSubCategory) {
            if (Notation == 1) {
                FromSymbols = (rel->RelType == rtNonIdentifying && !rel->MandatoryParent) ? dsyDiamond : 0;
                ToSymbols = dsyFilledCircle;
                static const char* const kLetters[4] = {"", "P", "Z", "1"};
                if (rel->Cardinality <= 3)
                    SymbolText = QString::fromLatin1(kLetters[rel->Cardinality]);
            } else {
                FromSymbols = rel->MandatoryParent ? dsyBar : dsyOpenCircle;
                // Indexed by Cardinality: 0 gives crow's foot and circle, 1 crow's foot and bar, 2
                // a circle, 3 a bar; a value above 3 gives no symbol.
                static const int kChild[4] = {dsyCrowsFoot | dsyOpenCircle, dsyCrowsFoot | dsyBar, dsyOpenCircle, dsyBar};
                ToSymbols = rel->Cardinality <= 3 ? kChild[rel->Cardinality] : 0;
            }
        }
    }
    TDGConnector::Changed();
}

void TDGRelationshipConnector::ReadProperties(const QString& text)
{
    TDGConnector::ReadProperties(text);
    // A copy is offered, so a source that returns false leaves the saved font as it was.
    TFont font = Font;
    if (CaptionFontSource && CaptionFontSource(font))
        Font = font;
}

TDGSubCategoryConnector::TDGSubCategoryConnector(TDGPanel* diagram) : TDGConnector(diagram)
{
    TypeTag = QStringLiteral("SUBCATEGORYCONNECTOR");
}

void TDGSubCategoryConnector::ReadProperties(const QString& text)
{
    TDGConnector::ReadProperties(text);
    TFont font = Font;
    if (CaptionFontSource && CaptionFontSource(font))
        Font = font;
}
