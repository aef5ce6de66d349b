/*
 * Hands out one shared options object, made with defaults on first call.
 */
#include "model/ProgramOptions.h"

TBRNKeyMigrationOptions& KeyMigrationOptions()
{
    static TBRNKeyMigrationOptions options;
    return options;
}
