/*
 * Holds the one set of options that the drawing code shares and registers replacement families for
 * stored font names with Qt.
 */
#include "diagram/core/DiagramOptions.h"

#include <QFont>

TDiagramOptions& DiagramOptions()
{
    static TDiagramOptions options;
    return options;
}

void RegisterDiagramFontSubstitutes()
{
    // Each TDGPanel constructor calls this, so the flag lets only the first call do the work.
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* const pairs[][2] = {
        {"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"}, {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},    {"MS Sans Serif", "Liberation Sans"},
        {"Tahoma", "DejaVu Sans"},             {"Verdana", "DejaVu Sans"},
        {"Segoe UI", "DejaVu Sans"},
    };
    for (const auto& p : pairs)
        QFont::insertSubstitution(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
}
