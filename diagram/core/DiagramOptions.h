// The application options the diagram engine reads. The main window fills
// them from its stored options at start-up; the defaults serve a headless run.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QString>

struct TDiagramOptions {
    bool DisplayGrid = false;
    bool DisplayPageDividers = true;
    int GridSize = 30;
    TColor GridPointColor = 0;
    bool SnapToGrid = false;
    bool AutoSizeEntities = true;
    bool DisplayShadows = true;
    QString EntityHint = QStringLiteral("Description");
    QString RelationshipHint = QStringLiteral("Description");
    TColor LinkColor = 13001472;
};

// The options in force (one per program).
TDiagramOptions& DiagramOptions();

// Maps the font names that diagrams store to the metric-compatible free fonts
// installed here (Arial to Liberation Sans and so on). Safe to call often.
void RegisterDiagramFontSubstitutes();
