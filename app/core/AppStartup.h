// The program's start-up registrations: every model class, the SQL layer and
// every database driver the program carries. The program and its tests call
// it before any model is read; calling it again does no harm.
#pragma once

void RegisterProgramClasses();
